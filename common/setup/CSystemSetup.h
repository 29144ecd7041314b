#pragma once

// The controller side of the program put together: the list of every element of "struct.lst", the
// exchange engine with the read channel that the plug-in and the record panel use, the one
// connection of the run (dummy, simulation, connection library or serial line), the value
// interface over it and the data source that joins the engine to it. It is also the one place
// where a recording is opened, saved and closed, and it owns the temporary recording: four files
// in a folder of its own, made private to the user and removed with the set-up.
//
// The plug-in library reaches it as the host interface's CSystemSetup, whose operations are the
// first ones below; everything else is the program's own.

#include "common/link/CSimConnection.h"
#include "common/record/ctr_engine.h"
#include "common/values/CCommInterface.h"
#include "interfaces/HostInterfaces.h"
#include "interfaces/gid_vec.h"
#include "platform/Thread.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CMainFrame;
class CommBurstSink;
class ProtocolChooser;
struct SerialConnectionOptions;
class comm_io_channel;

// What the set-up asks of the plug-in library besides; the program answers through the library's
// exports (PlugInAnswers), tests with fakes. Only the user-interface thread asks.
class SetupPlugIn : public SimPlugIn {
public:
    virtual std::string getProjectIniString(const char* section, const char* key, const char* defaultValue) = 0;
    virtual int32_t getEventTol() = 0;
    virtual int16_t getAcqRate() = 0;
    virtual int32_t getStoreRate() = 0;
    // Non-zero: the project talks to its controllers through the connection library.
    virtual int16_t isCommunikationsDllUsed() = 0;
    virtual int getMemoryFormat() = 0;
    // The program's language, 1 the first.
    virtual int getLanguage() { return 1; }
    // Short 0 becomes 1, shorts 1 to 6 the project's DEVICE_ID, VERS_SOFT, VERS_KALI, VERS_SYSTEM,
    // VERS_PARAM and VERS_PROC.
    virtual void getProjectVersions(std::array<int16_t, 7>& versions) = 0;
    // 6 float, 7 double, else none; for the engine's reads.
    virtual int16_t getElemForcedTyp(const std::string& path) = 0;
    // The project's analysis mode: the engine then runs a cycle only when one is asked for.
    virtual bool getFVSStatus() = 0;
    // The numbered run-time message, with its "%i"-style text filled when `text` is not empty.
    virtual void runtimeMessage(int32_t number, const std::string& text) = 0;
    // A recording file was opened.
    virtual void openFile() = 0;
    virtual void clearModul() = 0;
    virtual void setVMNumUpdateall(bool on) = 0;
    // The program version written into index files.
    virtual double programVersion() = 0;
};

// The options of the serial connection: the project's settings, the device of each COM port as the
// port map names it, the run-time messages and texts of the plug-in, and the image lengths of the
// list's first controller.
SerialConnectionOptions programSerialOptions(const struct_header& head, RuntimeMessageSink& messages);
// The serial connection on the COM port with those options.
std::unique_ptr<CConnection> makeSerialConnection(int comPort, const struct_header& head,
                                                  RuntimeMessageSink& messages);

class LibraryHostAnswers;

// Makes the connection the set-up chose; tests and tools put their own lines in place of the
// program's (ProgramConnections).
class ConnectionMaker {
public:
    virtual ~ConnectionMaker() = default;
    // The connection over the connection library of that name for the controllers of the list's
    // head; `answers` are what the set-up answers that connection's host. Null: no such connection
    // (message 10009 and the dummy connection).
    virtual std::unique_ptr<CConnection> libraryConnection(const std::string& libraryName, const struct_header& head,
                                                           SetupPlugIn& plugIn, RuntimeMessageSink& messages,
                                                           std::unique_ptr<LibraryHostAnswers> answers) = 0;
    // The serial connection on that COM port number.
    virtual std::unique_ptr<CConnection> serialConnection(int comPort, const struct_header& head,
                                                          RuntimeMessageSink& messages) = 0;
};

