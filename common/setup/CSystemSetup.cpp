#include "common/setup/CSystemSetup.h"

#include "common/link/CSerialConnection.h"
#include "common/link/LibraryProtocol.h"
#include "common/record/netcdf_db.h"
#include "common/setup/CommBurstSink.h"
#include "common/setup/PlugInDllConnectionHost.h"
#include "common/values/ElementCodes.h"
#include "common/values/comm_io_channel.h"
#include "fundel/Fundel.h"
#include "platform/DynamicLibrary.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t messageSimStatusRefused = 10036;
constexpr int32_t messageSimParamRefused = 10037;
constexpr int32_t messageSimSystemRefused = 10052;
constexpr int32_t messageLibraryMissing = 10009;
constexpr int32_t messageNoConnection = 30006;
constexpr int32_t messageEmptyRecording = 30022;
constexpr int32_t messageOtherVersion = 10055;
constexpr int32_t messageFileNotWritten = 10001;

constexpr std::size_t simImageSize = CConnection::memoryImageSize;
// The recording name is shown in a field of 79 characters.
constexpr std::size_t recordingNameLength = 79;
constexpr std::size_t keptPathLength = 256;

// The file name of a path, after its last separator of either system.
std::string fileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string recordingNameOf(const std::string& path) {
    std::string name = fileNamePart(path);
    if (name.size() > recordingNameLength) {
        name.resize(recordingNameLength);
    }
    return name;
}

// The folder of an index file, where its data files lie; the current folder for a bare name.
std::filesystem::path folderOf(const std::string& indexPath) {
    const std::filesystem::path path(indexPath);
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Where the private folder of the temporary recording may be made, in the order tried: the given
// folder, else $TMPDIR when it names a folder, then /tmp.
// The temporary recordings' folders; the process id follows.
constexpr std::string_view temporaryFolderPrefix = "vorlane-rec-";
// A folder kept at the end, renamed so that no later run takes it for one of a killed run.
constexpr std::string_view keptFolderPrefix = "vorlane-kept-";

// The name that a temporary recording's folder takes when it is kept: no later run takes it for one
// of a run whose files may go.
std::filesystem::path keptFolderFor(const std::filesystem::path& folder) {
    const std::string name = folder.filename().string();
    return folder.parent_path() / (std::string(keptFolderPrefix) + name.substr(temporaryFolderPrefix.size()));
}

// The temporary recording bases a folder may hold: either may have been the live one.
constexpr std::array<const char*, 2> temporaryBases = {"temporary", "temporary2"};

// Whether a temporary recording of the folder may hold measured records that nobody saved: a
// measurement file whose head counts records, or one whose count cannot be read (a head torn by a
// power loss), which is kept rather than lost.
bool mayHoldRecords(const std::filesystem::path& folder) {
    return std::any_of(temporaryBases.begin(), temporaryBases.end(), [&folder](const char* base) {
        const std::filesystem::path measured = folder / (std::string(base) + "_m.nc");
        std::error_code error;
        return std::filesystem::is_regular_file(measured, error) && netcdf_db::recordCount(measured).value_or(1) > 0;
    });
}

// The folders of earlier runs whose process is gone, however it ended (killed, crashed, the power
// lost): one with records is kept as an end on a termination signal keeps it, for the start to name;
// one without records holds nothing to lose and goes.
void keepRecordsOfEndedRuns(const std::filesystem::path& parent) {
    for (const std::filesystem::path& folder : platform::foldersOfEndedProcesses(parent, temporaryFolderPrefix)) {
        std::error_code error;
        if (mayHoldRecords(folder)) {
            std::filesystem::rename(folder, keptFolderFor(folder), error);
            if (error) {
                FDaddToLogFile("The recording of an ended run in \"" + folder.string() + "\" stays there: " +
                               error.message() + "\r\n");
            }
        } else {
            std::filesystem::remove_all(folder, error);
        }
    }
}

std::vector<std::filesystem::path> temporaryParents(const std::filesystem::path& given) {
    if (!given.empty()) {
        return {given};
    }
    std::vector<std::filesystem::path> parents;
    const std::string fromEnvironment = platform::environmentVariable("TMPDIR").value_or("");
    std::error_code error;
    if (!fromEnvironment.empty() && std::filesystem::is_directory(fromEnvironment, error)) {
        parents.emplace_back(fromEnvironment);
    }
    parents.emplace_back("/tmp");
    return parents;
}

} // namespace

