#pragma once

// The run's one run-time system object: the title of the system, the count of its modules, the
// element links that wait for the module tree to be complete, the system elements whose values the
// PC supplies, and the time window that all trend charts share, which one update step per
// visualisation cycle moves along the recording.
//
// Times of the window are 64-bit milliseconds since 1 January 1980 (packed2int64). In compressed
// mode (the setting CM=1) the charts show records equidistantly: an axis time is then graph start +
// record index * graph rate, and the getters without `raw` answer axis times while the stored values
// stay record times.

#include "interfaces/PlugInHost.h"
#include "lumeno/elements/EAct.h"
#include "lumeno/model/HelpElem.h"
#include "lumeno/run/PackedDateTime.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>

class PlugInSystem {
public:
    explicit PlugInSystem(std::u16string title);
    ~PlugInSystem();
    PlugInSystem(const PlugInSystem&) = delete;
    PlugInSystem& operator=(const PlugInSystem&) = delete;

    const std::u16string& getTitle() const { return title_; }

    // --- Pending element links ---------------------------------------------------------------

    // At the end of the chain; answers the new link.
    HelpElem* addPendingLink(Modul* modul, Element** slot, std::string context, int16_t flags, std::string reference);
    HelpElem* getFirstPendingLink() const { return pendingLinks_.get(); }
    // Binds every pending link in chain order, frees the chain and closes the links, so that from
    // then on a name that cannot be bound is an error. Stops at the first link that cannot be
    // bound (the run ends) and answers false.
    bool resolvePendingLinks();
    bool areLinksClosed() const { return linksClosed_ != 0; }

    // --- The PC's system elements --------------------------------------------------------------

    EActTime& getActTime() { return actTime_; }
    EActDate& getActDate() { return actDate_; }
    EActModName& getActModName() { return actModName_; }
    EActConfFile& getActConfFile() { return actConfFile_; }
    EActDataFile& getActDataFile() { return actDataFile_; }
    // The system element that "ActTime", "ActDate", "ActModName", "ActConfFile" or "ActDataFile"
    // names; null for any other name.
    Element* findSystemElement(std::string_view name);
    // The global elements in the order the controller export emits them.
    std::array<Element*, 5> globalElements() {
        return {&actTime_, &actDate_, &actModName_, &actDataFile_, &actConfFile_};
    }

    // --- Recording state ---------------------------------------------------------------------

    // Binds the host's read channel and its engine handle once the host has built its setup; a
    // null channel leaves both unbound (an empty recording).
    void lateInit(rw_channel* channel);
    rw_channel* getReadChannel() const { return readChannel_; }
    ctr_engine_handle* getEngineHandle() const { return handle_; }

    // The host's flags, written by the main program between cycles and taken over by beginUpdate.
    void setHostPanelMode(int16_t mode) { hostPanelMode_ = mode; }
    void setHostRecording(int16_t recording) { hostRecording_ = recording; }
    void setHostBurst(int16_t burst) { hostBurst_ = burst; }
    // Whether the main program shows its print preview; the views ask.
    void setPreviewOpen(int16_t open) { previewOpen_ = open; }
    bool isPreviewOpen() const { return previewOpen_ != 0; }
    void setOnline(int16_t online) { online_ = online; }
    bool isOnline() const { return online_ != 0; }
    // In cursor mode the visible window starts at the cursor.
    void toggleCursorMode() { cursorMode_ = cursorMode_ != 0 ? 0 : 1; }
    bool isCursorMode() const { return cursorMode_ != 0; }
    // A recording was opened: the next playback step fits the zoom to it. Record times kept from
    // the recording before are forgotten.
    void markFileOpened();
    // The newest data block of the exchange, starting with its 8-byte time stamp (packed date, then
    // milliseconds, host byte order). A block too short to hold the stamp is ignored.
    void noteDataBlock(std::span<const uint8_t> block);

