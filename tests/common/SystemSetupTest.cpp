#include "common/setup/CSystemSetup.h"

#include "PacedBurstLine.h"
#include "ProtocolFakes.h"
#include "SetupFakes.h"
#include "common/app/AppFakes.h"
#include "common/app/start/SystemSetupAccess.h"
#include "common/app/state/CommonAppState.h"
#include "common/link/LibraryProtocol.h"
#include "common/record/netcdf_db.h"
#include "common/setup/CommBurstSink.h"
#include "common/setup/PlugInDllConnectionHost.h"
#include "fundel/Fundel.h"
#include "platform/DynamicLibrary.h"
#include "support/FakeCclLibrary.h"
#include "support/ProgramRun.h"
#include "support/RecordingFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netcdf.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Notes the ports and library names the set-up asks for: a dummy connection on the serial line, a
// value connection over the library.
class NotedLines : public ProgramConnections {
public:
    NotedLines(std::vector<int>& serialPorts, std::vector<std::string>& libraryNames)
        : serialPorts_(serialPorts), libraryNames_(libraryNames) {}

    std::unique_ptr<CConnection> libraryConnection(const std::string& name, const struct_header&, SetupPlugIn&,
                                                   RuntimeMessageSink&, std::unique_ptr<LibraryHostAnswers>) override {
        libraryNames_.push_back(name);
        return std::make_unique<ValueConnection>();
    }
    std::unique_ptr<CConnection> serialConnection(int port, const struct_header&, RuntimeMessageSink&) override {
        serialPorts_.push_back(port);
        return std::make_unique<CConnection>();
    }

private:
    std::vector<int>& serialPorts_;
    std::vector<std::string>& libraryNames_;
};

// A library connection of the test's own in place of the noted one.
class OwnLibraryLine : public NotedLines {
public:
    using MakeLibrary = std::function<std::unique_ptr<CConnection>(const struct_header& head)>;
    OwnLibraryLine(std::vector<int>& serialPorts, std::vector<std::string>& libraryNames, MakeLibrary make)
        : NotedLines(serialPorts, libraryNames), make_(std::move(make)) {}

    std::unique_ptr<CConnection> libraryConnection(const std::string&, const struct_header& head, SetupPlugIn&,
                                                   RuntimeMessageSink&, std::unique_ptr<LibraryHostAnswers>) override {
        return make_(head);
    }

private:
    MakeLibrary make_;
};

// Two controllers; one element of each kind that the recordings and the simulation use.
constexpr const char* twoControllerList = "100 ParamLen\n"
                                          "80 ParamLen\n"
                                          "32 IOLen\n"
                                          "32 IOLen\n"
                                          "16 FlagLen\n"
                                          "16 FlagLen\n"
                                          "1 CtrID\n"
                                          "2 CtrID\n"
                                          "----------------------------------------\n"
                                          "000001\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t8\n"
                                          "000002\tDATE\t4\tP0\tPAR\tPump.Service\t1.0000\t12\n"
                                          "000003\tFLOAT\t2\tM0\tAI\tPump.Flow\t1.0000\t0\n"
                                          "000004\tBYTE\t1\tM0\tDI\tPump.Running\t1.0000\t4/0\n"
                                          "000005\tSTRING\t16\tE0\tEVT\tPump.Event\t1.0000\t20\n";

// The number of records of a recorder file, read with the netCDF library itself; -1 when it does
// not open.
long recordsIn(const std::filesystem::path& path) {
    int file = 0;
    if (nc_open(path.c_str(), NC_NOWRITE, &file) != NC_NOERR) {
        return -1;
    }
    int unlimited = -1;
    std::size_t length = 0;
    const bool ok = nc_inq_unlimdim(file, &unlimited) == NC_NOERR && unlimited >= 0 &&
                    nc_inq_dimlen(file, unlimited, &length) == NC_NOERR;
    nc_close(file);
    return ok ? static_cast<long>(length) : -1;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SystemSetupTest : public ::testing::Test {
protected:
    SystemSetupTest() {
        FDsetProjectFolder(project.path());
        project.write("struct.lst", twoControllerList);
    }

    SystemSetupOptions options() {
        SystemSetupOptions o;
        o.startMode = startMode;
        o.plugIn = plugIn;
        o.comm.plugIn = std::make_shared<FakePlugInAnswers>();
        o.comm.application = application;
        o.comm.userFolder = user.path();
        o.comm.toolFolder = tool.path();
        o.shared.temporaryBase = &temporaryBase;
        o.shared.openResult = &openResult;
        o.shared.startupStage = &startupStage;
        o.temporaryParent = temp.path();
        o.connections = std::make_shared<NotedLines>(serialPorts, libraryNames);
        return o;
    }
    std::unique_ptr<SystemSetup> make(bool simulated = false, SystemSetupOptions o = {}) {
        if (!o.plugIn) {
            o = options();
        }
        return std::make_unique<SystemSetup>(simulated, "cclSerial.dll", std::move(o));
    }
    // Measurement records in the live recording, written as the recording thread writes them.
    static void writeRecords(SystemSetup& setup, int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(setup.getEngine()->writeMeasurementRecord(), 1);
        }
    }
    // Saves as the data-storage export does while recording: the save's answer, then the copy's.
    static std::pair<int, std::optional<int>> saveWhileRecording(SystemSetup& setup, const std::filesystem::path& to) {
        setup.setExportWhileRecording(true);
        const int result = setup.saveRecording(to.string());
        setup.waitForCopy();
        return {result, setup.takeCopyResult()};
    }

    TempFolder project;
    TempFolder user;
    TempFolder tool;
    TempFolder temp;
    TempFolder saved;
    FundelRun fundel;
    int startMode = 1;
    std::string temporaryBase = "temporary";
    int32_t openResult = -1;
    int32_t startupStage = 0;
    std::vector<int> serialPorts;
    std::vector<std::string> libraryNames;
    std::shared_ptr<FakeSetupPlugIn> plugIn = std::make_shared<FakeSetupPlugIn>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
};

