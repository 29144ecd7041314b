#include "common/record/ctr_engine.h"

#include "interfaces/ElementValueCodec.h"

#include "common/values/CCommInterface.h"
#include "common/values/engine_rw_channel.h"
#include "common/values/loopback_io_channel.h"
#include "platform/Clock.h"
#include "platform/LocalSocket.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// No cycle starts from now on, and the exchange thread's wait for its next cycle ends at once
// through `wake`: whoever holds the exchange waits for the thread to be idle, which must not take
// an acquisition period (a second that a program asked to end would wait).
void holdExchange(platform::Event& enabled, platform::Event& wake) {
    enabled.reset();
    wake.set();
}

// Cycles run again, each after a whole period: a hold that found the thread outside its wait must
// not cut the next one short.
void releaseExchange(platform::Event& enabled, platform::Event& wake) {
    wake.reset();
    enabled.set();
}

enum Type { BYTE, FLOAT, STRING, DATE, TIME, SHORT, LONG, DOUBLE, CHAR, USHORT, ULONG };
enum Kind {
    PAR = 4,
    DI = 6,
    DO = 7,
    AI = 8,
    AO = 9,
    CNT = 10,
    EVT = 13,
    MSG = 14,
    FLAG = 17,
    TI = 18,
    PROCESS = 19,
    CONST = 20,
    SYSTEM = 21
};

// The kinds whose values go to the controller.
bool isControllerKind(int kind) {
    switch (kind) {
    case PAR:
    case DI:
    case DO:
    case AI:
    case AO:
    case CNT:
    case FLAG:
    case TI:
    case PROCESS:
    case SYSTEM:
        return true;
    default:
        return false;
    }
}

RecordStamp now() {
    const platform::LocalTime local = platform::clock().localTime();
    return {local.year << 16 | local.month << 8 | local.day,
            ((local.hour * 60 + local.minute) * 60 + local.second) * 1000 + local.millisecond};
}

int32_t get32(const char* at) {
    int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint16_t get16(const uint8_t* at) {
    uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void put(std::vector<uint8_t>& out, T value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// A double that a float holds; the connection's no-value (2^63), a value beyond the float range
// and a value that is no number all become the float marker.
float toStoredFloat(double value, float marker) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        return marker;
    }
    return static_cast<float>(value);
}

} // namespace

// The handle through which the record panel and the plug-in drive recording and playback. A move
// stores its unit before the position changes: an update that sees the new position also sees why.
class EngineHandle : public ctr_engine_handle {
public:
    explicit EngineHandle(ctr_engine& engine) : engine_(engine) {}

    void startRecording() override { engine_.startRecording(); }
    void stopRecording() override { engine_.stopRecording(); }
    void setBurstEvent() override { engine_.setBurstEvent(); }
    void resetBurstEvent() override { engine_.resetBurstEvent(); }
    void setReceiveEvent() override { engine_.setReceiveEvent(); }
    void resetReceiveEvent() override { engine_.resetReceiveEvent(); }
    bool isRecording() override { return engine_.isRecording(); }
    void recordOnce() override { engine_.recordOnce(); }
    void clearRecording() override { engine_.clearRecording(); }
    int32_t getLastRecord() override { return engine_.getLastRecord(); }
    int32_t getPosition() override { return engine_.getPosition(); }
    bool isPlaybackActive() override { return engine_.isPlaybackActive(); }
    void setPlaybackActive() override { engine_.setPlaybackActive(); }
    void clearPlaybackActive() override { engine_.clearPlaybackActive(); }
    int32_t getRecordTime(int32_t index) override {
        netcdf_db* file = engine_.getDatabase().getMeasurementFile();
        return file ? file->getTime(index) : 0;
    }
    int32_t getRecordDate(int32_t index) override {
        netcdf_db* file = engine_.getDatabase().getMeasurementFile();
        return file ? file->getDate(index) : 0;
    }
    int32_t findRecord(int32_t packedDate, int32_t milliseconds) override {
        netcdf_db* file = engine_.getDatabase().getMeasurementFile();
        return file ? file->findRecord(packedDate, milliseconds) : -1;
    }
    void stepForward(int32_t count, int16_t unit) override {
        engine_.setStepUnit(unit);
        engine_.stepForward(count);
    }
    void stepBackward(int32_t count, int16_t unit) override {
        engine_.setStepUnit(unit);
        engine_.stepBackward(count);
    }
    void resetPosition(int16_t unit) override {
        engine_.setStepUnit(unit);
        engine_.resetPosition();
    }
    void gotoEnd(int16_t unit) override {
        engine_.setStepUnit(unit);
        engine_.gotoEnd();
    }
    int16_t takeStepUnit() override { return engine_.takeStepUnit(); }

private:
    ctr_engine& engine_;
};

ctr_engine::Block ctr_engine::makeBlock(gid_vec ids) {
    Block block{std::move(ids), {}, {}};
    block.bytes.assign(static_cast<std::size_t>(std::max(block.ids.getTotalLength(), 0)) + 8, 0);
    for (int id : block.ids.ids()) {
        const struct_entry* entry = block.ids.findEntry(id);
        const int offset = block.ids.getOffset(id);
        if (!entry || offset < 0 || entry->size <= 0) {
            continue;
        }
        // A repeated id keeps its first place, as the list does.
        if (std::any_of(block.places.begin(), block.places.end(), [id](const Place& p) { return p.id == id; })) {
            continue;
        }
        block.places.push_back({id, entry->type, entry->kind, static_cast<std::size_t>(entry->size),
                                8 + static_cast<std::size_t>(offset), 0});
    }
    return block;
}

void ctr_engine::writeStamp(std::vector<char>& bytes, int32_t date, int32_t time) {
    std::memcpy(bytes.data(), &date, 4);
    std::memcpy(bytes.data() + 4, &time, 4);
}

