#pragma once

// The data-exchange engine: it keeps the current values of every element of the structure list in
// three record blocks (parameters, measured values, events), fills them from the attached data
// source once per acquisition period on a thread of its own, stores them into the recording on a
// second thread while recording is on, and reads recorded records back for the charts and the
// record panel's playback.
//
// Neither thread ever calls the plug-in library: what the exchange needs from it (the no-value
// markers, the forced types, the analysis mode and the program version) is handed in by the
// user-interface thread through the setters below. The blocks are only touched under the engine's
// lock, so a reader always gets the values of one whole cycle.

#include "common/record/afr_sync.h"
#include "common/record/ctr_database.h"
#include "common/values/ExchangeEngine.h"
#include "common/values/channel.h"
#include "interfaces/gid_vec.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class loopback_io_channel;

// The socket of the checker program in the user's private runtime folder, which gets the step data.
constexpr std::string_view checkerSocketName = "VorlaneCheck.sock";

// What the engine is given besides its element list: the recorder scope shared with every
// recorder file of the process, and where the versions written into index files come from.
struct EngineEnvironment {
    std::shared_ptr<RecorderScope> scope;
    ctr_database::VersionSource versions;
    // The temporary recording's index file name inside the temporary folder.
    std::string temporaryName = "temporary.qlf";
};

class ctr_engine : public ExchangeEngine {
public:
    // How much longer than a record's period one poll of a working line may take: values older
    // than both are no values of now.
    static constexpr int64_t answerAllowanceMs = 500;

    // Opens (or makes) the temporary recording in `tempFolder` and starts both threads with the
    // loopback channel as the data source.
    ctr_engine(const gid_vec& allIds, int eventTolerance, const std::string& tempFolder, EngineEnvironment environment);
    // Ends both threads and waits for them before anything they use goes away.
    ~ctr_engine() override;
    ctr_engine(const ctr_engine&) = delete;
    ctr_engine& operator=(const ctr_engine&) = delete;

    // --- Life, data source and periods ---------------------------------------------------------

    // The channel becomes the data source; the caller keeps it and must detach it, or end the
    // engine, before it goes away. True.
    bool attachChannel(io_channel* channel);
    // A loopback channel over the parameter ids becomes the data source again. True.
    bool detachChannel();
    void setAcquisitionPeriod(int16_t ms);
    // A different period while recording restarts the recording thread's wait.
    void setStorePeriod(int ms);
    void setEventTolerance(int ms);

    // Only the third int has an effect: flag 1 keeps a single parameter record, else flag 8 up to
    // 16,777,216; flag 4 writes a parameter record when a parameter changed while recording.
    void getRecordOptions(int& first, int& second, int& flags);
    void setRecordOptions(int first, int second, int flags);
    // The flags of a run's recording: each parameter change while recording becomes a record of
    // its own beside the earlier ones, so that a record played back shows the parameters the
    // controller had at its time (a single record would show the newest for every record).
    static constexpr int runRecordFlags = 4 | 8;

    // Stops the exchange and new channel accesses and waits for a running cycle and a running
    // readCurrentValues to end.
    void pause();
    void resume();

    // --- What the user-interface thread hands in from the plug-in ------------------------------

    // The forced type (6 float, 7 double) of each element that has one, by element id. The engine
    // starts with those of its environment's scope, by which the recording's files are laid out;
    // this replaces them for the value blocks only.
    void setForcedTypes(const std::map<int32_t, int16_t>& forcedTypes);
    // The project's analysis mode: each cycle then waits for requestCycle.
    void setAnalysisMode(bool on) { analysisMode_.store(on); }
    // The program version that periodic records are written with.
    void setProgramVersion(double version) { programVersion_.store(version); }

    // Fills the three blocks with no-value markers; a source that is online is read at once into
    // them.
    void fillNoValues();
    int16_t getRecordingModified() const { return recordingModified_.load(); }
    bool addMessageChannel(message_channel* channel) override;
    bool removeMessageChannel(message_channel* channel) override;
    // The playback flag is set and the open recording was written by a version below 4.035.
    bool isPlaybackOfOldFormat() const;
    // The program version that wrote the open recording; -1.0 while unknown.
    void setRecordingVersion(double version) { recordingVersion_.store(version); }

    // --- Channels ------------------------------------------------------------------------------

    // Made, kept and destroyed by the engine.
    rw_channel* createRwChannel(const gid_vec& ids);
    ctr_engine_handle* createHandle(rw_channel& channel) override;
    burst_write_channel* createBurstWriteChannel(const gid_vec& ids) override;
    burst_write_channel* getBurstWriteChannel() override;

    // --- Value access behind rw_channel ----------------------------------------------------------