    // The copies of the current cycle. While burst recording is active, only local and event fields
    // may be operated. The setters put the state in place outside a cycle.
    bool isBurstMode() const { return burst_ != 0; }
    void setBurstMode(bool on) { burst_ = on ? 1 : 0; }
    // The run modes; 0 is a run without a record panel.
    static constexpr int16_t liveMode = 1;
    static constexpr int16_t playbackMode = 2;
    int16_t getRunMode() const { return runMode_; }
    void setRunMode(int16_t mode) { runMode_ = mode; }
    bool isRecording() const { return recording_ != 0; }
    int32_t getRecordCount() const { return recordCount_; }
    int32_t getPlaybackPosition() const { return playbackPosition_; }
    // The engine handle's step unit as this cycle took it.
    int16_t getNavigationMark() const { return navigationMark_; }

    // A state above 0 suspends the update step; below it the burst flag answers.
    void setProtocolState(int16_t state) { protocolState_ = state; }
    int16_t getProtocolState() const { return protocolState_ > 0 ? protocolState_ : burst_; }

    // Chart points collected since the last reset.
    void setPointCount(int32_t count) { pointCount_ = count; }
    void resetPointCount() { pointCount_ = 0; }
    void incPointCount() { ++pointCount_; }
    int32_t getPointCount() const { return pointCount_; }

    // The time stamp of record `index`, clamped to the records there are; 0 while there is none.
    // In playback the last two records asked for are kept.
    int64_t getRecordTime(int32_t index);
    // The index of the record at that time; 0 without an engine handle.
    int32_t findRecordAt(int64_t time);

    // --- The update step of a visualisation cycle -----------------------------------------------

    // 1 while the protocol state suspends the step (then nothing changes); otherwise takes the
    // host's flags and the recording's state, moves the graph ends and the cursor, and answers 0.
    int beginUpdate();
    // Only after beginUpdate answered 0: moves the window for the run mode and sets the change flags.
    void stepTimeAxis();
    // Keeps this cycle's values, against which the next one finds its changes.
    void endUpdate();
    // Moves the cursor to the newest data (live) or to the playback position.
    void followCursor();

    // What this cycle tells the charts: draw the newest point, rebuild the chart from the store,
    // redraw the time scale, the records started again, redraw the labels.
    bool isNewPointStep() const { return newPoint_ != 0; }
    bool mustRebuildChart() const { return rebuild_ != 0; }
    bool mustRedrawScale() const { return redrawScale_ != 0; }
    bool recordsRestarted() const { return restarted_ != 0; }
    bool mustRedrawLabels() const { return redrawLabels_ != 0; }

    // Option bits of the chart drawn last; 0x80 shows the whole graph in playback.
    void setChartOptions(int32_t options) { chartOptions_ = options; }
    int32_t getChartOptions() const { return chartOptions_; }
    // Every chart is drawn again from the store; the kept conversions are read again. Cleared by
    // the main program's cycle after the drawing.
    void setUpdateAll(bool on) { updateAll_ = on ? 1 : 0; }
    bool isUpdateAll() const { return updateAll_ != 0; }

    // --- Zoom ------------------------------------------------------------------------------------

    static constexpr int zoomLevels = 21;
    // A live chart never shows this many acquisition steps.
    static constexpr int64_t liveStepLimit = 6020;

    int32_t getZoomLevel() const { return zoomLevel_; }
    // Span of the current level in ms: from the zoom table, or a share of the burst graph time
    // once that is known.
    int64_t getZoomSpan() const;
    // Time-axis divisions the charts draw at the current level.
    int getTimeDivisions() const;
    // Live: lowers the level until the span holds fewer acquisition steps than the limit. In every
    // mode the step sizes return to 1, 10, 100 and 1.
    void limitZoomLevel();
    // A level outside the zoom bounds is taken as the nearest bound. Answers the new span.
    int64_t setZoomLevel(int32_t level);
    int64_t zoomIn();
    int64_t zoomOut();
    // The model's initial level again, its span both the view width and the last view width.
    void setInitialZoom();
    // The four step sizes of the record panel's skip buttons.
    const std::array<int32_t, 4>& getSteps() const { return steps_; }
    // The length of the burst graph in ms; 0 or less while the simulation has not told it.
    void setBurstGraphTime(int64_t time) { burstGraphTime_ = time; }
    int64_t getBurstGraphTime() const { return burstGraphTime_; }
    // The length of a burst recording in ms, as the simulation last told it.
    void setBurstTime(int64_t time) { burstTime_ = time; }
    int64_t getBurstTime() const { return burstTime_; }

