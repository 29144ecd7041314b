#pragma once

// Typed access to the controller's values by element id, over the one connection of a run: the
// descriptors of every exchanged element from "struct.lst", the refresh of the parameters when the
// controller comes online or after the operator changed one, the burst channel of the exchange
// engine, and the switch to the files of another controller version.

#include "common/values/ExchangeEngine.h"
#include "common/values/ProtocolServices.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/struct_list.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class burst_write_channel;

// What the value interface asks of the plug-in library.
class CommPlugInAnswers {
public:
    virtual ~CommPlugInAnswers() = default;
    // The project's parameter version and device id; both stay as they are without a system module.
    virtual void getParamCheck(int32_t& version, int32_t& deviceId) = 0;
    // 6: the element's value is a float, 7: a double, else no forced type; -1 for an unknown path.
    virtual int16_t getElemForcedTyp(const std::string& path) = 0;
    // Whether the simulation library gave a burst configuration.
    virtual bool hasBurstConfig() = 0;
    // 1 online, 0 offline.
    virtual void setOnlineStatus(int16_t state) = 0;
    // Seconds after an operator's parameter write until the parameters are read back.
    virtual int16_t getParameterUpdateTime() = 0;
    // Short 0 becomes 1 and shorts 1 to 6 the project's DEVICE_ID, VERS_SOFT, VERS_KALI,
    // VERS_SYSTEM, VERS_PARAM and VERS_PROC; all stay as they are without a system module.
    virtual void getProjectVersions(std::array<int16_t, 20>& versions) = 0;
    // Shows the project's own message about missing version files; 0 when it has none.
    virtual int16_t userVersDynMbox() = 0;
    // The plug-in deletes its window states at the end of the run instead of saving them.
    virtual void setDelWindowStates() = 0;
};

// What the value interface asks of the program around it; the numbered run-time messages go to
// the operator through it too.
class CommApplication : public RuntimeMessageSink {
public:
    // The record panel's mode: 1 receiving, 2 playback, 0 without a panel.
    virtual int recordPanelMode() = 0;
    // The program's start mode; 1 visualises a controller.
    virtual int startMode() = 0;
    // The text of a key of the menu text table in the operator's language.
    virtual std::u16string menuText(std::string_view key) = 0;
    // True when the operator answers yes.
    virtual bool askYesNo(const std::u16string& caption, const std::u16string& text) = 0;
    virtual void showText(const std::u16string& text) = 0;
    // Ends the program once the work under way is done.
    virtual void requestQuit() = 0;
    // Shows a numbered message once the program's own loop takes it up and returns at once, so
    // that a caller in the middle of a timer's tick goes on while the operator reads it. At once
    // where no such loop runs.
    virtual void postMessage(int32_t number) { raiseMessage(number); }
    // A numbered message about the file at `path`; where the program can show no name with the
    // message, the message alone.
    virtual void raiseFileMessage(int32_t number, const std::string& /*path*/) { raiseMessage(number); }
    // Queues a numbered message to the main window (1033: a burst fell silent) and returns at
    // once; any thread. Nothing without a main window.
    virtual void postMainWindowMessage(int32_t /*message*/) {}
};

// The collaborators of a value interface, handed in whole, so that tests can replace each.
struct CommInterfaceOptions {
    std::shared_ptr<CommPlugInAnswers> plugIn;
    std::shared_ptr<CommApplication> application;
    // The folders of other controller versions' files: the per-user one is looked at first.
    std::filesystem::path userFolder;
    std::filesystem::path toolFolder;
    // Where the problems with the structure list and the version files go beyond the log.
    StructListMessageSink sink;
    // Protocol downloads, burst records and parameter files; without them those do nothing.
    std::shared_ptr<ProtocolPlugInAnswers> protocolPlugIn;
    std::shared_ptr<ProtocolWindow> window;
};

// A value cut to a whole number as the PC's conversion does it: one that no 32-bit integer holds,
// the no-value marker 2^63 among them, becomes 0x80000000, the long no-value marker.
int32_t truncateToInt32(double value);

// The byte offset of an element's address text ("120", "34/3", "200,0.1"), -1 when the text is no
// place (parseImagePlace).
int32_t elementAddressOffset(std::string_view address);

class CCommInterface {
public:
    // The message channel through which the exchange engine hands over the values of message
    // elements.
    class CCommMC : public message_channel {
    public:
        explicit CCommMC(CCommInterface& owner) : owner_(owner) {}
        // False without connection or for an id that names no message element; else what the
        // connection answers.
        bool onMessage(int32_t* id, int32_t value) override;

    private:
        CCommInterface& owner_;
    };

    // What a write answers that the record panel's playback kept from the controller: the value was
    // not written, but the parameter write stays marked, so that the parameters are read back.
    static constexpr int32_t notWrittenInPlayback = -3;
    // What a write answers for a value the element's bytes cannot hold: nothing was written.
    static constexpr int32_t valueOutsideType = -4;