    char* readCurrentValues(const gid_vec& ids, char* block) override;
    // False when the data source refused a value.
    bool writeValues(const gid_vec& ids, const char* values) override;
    void setName(const std::string& name) override;
    void requestCycle() override { requestedCycles_.fetch_add(1); }
    // Pending until the exchange thread waits for the next request with every earlier one done.
    bool isCyclePending() override {
        return !atRequestGate_.load() || finishedCycles_.load() != requestedCycles_.load();
    }
    // Sends the data source's images with the step number to the checker program of this user;
    // nothing when none listens.
    void sendStepData(int32_t step) override;
    // The message sendStepData sends: empty when an image's lengths do not fit into it.
    std::vector<uint8_t> stepDataMessage(int32_t step);

    // --- Recording control -----------------------------------------------------------------------

    void startRecording();
    void stopRecording();
    // One measurement record, one store period later.
    void recordOnce();
    bool isRecording();
    void setBurstEvent() override { burstEvent_.set(); }
    void restartRecordTimeline() override;
    void resetBurstEvent() { burstEvent_.reset(); }
    // Set by the record panel when a burst starts; the recording thread writes no periodic record
    // while it is set.
    void setBurstFlag(bool on) { burst_.store(on); }
    bool getBurstFlag() const { return burst_.load(); }
    void setReceiveEvent() { receiveEvent_.set(); }
    void resetReceiveEvent() { receiveEvent_.reset(); }
    // The recorder lock, which the record panel takes while it starts, stops or reads the recording.
    afr_sync::critical_section& getRecorderLock() { return recorderLock_; }

    // --- Record writers: 1 written, 0 without an open file or when the file refused the record ----

    int writeMeasurementRecord();
    int writeParameterRecord() override;
    int writeEventRecord();
    void beginBurst() override;
    void writeBurstRecord(const gid_vec& ids, const char* record) override;
    void endBurst() override;

    // --- Reading and playback ----------------------------------------------------------------------

    RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) override;
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                  int32_t endTime, int32_t maxCount) override;
    // The measurement file's last record index, -1 when it holds none.
    int32_t getLastRecord();
    bool isEmpty() { return getLastRecord() < 0; }
    int32_t getPosition() const { return position_.load(); }
    void stepForward(int32_t n);
    void stepBackward(int32_t n);
    void gotoEnd();
    void resetPosition() { position_.store(0); }
    void setPlaybackActive() { playback_.store(true); }
    void clearPlaybackActive() { playback_.store(false); }
    bool isPlaybackActive() const { return playback_.load(); }
    void clearRecording();
    // The step unit of the last move, taken once.
    void setStepUnit(int16_t unit) { stepUnit_.store(unit); }
    int16_t takeStepUnit() { return stepUnit_.exchange(0); }

    // --- Files ---------------------------------------------------------------------------------------

    // Switches to the recording of the index file; false leaves everything as it was.
    bool open(const std::string& indexPath);
    // Switches the recording to the files of another index file, as open does, but keeps the
    // blocks: the first record there carries the values and stamp of the moment, not zeros. The
    // new files are made before the old ones leave, and each is swapped in under its own lock, so
    // a record written meanwhile lands in one of the sets. Answers the old files, still open, for
    // the caller to close off the recorder's way; nothing leaves everything as it was.
    std::optional<ctr_database::Files> continueIn(const std::string& indexPath);
    void closeFiles();
    ctr_database& getDatabase() { return *database_; }

    void setRecordingModified(bool modified) override { recordingModified_.store(modified ? 1 : 0); }
    bool isRecordingModified() override { return recordingModified_.load() != 0; }

    // The blocks as they stand, copied under the engine's lock: stamp, then the list's values.
    std::vector<char> parameterBlock();
    std::vector<char> measurementBlock();
    std::vector<char> eventBlock();

