// The start and the end as an operator meets them: a program started before its controller goes
// online by itself while the start's box still stands; File › Beenden after a working day ends the
// process; a second start leaves the running program and its log alone and ends at once; a
// recording handed over from another start, from any folder, never freezes the running program,
// and SIGTERM ends it whatever box is open.

#include "journeys/UserDay.h"

#include "platform/Codec.h"
#include "support/ProgramRun.h"
#include "support/RecordingFiles.h"
#include "support/WaitWithin.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string commonProgram = std::string(TEST_BIN_DIR) + "/common";

// The main surface: its circle finds it on the screen; the tank's icon and the counter's field open
// their menus.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};
const ScreenArea counterField{100, 15, 30, 16};

bool contains(const std::vector<std::string>& windows, const std::string& window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Sets the record count of a netCDF file of the classic format, which its head holds big-endian
// after the four bytes of its magic.
void announceRecords(const std::filesystem::path& file, uint32_t count) {
    std::fstream nc(file, std::ios::in | std::ios::out | std::ios::binary);
    char magic[4] = {};
    nc.read(magic, 4);
    ASSERT_EQ(std::string(magic, 3), "CDF") << file << " is no classic netCDF file";
    const char bytes[4] = {static_cast<char>(count >> 24), static_cast<char>(count >> 16),
                           static_cast<char>(count >> 8), static_cast<char>(count)};
    nc.seekp(4);
    nc.write(bytes, 4);
    ASSERT_TRUE(nc.good());
}

} // namespace

class StartEnd : public UserDay {
protected:
    // The log of the running program.
    std::string programLog() const { return fileText(project / "Common.log"); }
    // A second start of the program on the project with `switches`, from `folder`, given `seconds`
    // to end; its exit code (-1 when it did not end).
    int secondStart(const std::vector<std::string>& switches, const std::filesystem::path& folder, int seconds = 60) {
        step("a second start");
        Background second(commonProgram, switches, elsewhere / "second.err", elsewhere / "second.out", folder);
        return second.wait(seconds);
    }
    // Whether the box goes at the operator's click and Return.
    bool boxTakesTheKey(const std::string& box) {
        return within(30, [&] {
            const WindowPlace place = placeOf(box);
            click(place.x + place.width / 2, place.y + place.height / 3);
            key("Return");
            return within(2, [&] { return !contains(programWindows(), box); });
        });
    }
    // A recording of the sample's simulation, made by the session tool beside the program: its
    // index file.
    std::filesystem::path recordingOfTheSimulation() {
        step("a recording is made");
        const std::filesystem::path index = elsewhere / "day.qlf";
        const ProgramOutcome made = runProgram(
            std::string(TEST_BIN_DIR) + "/ctr-session",
            {"--project", project.path().string(), "--sim", "--record", "--seconds", "2", "--save", index.string()},
            std::nullopt, 120);
        EXPECT_EQ(made.exitCode, 0) << made.out << made.err;
        return index;
    }
    // The measurement file of the recording that recordingOfTheSimulation made.
    static std::filesystem::path measurementsOf(const std::filesystem::path& index) {
        std::filesystem::path measured = index;
        measured.replace_filename("day_m.nc");
        return measured;
    }
    // What the running program's end takes from SIGTERM on: a loaded machine slows every end.
    std::chrono::steady_clock::duration measureEndNow() {
        const auto asked = std::chrono::steady_clock::now();
        sendSignal(SIGTERM);
        EXPECT_GE(programEnds(30), 0);
        return std::chrono::steady_clock::now() - asked;
    }
    // The simulation started and the long recording `index` handed over to it and open.
    void openLongRecording(const std::filesystem::path& index) {
        startSimulation();
        const std::vector<std::string> known = programWindows();
        ASSERT_EQ(secondStart({"/REC_FILE=" + index.string()}, elsewhere.path()), 1)
            << fileText(elsewhere / "second.err");
        // The recording holds more records than a recording may: the program says so once it is
        // open, and its box stands before the menus until the operator answers it.
        const std::string box = waitForBox(known, 120);
        ASSERT_FALSE(box.empty()) << "the opened recording shows no box of its record limit";
        ASSERT_TRUE(boxTakesTheKey(box)) << "the box takes no input";
    }
    // What an end takes anyway with the long recording `index` open, on this machine now: its
    // private copy goes with the end.
    std::chrono::steady_clock::duration measureEndWithLongRecording(const std::filesystem::path& index) {
        openLongRecording(index);
        return HasFatalFailure() ? std::chrono::steady_clock::duration::zero() : measureEndNow();
    }
    // SIGTERM to the program at work: its log says within a second that it took the signal, which
    // it does once it has left that work, and the end from there takes no more than `usualEnd`,
    // what an end takes anyway on this machine, and a second. How long the end itself takes
    // depends on the machine's load; how long the work goes on after the signal must not.
    void endsWithinASecondOfTheSignal(std::chrono::steady_clock::duration usualEnd) {
        using std::chrono::steady_clock;
        const std::size_t logged = programLog().size();
        const auto asked = steady_clock::now();
        sendSignal(SIGTERM);
        // Asked every few milliseconds: the line's moment is what is measured.
        const bool said = holdsWithin(
            30, [&] { return programLog().find("Ending on a termination signal", logged) != std::string::npos; },
            std::chrono::milliseconds(2));
        const auto taken = steady_clock::now();
        EXPECT_TRUE(said) << "the program's log does not say that it took the signal";
        EXPECT_LT(taken - asked, std::chrono::seconds(1)) << "the work went on after the signal";
        EXPECT_GE(programEnds(30), 0) << "SIGTERM did not end the program";
        EXPECT_LT(steady_clock::now() - taken, usualEnd + std::chrono::seconds(1))
            << "an end with the recording open took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(usualEnd).count() << " ms";
    }
};