TEST_F(SystemSetupTest, ChoosesTheConnectionByPortModeAndLibrary) {
    struct Case {
        const char* port;
        int startMode;
        bool simulated;
        int16_t library;
        ConnectionKind kind;
        std::vector<int32_t> messages;
        std::vector<int> serialPorts;
    };
    const std::vector<Case> cases{
        {"3", 1, false, 0, ConnectionKind::Serial, {}, {4}},
        {"12", 1, false, 0, ConnectionKind::Dummy, {30006}, {}},
        {"10", 2, true, 0, ConnectionKind::Dummy, {30006}, {}},
        // An export mode has no controller and says nothing about it.
        {"0", 3, false, 0, ConnectionKind::Dummy, {}, {}},
        {"0", 1, false, 1, ConnectionKind::Library, {}, {}},
        {"0", 2, true, 1, ConnectionKind::Simulation, {}, {}},
    };
    for (const Case& c : cases) {
        plugIn->settings["General/PORT"] = c.port;
        plugIn->libraryUsed = c.library;
        plugIn->messages.clear();
        serialPorts.clear();
        startMode = c.startMode;
        const auto setup = make(c.simulated);
        EXPECT_EQ(setup->connectionKind(), c.kind) << c.port << " " << c.startMode;
        EXPECT_EQ(plugIn->messageNumbers(), c.messages) << c.port << " " << c.startMode;
        EXPECT_EQ(serialPorts, c.serialPorts) << c.port;
    }
}

// The serial line's messages come to light where the program asks for the line's state, in the
// middle of a timer's tick: they are left to the program's loop, so that their box stops no tick.
TEST_F(SystemSetupTest, TheSerialLinesMessagesAreLeftToTheProgramsLoop) {
    SystemSetupOptions o = options();
    // Keeps the sink the set-up hands the serial line.
    struct Line : NotedLines {
        using NotedLines::NotedLines;
        std::unique_ptr<CConnection> serialConnection(int, const struct_header&,
                                                      RuntimeMessageSink& messages) override {
            lineMessages = &messages;
            return std::make_unique<CConnection>();
        }
        RuntimeMessageSink* lineMessages = nullptr;
    };
    const auto line = std::make_shared<Line>(serialPorts, libraryNames);
    o.connections = line;
    const auto setup = make(false, std::move(o));
    ASSERT_NE(line->lineMessages, nullptr);
    line->lineMessages->raiseMessage(10016);
    EXPECT_EQ(application->posted, std::vector<int32_t>{10016});
    EXPECT_TRUE(application->messages.empty());
}

TEST_F(SystemSetupTest, TheLibraryAndSerialKindsTakeTheMemoryFormatTheOthersKeepZero) {
    plugIn->memoryFormat = 1;
    plugIn->libraryUsed = 1;
    EXPECT_EQ(make()->getConnection()->memoryFormat, 1);
    EXPECT_EQ(libraryNames, std::vector<std::string>{"cclSerial.dll"});
    EXPECT_EQ(make(true)->getConnection()->memoryFormat, 0);
}

TEST_F(SystemSetupTest, AMissingLibraryConnectionIsReportedAndLeavesTheDummy) {
    plugIn->libraryUsed = 1;
    SystemSetupOptions o = options();
    o.connections = std::make_shared<OwnLibraryLine>(
        serialPorts, libraryNames, [](const struct_header&) { return std::unique_ptr<CConnection>(); });
    const auto setup = make(false, std::move(o));
    EXPECT_EQ(setup->connectionKind(), ConnectionKind::Dummy);
    ASSERT_EQ(plugIn->messages.size(), 1U);
    EXPECT_EQ(plugIn->messages[0], std::make_pair(10009, std::string("cclSerial.dll")));
}

TEST_F(SystemSetupTest, TheLibraryConnectionDownloadsProtocolsAndRecordsBurstsThroughTheSetUp) {
    struct Chooser : ProtocolChooser {
        bool choose(ProtocolSelection&) override { return false; }
    };
    plugIn->libraryUsed = 1;
    SystemSetupOptions o = options();
    o.comm.protocolPlugIn = std::make_shared<FakeProtocolPlugIn>();
    o.protocolChooser = std::make_shared<Chooser>();
    const ProtocolPlugInAnswers* answers = o.comm.protocolPlugIn.get();
    const ProtocolChooser* chooser = o.protocolChooser.get();
    const auto fakeLibrary = [](const struct_header& head) -> std::unique_ptr<CConnection> {
        DllConnectionOptions library;
        library.controllers = head;
        library.receiveThread = false;
        return std::make_unique<CDllConnection>(std::make_unique<FakeCclLibrary>(std::make_shared<FakeCclState>()),
                                                std::move(library));
    };
    o.connections = std::make_shared<OwnLibraryLine>(serialPorts, libraryNames, fakeLibrary);
    const auto setup = make(false, std::move(o));
    ASSERT_EQ(setup->connectionKind(), ConnectionKind::Library);
    const auto& library = dynamic_cast<const CDllConnection&>(*setup->getConnection());
    EXPECT_EQ(library.protocolState().plugIn, answers);
    EXPECT_EQ(library.protocolState().chooser, chooser);
    EXPECT_NE(dynamic_cast<CommBurstSink*>(library.burstRecordSink()), nullptr);
}