struct SystemSetup::SimEntries {
    SimSetBufFn setParamBuf = nullptr;
    SimSetBufFn setSystemBuf = nullptr;
    SimSetSimSemaFn setSimSema = nullptr;
    SimSetBufFn setStatusBuf = nullptr;
    SimChangeSignalFn changeSignal = nullptr;
};

SystemSetup::SystemSetup(bool simulated, std::string connectionLibraryName, SystemSetupOptions options)
    : simulated_(simulated), libraryName_(std::move(connectionLibraryName)), options_(std::move(options)),
      messages_(*options_.comm.application), lineMessages_(*options_.comm.application),
      table_(struct_tables::exists() ? struct_tables::current().table() : nullptr),
      tables_(table_ ? nullptr : std::make_unique<struct_tables>(options_.comm.sink)),
      // 1. The list of every element.
      allIds_(table_ ? table_ : tables_->table()), sim_(std::make_unique<SimEntries>()) {
    temporaryBase_ = options_.shared.temporaryBase ? options_.shared.temporaryBase : &ownTemporaryBase_;
    openResult_ = options_.shared.openResult ? options_.shared.openResult : &ownOpenResult_;
    startupStage_ = options_.shared.startupStage ? options_.shared.startupStage : &ownStartupStage_;
    SetupPlugIn& plugIn = *options_.plugIn;

    // 2. The simulation library's entry points, when one is loaded.
    if (void* library = plugIn.getSimDllInst()) {
        sim_->setParamBuf = reinterpret_cast<SimSetBufFn>(platform::librarySymbol(library, "setParamBuf"));
        sim_->setSystemBuf = reinterpret_cast<SimSetBufFn>(platform::librarySymbol(library, "setSystemBuf"));
        sim_->setSimSema = reinterpret_cast<SimSetSimSemaFn>(platform::librarySymbol(library, "setSimSema"));
        sim_->setStatusBuf = reinterpret_cast<SimSetBufFn>(platform::librarySymbol(library, "setStatusBuf"));
        sim_->changeSignal = reinterpret_cast<SimChangeSignalFn>(platform::librarySymbol(library, "ChangeSignal"));
    }
    // 3. and 4.
    recordingName_ = "---";
    storedParamLength_ = 0;
    port_ = std::atoi(plugIn.getProjectIniString("General", "PORT", "0").c_str());

    // 5. The list in file order, with its head.
    std::map<int32_t, int16_t> forcedTypes;
    {
        const struct_list list("struct.lst", &header_, options_.comm.sink);
        for (const struct_entry& entry : list.entries()) {
            allIds_.add(entry.id);
            const int16_t forced = elementcode::forcedTypeOf(plugIn.getElemForcedTyp(entry.path));
            if (forced > 0) {
                forcedTypes[entry.id] = forced;
            }
        }
    }

    // 6. The engine over the temporary recording in a folder of the set-up's own.
    for (const std::filesystem::path& parent : temporaryParents(options_.temporaryParent)) {
        keepRecordsOfEndedRuns(parent);
        if (const std::optional<std::filesystem::path> folder =
                platform::makeProcessFolder(parent, temporaryFolderPrefix)) {
            tempFolder_ = *folder;
            ownsTempFolder_ = true;
            break;
        }
        FDaddToLogFile("No private folder for the temporary recording in \"" + parent.string() + "\"\r\n");
    }
    if (tempFolder_.empty()) {
        // Nothing is recorded then: the engine's files cannot be made in a folder that is not there,
        // and no shared folder is used in its place.
        const std::filesystem::path parent = temporaryParents(options_.temporaryParent).back();
        plugIn.runtimeMessage(messageFileNotWritten, parent.string());
        tempFolder_ = parent / "vorlane-unavailable";
    }
    EngineEnvironment environment;
    const StructListMessageSink sink = options_.comm.sink;
    environment.scope = std::make_shared<RecorderScope>(
        [sink](const std::string& text, const std::string& context, int16_t number, int16_t category) {
            if (sink) {
                sink(text, context, number, category);
            } else {
                FDaddToLogFile(text + "\r\n");
            }
        },
        tempFolder_, forcedTypes);
    const std::shared_ptr<SetupPlugIn> answers = options_.plugIn;
    environment.versions = [answers] {
        std::array<int16_t, 7> project{};
        answers->getProjectVersions(project);
        return ctr_database::versions{project[1], project[2], answers->programVersion(), true};
    };
    environment.temporaryName = *temporaryBase_ + ".qlf";
    engine_ = std::make_unique<ctr_engine>(allIds_, plugIn.getEventTol(), tempFolder_.string(), std::move(environment));

    // 7. Parameter records at every change, all kept; the plug-in's periods.
    int first = 0;
    int second = 0;
    int flags = 0;
    engine_->getRecordOptions(first, second, flags);
    engine_->setRecordOptions(first, second, ctr_engine::runRecordFlags);
    engine_->setAcquisitionPeriod(plugIn.getAcqRate());
    engine_->setStorePeriod(plugIn.getStoreRate());
    engine_->setAnalysisMode(plugIn.getFVSStatus());
    engine_->setProgramVersion(plugIn.programVersion());

    // 8. to 11.
    readChannel_ = engine_->createRwChannel(allIds_);
    chooseConnection();
    interface_ = std::make_unique<CCommInterface>(connection_.get(), engine_.get(), options_.comm);
    connectLibraryProtocols();
    ioChannel_ = std::make_unique<comm_io_channel>(engine_.get(), allIds_, interface_.get());
    engine_->attachChannel(ioChannel_.get());

    // 12. The controllers' parameter lengths, summed as the 16-bit values they are.
    for (int target = 0; target < header_.targetCount(); ++target) {
        storedParamLength_ = static_cast<int16_t>(storedParamLength_ + header_.paramLen(target));
    }
    connection_->setStoredParamLength(storedParamLength_);

    // 13. and 14.
    getEngineHandle()->clearRecording();
    ++*startupStage_;
    exportWhileRecording_ = false;
}

