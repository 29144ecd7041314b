/*
 * Keeps the time axis that the charts share: which part of the recording is visible, where the
 * cursor stands and what has to be drawn again. An update step needs beginUpdate, stepTimeAxis and
 * endUpdate in that order: the first takes in the state of the recording, the second moves the
 * window as the run mode demands, the third stores the values the next step compares with. Window
 * and cursor are held as 64-bit record times in milliseconds; in compressed mode the getters and
 * setters translate them to an evenly spaced axis. Element links awaiting resolution and chart
 * handlers put off during drawing are queued here too.
 */
#include "lumeno/model/PlugInSystem.h"

#include "lumeno/plugin/HostAccess.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <limits>

namespace {

// One zoom level: the visible time in milliseconds and the number of divisions it is split into.
// Level 5, for example, shows 60,000 ms in 5 divisions of 12,000 ms. While burstGraphTime_ is set,
// burstDivisor determines the span instead; it must not be zero, because getZoomSpan divides by
// it.
struct ZoomStep {
    int64_t span;
    int divisions;
    int64_t burstDivisor;
};

constexpr int64_t second = 1000;
constexpr int64_t minute = 60 * second;
constexpr int64_t hour = 60 * minute;
constexpr int64_t day = 24 * hour;

// zoomLevel_ indexes this table, and zooming relies on the spans growing from row to row. The
// burst divisors shrink in step, but the last three rows share the divisor 1, so in burst mode
// those levels show the same span.
constexpr std::array<ZoomStep, PlugInSystem::zoomLevels> zoomTable{{
    {1 * second, 5, 1'000'000}, {2 * second, 5, 500'000}, {6 * second, 6, 200'000},
    {12 * second, 6, 100'000},  {24 * second, 6, 50'000}, {1 * minute, 5, 20'000},
    {2 * minute, 6, 10'000},    {6 * minute, 6, 5'000},   {12 * minute, 6, 2'000},
    {24 * minute, 6, 1'000},    {1 * hour, 6, 500},       {2 * hour, 6, 200},
    {6 * hour, 6, 100},         {12 * hour, 6, 50},       {1 * day, 6, 20},
    {2 * day, 6, 10},           {4 * day, 4, 5},          {8 * day, 4, 2},
    {16 * day, 4, 1},           {32 * day, 4, 1},         {100 * day, 5, 1},
}};

// More chart points than this since the last rebuild make the chart start over from the store.
constexpr int32_t pointRebuildLimit = 6018;

// Bit of chartOptions_ that makes stepPlayback stretch the window over the whole graph on each
// step.
constexpr int32_t wholeGraphOption = 0x80;

// Puts the number together from four bytes, lowest first, whatever the byte order of the machine:
// 16, 39, 0, 0 gives 16 + 39 * 256 = 10,000. The shifts are done unsigned so that a top byte of
// 128 or more does not shift into the sign bit. The span must hold at least four bytes.
int32_t readHostInt32(std::span<const uint8_t> bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

} // namespace

// Without system settings the zoom starts at level 5, one minute. Going through setZoomLevel also
// clamps a configured level to the permitted range and fills steps_.
PlugInSystem::PlugInSystem(std::u16string title) : title_(std::move(title)) {
    const SystemSettings* settings = systemSettingsIfAny();
    setZoomLevel(settings ? settings->initialZoom : 5);
}

PlugInSystem::~PlugInSystem() {
    freePendingLinks();
}

// Appends at the tail, so links are resolved in the order they were added. The list owns the
// element; the returned pointer is only valid until freePendingLinks runs, which
// resolvePendingLinks does at its end.
HelpElem* PlugInSystem::addPendingLink(Modul* modul, Element** slot, std::string context, int16_t flags,
                                       std::string reference) {
    auto link = std::make_unique<HelpElem>(modul, slot, std::move(context), flags, std::move(reference));
    HelpElem* added = link.get();
    if (lastPendingLink_) {
        lastPendingLink_->setNext(std::move(link));
    } else {
        pendingLinks_ = std::move(link);
    }
    lastPendingLink_ = added;
    return added;
}

// Works once per set of links: it stops at the first link whose resolve returns nonzero, leaving
// the later ones untried, and then frees the whole list either way. After a false result there is
// nothing left to try again.
bool PlugInSystem::resolvePendingLinks() {
    bool allBound = true;
    for (HelpElem* link = pendingLinks_.get(); link; link = link->getNext()) {
        if (link->resolve() != 0) {
            allBound = false;
            break;
        }
    }
    freePendingLinks();
    linksClosed_ = 1;
    return allBound;
}

// Head and tail have to be cleared together; with a stale tail the next addPendingLink would
// append to a freed element.
void PlugInSystem::freePendingLinks() {
    pendingLinks_.reset();
    lastPendingLink_ = nullptr;
}

PlugInSystem* plugInSystem() {
    return runModel().system.get();
}

// Names must match exactly, including case; an unknown name gives null. The elements are members
// of this object, so the pointers must not outlive it.
Element* PlugInSystem::findSystemElement(std::string_view name) {
    if (name == "ActTime") {
        return &actTime_;
    }
    if (name == "ActDate") {
        return &actDate_;
    }
    if (name == "ActModName") {
        return &actModName_;
    }
    if (name == "ActConfFile") {
        return &actConfFile_;
    }
    if (name == "ActDataFile") {
        return &actDataFile_;
    }
    return nullptr;
}

// --- Recording state -------------------------------------------------------------------------------

void PlugInSystem::lateInit(rw_channel* channel) {
    readChannel_ = channel;
    handle_ = channel ? channel->getHandle() : nullptr;
}

// The flag makes the next stepPlayback fit the zoom to the new recording. The cached times go at
// once, since the same index now stands for a different record.
void PlugInSystem::markFileOpened() {
    fileOpened_ = 1;
    forgetRecordTimes();
}

// The block begins with the date and then the milliseconds, four bytes each. A block shorter than
// these 8 bytes is ignored and the previous stamp stays in force.
void PlugInSystem::noteDataBlock(std::span<const uint8_t> block) {
    if (block.size() < 8) {
        return;
    }
    dataBlockStamp_.date = readHostInt32(block.subspan(0, 4));
    dataBlockStamp_.milliseconds = readHostInt32(block.subspan(4, 4));
    hasDataBlock_ = true;
}

bool PlugInSystem::isCompressed() const {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->getCompressedMode() == 1;
}

// Milliseconds between neighbouring records on the compressed axis. It is 0 without settings, so
// code that divides by it checks for a positive value first.
int32_t PlugInSystem::graphRate() const {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->getGraphRate(isBurstMode()) : 0;
}

void PlugInSystem::readRecordTimeSlot(RecordTimeSlot& slot, int32_t index) {
    slot.index = index;
    slot.milliseconds = handle_->getRecordTime(index);
    slot.date = handle_->getRecordDate(index);
}

// Indices outside the recording are clamped to its first or last record. During playback two slots
// save repeated reads: asking for 0, 99 and then 50 fills the first slot with 0 and the second
// with 99, then puts 50 in the first and empties the second. An index of -1 marks an empty slot,
// which a clamped index can never match. A nonzero updateAll_ forces a fresh read.
int64_t PlugInSystem::getRecordTime(int32_t index) {
    // An empty recording has no record 0 to read.
    if (!handle_ || recordCount_ <= 0) {
        return 0;
    }
    index = std::max(0, std::min(index, recordCount_ - 1));
    if (runMode_ != playbackMode) {
        return packed2int64(handle_->getRecordTime(index), handle_->getRecordDate(index));
    }
    auto& [first, second] = recordTimeSlots_;
    const RecordTimeSlot* answer = nullptr;
    if (updateAll_ != 0) {
        readRecordTimeSlot(first, index);
        second.index = -1;
        answer = &first;
    } else if (index == first.index) {
        answer = &first;
    } else if (index == second.index) {
        answer = &second;
    } else if (first.index == -1) {
        readRecordTimeSlot(first, index);
        answer = &first;
    } else if (second.index == -1) {
        readRecordTimeSlot(second, index);
        answer = &second;
    } else {
        readRecordTimeSlot(first, index);
        second.index = -1;
        answer = &first;
    }
    return packed2int64(answer->milliseconds, answer->date);
}

int32_t PlugInSystem::findRecordAt(int64_t time) {
    if (!handle_) {
        return 0;
    }
    int32_t milliseconds = 0;
    int32_t date = 0;
    int642Packed(time, milliseconds, date);
    return handle_->findRecord(date, milliseconds);
}

// Remembers one result per cache, and only during playback; in other modes the value is computed
// on each call. Only the key is compared, so a result that also depends on other state stays as it
// was until the key changes, updateAll_ is set or forgetRecordTimes runs. A key of -1 means empty
// and is therefore never answered from the cache.
int64_t PlugInSystem::cached(PlaybackCache& cache, int64_t key, const std::function<int64_t()>& compute) {
    if (runMode_ != playbackMode) {
        return compute();
    }
    if (cache.key == key && cache.key != -1 && updateAll_ == 0) {
        return cache.value;
    }
    cache.key = key;
    cache.value = compute();
    return cache.value;
}

void PlugInSystem::forgetRecordTimes() {
    for (RecordTimeSlot& slot : recordTimeSlots_) {
        slot.index = -1;
    }
    for (PlaybackCache* cache :
         {&cursorTimeSetCache_, &cursorTimeGetCache_, &viewStartIndexCache_, &graphStartCache_}) {
        cache->key = -1;
    }
}

// --- The update step -------------------------------------------------------------------------------

int PlugInSystem::beginUpdate() {
    if (protocolState_ == 1) {
        return 1;
    }
    navigationMark_ = 0;
    newPoint_ = rebuild_ = redrawScale_ = restarted_ = redrawLabels_ = 0;
    lastRecording_ = recording_;

    // The main program's record panel says whether the run receives or plays back; a run that no
    // main program hosts (the tools, the export modes) keeps the mode it was given.
    if (pluginHost()) {
        hostPanelMode_ = static_cast<int16_t>(getHostPanelMode());
    }
    runMode_ = hostPanelMode_;
    recording_ = runMode_ == liveMode ? hostRecording_ : 0;
    burst_ = hostBurst_;

    // The count has to be known before the graph limits are read, because getRecordTime clamps
    // against it. The handle reports the last index, so 99 means 100 records; with no handle the
    // count is 0 and both limits become 0.
    recordCount_ = handle_ ? std::max(0, handle_->getLastRecord() + 1) : 0;
    playbackPosition_ = handle_ ? handle_->getPosition() : 0;
    navigationMark_ = handle_ ? handle_->takeStepUnit() : 0;

    setGraphStart(getRecordTime(0));
    setGraphEnd(getRecordTime(recordCount_ - 1));

    // A change of burst mode in either direction starts the chart over. Only switching it on moves
    // the window, with the cursor first put on the newest data block if one has arrived.
    if (burst_ != lastBurst_) {
        rebuild_ = 1;
        pointCount_ = 0;
        if (burst_ != 0) {
            if (hasDataBlock_) {
                cursorTime_ = packed2int64(dataBlockStamp_);
                restarted_ = redrawLabels_ = redrawScale_ = 1;
            }
            centreOnCursor();
        }
    }

    followCursor();
    viewWidth_ = getZoomSpan();

    // This comes after the normal limits and zoom width because it overrides both. On the
    // compressed axis the width follows the number of records rather than elapsed time: a window
    // from record 100 to record 160 at a rate of 1,000 ms is 60,000 ms wide, however long the
    // pauses between them were.
    if (fixedWindow_ != 0) {
        const int64_t start = packed2int64(fixedStart_);
        const int64_t end = packed2int64(fixedEnd_);
        setGraphStart(start);
        setGraphEnd(end);
        viewWidth_ = isCompressed() ? static_cast<int64_t>(findRecordAt(end) - findRecordAt(start)) * graphRate()
                                    : getGraphSpan();
    }
    return 0;
}

// In live mode the cursor takes the stamp of the newest data block. While nothing is recorded, or
// in burst mode, it does so only when the record count has changed since the last step, which is
// why endUpdate must not store the count before this runs. In the other modes it follows the
// playback position.
void PlugInSystem::followCursor() {
    if (runMode_ == liveMode) {
        if (!hasDataBlock_) {
            return;
        }
        if ((recording_ == 0 || burst_ != 0) && recordCount_ == lastRecordCount_) {
            return;
        }
        // The block's stamp is a record time already, whatever the axis shows.
        cursorTime_ = packed2int64(dataBlockStamp_);
        return;
    }
    setCursorTime(isCompressed() ? axisTimeOfIndex(playbackPosition_) : getRecordTime(playbackPosition_));
    cursorIndex_ = playbackPosition_;
}

void PlugInSystem::stepTimeAxis() {
    if (runMode_ == liveMode) {
        if (online_ == 0) {
            stepOffline();
        } else if (recording_ != 0) {
            stepLiveRecording();
        } else {
            stepLive();
        }
    } else if (runMode_ == playbackMode) {
        if (updateAll_ != 0) {
            clearSavedWindow();
        }
        stepPlayback();
    } else if (viewWidth_ != lastViewWidth_) {
        // Without a record panel nothing moves the window, but its width still follows the zoom:
        // the charts draw their scales again, or they would keep the span of their first drawing.
        setRedrawFlags();
    }
}

// Has to come last: the step methods detect changes by comparing with these values, and storing
// them earlier would hide the change.
void PlugInSystem::endUpdate() {
    lastBurst_ = burst_;
    lastRecordCount_ = recordCount_;
    lastViewStart_ = viewStart_;
    lastRunMode_ = runMode_;
    lastCursorMode_ = cursorMode_;
    lastViewWidth_ = viewWidth_;
    lastCursorTime_ = cursorTime_;
}

void PlugInSystem::setRedrawFlags() {
    rebuild_ = redrawScale_ = redrawLabels_ = 1;
}

bool PlugInSystem::cursorMoved() const {
    return cursorTime_ != lastCursorTime_ || cursorMode_ != lastCursorMode_;
}

// With the cursor at 100,000 and a width of 60,000 the window starts at 70,000. setViewStart
// raises a start that would lie before the graph to the graph's start.
void PlugInSystem::centreOnCursor() {
    setViewStart(getCursorTime() - viewWidth_ / 2, false);
}

// Needs to run after everything in the step that can move the window. Once the point limit is
// passed, the single new point is dropped, since the rebuild draws the chart from the store
// anyway.
void PlugInSystem::redrawChangedWindow() {
    if (viewWidth_ != lastViewWidth_ || viewStart_ != lastViewStart_) {
        setRedrawFlags();
    }
    if (newPoint_ != 0 && pointCount_ > pointRebuildLimit) {
        newPoint_ = 0;
        rebuild_ = redrawScale_ = 1;
    }
}

void PlugInSystem::stepLiveRecording() {
    if (runMode_ != lastRunMode_) {
        limitZoomLevel();
        setRedrawFlags();
        if (burst_ != 0) {
            setCursorTime(getGraphEnd(false));
            centreOnCursor();
        }
    }
    if (recordCount_ != lastRecordCount_) {
        if (lastRecordCount_ == 0) {
            setViewStart(getRecordTime(0), false);
            rebuild_ = 1;
        }
        // Fewer records than in the last step means that the recording began anew, so the window
        // returns to the first record.
        if (recordCount_ < lastRecordCount_) {
            setViewStart(getRecordTime(0), false);
            setRedrawFlags();
            restarted_ = 1;
        }
    }
    if (cursorMoved()) {
        newPoint_ = 1;
        ++pointCount_;
        // With a nonzero cursor mode the window starts at the cursor. Otherwise it only moves once
        // the cursor leaves it: with a start of 0 and a width of 60,000, a cursor at 60,100 moves
        // the start to 30,000, which leaves nearly half the window free for new points.
        if (cursorMode_ != 0) {
            setViewStart(getCursorTime(), false);
        } else {
            if (getGraphEnd(false) == 0) {
                return;
            }
            const int64_t viewStart = getViewStart(false);
            const int64_t cursor = getCursorTime();
            // Half a window at a time, so that the newest points do not sit at the right edge.
            if (cursor >= viewStart) {
                if (cursor > viewStart + viewWidth_) {
                    setViewStart(viewStart + viewWidth_ / 2, false);
                }
            } else {
                setViewStart(viewStart - viewWidth_ / 2, false);
            }
        }
    }
    redrawChangedWindow();
}

// Live display without recording. Unlike stepLiveRecording, it moves the window on by a whole
// page, so that it starts at the cursor as soon as that passes the right edge. A changed window
// resets the point count and redraws scale and labels, but does not request a rebuild.
void PlugInSystem::stepLive() {
    if (runMode_ != lastRunMode_) {
        limitZoomLevel();
        setRedrawFlags();
    }
    if (recordCount_ != lastRecordCount_) {
        if (lastRecordCount_ == 0) {
            setViewStart(getRecordTime(0), false);
            rebuild_ = 1;
        }
        if (recordCount_ == 0 && lastRecordCount_ > 0) {
            pointCount_ = 0;
        }
    }
    if (cursorMoved()) {
        if (cursorMode_ != 0) {
            setViewStart(getCursorTime(), false);
        } else {
            if (getViewStart(false) == 0) {
                setViewStart(getCursorTime(), false);
            }
            newPoint_ = 1;
            ++pointCount_;
            const int64_t cursor = getCursorTime();
            if (cursor > getViewStart(false) + viewWidth_) {
                setViewStart(cursor, false);
            }
        }
    }
    if (viewWidth_ != lastViewWidth_ || viewStart_ != lastViewStart_) {
        pointCount_ = 0;
        redrawScale_ = redrawLabels_ = 1;
    }
    if (newPoint_ != 0 && pointCount_ > pointRebuildLimit) {
        newPoint_ = 0;
        pointCount_ = 0;
        redrawScale_ = 1;
    }
}

// Without a connection only new records and a nonzero cursor mode move things; in cursor mode 0 a
// moving cursor does not scroll the window.
void PlugInSystem::stepOffline() {
    if (runMode_ != lastRunMode_) {
        limitZoomLevel();
        redrawScale_ = redrawLabels_ = 1;
    }
    if (recordCount_ != lastRecordCount_) {
        newPoint_ = 1;
        if (lastRecordCount_ == 0) {
            setViewStart(getRecordTime(0), false);
        }
    }
    if (cursorMoved() && cursorMode_ != 0) {
        setViewStart(getCursorTime(), false);
    }
    redrawChangedWindow();
}

// Finds the narrowest level that still shows the whole recording. For 300,000 ms starting from one
// hour, the first loop zooms in past the goal to 120,000, and the second goes back out one level
// to 360,000. A recording longer than the widest level stays at that level. An empty one returns
// early, as its span of 0 would otherwise zoom in to the minimum.
void PlugInSystem::fitZoomToOpenedFile() {
    if (recordCount_ == 0) {
        pointCount_ = 0;
        setRedrawFlags();
        return;
    }
    // Each loop also ends when the span stops changing: a burst span can stay the same between levels.
    while (getGraphSpan() < viewWidth_ && zoomLevel_ > minZoomLevel_) {
        const int64_t before = viewWidth_;
        zoomIn();
        viewWidth_ = getZoomSpan();
        setRedrawFlags();
        if (viewWidth_ == before) {
            break;
        }
    }
    while (getGraphSpan() > viewWidth_ && zoomLevel_ < maxZoomLevel_) {
        const int64_t before = viewWidth_;
        zoomOut();
        viewWidth_ = getZoomSpan();
        setRedrawFlags();
        if (viewWidth_ == before) {
            break;
        }
    }
}

void PlugInSystem::stepPlayback() {
    if ((chartOptions_ & wholeGraphOption) != 0) {
        viewWidth_ = getGraphSpan();
        setViewStart(getGraphStart(false), false);
    }
    // Fitting comes before the mode check below, which compares the graph with the width chosen
    // here.
    if (fileOpened_ != 0) {
        fitZoomToOpenedFile();
        fileOpened_ = 0;
    }
    if (runMode_ != lastRunMode_) {
        if (getGraphSpan() <= viewWidth_) {
            setViewStart(getGraphStart(false), false);
        } else {
            centreOnCursor();
        }
        limitZoomLevel();
        setRedrawFlags();
    }
    if (recordCount_ != lastRecordCount_ && lastRecordCount_ == 0) {
        setViewStart(getRecordTime(0), false);
    }
    // The position is stored before it is clamped. followCursor sets cursorIndex_ from the
    // playback position again in each step, so storing the clamped index would make a position
    // past the end look like a new move every time.
    if (cursorIndex_ != lastPlaybackCursorIndex_ || cursorMode_ != lastCursorMode_) {
        lastPlaybackCursorIndex_ = cursorIndex_;
        restarted_ = 1;
        if (cursorMode_ != 0) {
            setViewStart(getCursorTime(), false);
        } else {
            if (getCursorTime() < getGraphStart(false)) {
                cursorIndex_ = 0;
                setCursorTime(getGraphStart(false));
            }
            const int32_t lastIndex = std::max(0, recordCount_ - 1);
            if (cursorIndex_ > lastIndex) {
                cursorIndex_ = lastIndex;
                setCursorTime(getGraphEnd(false));
            }
            if (getCursorTime() < getViewStart(false)) {
                setViewStart(getCursorTime(), false);
            }
            if (isCompressed()) {
                const int32_t rate = graphRate();
                if (rate > 0) {
                    // On the compressed axis the right edge is found by counting records. A width
                    // of 60,000 at a rate of 1,000 shows 60 steps; with the window at index 0, a
                    // cursor at index 61 is outside, and the window moves to index 61 - 30 = 31.
                    const int64_t visibleSteps = viewWidth_ / rate;
                    if (getViewStartIndex() + visibleSteps < cursorIndex_) {
                        setViewStart(axisTimeOfIndex(static_cast<int32_t>(cursorIndex_ - visibleSteps / 2)), false);
                    }
                }
            } else if (getCursorTime() > getViewStart(false) + viewWidth_) {
                centreOnCursor();
            }
        }
    }
    if (viewWidth_ != lastViewWidth_) {
        centreOnCursor();
        setRedrawFlags();
    }
    // Checked last, so that it also catches the moves made by the cursor and zoom handling above.
    if (viewStart_ != lastViewStart_) {
        setRedrawFlags();
    }
}

// --- Zoom ------------------------------------------------------------------------------------------

int64_t PlugInSystem::getZoomSpan() const {
    const ZoomStep& step = zoomTable[static_cast<std::size_t>(zoomLevel_)];
    if (burstGraphTime_ > 0) {
        return burstGraphTime_ * 1000 / step.burstDivisor;
    }
    return step.span;
}

int PlugInSystem::getTimeDivisions() const {
    return zoomTable[static_cast<std::size_t>(zoomLevel_)].divisions;
}

// In live mode this zooms in until the window covers fewer than liveStepLimit acquisition steps or
// the lowest level is reached; 60,000 ms at a rate of 100 ms count as 600 steps. In other modes,
// or without a positive rate, the level stays. steps_ is reset in every case.
void PlugInSystem::limitZoomLevel() {
    const SystemSettings* settings = systemSettingsIfAny();
    const int32_t acquisitionRate = settings ? settings->getAcquisitionRate() : 0;
    if (runMode_ == liveMode && acquisitionRate > 0) {
        while (zoomLevel_ > minZoomLevel_ && getZoomSpan() / acquisitionRate >= liveStepLimit) {
            --zoomLevel_;
        }
    }
    steps_ = {1, 10, 100, 1};
}

// Returns the new span but leaves viewWidth_ alone; the next beginUpdate takes it over, and the
// difference from the last width then triggers the redraw.
int64_t PlugInSystem::setZoomLevel(int32_t level) {
    zoomLevel_ = std::clamp<int32_t>(level, minZoomLevel_, maxZoomLevel_);
    limitZoomLevel();
    return getZoomSpan();
}

int64_t PlugInSystem::zoomIn() {
    if (zoomLevel_ > minZoomLevel_) {
        --zoomLevel_;
    }
    limitZoomLevel();
    return getZoomSpan();
}

int64_t PlugInSystem::zoomOut() {
    if (zoomLevel_ < maxZoomLevel_) {
        ++zoomLevel_;
    }
    limitZoomLevel();
    return getZoomSpan();
}

// Sets the last width as well, so that the initial zoom does not count as a change of width in the
// next step.
void PlugInSystem::setInitialZoom() {
    const SystemSettings* settings = systemSettingsIfAny();
    viewWidth_ = setZoomLevel(settings ? settings->initialZoom : 5);
    lastViewWidth_ = viewWidth_;
}

// --- The time window ---------------------------------------------------------------------------------

int64_t PlugInSystem::axisTimeOfIndex(int32_t index) const {
    return graphStart_ + static_cast<int64_t>(index) * graphRate();
}

// Inverse of axisTimeOfIndex, rounded down to the record before. Times ahead of the graph, or a
// missing rate, give index 0.
int32_t PlugInSystem::indexOfAxisTime(int64_t time) const {
    const int32_t rate = graphRate();
    if (time < graphStart_ || rate <= 0) {
        return 0;
    }
    return static_cast<int32_t>((time - graphStart_) / rate);
}

int64_t PlugInSystem::recordTimeOfAxisTime(int64_t time) {
    if (recordCount_ <= 0) {
        return time;
    }
    int32_t index = indexOfAxisTime(time);
    if (index < 0) {
        // A time so far out that its index wrapped lies beyond the last record.
        index = std::numeric_limits<int32_t>::max();
    }
    return getRecordTime(index);
}

// viewStart_ always holds a record time. In compressed mode `raw` says that the argument is one
// already; otherwise it is taken as a place on the axis and converted. The start never falls
// before graphStart_, so that has to be set first.
void PlugInSystem::setViewStart(int64_t time, bool raw) {
    if (isCompressed() && !raw) {
        time = recordTimeOfAxisTime(time);
    }
    viewStart_ = time > graphStart_ ? time : graphStart_;
}

int64_t PlugInSystem::getViewStart(bool raw) {
    if (!isCompressed() || raw) {
        return viewStart_;
    }
    return axisTimeOfIndex(getViewStartIndex());
}

int64_t PlugInSystem::getViewEnd() {
    return getViewStart(false) + viewWidth_;
}

int32_t PlugInSystem::getViewStartIndex() {
    return static_cast<int32_t>(cached(viewStartIndexCache_, viewStart_, [this] { return findRecordAt(viewStart_); }));
}

// Expects an axis time in compressed mode and stores the matching record time. getCursorTime
// converts the other way, hence the separate caches. The result is cut down to 32 bits; the full
// time is in cursorTime_.
int32_t PlugInSystem::setCursorTime(int64_t time) {
    if (isCompressed()) {
        time = cached(cursorTimeSetCache_, time, [this, time] { return recordTimeOfAxisTime(time); });
    }
    cursorTime_ = time > graphStart_ ? time : graphStart_;
    return static_cast<int32_t>(cursorTime_);
}

int64_t PlugInSystem::getCursorTime() {
    if (!isCompressed()) {
        return cursorTime_;
    }
    return cached(cursorTimeGetCache_, cursorTime_, [this] { return axisTimeOfIndex(findRecordAt(cursorTime_)); });
}

int64_t PlugInSystem::getGraphStart(bool raw) {
    if (!isCompressed() || raw) {
        return graphStart_;
    }
    return cached(graphStartCache_, graphStart_, [this] { return axisTimeOfIndex(findRecordAt(graphStart_)); });
}

// The span uses the start in force at this call, so callers set the graph start first.
void PlugInSystem::setGraphEnd(int64_t time) {
    graphEnd_ = time;
    graphSpan_ = time - graphStart_;
}

int64_t PlugInSystem::getGraphEnd(bool raw) {
    if (!isCompressed() || raw) {
        return graphEnd_;
    }
    return axisTimeOfIndex(findRecordAt(graphEnd_));
}

// 101 compressed records at a rate of 1,000 span 100 intervals, or 100,000 ms. A fixed window
// reports plain elapsed time even when compressed, which is why beginUpdate works out that width
// itself.
int64_t PlugInSystem::getGraphSpan() const {
    if (!isCompressed() || fixedWindow_ != 0) {
        return graphSpan_;
    }
    if (recordCount_ <= 0) {
        return 0;
    }
    return static_cast<int64_t>(recordCount_ - 1) * graphRate();
}

bool PlugInSystem::setFixedWindow(PackedDateTime start, PackedDateTime end, bool fixed) {
    // Only the first fixing keeps the window, so that a release always returns to the unfixed one.
    if (savedViewWidth_ == 0) {
        savedViewWidth_ = viewWidth_;
    }
    if (savedViewStart_ == 0) {
        savedViewStart_ = viewStart_;
    }
    if (savedGraphStart_ == 0) {
        savedGraphStart_ = graphStart_;
    }
    if (savedGraphEnd_ == 0) {
        savedGraphEnd_ = graphEnd_;
    }
    const int64_t startTime = packed2int64(start);
    const int64_t endTime = packed2int64(end);
    // An end before the start, like a window refused below, also ends any window fixed earlier,
    // but does not restore the saved values.
    if (endTime < startTime) {
        fixedWindow_ = 0;
        return false;
    }
    if (fixed) {
        const int64_t first = getRecordTime(0);
        const int64_t newest = getRecordTime(recordCount_ - 1);
        const bool inside = startTime >= first && startTime <= newest && endTime >= first && endTime <= newest;
        // Both ends must lie within the recording, except that a window ending exactly at the
        // newest record may start earlier. With records from 1,000 to 9,000, the window 500 to
        // 9,000 is accepted and 500 to 8,000 is refused.
        if (!inside && endTime != newest) {
            fixedWindow_ = 0;
            return false;
        }
        setGraphStart(startTime);
        setGraphEnd(endTime);
        // Both times are record times already, so the conversion is skipped. The graph start is
        // set beforehand because setViewStart clamps against it.
        setViewStart(startTime, true);
        fixedWindow_ = 1;
        fixedStart_ = start;
        fixedEnd_ = end;
        return true;
    }
    viewWidth_ = savedViewWidth_;
    viewStart_ = savedViewStart_;
    setGraphStart(savedGraphStart_);
    setGraphEnd(savedGraphEnd_);
    fixedWindow_ = 0;
    return true;
}

// Zero means nothing is saved, so the next setFixedWindow keeps the window current at that moment.
void PlugInSystem::clearSavedWindow() {
    savedViewWidth_ = savedViewStart_ = savedGraphStart_ = savedGraphEnd_ = 0;
}

// --- Chart handlers ----------------------------------------------------------------------------------

void PlugInSystem::runChartHandler(std::function<void()> handler) {
    if (chartDrawing_ > 0) {
        deferredHandlers_.push_back(std::move(handler));
        return;
    }
    handler();
}

void PlugInSystem::endChartDrawing() {
    if (chartDrawing_ > 0) {
        --chartDrawing_;
    }
    // A handler may draw again and so defer further handlers; those join the end of the queue.
    while (chartDrawing_ == 0 && !deferredHandlers_.empty()) {
        // Taken off the queue before it runs, because the handler may itself reach
        // endChartDrawing, which would otherwise run the same entry again.
        std::function<void()> handler = std::move(deferredHandlers_.front());
        deferredHandlers_.pop_front();
        handler();
    }
}