ctr_engine::ctr_engine(const gid_vec& allIds, int eventTolerance, const std::string& tempFolder,
                       EngineEnvironment environment)
    : allIds_(allIds),
      scope_(std::move(environment.scope)), blocks_{makeBlock(allIds.parameterIds()),
                                                    makeBlock(allIds.measurementIds()), makeBlock(allIds.eventIds())},
      eventTolerance_(eventTolerance) {
    if (!scope_) {
        scope_ = std::make_shared<RecorderScope>();
    }
    // Before the places are copied and the parameter file's last record is read into its block.
    applyForcedTypes(scope_->forcedTypes());
    const std::string indexPath = (std::filesystem::path(tempFolder) / environment.temporaryName).string();
    database_ =
        std::make_unique<ctr_database>(indexPath, allIds_, eventTolerance, scope_, std::move(environment.versions));
    for (int id : allIds_.ids()) {
        for (BlockIndex index : {parameters, measurements, events}) {
            const auto& places = blocks_[index].places;
            const auto found = std::find_if(places.begin(), places.end(), [id](const Place& p) { return p.id == id; });
            if (found != places.end()) {
                allPlaces_.emplace_back(index, *found);
                break;
            }
        }
    }
    if (netcdf_db* file = openFile(database_->getParameterFile())) {
        file->readRecord(file->getLastIndex(), reinterpret_cast<uint8_t*>(blocks_[parameters].bytes.data()));
    }
    loopbacks_.push_back(std::make_unique<loopback_io_channel>(this, allIds_));
    attached_ = loopbacks_.back().get();
    setRecordOptions(1, 1, 1);
    recordingThread_.start([this](const platform::StopToken&) { recordingLoop(); });
    exchangeThread_.start([this](const platform::StopToken&) { exchangeLoop(); });
}

ctr_engine::~ctr_engine() {
    exchangeEnabled_.reset();
    quit_.set();
    // Every wait of both threads also waits for the quit event, so the joins end; nothing the
    // threads use is freed before.
    exchangeThread_.join();
    recordingThread_.join();
    readChannels_.clear();
    handles_.clear();
}

// --- Life, data source and periods ---------------------------------------------------------------

void ctr_engine::stopExchange() {
    holdExchange(exchangeEnabled_, cycleRequest_);
    exchangeIdle_.wait();
}

bool ctr_engine::attachChannel(io_channel* channel) {
    stopExchange();
    {
        platform::CriticalSectionLock hold(lock_);
        attached_ = channel;
    }
    releaseExchange(exchangeEnabled_, cycleRequest_);
    return true;
}

bool ctr_engine::detachChannel() {
    stopExchange();
    {
        platform::CriticalSectionLock hold(lock_);
        loopbacks_.push_back(std::make_unique<loopback_io_channel>(this, blocks_[parameters].ids));
        attached_ = loopbacks_.back().get();
    }
    releaseExchange(exchangeEnabled_, cycleRequest_);
    return true;
}

void ctr_engine::setAcquisitionPeriod(int16_t ms) {
    acquisitionPeriod_.store(std::max<int>(ms, 0));
}

void ctr_engine::setStorePeriod(int ms) {
    if (ms == storePeriod_.load()) {
        return;
    }
    storePeriod_.store(std::max(ms, 0));
    if (isRecording()) {
        stopRecording();
        startRecording();
    }
}

void ctr_engine::setEventTolerance(int ms) {
    eventTolerance_.store(ms);
    database_->setEventTolerance(ms);
}

void ctr_engine::getRecordOptions(int& first, int& second, int& flags) {
    platform::CriticalSectionLock hold(lock_);
    first = recordFirst_;
    second = recordSecond_;
    flags = recordFlags_.load();
}

void ctr_engine::applyRecordLimit(int flags) {
    netcdf_db* file = database_->getParameterFile();
    if (!file) {
        return;
    }
    if ((flags & 1) != 0) {
        file->setRecordLimit(1);
    } else if ((flags & 8) != 0) {
        file->setRecordLimit(16'777'216);
    }
}

void ctr_engine::setRecordOptions(int first, int second, int flags) {
    pause();
    if (flags != recordFlags_.load()) {
        applyRecordLimit(flags);
    }
    {
        platform::CriticalSectionLock hold(lock_);
        recordFirst_ = first;
        recordSecond_ = second;
        recordFlags_.store(flags);
    }
    resume();
}

void ctr_engine::pause() {
    accessEnabled_.reset();
    holdExchange(exchangeEnabled_, cycleRequest_);
    platform::Event* idle[] = {&exchangeIdle_, &readerIdle_};
    for (platform::Event* event : idle) {
        event->wait();
    }
}

void ctr_engine::resume() {
    releaseExchange(exchangeEnabled_, cycleRequest_);
    accessEnabled_.set();
}

// --- What the user-interface thread hands in -----------------------------------------------------

void ctr_engine::setForcedTypes(const std::map<int32_t, int16_t>& forcedTypes) {
    platform::CriticalSectionLock hold(lock_);
    applyForcedTypes(forcedTypes);
}

void ctr_engine::applyForcedTypes(const std::map<int32_t, int16_t>& forcedTypes) {
    forcedTypes_ = forcedTypes;
    auto forced = [this](Place& place) {
        const auto found = forcedTypes_.find(place.id);
        place.forcedType = found != forcedTypes_.end() ? found->second : 0;
    };
    for (Block& block : blocks_) {
        std::for_each(block.places.begin(), block.places.end(), forced);
    }
    // The places the markers are filled into: a forced float's is the float marker.
    for (auto& [index, place] : allPlaces_) {
        forced(place);
    }
}