private:
    // One element of a block: where its value lies and how it is read.
    struct Place {
        int32_t id = 0;
        int type = 0;
        int kind = 0;
        std::size_t size = 0;
        std::size_t at = 0; // 8 plus its offset
        int16_t forcedType = 0;
    };
    // A block and the places of its list.
    struct Block {
        gid_vec ids;
        std::vector<Place> places;
        std::vector<char> bytes;
    };
    enum BlockIndex { parameters, measurements, events };

    void exchangeLoop();
    void recordingLoop();
    void runCycle();
    // Reads the elements just written (ids) into the parameter block at once.
    void takeWrittenValues(const std::vector<int32_t>& sent);
    // Offline, or the source's values came longer ago than a record's period (the longer of the
    // store and acquisition periods) and the time one poll of a working line takes: a record, or
    // a screen, would show them as values of now. Under the engine's lock.
    bool valuesOutlived() const;
    // Reads the element by its type into the block; true when its bytes changed.
    bool readElement(const Place& place, std::vector<char>& bytes);
    void fillNoValuesInto(std::vector<char>* measurement, std::vector<char>* parameter, std::vector<char>* event);
    void applyForcedTypes(const std::map<int32_t, int16_t>& forcedTypes);
    void writeMarker(char* at, const Place& place) const;
    void fillBurstMarkers();
    // The last exchange cycle's block as the next measurement record; with `stampWhenStale` it is
    // stamped with the current time when no cycle came since the last record.
    void writePeriodicRecord(bool stampWhenStale);
    // Stamps `block` with the present time when no exchange cycle stamped it since `file`'s last
    // record (offline, before the first cycle): stored as it stands it would repeat that stamp,
    // or carry day 0.
    static void stampIfStale(netcdf_db& file, std::vector<char>& block);
    // The measurement block as a record takes it: with no-value markers while the data source is
    // offline, also before the exchange thread's next pass has filled them. Under the lock.
    std::vector<char> measurementRecordBlock();
    // The parameter block as a record takes it: a block that no exchange cycle stamped since the
    // recording began is stamped with the present time, so that no record lies before the
    // recording's start, and holds no-value markers while the data source's values outlived it.
    std::vector<char> parameterRecordBlock();
    // Stops only the exchange thread, for attach, detach and bursts.
    void stopExchange();
    // Appends a copy of the block, taken under the lock, with the stamp given or its own.
    int appendCopy(netcdf_db* file, const std::vector<char>& block);
    // Appends a measurement record the recorder took; the first of a recording starts its
    // parameter file too.
    int appendMeasurement(netcdf_db& file, const std::vector<char>& block);
    // The parameter file begins anew with the parameters of now, stamped with the recording's
    // first measurement record.
    void startParameterFileAt(RecordStamp stamp);
    netcdf_db* openFile(netcdf_db* file) const;
    void applyRecordLimit(int flags);
    std::vector<char> copyBlock(BlockIndex index);
    // The record of `ids` from a measurement record of the same list, with the values of event
    // elements taken from the event record with the same stamp.
    void mergeEvents(const gid_vec& ids, uint8_t* record);
    static Block makeBlock(gid_vec ids);
    static void writeStamp(std::vector<char>& bytes, int32_t date, int32_t time);

    gid_vec allIds_;
    std::shared_ptr<RecorderScope> scope_;
    std::unique_ptr<ctr_database> database_;
    std::array<Block, 3> blocks_;
    // Each id of all ids with its block: the first list in which it has a place.
    std::vector<std::pair<BlockIndex, Place>> allPlaces_;

    // Guards the blocks, the forced types and the data source pointer.
    mutable platform::CriticalSection lock_;
    std::map<int32_t, int16_t> forcedTypes_;

    io_channel* attached_ = nullptr;
    std::vector<std::unique_ptr<loopback_io_channel>> loopbacks_;
    std::vector<std::unique_ptr<rw_channel>> readChannels_;
    std::vector<std::unique_ptr<ctr_engine_handle>> handles_;
    std::vector<std::unique_ptr<burst_write_channel>> burstChannels_;
    std::vector<message_channel*> messageChannels_;

    std::atomic<int> recordFlags_{8};
    int recordFirst_ = 1;
    int recordSecond_ = 1;
    std::atomic<int> storePeriod_{999};
    std::atomic<int> acquisitionPeriod_{1000};
    std::atomic<int> eventTolerance_;
    std::atomic<bool> burst_{false};
    // When the last recording (or single record) began, as a stamp key; 0 before the first.
    std::atomic<int64_t> recordingStart_{0};
    // Analysis mode: the cycles asked for and those done. Counting rather than one flag keeps a
    // request made while a cycle still runs for the next cycle.
    std::atomic<uint64_t> requestedCycles_{0};
    std::atomic<uint64_t> finishedCycles_{0};
    std::atomic<bool> atRequestGate_{false};
    std::atomic<bool> playback_{false};
    std::atomic<bool> analysisMode_{false};
    std::atomic<int32_t> position_{0};
    std::atomic<int16_t> stepUnit_{0};
    std::atomic<int16_t> recordingModified_{0};
    std::atomic<double> recordingVersion_{-1.0};
    std::atomic<double> programVersion_{0.0};

    // Only the recording thread counts the burst turns down.
    int burstCountdown_ = 0;
    bool burstCountdownSet_ = false;
    afr_sync::critical_section recorderLock_;

    platform::Event quit_{platform::Event::Reset::Manual};
    platform::Event record_{platform::Event::Reset::Manual};
    // A single release of the recording thread: what a pulse of the record event does.
    platform::Event recordOnce_{platform::Event::Reset::Auto};
    platform::Event recordStopped_{platform::Event::Reset::Manual};
    platform::Event burstEvent_{platform::Event::Reset::Manual};
    platform::Event receiveEvent_{platform::Event::Reset::Manual};
    platform::Event exchangeEnabled_{platform::Event::Reset::Manual, true};
    platform::Event cycleRequest_{platform::Event::Reset::Auto};
    platform::Event exchangeIdle_{platform::Event::Reset::Manual, true};
    platform::Event accessEnabled_{platform::Event::Reset::Manual, true};
    platform::Event readerIdle_{platform::Event::Reset::Manual, true};
    platform::Event writerIdle_{platform::Event::Reset::Manual, true};

    // Made last and so ended first: both threads end before anything they use.
    platform::Thread recordingThread_;
    platform::Thread exchangeThread_;
};