std::unique_ptr<CConnection> ProgramConnections::libraryConnection(const std::string& libraryName,
                                                                   const struct_header& head, SetupPlugIn& plugIn,
                                                                   RuntimeMessageSink&,
                                                                   std::unique_ptr<LibraryHostAnswers> answers) {
    // A library that cannot be loaded is reported by the connection, which stays offline.
    DllConnectionOptions library;
    library.controllers = head;
    library.memoryFormat = plugIn.getMemoryFormat();
    library.language = plugIn.getLanguage();
    library.acquisitionRateMs = plugIn.getAcqRate();
    return makePlugInLibraryConnection(libraryName, std::move(library), std::move(answers));
}

std::unique_ptr<CConnection> ProgramConnections::serialConnection(int comPort, const struct_header& head,
                                                                  RuntimeMessageSink& messages) {
    return makeSerialConnection(comPort, head, messages);
}

// The receive thread posts to the main window; the application outlives the connection.
class SystemSetup::LibraryAnswers final : public LibraryHostAnswers {
public:
    explicit LibraryAnswers(SystemSetup& setup)
        : setup_(setup), plugIn_(*setup.options_.plugIn), application_(setup.options_.comm.application) {}

    void raiseMessage(int32_t number, const std::string& text) override { plugIn_.runtimeMessage(number, text); }
    void postMainWindowMessage(int32_t message) override { application_->postMainWindowMessage(message); }
    bool keyLocked() override { return setup_.interface_ && setup_.interface_->keyLocked(); }
    // The display's "Playback" and "Protokoll" in the operator's words, and the language the
    // operator has chosen by the time the connection is configured.
    std::u16string menuText(std::string_view key) override { return application_->menuText(key); }
    int language() override { return plugIn_.getLanguage(); }

private:
    SystemSetup& setup_;
    SetupPlugIn& plugIn_;
    std::shared_ptr<CommApplication> application_;
};