// The program's own connections: the library connection with the plug-in's language, acquisition
// rate and memory format (CDllConnection), and CSerialConnection with the project's settings
// (makeSerialConnection). A stand-in derives from it and replaces the line it fakes.
class ProgramConnections : public ConnectionMaker {
public:
    std::unique_ptr<CConnection> libraryConnection(const std::string& libraryName, const struct_header& head,
                                                   SetupPlugIn& plugIn, RuntimeMessageSink& messages,
                                                   std::unique_ptr<LibraryHostAnswers> answers) override;
    std::unique_ptr<CConnection> serialConnection(int comPort, const struct_header& head,
                                                  RuntimeMessageSink& messages) override;
};

// The connection the set-up chose.
enum class ConnectionKind { Dummy, Simulation, Library, Serial };

// Values that outlive a set-up and that the program shares with it (the plug-in asks for the
// temporary recording's name through the program's export); a set-up without them keeps its own.
struct SetupSharedValues {
    // "temporary" or "temporary2".
    std::string* temporaryBase = nullptr;
    // 0 after an open that found measurement records; the plug-in sets -1 before it asks for one.
    int32_t* openResult = nullptr;
    // Grows by 1 when a set-up's construction ends.
    int32_t* startupStage = nullptr;
};

struct SystemSetupOptions {
    // 1 visualisation; the program's start mode (the simulated flag is the constructor's).
    int startMode = 1;
    std::shared_ptr<SetupPlugIn> plugIn;
    // The value interface's collaborators; its application also gets the connection's numbered
    // run-time messages. Both plugIn and comm.application must be set.
    CommInterfaceOptions comm;
    SetupSharedValues shared;
    // The folder in which the private folder of the temporary recording is made; empty: $TMPDIR,
    // else /tmp.
    std::filesystem::path temporaryParent;
    // Makes the connection; unset: the program's own (ProgramConnections).
    std::shared_ptr<ConnectionMaker> connections;
    // Asks the operator which of the controller's protocols a library connection downloads; unset:
    // none is chosen.
    std::shared_ptr<ProtocolChooser> protocolChooser;
};

class SystemSetup : public CSystemSetup {
public:
    // Builds everything in the order the parts depend on each other; see the source.
    SystemSetup(bool simulated, std::string connectionLibraryName, SystemSetupOptions options);
    // Waits for a running copy of a save, takes the parts down in reverse order and removes the
    // temporary recording with its folder.
    ~SystemSetup() override;
    SystemSetup(const SystemSetup&) = delete;
    SystemSetup& operator=(const SystemSetup&) = delete;

    // --- What the plug-in library calls (in this order) ------------------------------------------
    ctr_engine* getEngine() override;
    rw_channel* getReadChannel() override;
    CConnection* getConnection() override;
    // Does nothing.
    void setFlag(int32_t first, int32_t second) override;
    // The record panel's mode (1 receiving, 2 playback); 0 without main frame.
    uint8_t getPanelMode() override;

    // --- The program's own ---------------------------------------------------------------------
    // Hands the plug-in's acquisition period, store period and event tolerance to the engine, and
    // the plug-in's record period to the value interface.
    void applyRates();
    // The connection's online state.
    int isOnline();
    // Hands the plug-in's no-value markers and record period to the value interface.
    void setNovalMarkers();
    // The file name of the open recording, "---" for the live one.
    const char* getRecordingName() const { return recordingName_.c_str(); }
    void setMainFrame(CMainFrame* frame) { mainFrame_ = frame; }
    CMainFrame* getMainFrame() const { return mainFrame_; }
    // Where the panel mode comes from while a main frame is set; unset: the value interface's
    // application.
    using PanelModeSource = std::function<uint8_t()>;
    void setPanelModeSource(PanelModeSource source) { panelModeSource_ = std::move(source); }

    // Opens the recording of the index file as the live recording's copy: message 30022 and the
    // name "---" when it holds no measurement record.
    void openRecording(const char* indexPath);
    // Saves the live recording under the index file. -1 without measurement records; -2 when a
    // file could not be written (the recording stays modified). While recording (export while
    // recording set) the copy runs on a thread of its own and its result comes from
    // takeCopyResult.
    int saveRecording(std::string indexPath);
    void closeRecording();
    // The private folder of the temporary recording, with a final "/".
    std::string getTempFolder() const;
    // The end keeps the temporary recording on disk instead of removing it (an end that nobody
    // answered the save question of): its folder is renamed out of the way of the next run's
    // clean-up of killed runs, and the log names it.
    void keepTemporaryRecording() { keepTemporary_ = true; }
    // The index files of the recordings that ends of earlier runs kept (keepTemporaryRecording) and
    // that are still there, in the folders where this set-up makes its own. Nothing removes them
    // but the operator.
    std::vector<std::filesystem::path> keptRecordings() const;