    // --- The time window -------------------------------------------------------------------------

    // The settings' compressed mode: the time axis steps one graph rate per record, whatever time
    // lies between the records.
    bool isCompressed() const;
    // Compressed conversions; a graph rate of 0 places every time at the first record.
    int64_t axisTimeOfIndex(int32_t index) const;
    int32_t indexOfAxisTime(int64_t time) const;
    int64_t recordTimeOfAxisTime(int64_t time);

    // Never before the graph start.
    void setViewStart(int64_t time, bool raw);
    int64_t getViewStart(bool raw);
    int64_t getViewEnd();
    int32_t getViewStartIndex();
    int64_t getViewWidth() const { return viewWidth_; }
    // A chart's time zoom makes the zoom's span the view width.
    void setViewWidth(int64_t width) { viewWidth_ = width; }
    // Never before the graph start; answers the low 32 bits of the stored time.
    int32_t setCursorTime(int64_t time);
    int64_t getCursorTime();
    int32_t setCursorIndex(int32_t index) {
        cursorIndex_ = index;
        return 0;
    }
    int32_t getCursorIndex() const { return cursorIndex_; }
    void setGraphStart(int64_t time) { graphStart_ = time; }
    int64_t getGraphStart(bool raw);
    // Also keeps the graph span from the current graph start.
    void setGraphEnd(int64_t time);
    int64_t getGraphEnd(bool raw);
    int64_t getGraphSpan() const;

    // The main program fixes the window to a stretch of the recording (`fixed`) or gives it back.
    // The first call keeps the window as it stands, to be put back on release. False, with the
    // fixed window released, for an end before the start, or a fixed window outside the recorded
    // data whose end is not the newest record.
    bool setFixedWindow(PackedDateTime start, PackedDateTime end, bool fixed);
    bool isWindowFixed() const { return fixedWindow_ != 0; }
    // Forgets the window kept by the first fixing, so that the next fixing keeps the current one.
    void clearSavedWindow();

    // --- Chart handlers --------------------------------------------------------------------------

    // Drawing and the charts' button and scroll handlers share the user-interface thread, so a
    // handler that arrives while a chart draws (from an event loop the drawing runs) must not wait
    // for the drawing: it is kept and run, in arrival order, once the outermost drawing ended.
    void beginChartDrawing() { ++chartDrawing_; }
    void endChartDrawing();
    bool isChartDrawing() const { return chartDrawing_ > 0; }
    void runChartHandler(std::function<void()> handler);

    // Every module built while the object exists.
    int16_t modulCount = 0;
    // Set once the design compilation has exported what it exports.
    int16_t exported = 0;
    // Set once a chart gave its saved zooms back; only the first chart of a run does.
    int16_t chartZoomRestored = 0;

private:
    // A kept conversion of playback; a key of -1 is empty.
    struct PlaybackCache {
        int64_t key = -1;
        int64_t value = 0;
    };
    // A kept record time of playback; an index of -1 is free.
    struct RecordTimeSlot {
        int32_t index = -1;
        int32_t milliseconds = 0;
        int32_t date = 0;
    };