TEST_F(SystemSetupTest, ClosingWhileTheControllerSendsBurstsEndsTheBurstBeforeTheValueInterfaceGoes) {
    // Notes, with each burst message, whether the set-up still had its value interface then: the
    // receive thread reaches the window only through the interface.
    struct Window : FakeProtocolWindow {
        void notify(int32_t message, int32_t value) override {
            const SystemSetup* setup = watched.load();
            if (setup && !setup->getCommInterface()) {
                ++withoutInterface;
            }
            FakeProtocolWindow::notify(message, value);
        }
        std::atomic<const SystemSetup*> watched{nullptr};
        std::atomic<int> withoutInterface{0};
    };
    // Counts the burst records that the receive thread writes and passes each on to the set-up's
    // sink.
    struct CountingSink : BurstRecordSink {
        int32_t beginBurstRecord() override { return next->beginBurstRecord(); }
        int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override {
            const int32_t result = next->writeBurstRecord(group, block);
            ++records;
            return result;
        }
        int32_t endBurstRecord() override { return next->endBurstRecord(); }
        BurstRecordSink* next = nullptr;
        std::atomic<int> records{0};
    };
    plugIn->libraryUsed = 1;
    // Repeated, each time at another point of the blocks, which come every 6 ms.
    for (int round = 0; round < 5; ++round) {
        const PacedBurstLine line(ctrsim::demoBusState());
        SystemSetupOptions o = options();
        const auto window = std::make_shared<Window>();
        o.comm.window = window;
        o.comm.protocolPlugIn = std::make_shared<FakeProtocolPlugIn>();
        const auto seriloLibrary = [](const struct_header& head) -> std::unique_ptr<CConnection> {
            DllConnectionOptions library;
            library.controllers = head;
            library.acquisitionRateMs = 40;
            return std::make_unique<CDllConnection>(TEST_BIN_DIR "/libserilo.so", std::move(library));
        };
        o.connections = std::make_shared<OwnLibraryLine>(serialPorts, libraryNames, seriloLibrary);
        CountingSink counting;
        auto setup = make(false, std::move(o));
        auto* library = dynamic_cast<CDllConnection*>(setup->getConnection());
        ASSERT_NE(library, nullptr);
        counting.next = library->burstRecordSink();
        library->setBurstRecordSink(&counting);
        window->watched = setup.get();
        setup->getConnection()->setBurstMode(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counting.records.load() < 2 + round) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << round;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        setup.reset();
        EXPECT_EQ(window->withoutInterface.load(), 0) << round;
        // The burst that was under way was ended, its records kept.
        EXPECT_EQ(window->notesCopy(), (std::vector<std::pair<int32_t, int32_t>>{{1031, 0}, {1032, 0}})) << round;
    }
}

TEST_F(SystemSetupTest, TheFrameSeesTheEnginesBurstFlag) {
    const auto setup = make();
    SystemSetupAccess access(*setup);
    EXPECT_FALSE(access.engineBurst());
    setup->getEngine()->setBurstFlag(true);
    EXPECT_TRUE(access.engineBurst());
    // Nothing runs: aborting asks nothing of the line.
    access.abortProtocolDownload();
    EXPECT_FALSE(setup->getCommInterface()->isProtocolDownloadRunning());
}

TEST_F(SystemSetupTest, WithoutAMakerTheLibraryConnectionIsTheProgramsOwn) {
    plugIn->libraryUsed = 1;
    SystemSetupOptions o = options();
    o.connections = nullptr;
    const auto setup = make(false, std::move(o));
    // The library file is not there: the connection says so and stays offline.
    EXPECT_EQ(setup->connectionKind(), ConnectionKind::Library);
    EXPECT_EQ(setup->getConnection()->getKind(), "DLLCONNECTION");
    EXPECT_EQ(setup->getConnection()->getOnlineState(), 0);
    ASSERT_EQ(plugIn->messages.size(), 1U);
    // The message names the library and, in parentheses, the files looked for in its place.
    EXPECT_EQ(plugIn->messages[0].first, 10009);
    EXPECT_TRUE(plugIn->messages[0].second.starts_with("cclSerial.dll (" TEST_BIN_DIR "/cclSerial.so: "))
        << plugIn->messages[0].second;
}