    // Reads "struct.lst" of the project's run folder. `connection` and `engine` may be null and
    // must outlive the interface. With an engine, the run's struct_tables must live: the burst
    // channel's id list looks its ids up there.
    CCommInterface(CConnection* connection, ExchangeEngine* engine, CommInterfaceOptions options);
    virtual ~CCommInterface();
    CCommInterface(const CCommInterface&) = delete;
    CCommInterface& operator=(const CCommInterface&) = delete;

    virtual void setName(std::string name);

    // Without a connection these answer 0 (a read stores 0); for an id without descriptor, or
    // whose address has no offset, -1; else 0 or, for the writes, what the connection answered.
    virtual int32_t writeString(int32_t id, const char* text);
    // The text element's bytes as the controller keeps them, ended by their length (TextWriting);
    // a connection that takes only 8-bit texts gets them up to their first zero.
    virtual int32_t writeText(int32_t id, std::string_view bytes);
    virtual int32_t writeShort(int32_t id, int16_t value);
    virtual int32_t writeLong(int32_t id, int32_t value);
    // Marks a write to a parameter or system parameter; writes only while the record panel
    // receives, else answers notWrittenInPlayback; a value the element cannot hold answers
    // valueOutsideType.
    virtual int32_t writeDouble(int32_t id, double value);
    // Fills `text` with the element's text and its end, an empty text without connection; for an
    // id without descriptor `text` is left without any byte.
    virtual int32_t readString(int32_t id, std::vector<char>& text);
    // The incoming value of `value` is the connection's read mode.
    virtual int32_t readDouble(int32_t id, double& value);
    // An element without value gets the no-value marker of its type; a ULONG keeps its bit
    // pattern in the 32 bits.
    virtual int32_t readShort(int32_t id, int16_t& value);
    virtual int32_t readLong(int32_t id, int32_t& value);
    // -1.0 for an id without descriptor, 0.0 without connection.
    virtual double getValue(int32_t id);
    // Null without connection.
    virtual int16_t* getParameterBuffer();
    // While the key lock is set, a library connection refuses keys (10051). Cleared when the
    // interface is made.
    bool keyLocked() const { return keyLock_; }
    virtual uint8_t* getSystemBuffer();
    virtual uint8_t* getStatusBuffer();

    // Tells the plug-in whether the connection is online; false without connection.
    bool updateOnlineStatus();
    // Reads the parameters and checks the versions when the connection has come online: a
    // controller's when its line comes up, the simulation's (always online) at the first call.
    void onTimer();
    // Reads the parameters back once the update time has passed after an operator's write.
    void flushPendingParameterWrite();
    int32_t readParametersFromCtr();
    // The parameter image to the controller; nothingToSend, sending nothing, while the image holds
    // no set (none fetched, none loaded).
    int32_t writeParametersToCtr();
    static constexpr int32_t nothingToSend = -251;

    void setRecordingModified(bool modified);
    bool isRecordingModified() const;

    // True while a burst channel waits to be activated.
    bool hasBurstChannel() const { return preparedBurstChannel_ != nullptr; }
    void activateBurstChannel();
    // Takes the plug-in's record period and no-value markers, which the download workers and the
    // burst records of the library connection's receive thread use: a worker never asks the plug-in
    // itself. Called on the thread of the windows when the interface is made, when a download starts,
    // when a burst begins there and when the program applies its rates and markers.
    void takePlugInValues();
    burst_write_channel* burstChannel() const { return burstChannel_; }
    // The plug-in's no-value markers as takePlugInValues took them; any thread.
    NoValueMarkers plugInMarkers() const;

    // Compares a version block fresh from the controller with the project's versions.
    void checkVersionDynamics();
    // Puts the structure list and the model file of another controller version in place for the
    // next start and ends the program; false when there are no version folders.
    static bool switchToVersionFiles(const CommInterfaceOptions& options, const std::string& structName,
                                     const std::string& moduleName);

    CConnection* connection() const { return connection_; }
    const std::string& name() const { return name_; }

    // The descriptors by element id, and those of the message elements.
    const std::map<int32_t, comm_element>& valueTable() const { return values_; }
    const std::map<int32_t, comm_element>& messageTable() const { return messages_; }
    // In structure-list order: the inputs and outputs; those and the flags and process values,
    // which are recorded; the analog inputs.
    const std::vector<comm_element>& ioList() const { return ioList_; }
    const std::vector<comm_element>& recordedList() const { return recordedList_; }
    const std::vector<comm_element>& analogList() const { return analogList_; }
    const std::vector<std::string>& recordedPaths() const { return recordedPaths_; }
    const std::vector<std::string>& analogPaths() const { return analogPaths_; }
    const std::vector<int32_t>& ioIds() const { return ioIds_; }
    const std::vector<int32_t>& recordedIds() const { return recordedIds_; }
    const std::vector<int32_t>& analogIds() const { return analogIds_; }
    // The ids of the recorded elements, which a burst record holds.
    const std::vector<int32_t>& burstIds() const { return burstIds_; }