void SystemSetup::chooseConnection() {
    SetupPlugIn& plugIn = *options_.plugIn;
    const bool visualising = options_.startMode == 1;
    if (port_ >= 10 || (!visualising && !simulated_)) {
        if (visualising || simulated_) {
            plugIn.runtimeMessage(messageNoConnection, {});
        }
        connection_ = std::make_unique<CConnection>();
        kind_ = ConnectionKind::Dummy;
        return;
    }
    if (simulated_) {
        bindSimulation();
        return;
    }
    if (!options_.connections) {
        options_.connections = std::make_shared<ProgramConnections>();
    }
    if (plugIn.isCommunikationsDllUsed() != 0) {
        connection_ = options_.connections->libraryConnection(libraryName_, header_, plugIn, messages_,
                                                              std::make_unique<LibraryAnswers>(*this));
        if (!connection_) {
            plugIn.runtimeMessage(messageLibraryMissing, libraryName_);
            connection_ = std::make_unique<CConnection>();
            kind_ = ConnectionKind::Dummy;
            return;
        }
        kind_ = ConnectionKind::Library;
    } else {
        const int comPort = port_ + 1;
        connection_ = options_.connections->serialConnection(comPort, header_, lineMessages_);
        kind_ = ConnectionKind::Serial;
    }
    connection_->memoryFormat = plugIn.getMemoryFormat();
}

void SystemSetup::connectLibraryProtocols() {
    auto* library = kind_ == ConnectionKind::Library ? dynamic_cast<CDllConnection*>(connection_.get()) : nullptr;
    if (!library) {
        return;
    }
    library->setProtocolServices(options_.comm.protocolPlugIn.get(), options_.protocolChooser.get());
    burstSink_ = std::make_unique<CommBurstSink>(*interface_);
    library->setBurstRecordSink(burstSink_.get());
}

void SystemSetup::bindSimulation() {
    SetupPlugIn& plugIn = *options_.plugIn;
    auto simulation = std::make_unique<CSimConnection>(plugIn, messages_);
    kind_ = ConnectionKind::Simulation;
    // Without a library, or without one of the entry points, that step is left out: the images
    // still keep the values written.
    if (sim_->setSimSema) {
        sim_->setSimSema(simulation->getCriticalSection());
    }
    // False when the library refuses the image.
    auto offer = [&simulation](SimSetBufFn set, int area) {
        return !set ||
               set(reinterpret_cast<char*>(simulation->memoryImage(area)), static_cast<int32_t>(simImageSize)) != 0;
    };
    if (!offer(sim_->setStatusBuf, CConnection::statusArea)) {
        plugIn.runtimeMessage(messageSimStatusRefused, {});
    }
    if (!offer(sim_->setParamBuf, CConnection::parameterArea)) {
        plugIn.runtimeMessage(messageSimParamRefused, {});
    }
    if (!offer(sim_->setSystemBuf, CConnection::systemArea)) {
        plugIn.runtimeMessage(messageSimSystemRefused, {});
    }
    simulation->setChangeSignal(sim_->changeSignal);
    connection_ = std::move(simulation);
}

SystemSetup::~SystemSetup() {
    // The copy thread reads the files removed below.
    waitForCopy();
    engine_->detachChannel();
    ioChannel_.reset();
    if (auto* library = dynamic_cast<CDllConnection*>(connection_.get())) {
        // The receive thread holds the burst sink for a whole burst: it must have ended before the
        // value interface behind the sink goes.
        library->stop();
        library->setBurstRecordSink(nullptr);
    }
    interface_.reset();
    if (kind_ == ConnectionKind::Simulation) {
        // The library keeps the images and the lock; it must not be told of changes any more.
        static_cast<CSimConnection*>(connection_.get())->setChangeSignal(nullptr);
    }
    connection_.reset();
    // The engine's files are closed whole with it.
    engine_.reset();
    if (keepTemporary_) {
        keepTemporaryFiles();
    } else {
        removeTemporaryFiles();
    }
}