    void freePendingLinks();
    int32_t graphRate() const;
    void readRecordTimeSlot(RecordTimeSlot& slot, int32_t index);
    int64_t cached(PlaybackCache& cache, int64_t key, const std::function<int64_t()>& compute);
    void forgetRecordTimes();
    void setRedrawFlags();
    bool cursorMoved() const;
    void centreOnCursor();
    // The end of the recording steps: a moved or resized window is drawn anew, and so is a chart
    // that collected too many points to add more.
    void redrawChangedWindow();
    void stepLiveRecording();
    void stepLive();
    void stepOffline();
    void stepPlayback();
    void fitZoomToOpenedFile();

    std::u16string title_;
    std::unique_ptr<HelpElem> pendingLinks_;
    // The end of the chain, where the next link goes.
    HelpElem* lastPendingLink_ = nullptr;
    int16_t linksClosed_ = 0;

    rw_channel* readChannel_ = nullptr;
    ctr_engine_handle* handle_ = nullptr;
    int16_t hostPanelMode_ = 0;
    int16_t hostRecording_ = 0;
    int16_t hostBurst_ = 0;
    int16_t previewOpen_ = 0;
    bool hasDataBlock_ = false;
    PackedDateTime dataBlockStamp_;

    int32_t recordCount_ = 0;
    int32_t lastRecordCount_ = 0;
    int16_t recording_ = 0;
    int16_t lastRecording_ = 0;
    int16_t runMode_ = 0;
    int16_t lastRunMode_ = 0;
    int16_t fileOpened_ = 0;
    int32_t pointCount_ = 0;
    int32_t playbackPosition_ = 0;
    int16_t navigationMark_ = 0;
    int16_t burst_ = 0;
    int16_t lastBurst_ = 0;
    int16_t online_ = 0;
    int16_t cursorMode_ = 0;
    int16_t lastCursorMode_ = 0;
    int16_t protocolState_ = 0;
    int32_t chartOptions_ = 0;
    uint8_t updateAll_ = 0;

    int16_t newPoint_ = 0;
    int16_t rebuild_ = 0;
    int16_t redrawScale_ = 0;
    int16_t restarted_ = 0;
    int16_t redrawLabels_ = 0;

    int32_t zoomLevel_ = 0;
    int16_t minZoomLevel_ = 0;
    int16_t maxZoomLevel_ = zoomLevels - 1;
    int64_t burstGraphTime_ = 0;
    int64_t burstTime_ = 0;
    std::array<int32_t, 4> steps_{1, 10, 100, 1};

    int32_t cursorIndex_ = 0;
    int64_t cursorTime_ = 0;
    int64_t lastCursorTime_ = -1;
    int64_t viewStart_ = 0;
    int64_t lastViewStart_ = -1;
    int64_t viewWidth_ = 100;
    int64_t lastViewWidth_ = 0;
    int64_t graphStart_ = 0;
    int64_t graphEnd_ = 0;
    int64_t graphSpan_ = 0;
    // The cursor index that the previous playback step saw.
    int32_t lastPlaybackCursorIndex_ = 0;

    uint8_t fixedWindow_ = 0;
    PackedDateTime fixedStart_;
    PackedDateTime fixedEnd_;
    int64_t savedViewWidth_ = 0;
    int64_t savedViewStart_ = 0;
    int64_t savedGraphStart_ = 0;
    int64_t savedGraphEnd_ = 0;

    std::array<RecordTimeSlot, 2> recordTimeSlots_;
    PlaybackCache cursorTimeSetCache_;
    PlaybackCache cursorTimeGetCache_;
    PlaybackCache viewStartIndexCache_;
    PlaybackCache graphStartCache_;

    int chartDrawing_ = 0;
    std::deque<std::function<void()>> deferredHandlers_;

    EActTime actTime_{nullptr};
    EActDate actDate_{nullptr};
    EActModName actModName_{nullptr};
    EActConfFile actConfFile_{nullptr};
    EActDataFile actDataFile_{nullptr};
};

// The current run's; null until the design compilation has found the definition "System".
PlugInSystem* plugInSystem();