// The start says that the port could not be opened; the operator is not there to answer, and the
// controller's device appears later: the program goes online by itself, its box still standing.
// The box waits for nobody: the main window takes input while it stands.
TEST_F(StartEnd, AProgramStartedBeforeItsDeviceGoesOnlineWithNoClick) {
    mapPortToAdapter();
    startRun({});
    waitForMainWindow();
    const std::string box = waitForBox({}, 60);
    ASSERT_FALSE(box.empty()) << "the start does not say that the device is missing";

    step("a menu of the main window while the box stands");
    std::vector<ScreenArea> titles;
    ASSERT_TRUE(within(30, [&] {
        titles = menuTitles();
        return !titles.empty();
    })) << "no menu bar";
    click(titles.front().centreX(), titles.front().centreY());
    EXPECT_TRUE(menuOpens()) << "the main window took no click while the start's box stood";
    key("Escape");

    startController({"counter=42"});
    EXPECT_TRUE(statusShows(true, 30)) << "the program did not go online while the start's box stood";
    EXPECT_TRUE(contains(programWindows(), box)) << "the box went without the operator";
    EXPECT_NE(controllerSays().find("value counter=42"), std::string::npos);

    sendSignal(SIGTERM);
    EXPECT_GE(programEnds(40), 0) << "the program did not end at SIGTERM with the start's box open";
}

// A start whose model names a picture that is missing shows a box of it while the start goes on;
// SIGTERM while it stands, in each interactive mode: the program leaves through its exit work and
// ends as a failed start does, with 1, never with a crash.
TEST_F(StartEnd, ASignalWhileABoxOfTheStartStandsEndsTheProgramWith1) {
    std::filesystem::remove(project / "bmp" / "blue24.bmp");
    struct Case {
        const char* mode;
        std::vector<std::string> switches;
    };
    const Case cases[] = {{"/SIM", {"/SIM"}}, {"/PCAPPL", {"/PCAPPL"}}, {"the controller's", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startRun(c.switches);
        const std::string box = waitForBox({}, 90);
        ASSERT_FALSE(box.empty()) << "the start shows no box of the missing picture: " << programErrors();
        step(std::string("SIGTERM with the start's box standing in ") + c.mode);
        sendSignal(SIGTERM);
        EXPECT_EQ(programEnds(), 1) << programErrors();
        EXPECT_NE(programLog().find("Ending on a termination signal"), std::string::npos) << programLog();
    }
}

// A struct.lst written for another model: 2,000 of its elements are not in this one. The start says
// so in one box, with the count, and SIGTERM while it stands ends the program within seconds.
TEST_F(StartEnd, SigtermDuringAStartWithThousandsOfUnknownElementsEndsItWithinSeconds) {
    {
        std::ofstream list(project / "struct.lst", std::ios::app | std::ios::binary);
        for (int k = 0; k < 2000; ++k) {
            list << 1000 + k << "\tBYTE\t1\tM0\tFLAG\tPump.Ghost" << k << "\t1.0000\t7\n";
        }
    }
    startRun({"/SIM"});
    const std::string box = waitForBox({}, 90);
    ASSERT_FALSE(box.empty()) << "the start says nothing of the unknown elements: " << programErrors();
    step("SIGTERM with the box of the unknown elements standing");
    const auto asked = std::chrono::steady_clock::now();
    sendSignal(SIGTERM);
    EXPECT_GE(programEnds(30), 0) << "SIGTERM did not end the start";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5)) << "the start went on after the signal";
    const std::string log = programLog();
    EXPECT_NE(log.find("Cannot find 2000 elements in modul.xml"), std::string::npos) << log.substr(0, 4000);
    EXPECT_NE(log.find("Cannot find element 'Pump.Ghost1999' in modul.xml"), std::string::npos);
}