void SystemSetup::keepTemporaryFiles() {
    if (!ownsTempFolder_) {
        return;
    }
    std::filesystem::path folder = tempFolder_;
    if (folder.filename().string().starts_with(temporaryFolderPrefix)) {
        const std::filesystem::path kept = keptFolderFor(folder);
        std::error_code error;
        std::filesystem::rename(folder, kept, error);
        if (!error) {
            folder = kept;
        }
    }
    FDaddToLogFile("The recording not saved stays in \"" + (folder / (*temporaryBase_ + ".qlf")).string() + "\"\r\n");
}

std::vector<std::filesystem::path> SystemSetup::keptRecordings() const {
    std::vector<std::filesystem::path> kept;
    for (const std::filesystem::path& parent : temporaryParents(options_.temporaryParent)) {
        for (const std::filesystem::path& folder : platform::ownFoldersNamed(parent, keptFolderPrefix)) {
            // Either base may have been the live one at that end; the other one's index file
            // may stay behind without its records, which a save moved away.
            for (const std::string base : temporaryBases) {
                std::error_code error;
                if (std::filesystem::is_regular_file(folder / (base + ".qlf"), error) &&
                    std::filesystem::is_regular_file(folder / (base + "_m.nc"), error)) {
                    kept.push_back(folder / (base + ".qlf"));
                }
            }
        }
    }
    return kept;
}

void SystemSetup::removeTemporaryFiles() {
    const std::string base = *temporaryBase_;
    for (const char* suffix : {"_p.nc", "_m.nc", "_e.nc", ".qlf"}) {
        platform::removeFileEvenIfReadOnly(tempFolder_ / (base + suffix));
    }
    // The private folder goes with everything left in it: the other base's files too.
    if (ownsTempFolder_) {
        std::error_code error;
        std::filesystem::remove_all(tempFolder_, error);
    }
}

// --- What the plug-in library calls -------------------------------------------------------------

ctr_engine* SystemSetup::getEngine() {
    return engine_.get();
}

rw_channel* SystemSetup::getReadChannel() {
    return readChannel_;
}

CConnection* SystemSetup::getConnection() {
    return connection_.get();
}

void SystemSetup::setFlag(int32_t /*first*/, int32_t /*second*/) {}

uint8_t SystemSetup::getPanelMode() {
    if (panelModeSource_) {
        return panelModeSource_();
    }
    if (!mainFrame_ || !options_.comm.application) {
        return 0;
    }
    return static_cast<uint8_t>(options_.comm.application->recordPanelMode());
}

// --- The program's own ---------------------------------------------------------------------------

void SystemSetup::applyRates() {
    SetupPlugIn& plugIn = *options_.plugIn;
    engine_->setAcquisitionPeriod(plugIn.getAcqRate());
    engine_->setStorePeriod(plugIn.getStoreRate());
    engine_->setEventTolerance(plugIn.getEventTol());
    // The exchange thread looks at the mode before each cycle but must not ask the plug-in itself.
    engine_->setAnalysisMode(plugIn.getFVSStatus());
    // The burst records' period follows the rates; the receive thread must not ask the plug-in.
    if (interface_) {
        interface_->takePlugInValues();
    }
}

int SystemSetup::isOnline() {
    return connection_ ? connection_->getOnlineState() : 0;
}

void SystemSetup::setNovalMarkers() {
    if (interface_) {
        interface_->takePlugInValues();
    }
}

ctr_engine_handle* SystemSetup::getEngineHandle() {
    return readChannel_ ? readChannel_->getHandle() : nullptr;
}

std::string SystemSetup::getTempFolder() const {
    return tempFolder_.string() + "/";
}

std::string SystemSetup::temporaryIndexPath() const {
    return getTempFolder() + *temporaryBase_ + ".qlf";
}

// --- Recordings ------------------------------------------------------------------------------------