void ctr_engine::fillNoValues() {
    platform::CriticalSectionLock hold(lock_);
    fillNoValuesInto(&blocks_[measurements].bytes, &blocks_[parameters].bytes, &blocks_[events].bytes);
    // A source online already (a simulation runs from its start) holds values now: the next cycle
    // comes only an acquisition period later, and every refresh until then would give its
    // elements no value, which a value dialog opened then would start from.
    if (attached_ && attached_->isOnline() != 0 && !burst_.load() && exchangeEnabled_.wait(0)) {
        runCycle();
    }
}

// A number gets its type's marker as the one rule of the element's bytes gives it: a forced float
// (or a FLOAT in a recording of the old format, which keeps floats) the float's, a DOUBLE the
// double's, the controller's integer the long's. A byte gets the byte marker also where it is an
// input or output: 0 there would be a real state (an alarm input's "off") that the controller never
// sent. A text gets dashes to its end, as every connection reads a text it has none of: an empty
// text is one the controller may hold. The event texts are the operator's and keep what was written.
void ctr_engine::writeMarker(char* at, const Place& place) const {
    if (place.type == STRING) {
        if (place.kind != EVT && place.size > 0) {
            std::memset(at, '-', place.size - 1);
            at[place.size - 1] = 0;
        }
        return;
    }
    const bool keptAsFloat = place.type == FLOAT && place.size == 4 && isPlaybackOfOldFormat();
    const ValueLayout layout{place.type, static_cast<int>(place.size),
                             keptAsFloat ? int16_t{forcedTypeFloat} : place.forcedType, 0, place.kind};
    putNoValueMarker(layout, reinterpret_cast<uint8_t*>(at), place.size);
}

void ctr_engine::fillNoValuesInto(std::vector<char>* measurement, std::vector<char>* parameter,
                                  std::vector<char>* event) {
    std::vector<char>* targets[] = {parameter, measurement, event};
    for (const auto& [index, place] : allPlaces_) {
        std::vector<char>* target = targets[index];
        if (target && place.at + place.size <= target->size()) {
            writeMarker(target->data() + place.at, place);
        }
    }
}

bool ctr_engine::addMessageChannel(message_channel* channel) {
    platform::CriticalSectionLock hold(lock_);
    messageChannels_.push_back(channel);
    return true;
}

bool ctr_engine::removeMessageChannel(message_channel* channel) {
    platform::CriticalSectionLock hold(lock_);
    const auto found = std::find(messageChannels_.begin(), messageChannels_.end(), channel);
    if (found == messageChannels_.end()) {
        return false;
    }
    messageChannels_.erase(found);
    return true;
}

bool ctr_engine::isPlaybackOfOldFormat() const {
    return playback_.load() && recordingVersion_.load() < 4.035;
}

// --- Channels ----------------------------------------------------------------------------------------

rw_channel* ctr_engine::createRwChannel(const gid_vec& ids) {
    readChannels_.push_back(std::make_unique<engine_rw_channel>(*this, ids));
    return readChannels_.back().get();
}

ctr_engine_handle* ctr_engine::createHandle(rw_channel& /*channel*/) {
    handles_.push_back(std::make_unique<EngineHandle>(*this));
    return handles_.back().get();
}

burst_write_channel* ctr_engine::createBurstWriteChannel(const gid_vec& ids) {
    platform::CriticalSectionLock hold(lock_);
    // The earlier channels stay alive: whoever took one may still hold it.
    burstChannels_.push_back(std::make_unique<burst_write_channel>(this, ids));
    return burstChannels_.back().get();
}

burst_write_channel* ctr_engine::getBurstWriteChannel() {
    platform::CriticalSectionLock hold(lock_);
    return burstChannels_.empty() ? nullptr : burstChannels_.back().get();
}

// --- The exchange thread -------------------------------------------------------------------------------

void ctr_engine::exchangeLoop() {
    // The requests up to this count were taken by a cycle; outside analysis mode they lapse.
    uint64_t taken = requestedCycles_.load();
    for (;;) {
        if (analysisMode_.load()) {
            finishedCycles_.store(taken);
            atRequestGate_.store(true);
            while ((taken = requestedCycles_.load()) == finishedCycles_.load()) {
                platform::Event* wake[] = {&quit_, &exchangeEnabled_};
                if (platform::waitAny(wake) == 0) {
                    return;
                }
                platform::sleepMs(10);
            }
            atRequestGate_.store(false);
        } else {
            taken = requestedCycles_.load();
        }
        platform::Event* wake[] = {&quit_, &exchangeEnabled_};
        const bool byQuit = platform::waitAny(wake) == 0;
        bool online = false;
        {
            platform::CriticalSectionLock hold(lock_);
            online = attached_ && attached_->isOnline() != 0;
            if (!online) {
                exchangeIdle_.set();
                fillNoValuesInto(&blocks_[measurements].bytes, &blocks_[parameters].bytes, &blocks_[events].bytes);
            }
        }
        if (!byQuit && online && !burst_.load()) {
            exchangeIdle_.reset();
            // A pause that came after the wait above found the thread idle and went on: no cycle
            // may start behind its back.
            if (!exchangeEnabled_.wait(0)) {
                exchangeIdle_.set();
                continue;
            }
            if (!analysisMode_.load()) {
                platform::Event* delay[] = {&quit_, &cycleRequest_};
                if (platform::waitAny(delay, static_cast<uint32_t>(acquisitionPeriod_.load())) == 0) {
                    exchangeIdle_.set();
                    return;
                }
                // A hold ends the wait at once (see holdExchange): it must not wait out a period.
                if (!exchangeEnabled_.wait(0)) {
                    exchangeIdle_.set();
                    continue;
                }
            }
            runCycle();
            exchangeIdle_.set();
        } else if (byQuit) {
            return;
        } else {
            platform::Event* delay[] = {&quit_};
            platform::waitAny(delay, 70);
        }
    }
}