// A project whose simulation library is a named pipe: the simulation's start does not wait for a
// writer, it refuses the library by its name in a box and ends as a failed start does, also when
// nobody answers the box.
TEST_F(StartEnd, ASimulationLibraryThatIsANamedPipeIsRefusedByItsName) {
    const std::filesystem::path library = project / "sim.so";
    std::filesystem::remove(library);
    ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0);
    startRun({"/SIM"});
    const std::string box = waitForWindow("10028", 60);
    ASSERT_FALSE(box.empty()) << "the start says nothing of the library: " << programErrors();
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(60), 1) << programErrors();
    EXPECT_NE(programLog().find(library.string() + ": is a named pipe, not a file"), std::string::npos)
        << programLog();
}

// The project's files that the simulation reads at its start, each in turn a FIFO and a link to
// /dev/zero, as a project handed over by someone else may hold them: the start waits for none of
// them and reads none without end, the log names each, and SIGTERM ends the program. A palette
// refused is said in a box of the start, which stands until the signal.
TEST_F(StartEnd, ASimulationWaitsForNoFifoAndReadsNoDeviceOfItsProject) {
    struct Case {
        const char* name;
        bool box;
    };
    const Case cases[] = {
        {"struct.lst", false}, {"recordsettings.txt", false}, {"16Coltab.bmp", true}, {"256Coltab.bmp", true}};
    for (const Case& c : cases) {
        const char* name = c.name;
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " linked to /dev/zero"));
            const std::filesystem::path file = project / name;
            const std::string kept = std::filesystem::exists(file) ? fileText(file) : std::string();
            std::filesystem::remove(file);
            if (fifo) {
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            } else {
                std::filesystem::create_symlink("/dev/zero", file);
            }
            if (c.box) {
                startRun({"/SIM"});
                ASSERT_FALSE(waitForBox({}, 90).empty()) << "the start says nothing of " << name;
            } else {
                startSimulation();
                ASSERT_FALSE(HasFatalFailure());
            }
            sendSignal(SIGTERM);
            EXPECT_GE(programEnds(), 0) << "SIGTERM did not end the simulation";
            EXPECT_NE(programLog().find(name), std::string::npos) << programLog();
            std::filesystem::remove(file);
            if (!kept.empty()) {
                replaceFile(file, kept);
            }
        }
    }
}

// A working day of windows (the element information box, a module's debug view, the record panel),
// then File › Beenden: every window goes and so does the process.
TEST_F(StartEnd, FileBeendenAfterADayEndsTheProcess) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea found = waitUntilShown(drawnSurface(mainSurface, {"counter=42"}), circle, 20);
    ASSERT_FALSE(found.empty()) << "the main surface is not on the screen";
    const ScreenArea origin{found.x - circle.x, found.y - circle.y, 1, 1};

    step("the counter's element menu: Element information");
    const std::vector<std::string> before = programWindows();
    ASSERT_TRUE(chooseFromMenuOf(origin, counterField, 1)) << "no element menu on the counter";
    const std::string box = waitForOtherWindow(before, 15);
    ASSERT_FALSE(box.empty()) << "no element information box";
    key("Return");
    ASSERT_TRUE(within(10, [&] { return !contains(programWindows(), box); })) << "the box stays";

    step("the tank's module menu: Module debug");
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 2)) << "no module menu on the tank's icon";
    showRecordPanel();

    step("File, Beenden");
    openMenu("Datei", "Beenden");
    EXPECT_GE(programEnds(60), 0) << "the process stayed after File, Beenden";
}