TEST_F(SystemSetupTest, ConstructionBuildsTheListsTheEngineAndTheLiveRecording) {
    const auto setup = make();
    EXPECT_EQ(startupStage, 1);
    EXPECT_STREQ(setup->getRecordingName(), "---");
    // 100 + 80 over both controllers.
    EXPECT_EQ(setup->getStoredParamLength(), 180);
    EXPECT_EQ(setup->getConnection()->getStoredParamLength(), 180);
    EXPECT_EQ(setup->allIds().ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(setup->getStructHeader().targetCount(), 2);
    ASSERT_NE(setup->getEngine(), nullptr);
    ASSERT_NE(setup->getReadChannel(), nullptr);
    EXPECT_EQ(setup->getEngineHandle(), setup->getReadChannel()->getHandle());
    EXPECT_EQ(setup->getEngineHandle()->getLastRecord(), -1);
    EXPECT_EQ(setup->isOnline(), 0);
    EXPECT_NE(setup->getCommInterface(), nullptr);
    make();
    EXPECT_EQ(startupStage, 2);
}

TEST_F(SystemSetupTest, TheTemporaryRecordingLivesInAPrivateFolderThatGoesWithTheSetup) {
    std::filesystem::path folder;
    {
        const auto setup = make();
        folder = setup->getTempFolder();
        ASSERT_EQ(setup->getTempFolder().back(), '/');
        EXPECT_EQ(folder.parent_path().parent_path(), temp.path());
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U);
        EXPECT_TRUE(std::filesystem::exists(setup->temporaryIndexPath()));
        EXPECT_EQ(std::filesystem::path(setup->temporaryIndexPath()).filename(), "temporary.qlf");
        // Two set-ups never share their files.
        const auto other = make();
        EXPECT_NE(other->getTempFolder(), setup->getTempFolder());
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// An end that keeps the temporary recording leaves it whole where no later run's clean-up takes
// it: the index file and the data files that a reader of our own did not write read back.
TEST_F(SystemSetupTest, AKeptTemporaryRecordingStaysWholeBeyondTheNextSetUp) {
    std::filesystem::path folder;
    {
        const auto setup = make();
        folder = std::filesystem::path(setup->getTempFolder()).parent_path();
        writeRecords(*setup, 5);
        setup->keepTemporaryRecording();
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    const std::filesystem::path kept =
        temp.path() / ("vorlane-kept-" + folder.filename().string().substr(std::string("vorlane-rec-").size()));
    ASSERT_TRUE(std::filesystem::is_directory(kept));
    const auto next = make();
    for (const char* name : {"temporary.qlf", "temporary_p.nc", "temporary_m.nc", "temporary_e.nc"}) {
        EXPECT_TRUE(std::filesystem::exists(kept / name)) << name;
    }
    const ProgramOutcome dump = runProgram("/usr/bin/ncdump", {"-h", (kept / "temporary_m.nc").string()}, {}, 20);
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("UNLIMITED ; // (5 currently)"), std::string::npos) << dump.out;
}

// The next set-up names what earlier ends kept, for the start to tell: the index file of each kept
// recording with records, in its own parent folder only; a folder of that name that is a link,
// or one without records, is not named. Naming removes nothing.
TEST_F(SystemSetupTest, TheNextSetUpNamesTheKeptRecordings) {
    std::filesystem::path folder;
    {
        const auto setup = make();
        folder = std::filesystem::path(setup->getTempFolder()).parent_path();
        writeRecords(*setup, 3);
        setup->keepTemporaryRecording();
    }
    const std::filesystem::path kept =
        temp.path() / ("vorlane-kept-" + folder.filename().string().substr(std::string("vorlane-rec-").size()));
    std::filesystem::create_directory(temp.path() / "vorlane-kept-empty");
    std::ofstream(temp.path() / "vorlane-kept-empty" / "temporary.qlf") << "x";
    std::filesystem::create_directory_symlink(kept, temp.path() / "vorlane-kept-link");
    const auto next = make();
    EXPECT_EQ(next->keptRecordings(), std::vector<std::filesystem::path>{kept / "temporary.qlf"});
    EXPECT_EQ(next->keptRecordings(), std::vector<std::filesystem::path>{kept / "temporary.qlf"});
    EXPECT_TRUE(std::filesystem::exists(kept / "temporary_m.nc"));
}

// A run that ends without its own end (killed, crashed, the power lost) leaves its folder. The next
// set-up keeps a folder of a process that is gone when its recording holds records, renamed as an
// end on a termination signal keeps one and named for the start to tell; one whose recording holds
// none goes, as does one without a recording. Nothing else is touched: a folder of a process that
// still runs, names of another form, a link.
TEST_F(SystemSetupTest, ANewSetUpKeepsTheRecordsOfProcessesThatAreGone) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = "vorlane-rec-" + std::to_string(child) + "-";
    const std::string living = "vorlane-rec-" + std::to_string(::getppid()) + "-";
    const std::vector<std::string> stays = {living + "Ab12Cd", "vorlane-rec-x-Ab12Cd", dead + "toolong", "vorlane-Ab12Cd",
                                            "other-" + std::to_string(child) + "-Ab12Cd"};
    for (const std::string& name : stays) {
        std::filesystem::create_directory(temp / name);
    }
    // A killed run's recording with records, and one with none: copies of live ones, whose files
    // count every record as it is written.
    const TempFolder staging;
    for (const auto& [name, records] : {std::pair{dead + "Rc12Cd", 3}, std::pair{dead + "Em12Cd", 0}}) {
        const auto run = make();
        writeRecords(*run, records);
        std::filesystem::copy(std::filesystem::path(run->getTempFolder()).parent_path(), staging / name,
                              std::filesystem::copy_options::recursive);
    }
    for (const char* name : {"Rc12Cd", "Em12Cd"}) {
        std::filesystem::rename(staging / (dead + name), temp / (dead + name));
    }
    // A head that cannot be read may hide records: it is kept too.
    std::filesystem::create_directories(temp / (dead + "Ab12Cd") / "deeper");
    temp.write(dead + "Ab12Cd/temporary_m.nc", "left by a killed recorder");
    std::filesystem::create_directory(temp / (dead + "No12Cd"));
    // A link of that name is no folder of ours: it is not followed, and stays.
    const TempFolder elsewhere;
    elsewhere.write("keep", "x");
    std::filesystem::create_directory_symlink(elsewhere.path(), temp / (dead + "Ln12Cd"));
    {
        const auto setup = make();
        const std::string kept = "vorlane-kept-" + std::to_string(child) + "-";
        for (const char* gone : {"Rc12Cd", "Ab12Cd", "Em12Cd", "No12Cd"}) {
            EXPECT_FALSE(std::filesystem::exists(temp / (dead + gone))) << gone;
        }
        EXPECT_FALSE(std::filesystem::exists(temp / (kept + "Em12Cd")));
        EXPECT_FALSE(std::filesystem::exists(temp / (kept + "No12Cd")));
        EXPECT_EQ(temp.read(kept + "Ab12Cd/temporary_m.nc"), "left by a killed recorder");
        EXPECT_EQ(netcdf_db::recordCount(temp / (kept + "Rc12Cd") / "temporary_m.nc"), std::optional<std::size_t>(3));
        EXPECT_EQ(setup->keptRecordings(), std::vector<std::filesystem::path>{temp / (kept + "Rc12Cd") / "temporary.qlf"});
        for (const std::string& name : stays) {
            EXPECT_TRUE(std::filesystem::is_directory(temp / name)) << name;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(temp / (dead + "Ln12Cd")));
        EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep"));
        // The set-up's own folder tells its process.
        EXPECT_TRUE(std::filesystem::path(setup->getTempFolder())
                        .parent_path()
                        .filename()
                        .string()
                        .starts_with("vorlane-rec-" + std::to_string(::getpid()) + "-"));
    }
}

TEST_F(SystemSetupTest, PanelModeFollowsTheMainFrame) {
    const auto setup = make();
    application->panelMode = 2;
    EXPECT_EQ(setup->getPanelMode(), 0);
    setup->setMainFrame(reinterpret_cast<CMainFrame*>(setup.get()));
    EXPECT_EQ(setup->getPanelMode(), 2);
    setup->setPanelModeSource([] { return uint8_t{1}; });
    EXPECT_EQ(setup->getPanelMode(), 1);
}

TEST_F(SystemSetupTest, SavingAnEmptyRecordingAnswersMinusOneAndChangesNothing) {
    const auto setup = make();
    EXPECT_EQ(setup->saveRecording((saved / "run.qlf").string()), -1);
    EXPECT_STREQ(setup->getRecordingName(), "---");
    EXPECT_FALSE(std::filesystem::exists(saved / "run.qlf"));
}

TEST_F(SystemSetupTest, SavingCopiesTheThreeFilesAndCountsAsSaved) {
    const auto setup = make();
    writeRecords(*setup, 3);
    setup->getCommInterface()->setRecordingModified(true);
    ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    EXPECT_STREQ(setup->getRecordingName(), "run.qlf");
    EXPECT_FALSE(setup->getCommInterface()->isRecordingModified());
    for (const char* name : {"run.qlf", "run_p.nc", "run_m.nc", "run_e.nc"}) {
        EXPECT_TRUE(std::filesystem::exists(saved / name)) << name;
    }
    // The saved files hold the records; no temporary copy is left beside them.
    EXPECT_EQ(recordsIn(saved / "run_m.nc"), 3);
    for (const auto& entry : std::filesystem::directory_iterator(saved.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    // The live recording goes on in its own files.
    EXPECT_EQ(setup->getEngineHandle()->getLastRecord(), 2);
}

TEST_F(SystemSetupTest, AFailedSaveIsReportedAndKeepsTheRecordingModified) {
    const auto setup = make();
    writeRecords(*setup, 2);
    setup->getCommInterface()->setRecordingModified(true);
    const std::string target = (saved / "missing" / "run.qlf").string();
    EXPECT_LT(setup->saveRecording(target), 0);
    EXPECT_TRUE(setup->getCommInterface()->isRecordingModified());
    EXPECT_STREQ(setup->getRecordingName(), "---");
    ASSERT_FALSE(plugIn->messages.empty());
    EXPECT_EQ(plugIn->messages.back().first, 10001);
}

TEST_F(SystemSetupTest, SavesWhileRecordingAlternateTheTemporaryBaseAndCopyOnAThread) {
    const auto setup = make();
    ctr_engine_handle* handle = setup->getEngineHandle();
    handle->startRecording();
    const std::vector<std::string> bases{"temporary2", "temporary", "temporary2"};
    for (std::size_t i = 0; i < bases.size(); ++i) {
        writeRecords(*setup, 2);
        setup->setExportWhileRecording(true);
        const std::string target = (saved / ("run" + std::to_string(i) + ".qlf")).string();
        ASSERT_EQ(setup->saveRecording(target), 0);
        EXPECT_EQ(temporaryBase, bases[i]);
        EXPECT_FALSE(setup->isExportWhileRecording());
        EXPECT_TRUE(handle->isRecording());
        setup->waitForCopy();
        EXPECT_EQ(setup->takeCopyResult(), std::optional<int>(0));
        EXPECT_EQ(setup->takeCopyResult(), std::nullopt);
        EXPECT_TRUE(std::filesystem::exists(saved / ("run" + std::to_string(i) + "_m.nc")));
        EXPECT_EQ(std::filesystem::path(setup->temporaryIndexPath()).filename(), bases[i] + ".qlf");
    }
    handle->stopRecording();
    EXPECT_EQ(std::count(plugIn->calls.begin(), plugIn->calls.end(), "clearModul"), 3);
    EXPECT_EQ(std::count(plugIn->calls.begin(), plugIn->calls.end(), "setVMNumUpdateall 1"), 3);
}

TEST_F(SystemSetupTest, RecordsWrittenDuringSavesWhileRecordingAreAllKept) {
    const auto setup = make();
    ctr_engine& engine = *setup->getEngine();
    for (int save = 0; save < 3; ++save) {
        setup->closeRecording();
        writeRecords(*setup, 200);
        // Appends as the recording thread does, right through the switch of the sets.
        std::atomic<bool> writing{true};
        std::atomic<long> written{200};
        std::thread writer([&] {
            while (writing.load()) {
                written.fetch_add(engine.writeMeasurementRecord());
            }
        });
        setup->setExportWhileRecording(true);
        const std::filesystem::path target = saved / ("run" + std::to_string(save) + ".qlf");
        const int result = setup->saveRecording(target.string());
        // The new set is in place once the save returns; two more records counted mean at least one
        // was begun after it, however slowly a busy machine runs the writer.
        const long atSwitch = written.load();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (written.load() < atSwitch + 2 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        writing.store(false);
        writer.join();
        ASSERT_EQ(result, 0);
        setup->waitForCopy();
        ASSERT_EQ(setup->takeCopyResult(), std::optional<int>(0));

        const long live = setup->getEngineHandle()->getLastRecord() + 1;
        EXPECT_GT(live, 0);
        EXPECT_EQ(recordsIn(saved / ("run" + std::to_string(save) + "_m.nc")) + live, written.load());
        // The new set's first record carries the time of the moment, not the zeros of a fresh block.
        netcdf_db* file = engine.getDatabase().getMeasurementFile();
        EXPECT_NE(file->getDate(0), 0);
    }
}

TEST_F(SystemSetupTest, NoRecordIsRefusedWhileASaveSwitchesTheSets) {
    const auto setup = make();
    ctr_engine& engine = *setup->getEngine();
    writeRecords(*setup, 500);
    std::atomic<bool> writing{true};
    std::atomic<long> refused{0};
    std::atomic<long> written{0};
    std::thread writer([&] {
        while (writing.load()) {
            (engine.writeMeasurementRecord() == 1 ? written : refused).fetch_add(1);
        }
    });
    // Each save finds records in the set it saves: those counted after the save before it returned
    // went into the new set. A save of an empty set is refused, and a busy machine may run a whole
    // save before the writer gets its turn again.
    using Answer = std::pair<int, std::optional<int>>;
    const Answer savedAndCopied{0, 0};
    std::vector<Answer> answers;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int save = 0; save < 3; ++save) {
        const long atStart = written.load();
        while (written.load() < atStart + 200 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        answers.push_back(saveWhileRecording(*setup, saved / ("run" + std::to_string(save) + ".qlf")));
        if (answers.back() != savedAndCopied) {
            break;
        }
    }
    // The writer stops before anything is checked, so that a failed save ends the test, not the
    // process.
    writing.store(false);
    writer.join();
    EXPECT_EQ(answers, std::vector<Answer>(3, savedAndCopied));
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(SystemSetupTest, ASaveWhileRecordingMovesTheOldSetIntoPlaceWhole) {
    const auto setup = make();
    writeRecords(*setup, 4);
    const std::filesystem::path temporaryFolder = setup->getTempFolder();
    // A saved recording of the same name is replaced whole.
    ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    writeRecords(*setup, 3);
    ASSERT_EQ(saveWhileRecording(*setup, saved / "run.qlf"), std::make_pair(0, std::optional<int>(0)));
    EXPECT_EQ(recordsIn(saved / "run_m.nc"), 7);
    for (const char* name : {"run_p.nc", "run_m.nc", "run_e.nc"}) {
        struct stat info {};
        ASSERT_EQ(::stat((saved / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & S_IWUSR, S_IWUSR) << name;
    }
    // The old set's files went; the set is made anew before it is recorded into again.
    for (const char* name : {"temporary_p.nc", "temporary_m.nc", "temporary_e.nc"}) {
        EXPECT_FALSE(std::filesystem::exists(temporaryFolder / name)) << name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(saved.path())) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    writeRecords(*setup, 2);
    ASSERT_EQ(saveWhileRecording(*setup, saved / "again.qlf"), std::make_pair(0, std::optional<int>(0)));
    EXPECT_EQ(recordsIn(saved / "again_m.nc"), 2);
    EXPECT_EQ(recordsIn(saved / "run_m.nc"), 7);
    EXPECT_TRUE(setup->getEngineHandle()->getLastRecord() < 0);
}

TEST_F(SystemSetupTest, ThePlugInAsksForTheTemporaryNameOfTheMoment) {
    MapSettings settings;
    CommonAppState state(std::make_unique<CLang>(), std::make_unique<CLang>(), std::make_unique<CLang>(), settings);
    SystemSetupOptions o = options();
    o.shared.temporaryBase = &state.temporaryRecordingBase;
    const auto setup = make(false, std::move(o));
    writeRecords(*setup, 1);
    setup->setExportWhileRecording(true);
    ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    EXPECT_EQ(piGetTemporaryFilename(true), "temporary2.qlf");
    EXPECT_EQ(piGetTemporaryFilename(false), "temporary2");
}

TEST_F(SystemSetupTest, AFailedCopyWhileRecordingIsReportedWhenItsResultIsTaken) {
    const auto setup = make();
    writeRecords(*setup, 2);
    setup->getCommInterface()->setRecordingModified(true);
    setup->setExportWhileRecording(true);
    // The index file can be written, its data files cannot: they are folders.
    for (const char* name : {"run_p.nc", "run_m.nc", "run_e.nc"}) {
        std::filesystem::create_directories(saved / name / "x");
    }
    ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    setup->waitForCopy();
    EXPECT_EQ(setup->takeCopyResult(), std::optional<int>(-2));
    EXPECT_TRUE(setup->getCommInterface()->isRecordingModified());
    ASSERT_FALSE(plugIn->messages.empty());
    EXPECT_EQ(plugIn->messages.back().first, 10001);
}

TEST_F(SystemSetupTest, ACopyStillRunningIsWaitedForBeforeTheFilesGo) {
    std::filesystem::path folder;
    {
        const auto setup = make();
        folder = setup->getTempFolder();
        writeRecords(*setup, 50);
        setup->setExportWhileRecording(true);
        ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(recordsIn(saved / "run_m.nc"), 50);
}

TEST_F(SystemSetupTest, OpeningASavedRecordingCopiesItInAndNamesIt) {
    {
        const auto first = make();
        writeRecords(*first, 4);
        ASSERT_EQ(first->saveRecording((saved / "run.qlf").string()), 0);
    }
    const auto setup = make();
    openResult = -1;
    setup->openRecording((saved / "run.qlf").string().c_str());
    EXPECT_EQ(openResult, 0);
    EXPECT_STREQ(setup->getRecordingName(), "run.qlf");
    EXPECT_EQ(setup->getEngineHandle()->getLastRecord(), 3);
    EXPECT_TRUE(plugIn->messages.empty());
    EXPECT_EQ(std::count(plugIn->calls.begin(), plugIn->calls.end(), "openFile"), 1);
    // The file opened stays as it was: the live recording is a copy.
    setup->getEngineHandle()->clearRecording();
    EXPECT_EQ(recordsIn(saved / "run_m.nc"), 4);
}

// Each parameter change of a recording is a record of its own, in the live recording, in the saved
// one and in one opened again: a record played back finds the parameters of its time. The first
// measurement record brings the parameters of the recording's start.
TEST_F(SystemSetupTest, EveryParameterRecordIsKeptLiveSavedAndOpenedAgain) {
    {
        const auto setup = make();
        writeRecords(*setup, 1);
        EXPECT_EQ(setup->getEngine()->getDatabase().getParameterFile()->getLastIndex(), 0);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(setup->getEngine()->writeParameterRecord(), 1);
        }
        EXPECT_EQ(setup->getEngine()->getDatabase().getParameterFile()->getLastIndex(), 3);
        writeRecords(*setup, 1);
        ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    }
    EXPECT_EQ(recordsIn(saved / "run_p.nc"), 4);
    const auto setup = make();
    setup->openRecording((saved / "run.qlf").string().c_str());
    EXPECT_STREQ(setup->getRecordingName(), "run.qlf");
    EXPECT_EQ(setup->getEngine()->getDatabase().getParameterFile()->getLastIndex(), 3);
    ASSERT_EQ(setup->getEngine()->writeParameterRecord(), 1);
    EXPECT_EQ(setup->getEngine()->getDatabase().getParameterFile()->getLastIndex(), 4);
}

TEST_F(SystemSetupTest, OpeningARecordingWithoutItsParameterFileLeavesAnEmptyLiveRecording) {
    {
        const auto first = make();
        writeRecords(*first, 2);
        ASSERT_EQ(first->saveRecording((saved / "run.qlf").string()), 0);
    }
    std::filesystem::remove(saved / "run_p.nc");
    const auto setup = make();
    writeRecords(*setup, 1);
    openResult = 5;
    setup->openRecording((saved / "run.qlf").string().c_str());
    EXPECT_EQ(plugIn->messageNumbers(), std::vector<int32_t>{30022});
    EXPECT_STREQ(setup->getRecordingName(), "---");
    EXPECT_EQ(openResult, 5);
    EXPECT_EQ(setup->getEngineHandle()->getLastRecord(), -1);
}

// A data file that cannot be a recording is refused where it lies, before the copy into the
// private folder, with its name and why: a FIFO would hold the copy until something writes to it,
// and a hostile head would have the library make room for ten million records or chunks of
// millions of values.
TEST_F(SystemSetupTest, ARecordingThatCannotBeOneIsRefusedWithItsNameBeforeItIsCopied) {
    std::vector<UnfitMeasurements> cases = unfitMeasurements();
    cases.push_back({"a classic head of ten million records",
                     [](const std::filesystem::path& file) {
                         std::string bytes = readAll(file);
                         bytes.replace(4, 4, std::string("\x00\x98\x96\x80", 4));
                         replaceFile(file, bytes);
                     },
                     "(der Kopf nennt 10000000 Datens\xE4tze, die Datei fasst 4)"});
    for (const UnfitMeasurements& c : cases) {
        {
            const auto first = make();
            writeRecords(*first, 4);
            ASSERT_EQ(first->saveRecording((saved / "run.qlf").string()), 0);
        }
        const std::filesystem::path measurements = saved / "run_m.nc";
        c.make(measurements);
        std::vector<std::string> reports;
        SystemSetupOptions o = options();
        o.comm.sink = [&reports](const std::string& text, const std::string&, int16_t, int16_t) {
            reports.push_back(text);
        };
        const auto setup = make(false, std::move(o));
        writeRecords(*setup, 1);
        plugIn->messages.clear();
        std::atomic<bool> opened{false};
        const auto asked = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration took{};
        std::thread opening([&] {
            setup->openRecording((saved / "run.qlf").string().c_str());
            took = std::chrono::steady_clock::now() - asked;
            opened = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!opened && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!opened) {
            // A writer lets a copy that waits on the FIFO go on, so that the test can end.
            ::close(::open(measurements.c_str(), O_WRONLY | O_NONBLOCK));
        }
        opening.join();
        EXPECT_TRUE(opened) << c.name << ": the opening waited for the file";
        EXPECT_LT(took, std::chrono::seconds(1)) << c.name << ": the refusal took its time";
        EXPECT_EQ(plugIn->messageNumbers(), std::vector<int32_t>{30022}) << c.name;
        EXPECT_STREQ(setup->getRecordingName(), "---") << c.name;
        const std::string named = measurements.string() + " ist keine lesbare Aufzeichnungsdatei " + c.reason;
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                                [&named](const std::string& text) { return text.find(named) != std::string::npos; }))
            << c.name << ": " << (reports.empty() ? std::string("no report") : reports.front());
        std::filesystem::remove(measurements);
    }
}

TEST_F(SystemSetupTest, OpeningARecordingOfAnotherVersionSaysWhichAndSwitchesTheFiles) {
    {
        const auto first = make();
        writeRecords(*first, 2);
        ASSERT_EQ(first->saveRecording((saved / "run.qlf").string()), 0);
    }
    std::string index = readAll(saved / "run.qlf");
    const std::size_t at = index.find("VERS_SOFT 3");
    ASSERT_NE(at, std::string::npos);
    index.replace(at, 11, "VERS_SOFT 5");
    saved.write("run.qlf", index);
    const auto setup = make();
    setup->openRecording((saved / "run.qlf").string().c_str());
    ASSERT_FALSE(plugIn->messages.empty());
    EXPECT_EQ(plugIn->messages[0], std::make_pair(10055, std::string("12 / 5")));
    EXPECT_STREQ(setup->getRecordingName(), "run.qlf");
}

TEST_F(SystemSetupTest, IndexNamesThatLeadOutOfTheFolderAreNotCopied) {
    const auto setup = make();
    writeRecords(*setup, 1);
    saved.write("evil.qlf", "# controller database v1.0 *DO NOT EDIT*\n../x_p.nc\n../x_m.nc\n../x_e.nc\n");
    setup->openRecording((saved / "evil.qlf").string().c_str());
    EXPECT_EQ(plugIn->messageNumbers().back(), 30022);
    EXPECT_STREQ(setup->getRecordingName(), "---");
}

// A name that is not there (typed into the file dialog, or completed by it) is refused with its
// name, and nothing is written in its folder: opening never makes a file.
TEST_F(SystemSetupTest, OpeningAMissingNameWritesNothing) {
    std::vector<std::string> reports;
    SystemSetupOptions o = options();
    o.comm.sink = [&reports](const std::string& text, const std::string&, int16_t, int16_t) {
        reports.push_back(text);
    };
    const auto setup = make(false, std::move(o));
    writeRecords(*setup, 1);
    plugIn->messages.clear();
    const std::filesystem::path missing = saved / "missing.qlf";
    setup->openRecording(missing.string().c_str());
    EXPECT_TRUE(std::filesystem::is_empty(saved.path())) << "opening wrote into " << saved.path();
    EXPECT_EQ(plugIn->messageNumbers(), std::vector<int32_t>{30022});
    EXPECT_STREQ(setup->getRecordingName(), "---");
    const std::string named = missing.string() + ": die Datei gibt es nicht";
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&named](const std::string& text) {
        return text.find(named) != std::string::npos;
    })) << (reports.empty() ? std::string("no report") : reports.front());
}

TEST_F(SystemSetupTest, ClosingEmptiesTheLiveRecording) {
    const auto setup = make();
    writeRecords(*setup, 2);
    ASSERT_EQ(setup->saveRecording((saved / "run.qlf").string()), 0);
    setup->closeRecording();
    EXPECT_STREQ(setup->getRecordingName(), "---");
    EXPECT_EQ(setup->getEngineHandle()->getLastRecord(), -1);
    EXPECT_EQ(plugIn->calls.back(), "clearModul");
}

TEST_F(SystemSetupTest, RecordingNamesKeepSeventyNineCharacters) {
    const auto setup = make();
    writeRecords(*setup, 1);
    const std::string name = std::string(90, 'r') + ".qlf";
    ASSERT_EQ(setup->saveRecording((saved / name).string()), 0);
    EXPECT_EQ(std::string(setup->getRecordingName()), name.substr(0, 79));
}

// --- With the test simulation library --------------------------------------------------------------

class SystemSetupSimulation : public SystemSetupTest {
protected:
    SystemSetupSimulation() {
        ::setenv("SIMLIB_TRACE", (temp.path().parent_path() / traceName()).c_str(), 1);
        library.load(std::string(TEST_BIN_DIR) + "/sim.so");
        plugIn->simLibrary = library.handle();
    }
    ~SystemSetupSimulation() override {
        ::unsetenv("SIMLIB_TRACE");
        ::unsetenv("SIMLIB_REFUSE");
        std::filesystem::remove(temp.path().parent_path() / traceName());
    }
    std::string traceName() const { return temp.path().filename().string() + ".trace"; }
    std::vector<std::string> traceLines() const {
        std::istringstream in(readAll(temp.path().parent_path() / traceName()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    const comm_element& element(SystemSetup& setup, int32_t id) {
        return setup.getCommInterface()->valueTable().at(id);
    }

    platform::DynamicLibrary library;
};

TEST_F(SystemSetupSimulation, HandsTheLibraryTheLockAndThreeImagesOf65536Bytes) {
    const auto setup = make(true);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(setup->connectionKind(), ConnectionKind::Simulation);
    EXPECT_EQ(setup->isOnline(), 2);
    EXPECT_EQ(traceLines(), (std::vector<std::string>{"setSimSema ptr", "setStatusBuf ptr 65536",
                                                      "setParamBuf ptr 65536", "setSystemBuf ptr 65536"}));
    EXPECT_TRUE(plugIn->messages.empty());
}

TEST_F(SystemSetupSimulation, ARefusedImageRaisesItsMessageAndTheSetupGoesOn) {
    ::setenv("SIMLIB_REFUSE", "status,system", 1);
    const auto setup = make(true);
    EXPECT_EQ(plugIn->messageNumbers(), (std::vector<int32_t>{10036, 10052}));
    EXPECT_EQ(setup->connectionKind(), ConnectionKind::Simulation);
}

TEST_F(SystemSetupSimulation, ADateWriteStoresItFrom1980AndTellsTheLibrary) {
    const auto setup = make(true);
    CConnection* connection = setup->getConnection();
    ASSERT_EQ(connection->writeValue(element(*setup, 2), 0x00010203, "test"), 0);
    int32_t stored = 0;
    std::memcpy(&stored, connection->memoryImage(CConnection::parameterArea) + 12, 4);
    EXPECT_EQ(stored, 0x07BD0203);
    EXPECT_EQ(traceLines().back(), "ChangeSignal 12 0x07BD0203 -4 3");
}

TEST_F(SystemSetupSimulation, LinearisationTablesAreSavedAndLoadedThroughTheLibrary) {
    // The plug-in's exports hand the calls to the library they loaded, as the fake does here.
    using SetKali = void (*)(int16_t, const char*, uint8_t*);
    using GetKali = int16_t (*)(int16_t, const char*, uint8_t*);
    plugIn->setKali = reinterpret_cast<SetKali>(library.symbol("SimSetKaliData"));
    plugIn->getKali = reinterpret_cast<GetKali>(library.symbol("SimGetKaliData"));
    ASSERT_TRUE(plugIn->setKali && plugIn->getKali);
    const auto setup = make(true);
    CConnection* connection = setup->getConnection();
    std::array<uint8_t, 104> written{};
    for (std::size_t i = 0; i < written.size(); ++i) {
        written[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    connection->setKaliData(8, "Pump.Flow", written.data());
    std::array<uint8_t, 104> read{};
    EXPECT_EQ(connection->getKaliData(8, "Pump.Flow", read.data()), 8);
    EXPECT_EQ(read, written);
    std::array<uint8_t, 104> other{};
    other.fill(0xEE);
    connection->getKaliData(8, "Pump.Level", other.data());
    EXPECT_EQ(other, (std::array<uint8_t, 104>{}));
}

} // namespace