void ctr_engine::runCycle() {
    platform::CriticalSectionLock hold(lock_);
    const RecordStamp stamp = now();
    Block& parameterBlock = blocks_[parameters];
    writeStamp(parameterBlock.bytes, stamp.date, stamp.time);
    bool changed = false;
    for (const Place& place : parameterBlock.places) {
        changed = readElement(place, parameterBlock.bytes) || changed;
    }
    if (changed && (recordFlags_.load() & 4) != 0 && isRecording()) {
        writeParameterRecord();
    }
    Block& measurementBlock = blocks_[measurements];
    writeStamp(measurementBlock.bytes, stamp.date, stamp.time);
    for (const Place& place : measurementBlock.places) {
        if (place.kind != CONST) {
            readElement(place, measurementBlock.bytes);
        }
    }
    // A line that stopped answering stays online until its tries run out: until then the images
    // hold the last answer, which is no value of now.
    if (valuesOutlived()) {
        fillNoValuesInto(&measurementBlock.bytes, nullptr, nullptr);
    }
}

bool ctr_engine::valuesOutlived() const {
    if (!attached_) {
        return false;
    }
    if (attached_->isOnline() == 0) {
        return true;
    }
    const int64_t age = attached_->valuesAgeMs();
    const int64_t period = std::max(storePeriod_.load(), acquisitionPeriod_.load());
    return age > period + answerAllowanceMs;
}