// A second start without a recording: the running program, its windows and its log stay whole,
// and the second start ends with 1 without waiting for anyone.
TEST_F(StartEnd, ASecondStartLeavesTheFirstsLogWholeAndEndsWith1) {
    // A program at work: online, its start over, no box of the start to come meanwhile.
    startController();
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    std::string before;
    ASSERT_TRUE(within(30, [&] {
        before = programLog();
        return before.find("open Main Window") != std::string::npos;
    })) << "the running program logs no start";
    const std::vector<std::string> windows = programWindows();

    EXPECT_EQ(secondStart({"/P=" + project.path().string()}, workingFolder.path()), 1);
    EXPECT_FALSE(fileText(elsewhere / "second.err").empty()) << "the second start does not say why it ends";
    // It says so as a sentence, with no place of a model it never read.
    const std::string said = fileText(elsewhere / "second.err") + fileText(elsewhere / "second.out");
    EXPECT_TRUE(said.find(textsOf("DlgTexte.txt", "INFO3").back()) != std::string::npos ||
                said.find("bereits.") != std::string::npos)
        << said;
    EXPECT_EQ(said.find("???"), std::string::npos) << said;
    EXPECT_EQ(said.find("SDL/"), std::string::npos) << said;
    const std::string after = programLog();
    EXPECT_EQ(after.substr(0, before.size()), before) << "the second start changed the running program's log";
    EXPECT_EQ(programWindows(), windows);

    openMenu("Datei", "Beenden");
    EXPECT_GE(programEnds(60), 0);
}

// A recording whose head announces ten million records in a file of a few records, handed over
// from a folder that holds no model: the running simulation takes it, its box (the record limit,
// or the refusal of the recording) takes the operator's key, and SIGTERM ends the program while
// the next box is open.
TEST_F(StartEnd, AHandedOverRecordingNeverFreezesAndSigtermEndsTheProgramFromItsBox) {
    const std::filesystem::path index = recordingOfTheSimulation();
    const std::filesystem::path measured = measurementsOf(index);
    announceRecords(measured, 10'000'000);
    startSimulation();
    const std::vector<std::string> known = programWindows();

    // From a folder without a model, with no project named: the running program decides.
    ASSERT_EQ(secondStart({"/REC_FILE=" + index.string()}, elsewhere.path()), 1) << fileText(elsewhere / "second.err");
    const std::string box = waitForBox(known, 60);
    ASSERT_FALSE(box.empty()) << "the running program says nothing of the recording";
    screenshot("handed-over");
    ASSERT_TRUE(boxTakesTheKey(box)) << "the box takes no input";

    // Another recording problem, a name that is no file: its box stands until SIGTERM.
    const std::vector<std::string> shown = programWindows();
    ASSERT_EQ(secondStart({"/P=" + project.path().string(), "/REC_FILE=" + (elsewhere / "missing.qlf").string()},
                          workingFolder.path()),
              1);
    ASSERT_FALSE(waitForBox(shown, 60).empty()) << "the second hand-over shows no box";
    const auto asked = std::chrono::steady_clock::now();
    sendSignal(SIGTERM);
    EXPECT_GE(programEnds(40), 0) << "SIGTERM did not end the program from its box";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
}

// A long valid recording handed over to the running simulation: SIGTERM while the program copies it
// into its private folder and while it reads the copy: the program leaves that work within a second
// and then ends as an end does anyway, and no part of a copy stays behind.
TEST_F(StartEnd, SigtermWhileAHandedOverLongRecordingIsOpenedEndsTheProgramWithinASecond) {
    const std::filesystem::path index = recordingOfTheSimulation();
    const std::filesystem::path measured = measurementsOf(index);
    // Six million records of the sample's 14 elements: some 380 MB.
    growRecording(measured, 6'000'000);
    const std::uintmax_t size = std::filesystem::file_size(measured);
    // Whether a file below the program's temporary folder passes `test`.
    const auto anyTemporary = [this](const std::function<bool(const std::filesystem::path&)>& test) {
        std::error_code error;
        for (auto entry = std::filesystem::recursive_directory_iterator(temporaryFolder(), error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (test(entry->path())) {
                return true;
            }
        }
        return false;
    };
    const auto copyPart = [](const std::filesystem::path& file) {
        const std::string name = file.filename().string();
        return name.starts_with(".") && name.find("_m.nc") != std::string::npos;
    };
    const auto wholeCopy = [size](const std::filesystem::path& file) {
        std::error_code error;
        const std::string name = file.filename().string();
        return !name.starts_with(".") && name.ends_with("_m.nc") && std::filesystem::file_size(file, error) == size;
    };
    struct Moment {
        const char* name;
        std::function<bool()> reach; // false when the moment never came
    };
    const Moment moments[] = {
        {"the copy",
         [&] {
             // Asked every millisecond: the copy may take well under a second.
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             while (!anyTemporary(copyPart) && std::chrono::steady_clock::now() < until) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             }
             return anyTemporary(copyPart);
         }},
        {"the reading of the copy", [&] { return within(120, [&] { return anyTemporary(wholeCopy); }); }},
    };
    const auto usualEnd = measureEndWithLongRecording(index);
    ASSERT_FALSE(HasFatalFailure());
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        startSimulation();
        step(std::string("the long recording is handed over; SIGTERM during ") + moment.name);
        Background second(commonProgram, {"/REC_FILE=" + index.string()}, elsewhere / "second.err", {},
                          elsewhere.path());
        ASSERT_TRUE(moment.reach()) << "the moment never came";
        endsWithinASecondOfTheSignal(usualEnd);
        EXPECT_FALSE(anyTemporary(copyPart)) << "a part of the copy stayed behind";
    }
    std::filesystem::remove(measured);
}