    // Set by the periodic export just before it saves while the recording goes on.
    void setExportWhileRecording(bool on) { exportWhileRecording_ = on; }
    bool isExportWhileRecording() const { return exportWhileRecording_; }
    // The result of a save's copy thread once it ended (0 or < 0), taken once; nothing while it
    // runs or when none ran. A failure raises its message here, on the caller's thread.
    std::optional<int> takeCopyResult();
    // Waits for a save's copy thread.
    void waitForCopy();

    // --- What the program's windows and tools use --------------------------------------------------
    ConnectionKind connectionKind() const { return kind_; }
    CCommInterface* getCommInterface() const { return interface_.get(); }
    // The handle of the read channel: recording and playback.
    ctr_engine_handle* getEngineHandle();
    const gid_vec& allIds() const { return allIds_; }
    // The head of "struct.lst": the controllers' image lengths and ids.
    const struct_header& getStructHeader() const { return header_; }
    int16_t getStoredParamLength() const { return storedParamLength_; }
    // The temporary recording's index file.
    std::string temporaryIndexPath() const;
    const std::string& temporaryBase() const { return *temporaryBase_; }
    int32_t openResult() const { return *openResult_; }

private:
    // What the set-up answers the host of its library connection.
    class LibraryAnswers;

    void chooseConnection();
    void bindSimulation();
    // The library connection's protocol downloads and bursts go to the value interface.
    void connectLibraryProtocols();
    // Copies the three data files of the recording under `fromBase` in the temporary folder to the
    // index file's folder; 0, or -2 when one failed.
    int copyOut(const std::string& fromBase, const std::string& indexPath);
    // A save while recording: recording goes on in the other temporary set while a thread copies
    // the current one to the index file's names. 0, or -2 with recording left where it was.
    int continueInOtherSet(const std::string& indexPath);
    // A fresh index file for the set of the base name and none of its data files; false when
    // either could not be done.
    bool emptyTemporarySet(const std::string& base);
    void removeTemporaryFiles();
    void keepTemporaryFiles();

    bool simulated_;
    std::string libraryName_;
    SystemSetupOptions options_;
    // The program's: the connection raises its messages there.
    RuntimeMessageSink& messages_;
    // The serial line's messages come to light where the program asks for the line's state, in
    // the middle of a timer's tick: they are posted, so that their box holds up no view.
    class PostedMessages final : public RuntimeMessageSink {
    public:
        explicit PostedMessages(CommApplication& application) : application_(application) {}
        void raiseMessage(int32_t number) override { application_.postMessage(number); }

    private:
        CommApplication& application_;
    };
    PostedMessages lineMessages_;
    std::shared_ptr<const element_table> table_;
    std::unique_ptr<struct_tables> tables_;

    gid_vec allIds_;
    struct_header header_;
    int16_t storedParamLength_ = 0;
    std::unique_ptr<ctr_engine> engine_;
    int port_ = 0;
    std::unique_ptr<comm_io_channel> ioChannel_;
    std::unique_ptr<CCommInterface> interface_;
    std::unique_ptr<CConnection> connection_;
    std::unique_ptr<CommBurstSink> burstSink_;
    bool exportWhileRecording_ = false;
    CMainFrame* mainFrame_ = nullptr;
    std::string recordingName_ = "---";
    rw_channel* readChannel_ = nullptr;
    ConnectionKind kind_ = ConnectionKind::Dummy;
    PanelModeSource panelModeSource_;

    std::filesystem::path tempFolder_;
    // False only when no private folder could be made.
    bool ownsTempFolder_ = false;
    bool keepTemporary_ = false;
    std::string ownTemporaryBase_ = "temporary";
    int32_t ownOpenResult_ = 0;
    int32_t ownStartupStage_ = 0;
    std::string* temporaryBase_;
    int32_t* openResult_;
    int32_t* startupStage_;

    // The simulation library's entry points, bound by name.
    struct SimEntries;
    std::unique_ptr<SimEntries> sim_;

    std::mutex copyMutex_;
    std::optional<int> copyResult_;
    platform::Thread copyThread_;
};