bool ctr_engine::readElement(const Place& place, std::vector<char>& bytes) {
    if (place.at + place.size > bytes.size()) {
        return false;
    }
    char value[8] = {};
    std::size_t width = 0;
    std::vector<char> text;
    const char* source = value;
    // A read the source could not make (an element it has no address for) leaves no value: its
    // place gets the marker, never the read's starting value.
    bool unread = false;
    // Each read fills a value of the width its operation hands over.
    auto read = [&](auto initial, auto operation) {
        auto v = initial;
        unread = !(attached_->*operation)(place.id, v) || unread;
        std::memcpy(value, &v, width = sizeof v);
        return v;
    };
    switch (place.type) {
    case BYTE:
    case CHAR:
        read(int8_t{0}, &io_channel::readChar);
        break;
    case SHORT:
    case USHORT:
        read(int16_t{0}, &io_channel::readShort);
        break;
    case DATE:
    case TIME:
        read(int32_t{0}, &io_channel::readLong);
        break;
    case DOUBLE:
        read(0.0, &io_channel::readDouble); // the plain reading
        break;
    case STRING:
        unread = !attached_->readString(place.id, text);
        text.resize(place.size, 0);
        source = text.data();
        width = place.size;
        break;
    case FLOAT:
    case LONG:
    case ULONG: {
        const bool isFloat = valueFormOf(place.type, static_cast<int>(place.size), place.forcedType) == valueFormFloat;
        if (place.type == FLOAT && place.size == 2 && !isFloat && !isPlaybackOfOldFormat()) {
            // Read as the short it is, so that a value the controller did not send becomes the
            // short marker rather than the long marker's low half, 0.
            read(int16_t{0}, &io_channel::readShort);
        } else if (isFloat || isPlaybackOfOldFormat()) {
            // The preset is the read mode: 1.0 a float, 2.0 a scaled value.
            const double v = read(isFloat ? 1.0 : 2.0, &io_channel::readDouble);
            const float stored = toStoredFloat(v, static_cast<float>(elementNoValue));
            std::memcpy(value, &stored, width = sizeof stored);
        } else {
            read(int32_t{0}, &io_channel::readLong);
        }
        break;
    }
    default:
        return false;
    }
    if (unread) {
        std::vector<char> marked(bytes.begin() + static_cast<std::ptrdiff_t>(place.at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(place.at + place.size));
        writeMarker(marked.data(), place);
        text = std::move(marked);
        source = text.data();
        width = place.size;
    }
    width = std::min(width, place.size);
    char* at = bytes.data() + place.at;
    if (std::memcmp(at, source, width) == 0) {
        return false;
    }
    std::memcpy(at, source, width);
    return true;
}

// --- Value access ---------------------------------------------------------------------------------------

char* ctr_engine::readCurrentValues(const gid_vec& ids, char* block) {
    accessEnabled_.wait();
    readerIdle_.reset();
    std::array<std::vector<char>, 3> sources;
    if (!playback_.load()) {
        platform::CriticalSectionLock hold(lock_);
        for (BlockIndex index : {parameters, measurements, events}) {
            sources[index] = blocks_[index].bytes;
        }
    } else {
        netcdf_db* measurementFile = openFile(database_->getMeasurementFile());
        if (!measurementFile || measurementFile->isEmpty()) {
            readerIdle_.set();
            return block;
        }
        for (BlockIndex index : {parameters, measurements, events}) {
            sources[index].assign(blocks_[index].bytes.size(), 0);
        }
        measurementFile->readRecord(position_.load(), reinterpret_cast<uint8_t*>(sources[measurements].data()));
        const int32_t date = get32(sources[measurements].data());
        const int32_t time = get32(sources[measurements].data() + 4);
        netcdf_db* parameterFile = openFile(database_->getParameterFile());
        const int parameterIndex = parameterFile ? parameterFile->findRecord(date, time) : -1;
        if (parameterIndex >= 0) {
            parameterFile->readRecord(parameterIndex, reinterpret_cast<uint8_t*>(sources[parameters].data()));
        } else {
            platform::CriticalSectionLock hold(lock_);
            fillNoValuesInto(nullptr, &sources[parameters], nullptr);
        }
        if (netcdf_db* eventFile = openFile(database_->getEventFile())) {
            eventFile->readRecord(eventFile->findRecord(date, time),
                                  reinterpret_cast<uint8_t*>(sources[events].data()));
        }
    }
    std::memcpy(block, sources[measurements].data(), 8);
    std::size_t running = 8;
    for (int id : ids.ids()) {
        const struct_entry* entry = ids.findEntry(id);
        if (!entry) {
            continue;
        }
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        for (BlockIndex index : {parameters, measurements, events}) {
            const int offset = blocks_[index].ids.getOffset(id);
            if (offset < 0) {
                continue;
            }
            const std::size_t from = 8 + static_cast<std::size_t>(offset);
            if (from + size <= sources[index].size()) {
                std::memcpy(block + running, sources[index].data() + from, size);
            }
            break;
        }
        running += size;
    }
    readerIdle_.set();
    return block;
}

bool ctr_engine::writeValues(const gid_vec& ids, const char* values) {
    accessEnabled_.wait();
    writerIdle_.reset();
    {
        platform::CriticalSectionLock hold(lock_);
        std::fill(blocks_[events].bytes.begin(), blocks_[events].bytes.end(), 0);
    }
    bool written = true;
    bool eventNoted = false;
    std::vector<int32_t> sent;
    std::size_t running = 0;
    for (int id : ids.ids()) {
        const struct_entry* entry = ids.findEntry(id);
        if (!entry) {
            continue;
        }
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        const char* at = values + running;
        if (isControllerKind(entry->kind)) {
            if (entry->type == STRING) {
                // The element's bytes, ended by its length: a text of 16-bit characters holds zeros.
                written = attached_->writeText(id, std::string_view(at, size)) && written;
            } else {
                double value = 0.0;
                std::memcpy(&value, at, sizeof value);
                written = attached_->writeDouble(id, value) && written;
            }
            sent.push_back(id);
            running += size;
        } else if (entry->kind == EVT) {
            const int offset = blocks_[events].ids.getOffset(id);
            if (entry->type == STRING && offset >= 0) {
                platform::CriticalSectionLock hold(lock_);
                std::vector<char>& bytes = blocks_[events].bytes;
                const std::size_t to = 8 + static_cast<std::size_t>(offset);
                if (to + size <= bytes.size()) {
                    std::memcpy(bytes.data() + to, at, size);
                    eventNoted = true;
                }
                running += size;
            } else if (entry->type != BYTE && entry->type != CHAR && entry->type != STRING) {
                running += size;
            }
        } else if (entry->kind == MSG) {
            // The value goes over as a whole number: a place's address does not fit the
            // notification's 32 bits here.
            double value = 0.0;
            std::memcpy(&value, at, sizeof value);
            const int32_t number = truncateToInt32(value);
            std::vector<message_channel*> channels;
            {
                platform::CriticalSectionLock hold(lock_);
                channels = messageChannels_;
            }
            int32_t messageId = id;
            for (message_channel* channel : channels) {
                channel->onMessage(&messageId, number);
            }
            running += size;
        } else {
            running += size;
        }
    }
    if (eventNoted) {
        writeEventRecord();
    }
    if (written) {
        takeWrittenValues(sent);
    }
    writerIdle_.set();
    return written;
}

void ctr_engine::takeWrittenValues(const std::vector<int32_t>& sent) {
    // A write that the connection keeps in its own image (a parameter) shows in the next reading
    // of the current values, not only after the next cycle: until then the operator's next step
    // (a second INC a moment later) would count on from the old value and be lost.
    platform::CriticalSectionLock hold(lock_);
    if (sent.empty() || !attached_ || attached_->isOnline() == 0) {
        return;
    }
    Block& parameterBlock = blocks_[parameters];
    bool changed = false;
    for (const Place& place : parameterBlock.places) {
        if (std::find(sent.begin(), sent.end(), place.id) != sent.end()) {
            changed = readElement(place, parameterBlock.bytes) || changed;
        }
    }
    if (changed) {
        const RecordStamp stamp = now();
        writeStamp(parameterBlock.bytes, stamp.date, stamp.time);
        if ((recordFlags_.load() & 4) != 0 && isRecording()) {
            writeParameterRecord();
        }
    }
}

void ctr_engine::setName(const std::string& name) {
    attached_->setName(name);
}

std::vector<uint8_t> ctr_engine::stepDataMessage(int32_t step) {
    constexpr std::size_t imageSize = CConnection::memoryImageSize;
    const uint8_t* status = attached_->getStatusBuffer();
    const uint8_t* parameter = attached_->getParameterBuffer();
    const uint8_t* system = attached_->getSystemBuffer();
    const std::size_t a = status ? get16(status + 2) : 0;
    const std::size_t b = status ? get16(status + 4) : 0;
    const std::size_t t = status ? get16(status + 6) : 0;
    const std::size_t p = parameter ? get16(parameter) : 0;
    const std::size_t s = system ? get16(system) : 0;
    const std::size_t processBytes = t > 8 ? t - 8 : 0;
    // The lengths come from the images: whatever they say, nothing is read beyond an image.
    if (10 + a + b + processBytes > imageSize || p > imageSize || s > imageSize) {
        return {};
    }
    std::vector<uint8_t> message;
    message.reserve(14 + a + b + p + s + t);
    put(message, step);
    for (std::size_t length : {a, b, p, s, t}) {
        put(message, static_cast<uint16_t>(length));
    }
    if (status) {
        message.insert(message.end(), status + 10, status + 10 + a + b);
    }
    if (parameter) {
        message.insert(message.end(), parameter, parameter + p);
    }
    if (system) {
        message.insert(message.end(), system, system + s);
    }
    message.resize(message.size() + std::min<std::size_t>(t, 8), 0);
    if (status) {
        message.insert(message.end(), status + 10 + a + b, status + 10 + a + b + processBytes);
    }
    return message;
}

void ctr_engine::sendStepData(int32_t step) {
    const std::vector<uint8_t> message = stepDataMessage(step);
    if (message.empty()) {
        scope_->reportWarning("Schrittdaten: die L\xE4ngen der Abbilder passen nicht, es wird nichts gesendet");
        return;
    }
    // The checker tells the data by its tag, as it has since it took them as a window message.
    std::string bytes;
    const int32_t tag = 1;
    bytes.append(reinterpret_cast<const char*>(&tag), sizeof tag);
    bytes.append(reinterpret_cast<const char*>(message.data()), message.size());
    // Nobody listening is the normal case: no checker runs.
    platform::sendToUserSocket(checkerSocketName, bytes);
}

// --- Recording control ------------------------------------------------------------------------------------

void ctr_engine::startRecording() {
    recordingStart_.store(stampKey(now()));
    record_.set();
}

void ctr_engine::stopRecording() {
    record_.reset();
    recordStopped_.set();
}

void ctr_engine::recordOnce() {
    recordingStart_.store(stampKey(now()));
    recordOnce_.set();
}

bool ctr_engine::isRecording() {
    return record_.wait(0);
}

void ctr_engine::recordingLoop() {
    for (;;) {
        platform::Event* wake[] = {&quit_, &record_, &recordOnce_};
        const std::size_t woken = platform::waitAny(wake);
        recorderLock_.lock();
        if (woken == 0) {
            recorderLock_.unlock();
            return;
        }
        if (woken == platform::waitTimeout) {
            recorderLock_.unlock();
            continue;
        }
        // A single record asked for is written once, whatever ends the wait before it: a stop of
        // recording (also one left from before) or a switch to live values asks it again.
        const bool single = woken == 2;
        const int storePeriod = storePeriod_.load();
        platform::Event* period[] = {&quit_, &receiveEvent_, &burstEvent_, &recordStopped_};
        switch (platform::waitAny(period, static_cast<uint32_t>(storePeriod))) {
        case 0:
            recorderLock_.unlock();
            return;
        case 1:
            recorderLock_.unlock();
            receiveEvent_.reset();
            burstEvent_.reset();
            if (single) {
                recordOnce_.set();
            }
            platform::sleepMs(10);
            break;
        case 2: {
            if (!burstCountdownSet_) {
                burstCountdownSet_ = true;
                burstCountdown_ = storePeriod / 10;
            }
            recorderLock_.unlock();
            platform::sleepMs(10);
            if (burstCountdown_-- < 0) {
                {
                    platform::CriticalSectionLock hold(lock_);
                    std::fill(blocks_[events].bytes.begin(), blocks_[events].bytes.end(), 0);
                }
                burstCountdown_ = storePeriod / 10;
            }
            break;
        }
        case 3:
            recorderLock_.unlock();
            recordStopped_.reset();
            if (single) {
                recordOnce_.set();
            }
            break;
        default:
            if (!burst_.load()) {
                writePeriodicRecord(true);
                recordingModified_.store(1);
            } else {
                platform::Event* hold[] = {&quit_};
                platform::waitAny(hold, 500);
            }
            {
                platform::CriticalSectionLock hold(lock_);
                std::fill(blocks_[events].bytes.begin(), blocks_[events].bytes.end(), 0);
            }
            recorderLock_.unlock();
            break;
        }
    }
}

void ctr_engine::writePeriodicRecord(bool stampWhenStale) {
    netcdf_db* file = openFile(database_->getMeasurementFile());
    if (!file) {
        return;
    }
    recordingVersion_.store(programVersion_.load());
    // A burst record is the controller's own; a periodic one shows what is live now.
    if (!stampWhenStale) {
        appendCopy(file, copyBlock(measurements));
        return;
    }
    std::vector<char> block = measurementRecordBlock();
    stampIfStale(*file, block);
    appendMeasurement(*file, block);
}

int ctr_engine::appendMeasurement(netcdf_db& file, const std::vector<char>& block) {
    if (file.getLastIndex() != -1) {
        return appendCopy(&file, block);
    }
    // A parameter record written meanwhile comes either before the file starts anew or after it.
    platform::CriticalSectionLock hold(lock_);
    const bool first = file.getLastIndex() == -1;
    const int written = appendCopy(&file, block);
    if (written != 0 && first) {
        startParameterFileAt({file.getDate(0), file.getTime(0)});
    }
    return written;
}

void ctr_engine::startParameterFileAt(RecordStamp stamp) {
    netcdf_db* file = openFile(database_->getParameterFile());
    if (!file) {
        return;
    }
    // What the file held came before the recording (the parameters of the moment Rec was
    // pressed, of a recording cleared since, of a record that a stop left without measurements):
    // played back, no measurement needs it, and its times would start the recording before its
    // first record. The parameters as they stand now take its place.
    std::vector<char> block = parameterRecordBlock();
    writeStamp(block, stamp.date, stamp.time);
    // Emptying a file forgets the order of the stamps of all files; the records written so far
    // keep it.
    const RecordStamp last = scope_->lastStamp();
    file->clear();
    scope_->resetStamp(last);
    appendCopy(file, block);
}

void ctr_engine::stampIfStale(netcdf_db& file, std::vector<char>& block) {
    // The recording's time runs on with its records; a record never takes the time of one before.
    const RecordStamp cycle{get32(block.data()), get32(block.data() + 4)};
    const int last = file.getLastIndex();
    const bool stale = !isValidRecordStamp(cycle) ||
                       (last != -1 && stampKey(cycle) <= stampKey({file.getDate(last), file.getTime(last)}));
    if (stale) {
        const RecordStamp stamp = now();
        writeStamp(block, stamp.date, stamp.time);
    }
}

// --- Record writers ------------------------------------------------------------------------------------------

netcdf_db* ctr_engine::openFile(netcdf_db* file) const {
    return file && file->isOpen() ? file : nullptr;
}

std::vector<char> ctr_engine::copyBlock(BlockIndex index) {
    platform::CriticalSectionLock hold(lock_);
    return blocks_[index].bytes;
}

std::vector<char> ctr_engine::measurementRecordBlock() {
    platform::CriticalSectionLock hold(lock_);
    std::vector<char> block = blocks_[measurements].bytes;
    // The exchange thread fills the markers only at its next pass, which may be an acquisition
    // period away: until then the block holds the last values of a controller that is gone, or
    // that has not answered within the record's period.
    if (valuesOutlived()) {
        fillNoValuesInto(&block, nullptr, nullptr);
    }
    return block;
}

std::vector<char> ctr_engine::parameterRecordBlock() {
    platform::CriticalSectionLock hold(lock_);
    std::vector<char> block = blocks_[parameters].bytes;
    const RecordStamp cycle{get32(block.data()), get32(block.data() + 4)};
    if (stampKey(cycle) < recordingStart_.load()) {
        // The block is that of a cycle before the recording (of a line gone since, or of the
        // controller before): it is recorded as the recording's start holds it.
        const RecordStamp stamp = now();
        writeStamp(block, stamp.date, stamp.time);
        if (valuesOutlived()) {
            fillNoValuesInto(nullptr, &block, nullptr);
        }
    }
    return block;
}

std::vector<char> ctr_engine::parameterBlock() {
    return copyBlock(parameters);
}

std::vector<char> ctr_engine::measurementBlock() {
    return copyBlock(measurements);
}

std::vector<char> ctr_engine::eventBlock() {
    return copyBlock(events);
}

int ctr_engine::appendCopy(netcdf_db* file, const std::vector<char>& block) {
    std::vector<char> copy = block;
    return file->appendRecord(reinterpret_cast<uint8_t*>(copy.data()) + 8) ? 1 : 0;
}

int ctr_engine::writeMeasurementRecord() {
    netcdf_db* file = openFile(database_->getMeasurementFile());
    if (!file) {
        return 0;
    }
    std::vector<char> copy;
    {
        platform::CriticalSectionLock hold(lock_);
        const RecordStamp stamp = now();
        writeStamp(blocks_[measurements].bytes, stamp.date, stamp.time);
        copy = measurementRecordBlock();
    }
    return appendMeasurement(*file, copy);
}

int ctr_engine::writeParameterRecord() {
    // Not while the recording's first measurement starts the file anew.
    platform::CriticalSectionLock hold(lock_);
    netcdf_db* file = openFile(database_->getParameterFile());
    if (!file) {
        return 0;
    }
    std::vector<char> block = parameterRecordBlock();
    stampIfStale(*file, block);
    return appendCopy(file, block);
}

void ctr_engine::restartRecordTimeline() {
    scope_->resetStamp({});
}

int ctr_engine::writeEventRecord() {
    netcdf_db* eventFile = openFile(database_->getEventFile());
    if (!eventFile) {
        return 0;
    }
    const RecordStamp stamp = now();
    if (netcdf_db* measurementFile = openFile(database_->getMeasurementFile())) {
        const int last = measurementFile->getLastIndex();
        const bool stale = last != -1 && measurementFile->getDate(last) == stamp.date &&
                           static_cast<int64_t>(measurementFile->getTime(last)) + eventTolerance_.load() < stamp.time;
        if (last == -1 || stale) {
            std::vector<char> block = measurementRecordBlock();
            stampIfStale(*measurementFile, block);
            appendMeasurement(*measurementFile, block);
        }
    }
    std::vector<char> copy;
    {
        platform::CriticalSectionLock hold(lock_);
        writeStamp(blocks_[events].bytes, stamp.date, stamp.time);
        copy = blocks_[events].bytes;
    }
    return appendCopy(eventFile, copy);
}

void ctr_engine::fillBurstMarkers() {
    Block& block = blocks_[measurements];
    for (const Place& place : block.places) {
        writeMarker(block.bytes.data() + place.at, place);
    }
}

void ctr_engine::beginBurst() {
    burst_.store(true);
    stopExchange();
    platform::CriticalSectionLock hold(lock_);
    fillBurstMarkers();
}

void ctr_engine::endBurst() {
    releaseExchange(exchangeEnabled_, cycleRequest_);
    burst_.store(false);
}

void ctr_engine::writeBurstRecord(const gid_vec& ids, const char* record) {
    accessEnabled_.wait();
    if (!isRecording()) {
        return;
    }
    {
        platform::CriticalSectionLock hold(lock_);
        Block& block = blocks_[measurements];
        std::memcpy(block.bytes.data(), record, 8);
        std::size_t running = 8;
        for (int id : ids.ids()) {
            const struct_entry* entry = ids.findEntry(id);
            if (!entry) {
                continue;
            }
            const auto size = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
            const int offset = block.ids.getOffset(id);
            if (offset >= 0 && 8 + static_cast<std::size_t>(offset) + size <= block.bytes.size()) {
                std::memcpy(block.bytes.data() + 8 + offset, record + running, size);
            }
            running += size;
        }
    }
    // A burst record carries the controller's own stamp.
    writePeriodicRecord(false);
}

// --- Reading and playback -----------------------------------------------------------------------------------

void ctr_engine::mergeEvents(const gid_vec& ids, uint8_t* record) {
    netcdf_db* eventFile = openFile(database_->getEventFile());
    if (!eventFile) {
        return;
    }
    const Block& eventBlock = blocks_[events];
    std::vector<uint8_t> eventRecord(eventBlock.bytes.size(), 0);
    eventFile->readRecord(eventFile->findRecord(get32(reinterpret_cast<const char*>(record)),
                                                get32(reinterpret_cast<const char*>(record) + 4)),
                          eventRecord.data());
    std::size_t running = 8;
    for (int id : ids.ids()) {
        const struct_entry* entry = ids.findEntry(id);
        if (!entry) {
            continue;
        }
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        if (entry->kind == EVT) {
            const int offset = eventBlock.ids.getOffset(id);
            if (offset >= 0 && 8 + static_cast<std::size_t>(offset) + size <= eventRecord.size()) {
                std::memcpy(record + running, eventRecord.data() + 8 + offset, size);
            }
        }
        running += size;
    }
}

namespace {

// The values of the parameter elements of a record of `ids` taken from the parameter record in
// force at the record's stamp: the last one stored at or before it, since every parameter change
// is a record of its own. The measurement record holds none of them.
void mergeParameters(netcdf_db* parameterFile, const gid_vec& ids, uint8_t* record) {
    const gid_vec parameterIds = ids.parameterIds();
    if (parameterIds.ids().empty() || !parameterFile || parameterFile->isEmpty()) {
        return;
    }
    const int index = parameterFile->findRecord(get32(reinterpret_cast<const char*>(record)),
                                                get32(reinterpret_cast<const char*>(record) + 4));
    if (index < 0) {
        return;
    }
    std::vector<uint8_t> parameterRecord(static_cast<std::size_t>(std::max(parameterIds.getTotalLength(), 0)) + 8, 0);
    parameterFile->readRecordOf(parameterIds, index, parameterRecord.data());
    std::size_t running = 8;
    for (int id : ids.ids()) {
        const struct_entry* entry = ids.findEntry(id);
        if (!entry) {
            continue;
        }
        const auto size = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        const int offset = parameterIds.getOffset(id);
        if (entry->area == 2 && offset >= 0 && 8 + static_cast<std::size_t>(offset) + size <= parameterRecord.size()) {
            std::memcpy(record + running, parameterRecord.data() + 8 + offset, size);
        }
        running += size;
    }
}

} // namespace

RecordBlock ctr_engine::readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) {
    accessEnabled_.wait();
    netcdf_db* file = openFile(database_->getMeasurementFile());
    if (!file || file->isEmpty() || first < 0 || maxCount <= 0) {
        return {};
    }
    step = std::max(step, 1);
    const int64_t available = (static_cast<int64_t>(file->getLastIndex()) - first + 1) / step;
    const auto n = static_cast<int32_t>(std::clamp<int64_t>(available, 0, maxCount));
    if (n == 0) {
        return {};
    }
    const std::size_t recordSize = static_cast<std::size_t>(std::max(ids.getTotalLength(), 0)) + 8;
    RecordBlock result;
    result.bytes.assign(static_cast<std::size_t>(n) * recordSize, 0);
    result.count = n;
    file->readRecordsOf(ids, first, n, step, result.bytes.data(), recordSize);
    for (int32_t k = 0; k < n; ++k) {
        uint8_t* record = result.bytes.data() + static_cast<std::size_t>(k) * recordSize;
        mergeEvents(ids, record);
        mergeParameters(openFile(database_->getParameterFile()), ids, record);
    }
    return result;
}