// File › ASCII export of a long recording runs on the window thread: SIGTERM while it writes its
// lines: the program leaves the export within a second and then ends as an end does anyway, leaving
// neither the export file nor a part of it.
TEST_F(StartEnd, SigtermWhileALongRecordingIsExportedEndsTheProgramWithinASecond) {
    const std::filesystem::path index = recordingOfTheSimulation();
    const std::filesystem::path measured = measurementsOf(index);
    // Six million records of the sample's 14 elements: an export of many seconds.
    growRecording(measured, 6'000'000);
    const auto usualEnd = measureEndWithLongRecording(index);
    openLongRecording(index);
    ASSERT_FALSE(HasFatalFailure());

    const std::filesystem::path csv = elsewhere / "long.csv";
    const std::vector<std::string> beforeExport = programWindows();
    openMenu("Datei", "ASCII-Export");
    // The file dialog goes once it has its name; the export then runs.
    ASSERT_TRUE(typeIntoNewWindow(beforeExport, csv.string())) << "no export file dialog";
    endsWithinASecondOfTheSignal(usualEnd);
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere.path())) {
        EXPECT_EQ(entry.path().filename().string().find(csv.stem().string()), std::string::npos)
            << entry.path() << ": the export was over before the signal, or left a part behind";
    }
    std::filesystem::remove(measured);
}

// Recordings that cannot be ones, handed over to the running simulation: a measurement file that is
// a FIFO, a netCDF-4 file whose record axis says ten million and one chunked far beyond its size,
// each made as such files come (mkfifo, the netCDF library). Each is refused with its file's name
// and why in a box that takes the operator's key, and in the log; none freezes the program.
TEST_F(StartEnd, HandedOverRecordingsThatCannotBeOnesAreRefusedWithTheirNames) {
    const std::filesystem::path index = recordingOfTheSimulation();
    const std::filesystem::path measured = measurementsOf(index);
    const std::string saved = fileText(measured);
    startSimulation();
    const std::vector<UnfitMeasurements> cases = unfitMeasurements();
    for (const UnfitMeasurements& unfit : cases) {
        SCOPED_TRACE(unfit.name);
        replaceFile(measured, saved);
        unfit.make(measured);
        const std::vector<std::string> known = programWindows();
        ASSERT_EQ(secondStart({"/REC_FILE=" + index.string()}, elsewhere.path()), 1);
        const std::string box = waitForBox(known, 60);
        ASSERT_FALSE(box.empty()) << "the running program says nothing of the recording";
        screenshot(std::string("refused-") + unfit.name);
        ASSERT_TRUE(boxTakesTheKey(box)) << "the box takes no input";
    }
    std::filesystem::remove(measured);
    // The end writes the log out; it asks nothing.
    sendSignal(SIGTERM);
    ASSERT_GE(programEnds(60), 0);
    const std::string log = programLog();
    for (const UnfitMeasurements& unfit : cases) {
        const std::string named = measured.string() + " ist keine lesbare Aufzeichnungsdatei " + unfit.reason;
        EXPECT_NE(log.find(platform::windows1252ToUtf8(named)), std::string::npos)
            << unfit.name << "\n" << log;
    }
}