void SystemSetup::openRecording(const char* indexPath) {
    SetupPlugIn& plugIn = *options_.plugIn;
    waitForCopy();
    engine_->closeFiles();
    const std::string path = indexPath ? indexPath : "";
    const std::string base = getTempFolder() + *temporaryBase_;

    std::string names[3];
    ctr_database::versions fileVersions;
    // Opening writes nothing: a name that is not there (typed, or completed by the file dialog) is
    // refused rather than given a new index file.
    const bool indexRead = engine_->getDatabase().readIndexFile(path, names[0], names[1], names[2], &fileVersions,
                                                                ctr_database::MissingIndex::refuse);
    engine_->setRecordingVersion(fileVersions.programVersion);
    if (indexRead && fileVersions.found) {
        std::array<int16_t, 7> project{};
        plugIn.getProjectVersions(project);
        if (project[1] != fileVersions.deviceId || project[2] != fileVersions.softwareVersion) {
            plugIn.runtimeMessage(messageOtherVersion,
                                  platform::formatC("%i / %i", fileVersions.deviceId, fileVersions.softwareVersion));
            CCommInterface::switchToVersionFiles(
                options_.comm,
                platform::formatC("struct_%d_%d.lst", fileVersions.softwareVersion, fileVersions.deviceId),
                platform::formatC("modul_%d_%d.xml", fileVersions.softwareVersion, fileVersions.deviceId));
        }
    }

    // Each data file only when the one before it came over, and none unless each may be a
    // recording: a FIFO would hold the copy for good, and a file refused only once in the private
    // folder would be replaced there without a word.
    bool copied = indexRead && engine_->getDatabase().checkDataFiles(path, names);
    const std::filesystem::path folder = folderOf(path);
    const char* suffixes[3] = {"_p.nc", "_m.nc", "_e.nc"};
    // The copies are the run's scratch files, which no crash has to keep: they are not flushed, and
    // a program asked to end stops copying at once and keeps no part of a copy.
    platform::CopyOptions scratch;
    scratch.stop = platform::terminationRequested;
    scratch.flush = false;
    for (int i = 0; i < 3 && copied; ++i) {
        copied = platform::copyFileAtomic(folder / names[i], base + suffixes[i], nullptr, scratch);
    }
    if (platform::terminationRequested()) {
        // The program ends: it opens nothing, and a new empty recording in place of an unfinished
        // copy would cost a loaded disk most of the second the end has. Nothing is told.
        recordingName_ = "---";
        return;
    }
    engine_->open(base + ".qlf");
    if (!copied) {
        getEngineHandle()->clearRecording();
    }
    plugIn.openFile();
    if (engine_->isEmpty()) {
        plugIn.runtimeMessage(messageEmptyRecording, {});
        recordingName_ = "---";
        return;
    }
    *openResult_ = 0;
    recordingName_ = recordingNameOf(path);
}

int SystemSetup::copyOut(const std::string& fromBase, const std::string& indexPath) {
    // Names read on the caller's thread beforehand: reading may write a new index file, whose
    // versions come from the plug-in.
    std::string names[3];
    if (!engine_->getDatabase().readIndexFile(indexPath, names[0], names[1], names[2], nullptr)) {
        return -2;
    }
    const std::filesystem::path folder = folderOf(indexPath);
    const char* suffixes[3] = {"_p.nc", "_m.nc", "_e.nc"};
    int result = 0;
    for (int i = 0; i < 3; ++i) {
        std::string error;
        if (!platform::copyFileAtomic(getTempFolder() + fromBase + suffixes[i], folder / names[i], &error)) {
            FDaddToLogFile("Could not write \"" + (folder / names[i]).string() + "\": " + error + "\r\n");
            result = -2;
        }
    }
    return result;
}

int SystemSetup::saveRecording(std::string indexPath) {
    SetupPlugIn& plugIn = *options_.plugIn;
    if (engine_->isEmpty()) {
        return -1;
    }
    if (indexPath.size() > keptPathLength) {
        indexPath.resize(keptPathLength);
    }
    // A copy still running reads the set that this save may switch back to.
    waitForCopy();
    int result = 0;
    if (exportWhileRecording_) {
        exportWhileRecording_ = false;
        result = continueInOtherSet(indexPath);
    } else {
        engine_->closeFiles();
        result = copyOut(*temporaryBase_, indexPath);
        engine_->open(temporaryIndexPath());
    }
    if (result != 0) {
        plugIn.runtimeMessage(messageFileNotWritten, indexPath);
        return result;
    }
    interface_->setRecordingModified(false);
    recordingName_ = recordingNameOf(indexPath);
    return 0;
}