RecordBlock ctr_engine::readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                          int32_t endTime, int32_t maxCount) {
    accessEnabled_.wait();
    netcdf_db* file = openFile(database_->getMeasurementFile());
    if (!file) {
        return {};
    }
    RecordBlock result;
    const int n = file->readRange(ids, startDate, startTime, endDate, endTime, maxCount, result.bytes);
    if (n <= 0) {
        return {};
    }
    const std::size_t recordSize = static_cast<std::size_t>(std::max(ids.getTotalLength(), 0)) + 8;
    result.bytes.resize(static_cast<std::size_t>(n) * recordSize);
    result.count = n;
    for (int k = 0; k < n; ++k) {
        mergeEvents(ids, result.bytes.data() + static_cast<std::size_t>(k) * recordSize);
        mergeParameters(openFile(database_->getParameterFile()), ids,
                        result.bytes.data() + static_cast<std::size_t>(k) * recordSize);
    }
    return result;
}

int32_t ctr_engine::getLastRecord() {
    netcdf_db* file = database_->getMeasurementFile();
    return file ? file->getLastIndex() : -1;
}

void ctr_engine::stepForward(int32_t n) {
    const int64_t moved = static_cast<int64_t>(position_.load()) + n;
    const int32_t last = getLastRecord();
    if (last < 0) {
        position_.store(0);
        return;
    }
    // Compared as unsigned numbers, so a move below 0 also ends on the last record.
    if (static_cast<uint32_t>(last) < static_cast<uint32_t>(moved)) {
        position_.store(last);
    } else {
        position_.store(static_cast<int32_t>(moved));
    }
}