    // --- Protocol downloads and burst records (CCommInterfaceDownload.cpp, CCommInterfaceBurst.cpp)

    // The main frame's command: the questions, the temporary recording and the connection's
    // preparation run on the caller's thread, the download itself on a worker that holds the line.
    void startProtocolDownload();
    // The worker stops after the record it reads; the plug-in learns at once that no download runs.
    void abortProtocolDownload();
    // The main window's answer to the end of a download (1026): the plug-in learns there, on the
    // thread of the windows, that no download runs any more. Once per download.
    void protocolDownloadEnded();
    // Returns once no download's worker runs any more; then tells the plug-in as
    // protocolDownloadEnded does, for callers without a main window.
    void waitForProtocolDownload();
    bool isProtocolDownloadRunning() const { return downloadRunning_.load(); }
    // Burst records: 0 success, -1 failure. `data` is a burst block as it arrived; its length bounds
    // what is taken from it. A `timeStamp` (packed date, then milliseconds) replaces the record's own.
    // Any thread: they use the plug-in's values as takePlugInValues took them.
    int beginBurstRecord();
    int writeBurstRecord(const char* group, std::span<const uint8_t> data, const int32_t* timeStamp);
    int endBurstRecord();
    // How many bytes of a block of `group` a burst record reads: the length of a block that arrives
    // without one (the plug-in's). 0 without a burst channel.
    std::size_t burstBlockLength(const char* group);

    // --- Parameter files (CCommInterfaceParameters.cpp) ----------------------------------------

    // `length`: the parameter image's length. Both answer the number of the file's values that were
    // refused (out of the element's range or type) and replaced by the standard value.
    int loadParameterFile(const char* path, int length);
    int importParametersXml(const char* path, int length);
    void saveParameters(int length);

private:
    // The two workers of a download, and the part of the with-header one before the line is locked.
    bool prepareHeaderDownload();
    void downloadWithHeader();
    void downloadPlain();
    // Hands a record to the burst channel; a full buffer goes into the recording first.
    void keepDownloadedRecord(const std::vector<char>& record, int32_t capacity);
    void flushDownloadedRecords();
    void prepareBurstDescriptors(const char* group);
    void fillBurstRecord(std::span<const uint8_t> data);

    void buildTables();
    void chooseBurstChannel();
    // Null for an id without descriptor, or whose descriptor's address has no offset.
    const comm_element* findValue(int32_t id) const;
    const comm_element* findMessage(int32_t id) const;
    // 0 without connection, -1 for an id that findValue does not find, else what `access` answers
    // for the element.
    template <typename Access> int32_t onElement(int32_t id, Access access);
    // Reads into a double preset to 0, the plain reading.
    double readPlain(const comm_element& element);

    CommInterfaceOptions options_;
    ExchangeEngine* engine_;
    CConnection* connection_;
    std::unique_ptr<CCommMC> messageChannel_;
    burst_write_channel* burstChannel_ = nullptr;
    burst_write_channel* preparedBurstChannel_ = nullptr;

    std::vector<comm_element> ioList_;
    std::vector<comm_element> recordedList_;
    std::vector<comm_element> analogList_;
    std::vector<std::string> analogPaths_;
    std::vector<std::string> recordedPaths_;
    std::vector<int32_t> ioIds_;
    std::vector<int32_t> recordedIds_;
    std::vector<int32_t> analogIds_;
    std::vector<int32_t> burstIds_;

    std::string name_;
    bool keyLock_ = false;
    int16_t lastOnlineState_ = -1;
    bool parameterWritePending_ = false;
    uint32_t pendingSince_ = 0;

    // Every element line of the structure list, for the parameter files.
    std::vector<struct_entry> structEntries_;

    std::atomic<int32_t> recordPeriodMs_{0};
    mutable std::mutex plugInValuesMutex_;
    NoValueMarkers plugInMarkers_;

    std::thread downloadThread_;
    std::atomic<bool> abortDownload_{false};
    std::atomic<bool> downloadRunning_{false};
    // Set while the plug-in holds its protocol state 1, so that its state 0 comes once.
    std::atomic<bool> protocolStateSet_{false};
    // A burst recording's record, between its begin and end.
    std::vector<char> burstRecord_;
    bool burstRecordActive_ = false;
    // The recorded descriptors as the burst records read them, prepared by the first group.
    std::vector<comm_element> burstDescriptors_;
    bool descriptorsPrepared_ = false;
    // The running record time of burst records and when the last one was written.
    int32_t runningRecordTime_ = 0;
    int32_t lastBurstDate_ = 0;
    uint32_t lastBurstTick_ = 0;

    // Read by the exchange thread, the download threads and the user-interface thread at once, so
    // a lookup remembers nothing: the maps are only read after construction.
    std::map<int32_t, comm_element> values_;
    std::map<int32_t, comm_element> messages_;
};