bool SystemSetup::emptyTemporarySet(const std::string& base) {
    const std::string indexPath = getTempFolder() + base + ".qlf";
    std::string names[3];
    ctr_database::defaultFileNames(indexPath, names[0], names[1], names[2]);
    if (!engine_->getDatabase().writeIndexFile(indexPath, names[0], names[1], names[2])) {
        return false;
    }
    for (const std::string& name : names) {
        platform::removeFileEvenIfReadOnly(tempFolder_ / name);
        std::error_code error;
        if (std::filesystem::exists(tempFolder_ / name, error) || error) {
            return false;
        }
    }
    return true;
}

int SystemSetup::continueInOtherSet(const std::string& indexPath) {
    SetupPlugIn& plugIn = *options_.plugIn;
    // Everything slow happens while the engine still records into the current set: the target's
    // index file, and emptying the other set with an index file of its own. The switch itself then
    // only swaps files, and nothing written after it is ever emptied again.
    std::string names[3];
    const std::string oldBase = *temporaryBase_;
    const std::string newBase = oldBase == "temporary" ? "temporary2" : "temporary";
    std::optional<ctr_database::Files> oldFiles;
    if (!engine_->getDatabase().readIndexFile(indexPath, names[0], names[1], names[2], nullptr) ||
        !emptyTemporarySet(newBase) || !(oldFiles = engine_->continueIn(getTempFolder() + newBase + ".qlf"))) {
        // Recording stays in the current set, which keeps every record.
        return -2;
    }
    *temporaryBase_ = newBase;

    // The old set's files are closed on the copy thread: closing a long file may wait for the
    // disk, and the recorder must not wait with it. The set is emptied before it is recorded into
    // again, so its files are moved rather than copied: on one file system the save then writes
    // only what the disk did not have yet, and that beside the recorder rather than twice.
    const std::filesystem::path folder = folderOf(indexPath);
    const std::string from = getTempFolder() + oldBase;
    auto files = std::make_shared<ctr_database::Files>(std::move(*oldFiles));
    copyThread_.start(
        [this, from, folder, names = std::vector<std::string>(names, names + 3), files](const platform::StopToken&) {
            for (std::unique_ptr<netcdf_db>& file : *files) {
                file->flushAndClose();
            }
            const char* suffixes[3] = {"_p.nc", "_m.nc", "_e.nc"};
            int copyResult = 0;
            for (int i = 0; i < 3; ++i) {
                if (!platform::moveFileAtomic(from + suffixes[i], folder / names[i])) {
                    copyResult = -2;
                }
            }
            const std::lock_guard hold(copyMutex_);
            copyResult_ = copyResult;
        });

    ctr_engine_handle* handle = getEngineHandle();
    engine_->pause();
    const bool recording = handle->isRecording();
    handle->stopRecording();
    if (recording) {
        handle->startRecording();
    }
    engine_->resume();
    plugIn.clearModul();
    plugIn.setVMNumUpdateall(true);
    return 0;
}

void SystemSetup::closeRecording() {
    getEngineHandle()->clearRecording();
    options_.plugIn->clearModul();
    recordingName_ = "---";
}

std::optional<int> SystemSetup::takeCopyResult() {
    std::optional<int> result;
    {
        const std::lock_guard hold(copyMutex_);
        result = std::exchange(copyResult_, std::nullopt);
    }
    if (!result) {
        return std::nullopt;
    }
    waitForCopy();
    if (*result != 0) {
        options_.plugIn->runtimeMessage(messageFileNotWritten, recordingName_);
        interface_->setRecordingModified(true);
    }
    return result;
}

void SystemSetup::waitForCopy() {
    if (copyThread_.joinable()) {
        copyThread_.join();
    }
}