void ctr_engine::stepBackward(int32_t n) {
    const int32_t position = position_.load();
    position_.store(position < n ? 0 : position - n);
}

void ctr_engine::gotoEnd() {
    position_.store(std::max(getLastRecord(), 0));
}

void ctr_engine::clearRecording() {
    position_.store(0);
    if (netcdf_db* file = database_->getMeasurementFile()) {
        file->clear();
    }
}

// --- Files -------------------------------------------------------------------------------------------------------

std::optional<ctr_database::Files> ctr_engine::continueIn(const std::string& indexPath) {
    std::optional<ctr_database::Files> old = database_->switchTo(indexPath, allIds_, eventTolerance_.load());
    if (old) {
        position_.store(0);
    }
    return old;
}

bool ctr_engine::open(const std::string& indexPath) {
    pause();
    const bool opened = database_->open(indexPath, allIds_, eventTolerance_.load());
    if (opened) {
        {
            platform::CriticalSectionLock hold(lock_);
            std::fill(blocks_[measurements].bytes.begin(), blocks_[measurements].bytes.end(), 0);
            std::fill(blocks_[events].bytes.begin(), blocks_[events].bytes.end(), 0);
            if (netcdf_db* file = openFile(database_->getParameterFile())) {
                file->readRecord(file->getLastIndex(), reinterpret_cast<uint8_t*>(blocks_[parameters].bytes.data()));
            }
        }
        position_.store(0);
        if (netcdf_db* file = database_->getParameterFile()) {
            file->setRecordLimit((recordFlags_.load() & 1) != 0 ? 1 : 16'777'216);
        }
    }
    resume();
    return opened;
}

void ctr_engine::closeFiles() {
    database_->close();
}
