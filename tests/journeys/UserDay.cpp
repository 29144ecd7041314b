#include "journeys/UserDay.h"

#include "common/app/frame/AppCommands.h"
#include "common/app/state/MenuModel.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <signal.h>
#include <thread>

namespace {

const std::string binaries = TEST_BIN_DIR;

} // namespace

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool samePicture(const platform::Bitmap& a, const platform::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFFU) != (b.pixel(x, y) & 0xFFFFFFU)) {
                return false;
            }
        }
    }
    return true;
}

std::vector<std::string> cells(const std::string& line, char separator) {
    std::vector<std::string> found;
    std::istringstream items(line);
    for (std::string item; std::getline(items, item, separator);) {
        found.push_back(item);
    }
    return found;
}

bool within(int seconds, const std::function<bool()>& done) {
    return holdsWithin(seconds, done);
}

namespace {

uint32_t rgb(uint32_t pixel) {
    return pixel & 0xFFFFFFU;
}

// How far two colours lie apart, the sum over their channels.
int distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    }
    return sum;
}

// Stretches of `marks` that are set, closer together than `gap` joined into one.
std::vector<std::pair<int, int>> runs(const std::vector<bool>& marks, int gap) {
    std::vector<std::pair<int, int>> found;
    int last = -gap - 1;
    for (int i = 0; i < int(marks.size()); ++i) {
        if (!marks[std::size_t(i)]) {
            continue;
        }
        if (!found.empty() && i - last - 1 <= gap) {
            found.back().second = i + 1;
        } else {
            found.push_back({i, i + 1});
        }
        last = i;
    }
    return found;
}

struct OpenMenu {
    unsigned long window = 0;
    ScreenArea area;
};

// A window may go between the listing of the screen's windows and the question about it: that is
// the program at work, not an error that should end the test.
int passOverGoneWindow(::Display*, XErrorEvent*) {
    return 0;
}

// The menus that are open now: the toolkit shows them in windows that the window manager leaves
// alone.
std::vector<OpenMenu> openMenus() {
    std::vector<OpenMenu> menus;
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return menus;
    }
    const XErrorHandler previous = XSetErrorHandler(passOverGoneWindow);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable && attributes.width > 20 && attributes.height > 20) {
                menus.push_back({children[i], {attributes.x, attributes.y, attributes.width, attributes.height}});
            }
        }
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return menus;
}

// The menu a click brought up: the topmost window above the others that was not there before the
// click. Another one (a tool tip, a pop-up menu a busy machine has not yet taken away) is no menu
// of the click: reading it instead finds no items however long the menu shows them, and waiting
// for it to go waits for nothing the user did.
std::optional<OpenMenu> menuOpenedSince(const std::vector<OpenMenu>& before) {
    std::optional<OpenMenu> topmost;
    for (const OpenMenu& shown : openMenus()) {
        if (std::none_of(before.begin(), before.end(),
                         [&shown](const OpenMenu& old) { return old.window == shown.window; })) {
            topmost = shown;
        }
    }
    return topmost;
}

bool menuClosed(const OpenMenu& menu) {
    const std::vector<OpenMenu> open = openMenus();
    return std::none_of(open.begin(), open.end(),
                        [&menu](const OpenMenu& shown) { return shown.window == menu.window; });
}

// Whether a text of the menu table's key, in either language and without the mark of its access
// letter, or the key itself is `shown`.
bool menuTextIs(std::string_view key, const std::string& shown) {
    if (key == shown) {
        return true;
    }
    for (std::string text : textsOf("menues.txt", key)) {
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        if (text == shown) {
            return true;
        }
    }
    return false;
}

// Whether the menu's window, grabbed as `open`, still shows the screen as it was before the menu
// opened (`beneath`) at its place `area`: mapped, but not painted yet. A painted menu covers nearly
// all of that with its own paper and lines; what moves beneath it (values, a blinking mark) is
// little.
bool showsWhatLayBeneath(const platform::Bitmap& open, const platform::Bitmap& beneath, const ScreenArea& area) {
    long same = 0;
    long all = 0;
    for (int y = 0; y < open.height(); ++y) {
        for (int x = 0; x < open.width(); ++x) {
            const int screenX = area.x + x;
            const int screenY = area.y + y;
            if (screenX < 0 || screenY < 0 || screenX >= beneath.width() || screenY >= beneath.height()) {
                continue;
            }
            ++all;
            same += rgb(open.pixel(x, y)) == rgb(beneath.pixel(screenX, screenY));
        }
    }
    return all > 0 && same * 10 > all * 9;
}

// Where a drop-down menu and its item stand: the menu's place in the bar, the item's among the
// menu's lines of text (separators are no lines).
std::pair<int, int> menuPlace(const std::string& menu, const std::string& item) {
    const std::vector<TopMenuInfo>& table = menuTable();
    // The menus of a visualisation run, as the program makes them.
    Menu layout = childMenu130();
    removeModeItems(layout, StartMode::Visualize);
    for (std::size_t top = 0; top < table.size() && top < layout.tops.size(); ++top) {
        if (table[top].textKey.empty() || !menuTextIs(table[top].textKey, menu)) {
            continue;
        }
        int line = 0;
        for (const MenuItem& entry : layout.tops[top].items) {
            if (entry.command == 0) {
                continue;
            }
            const std::optional<MenuCommandInfo> info = menuCommandInfo(entry.command);
            if (info && !info->textKey.empty() && menuTextIs(info->textKey, item)) {
                return {int(top), line};
            }
            ++line;
        }
    }
    return {-1, -1};
}

} // namespace

void UserDay::SetUp() {
    if (!haveDisplay() || !pluginStarts() || !std::filesystem::exists("/usr/bin/openbox")) {
        GTEST_SKIP() << "no X server, window manager or xdotool, or a plug-in library without piInitPlugIn";
    }
    ASSERT_TRUE(display_.ready()) << "no X server of the test's own";
    // Private folders, so that the program's one-instance rule, its settings, its temporary
    // recording and the file dialogs' recent files meet only this test's runs.
    runtimeVariable_.emplace("XDG_RUNTIME_DIR", runtime_.path().c_str());
    configVariable_.emplace("XDG_CONFIG_HOME", config_.path().c_str());
    temporaryVariable_.emplace("TMPDIR", temporary_.path().c_str());
    dataVariable_.emplace("XDG_DATA_HOME", data_.path().c_str());
    cacheVariable_.emplace("XDG_CACHE_HOME", data_.path().c_str());
    copySampleProject(project.path());
    std::filesystem::copy_file(binaries + "/sim.so", project.path() / "sim.so");
    errorsFile = logs_ / "common.err";
    // The project's port leads to a device of the test's own, there only while its controller runs:
    // left to the machine's own serial port, programs of journeys at once would take it from each
    // other, and a journey without a controller would meet whatever that line holds.
    mapPortToAdapter();

    windowManager_ = std::make_unique<OwnWindowManager>();
    ASSERT_TRUE(windowManager_->ready()) << "the window manager did not start";
    input_ = std::make_unique<platform::ScreenInput>();
    ASSERT_TRUE(input_->ok()) << input_->error();
    started_ = std::chrono::steady_clock::now();
}

void UserDay::step(const std::string& what) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[journey %6.1f s] ", seconds);
    std::cerr << stamp << what << std::endl;
}

void UserDay::TearDown() {
    step("the journey ends");
    if (HasFailure()) {
        screenshot("failure");
        if (program_) {
            // A window of the program that the screenshot does not show (one the window manager
            // never mapped) tells apart a box never made from one made and kept off the screen.
            std::cerr << "the program's windows, shown or not:\n";
            for (const std::string& id :
                 searchWindows({"--all", "--pid", std::to_string(program_->pid()), "--name", ""})) {
                const std::map<std::string, std::string> facts = windowFacts(id);
                const auto state = facts.find("Map State");
                const auto redirect = facts.find("Override Redirect State");
                std::cerr << id << " map " << (state == facts.end() ? "?" : state->second) << " override "
                          << (redirect == facts.end() ? "?" : redirect->second) << " name "
                          << runProgram("/usr/bin/xdotool", {"getwindowname", id}, {}, 20).out;
            }
        }
    }
    program_.reset();
    controller_.reset();
    // A sanitizer build reports a memory fault or undefined behaviour on standard error, also of a
    // program that the journey ended itself.
    for (const char* peer : {"common.err", "ctrsim.err"}) {
        const std::string errors = fileText(logs_ / peer);
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << peer << ":\n" << errors;
        EXPECT_EQ(errors.find("runtime error:"), std::string::npos) << peer << ":\n" << errors;
    }
    if (HasFailure()) {
        if (!frameWindow_.empty()) {
            std::cerr << "standard error of the program:\n" << programErrors() << "\n";
        }
        const std::string log = fileText(project / "Common.log");
        std::cerr << "the end of the program's log:\n" << log.substr(log.size() > 1500 ? log.size() - 1500 : 0) << "\n";
        const std::string said = controllerSays();
        std::cerr << "the controller's last words:\n" << said.substr(said.size() > 600 ? said.size() - 600 : 0) << "\n";
    }
    windowManager_.reset();
}

void UserDay::startController(const std::vector<std::string>& values) {
    step("the controller starts");
    // The controller hangs on a USB adapter: pulling it takes the device away, as the operator's
    // cable does, and plugging it in brings the device back under the same name.
    std::vector<std::string> switches{"--serial", "--project", project.path().string(), "--link",
                                      (logs_ / "ttyUSB0").string()};
    for (const std::string& value : values) {
        switches.insert(switches.end(), {"--value", value});
    }
    for (const std::string& fault : controllerFaults) {
        switches.insert(switches.end(), {"--fault", fault});
    }
    if (!controllerCounts.empty()) {
        switches.insert(switches.end(), {"--count", controllerCounts});
    }
    const std::string device = startSimulator(switches);
    ASSERT_FALSE(device.empty()) << "the controller names no terminal: " << fileText(logs_ / "ctrsim.err");
    mapProjectPort(device);
}

std::string UserDay::startSimulator(const std::vector<std::string>& switches) {
    controller_ =
        std::make_unique<Background>(binaries + "/ctrsim", switches, logs_ / "ctrsim.err", logs_ / "ctrsim.out");
    std::string device;
    within(30, [&] {
        const std::string said = controllerSays();
        device = said.substr(0, said.find('\n'));
        return said.find('\n') != std::string::npos;
    });
    return device;
}

void UserDay::mapProjectPort(const std::string& device) {
    // The project's settings name its port by number from 0 for COM1.
    const std::string settings = fileText(project / "config.ini");
    const std::size_t port = settings.find("\nPORT=");
    const int number = port == std::string::npos ? 1 : std::atoi(settings.c_str() + port + 6) + 1;
    std::filesystem::create_directories(config_ / "vorlane");
    // Put in place whole: a running program reads the file at every try to open its port, and a
    // file caught empty would send it to the machine's first real serial port, where it stays.
    ASSERT_TRUE(platform::writeFileAtomic(config_ / "vorlane" / "cclSerial.ini",
                                          "[Devices]\nCOM" + std::to_string(number) + "=" + device + "\n"));
}

void UserDay::startBus(const std::string& general) {
    step("the bus starts");
    const std::filesystem::path model = project / "modul.xml";
    std::string text = fileText(model);
    const std::size_t desk = text.find("Desk=\"");
    ASSERT_NE(desk, std::string::npos) << "the sample has no Desk settings";
    text.insert(desk + 6, "CD=1, ");
    std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
    const std::string device = startSimulator({"--bus"});
    ASSERT_FALSE(device.empty()) << "the bus names no terminal: " << fileText(logs_ / "ctrsim.err");
    std::filesystem::create_directories(config_ / "vorlane");
    ASSERT_TRUE(platform::writeFileAtomic(config_ / "vorlane" / "cclSerial.ini",
                                          "[General]\r\n" + general + "[Devices]\r\nCOM1=" + device + "\r\n"));
}

std::string UserDay::librarySettings() const {
    return fileText(config_ / "vorlane" / "cclSerial.ini");
}

std::string UserDay::controllerSays() const {
    return fileText(logs_ / "ctrsim.out");
}

bool UserDay::controllerHolds(const std::string& name, const std::string& value, int seconds) {
    // The controller reports each element that a write changes; its last report counts.
    const std::string report = "value " + name + "=";
    return within(seconds, [&] {
        const std::string said = controllerSays();
        const std::size_t at = said.rfind("\n" + report);
        return at != std::string::npos && said.compare(at + 1 + report.size(), value.size() + 1, value + "\n") == 0;
    });
}

void UserDay::pullLine() {
    ::kill(controller_->pid(), SIGUSR1);
    EXPECT_TRUE(within(30, [&] { return controllerSays().find("line down\n") != std::string::npos; }));
}

void UserDay::plugLine() {
    ::kill(controller_->pid(), SIGUSR2);
    EXPECT_TRUE(within(30, [&] { return controllerSays().find("line up\n") != std::string::npos; }));
}

void UserDay::stopController() {
    step("the controller stops");
    // It removes its adapter's device on its way out.
    EXPECT_EQ(controller_->terminate(), 0) << fileText(logs_ / "ctrsim.err");
    controller_.reset();
}

void UserDay::mapPortToAdapter() {
    // The path that startController's adapter takes.
    mapProjectPort((logs_ / "ttyUSB0").string());
}

void UserDay::startRun(const std::vector<std::string>& switches) {
    step("the program starts");
    std::vector<std::string> arguments{"/P=" + project.path().string()};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    program_ = std::make_unique<Background>(binaries + "/common", arguments, errorsFile, std::filesystem::path(),
                                            workingFolder.path());
}

void UserDay::startProgram(const std::vector<std::string>& switches) {
    startRun(switches);
    waitForMainWindow();
}

void UserDay::waitForMainWindow(int seconds) {
    frameWindow_.clear();
    ASSERT_TRUE(within(seconds,
                       [&] {
                           frameWindow_ = windowId(mainWindowName, program_->pid());
                           return !frameWindow_.empty();
                       }))
        << "no main window; the program shows: "
        << runProgram("/usr/bin/xdotool",
                      {"search", "--all", "--pid", std::to_string(program_->pid()), "--onlyvisible", "--name", "",
                       "getwindowname", "%@"},
                      {}, 20)
               .out
        << "standard error:\n"
        << programErrors();
}

int UserDay::programEnds(int seconds) {
    step("waiting for the program's end");
    return program_->wait(seconds);
}

std::string UserDay::programErrors() const {
    return fileText(errorsFile);
}

void UserDay::sendSignal(int signal) {
    ::kill(program_->pid(), signal);
}

void UserDay::startSimulation() {
    simulating_ = true;
    startRun({"/SIM"});
    frameWindow_.clear();
    ASSERT_TRUE(within(programShowsSeconds,
                       [&] {
                           frameWindow_ = windowId(" V[0-9.]+ - Simulation", program_->pid());
                           return !frameWindow_.empty();
                       }))
        << "no main window of the simulation; standard error:\n"
        << programErrors();
}

platform::Bitmap UserDay::screenshot(const std::string& saveAs) {
    platform::BitmapResult shot = platform::grabScreen();
    if (!saveAs.empty() && shot.ok()) {
        // Kept beside the test's other outputs for a look after a failure.
        const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                                 std::to_string(++shots_) + "-" + saveAs + ".png";
        shot.bitmap.savePng(std::filesystem::current_path() / name);
    }
    return std::move(shot.bitmap);
}

WindowPlace UserDay::frame() {
    return placeOf(frameWindow_);
}

std::string UserDay::waitForWindow(const std::string& pattern, int seconds) {
    return ::waitForWindow(pattern, seconds);
}

std::vector<std::string> UserDay::programWindows(const std::string& namePattern) {
    return windowIds(namePattern, program_->pid());
}

std::string UserDay::waitForOtherWindow(const std::vector<std::string>& known, int seconds) {
    std::string other;
    within(seconds, [&] {
        // The menu that asked for the window can still be on the screen a moment after its click.
        for (const std::string& id : programWindows()) {
            if (std::find(known.begin(), known.end(), id) == known.end() && isManagedWindow(id)) {
                other = id;
                return true;
            }
        }
        return false;
    });
    return other;
}

std::string UserDay::waitForBox(const std::vector<std::string>& known, int seconds) {
    std::string box;
    within(seconds, [&] {
        std::vector<std::string> ignored = known;
        for (const std::string& pattern : {std::string(" - (Visuali|Simul)"), anyLanguage("RecPanel")}) {
            const std::vector<std::string> named = programWindows(pattern);
            ignored.insert(ignored.end(), named.begin(), named.end());
        }
        box = waitForOtherWindow(ignored, 0);
        return !box.empty();
    });
    return box;
}

bool UserDay::waitForWindowGone(const std::string& pattern, int seconds) {
    return within(seconds, [&] { return searchWindows({"--onlyvisible", "--name", pattern}).empty(); });
}

namespace {

// The marks' colours of Online and Offline; only the status bar's first pane shows them.
constexpr uint32_t onlineMark = 0x00A000U;
constexpr uint32_t offlineMark = 0xC80000U;

// Whether the lower left corner of the main window shows the mark of that colour.
bool showsMark(const platform::Bitmap& shot, const WindowPlace& window, uint32_t mark) {
    int found = 0;
    for (int y = std::max(0, window.y + window.height - 40); y < std::min(shot.height(), window.y + window.height);
         ++y) {
        for (int x = std::max(0, window.x); x < std::min(shot.width(), window.x + 40); ++x) {
            found += rgb(shot.pixel(x, y)) == mark;
        }
    }
    return found >= 20;
}

} // namespace

bool UserDay::statusShows(bool online, int seconds) {
    return within(seconds, [&] { return statusIn(screenshot(), online); });
}

bool UserDay::statusIn(const platform::Bitmap& shot, bool online) {
    return showsMark(shot, frame(), online ? onlineMark : offlineMark);
}

bool UserDay::statusShowsNoMark(int seconds) {
    return within(seconds, [&] {
        const WindowPlace window = frame();
        const platform::Bitmap shot = screenshot();
        return !showsMark(shot, window, onlineMark) && !showsMark(shot, window, offlineMark);
    });
}

ScreenArea UserDay::find(const platform::Bitmap& picture, const ScreenArea& part) {
    return findIn(screenshot(), picture, part);
}

ScreenArea UserDay::findIn(const platform::Bitmap& shot, const platform::Bitmap& picture, const ScreenArea& part) {
    if (picture.isEmpty() || shot.isEmpty()) {
        return {};
    }
    const uint32_t first = rgb(picture.pixel(part.x, part.y));
    for (int y = 0; y + part.height <= shot.height(); ++y) {
        for (int x = 0; x + part.width <= shot.width(); ++x) {
            if (rgb(shot.pixel(x, y)) != first) {
                continue;
            }
            bool same = true;
            for (int dy = 0; dy < part.height && same; ++dy) {
                for (int dx = 0; dx < part.width && same; ++dx) {
                    same = rgb(shot.pixel(x + dx, y + dy)) == rgb(picture.pixel(part.x + dx, part.y + dy));
                }
            }
            if (same) {
                return {x, y, part.width, part.height};
            }
        }
    }
    return {};
}

platform::Bitmap UserDay::drawnSurface(const std::string& surface, const std::vector<std::string>& values,
                                       const std::string& size) {
    const std::filesystem::path file = logs_ / ("surface-" + std::to_string(++shots_) + ".png");
    std::vector<std::string> switches{"--project", project.path().string(), "--render", surface, "--png", file};
    if (!size.empty()) {
        switches.insert(switches.end(), {"--size", size});
    }
    for (const std::string& value : values) {
        switches.insert(switches.end(), {"--set", value});
    }
    if (drawInDeskLanguage) {
        switches.push_back("--desk-language");
    }
    const ProgramOutcome drawn = runProgram(binaries + "/lumeno-dump", switches);
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    platform::BitmapResult loaded = platform::Bitmap::load(file);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return std::move(loaded.bitmap);
}

ScreenArea UserDay::waitUntilShown(const platform::Bitmap& picture, const ScreenArea& part, int seconds) {
    ScreenArea where;
    within(seconds, [&] {
        where = find(picture, part);
        return !where.empty();
    });
    return where;
}

ScreenArea UserDay::childCaption() {
    // Child windows draw their caption in this blue of their own.
    const uint32_t captionBlue = 0x466496U;
    const platform::Bitmap shot = screenshot();
    for (int y = 0; y < shot.height(); ++y) {
        int start = -1;
        for (int x = 0; x <= shot.width(); ++x) {
            const bool blue = x < shot.width() && rgb(shot.pixel(x, y)) == captionBlue;
            if (blue && start < 0) {
                start = x;
            } else if (!blue && start >= 0) {
                if (x - start >= 60) {
                    int height = 1;
                    while (y + height < shot.height() && rgb(shot.pixel(start, y + height)) == captionBlue) {
                        ++height;
                    }
                    return {start, y, x - start, height};
                }
                start = -1;
            }
        }
    }
    return {};
}

void UserDay::click(int x, int y) {
    input_->click(x, y, 1, false);
}

void UserDay::clickButton(int x, int y, int button, bool twice) {
    input_->click(x, y, button, twice);
}

void UserDay::doubleClick(int x, int y) {
    step("double click at " + std::to_string(x) + "," + std::to_string(y));
    // The X server keeps the pace: a journey held back by a busy machine does not stretch it.
    input_->clickTwice(x, y, 120);
}

bool UserDay::doubleClickChildCaptionUntil(const std::function<bool(const ScreenArea&)>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Windows that Cascade or Tile just placed can still be moving: two pictures in a row show
        // the caption at one place.
        ScreenArea caption;
        within(30, [&] {
            const ScreenArea first = childCaption();
            caption = childCaption();
            return !caption.empty() && caption.x == first.x && caption.y == first.y && caption.width == first.width;
        });
        if (caption.empty()) {
            return false;
        }
        doubleClick(caption.x + caption.width / 2, caption.y + 5);
        if (childCaptionMoves(done, 10)) {
            return true;
        }
        // Something happened, only slowly: a second double click would undo it.
        const ScreenArea now = childCaption();
        if (now.x != caption.x || now.y != caption.y || now.width != caption.width) {
            return childCaptionMoves(done, 20);
        }
    }
    return false;
}

bool UserDay::menuOpens(int seconds) {
    return within(seconds, [] { return !openMenus().empty(); });
}

bool UserDay::chooseFromMenuOf(const ScreenArea& origin, const ScreenArea& part, int line) {
    // A click that comes while a view just opened is still being activated can be taken by that
    // activation on a busy machine, and keys typed before the menu holds the keyboard are lost, so
    // the menu stays open: the user closes it and tries again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<OpenMenu> before = openMenus();
        clickButton(origin.x + part.centreX(), origin.y + part.centreY(), 3, false);
        std::optional<OpenMenu> menu;
        if (!within(10, [&] { return (menu = menuOpenedSince(before)).has_value(); })) {
            continue;
        }
        const auto menuGone = [&menu] { return menuClosed(*menu); };
        for (int i = 0; i < line; ++i) {
            key("Down");
        }
        key("Return");
        if (within(5, menuGone)) {
            return true;
        }
        key("Escape");
        within(5, menuGone);
    }
    return false;
}

void UserDay::drag(int fromX, int fromY, int toX, int toY) {
    step("drag from " + std::to_string(fromX) + "," + std::to_string(fromY) + " to " + std::to_string(toX) + "," +
         std::to_string(toY));
    input_->drag(fromX, fromY, toX, toY);
}

bool UserDay::frameBecomes(const std::function<bool(const WindowPlace&)>& wanted, int seconds) {
    return within(seconds, [&] { return wanted(frame()); });
}

bool UserDay::childCaptionMoves(const std::function<bool(const ScreenArea&)>& wanted, int seconds) {
    return within(seconds, [&] { return wanted(childCaption()); });
}

void UserDay::key(const std::string& name) {
    EXPECT_TRUE(input_->key(name)) << name;
}

void UserDay::chord(const std::string& keys) {
    step("keys " + keys);
    EXPECT_TRUE(input_->chord(keys)) << keys;
}

void UserDay::type(const std::string& text) {
    EXPECT_TRUE(input_->type(platform::utf8ToUtf16(text))) << text;
}

std::vector<ScreenArea> UserDay::menuTitles() {
    // The titles are single words in the first line of text along the window's top, apart by more
    // than the letters of a word; the frame's edges are a pixel wide.
    const WindowPlace window = frame();
    const platform::Bitmap shot = screenshot();
    const int left = std::max(0, window.x + 2);
    const int right = std::min(shot.width(), window.x + window.width - 2);
    const int top = std::max(0, window.y);
    const int bottom = std::min(shot.height(), window.y + 40);
    if (right - left < 100 || bottom - top < 20) {
        return {};
    }
    const uint32_t background = rgb(shot.pixel(right - 3, top + 4));
    const auto ink = [&](int x, int y) { return distance(rgb(shot.pixel(x, y)), background) > 100; };
    std::vector<bool> inkRows;
    for (int y = top; y < bottom; ++y) {
        int count = 0;
        for (int x = left; x < right; ++x) {
            count += ink(x, y);
        }
        inkRows.push_back(count > 2 && count < (right - left) / 2);
    }
    std::vector<std::pair<int, int>> lines = runs(inkRows, 0);
    std::erase_if(lines, [](const std::pair<int, int>& line) { return line.second - line.first < 6; });
    if (lines.empty()) {
        return {};
    }
    const auto [from, to] = lines.front();
    std::vector<bool> inkColumns;
    for (int x = left; x < right; ++x) {
        bool any = false;
        for (int y = top + from; y < top + to && !any; ++y) {
            any = ink(x, y);
        }
        inkColumns.push_back(any);
    }
    std::vector<ScreenArea> titles;
    for (const auto& [start, end] : runs(inkColumns, 5)) {
        titles.push_back({left + start, top + from, end - start, to - from});
    }
    return titles;
}

void UserDay::openMenu(const std::string& menu, const std::string& item) {
    step("menu " + menu + " > " + item);
    const auto [top, line] = menuPlace(menu, item);
    ASSERT_GE(top, 0) << "no menu item " << menu << " > " << item;
    openMenuLine(top, line);
}

namespace {

// The lines of text of an open drop-down menu, each an item; separators are thinner than a line of
// text. A busy machine maps the menu's window a while before the toolkit paints it, and until then
// the window shows what lay beneath it: lines read off that would send the click to another item.
// The lines count once the menu shows a picture of its own, the same twice in a row, and more than
// `line` of them; what was read last otherwise.
std::vector<std::pair<int, int>> menuItems(const OpenMenu& dropDown, const platform::Bitmap& beneath, int line) {
    std::vector<std::pair<int, int>> items;
    std::vector<std::pair<int, int>> before;
    within(peerAnswersSeconds / 2, [&] {
        const platform::Bitmap open = platform::grabWindow(dropDown.window).bitmap;
        if (open.width() < 20 || open.height() < 20 || showsWhatLayBeneath(open, beneath, dropDown.area)) {
            before.clear();
            return false;
        }
        const uint32_t paper = rgb(open.pixel(open.width() / 2, 3));
        std::vector<bool> rows;
        for (int y = 2; y < open.height() - 2; ++y) {
            int ink = 0;
            for (int x = 4; x < open.width() - 4; ++x) {
                ink += distance(rgb(open.pixel(x, y)), paper) > 100;
            }
            rows.push_back(ink > 0);
        }
        items.clear();
        for (const auto& [from, to] : runs(rows, 1)) {
            if (to - from >= 5) {
                items.push_back({2 + from, 2 + to});
            }
        }
        const bool settled = items == before;
        before = items;
        return settled && int(items.size()) > line;
    });
    return items;
}

} // namespace

void UserDay::openMenuLine(int top, int line) {
    const std::string menu = "number " + std::to_string(top);
    std::vector<ScreenArea> titles;
    ASSERT_TRUE(within(30,
                       [&] {
                           titles = menuTitles();
                           return int(titles.size()) > top;
                       }))
        << "the menu bar of the window at " << frame().text() << " shows " << titles.size() << " titles";
    // A busy machine may swallow the click while the program still draws; the title is clicked
    // again then, as a user does when nothing opens. A menu that shows no items of its own (its
    // window still shows what lay beneath it) is closed and opened again the same way.
    std::vector<std::pair<int, int>> items;
    OpenMenu dropDown;
    for (int round = 0; round < 3 && int(items.size()) <= line; ++round) {
        if (round > 0) {
            key("Escape");
            within(10, [&] { return menuClosed(dropDown); });
        }
        bool opened = false;
        platform::Bitmap beneath;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            const std::vector<OpenMenu> before = openMenus();
            beneath = screenshot();
            click(titles[std::size_t(top)].centreX(), titles[std::size_t(top)].centreY());
            opened = within(10, [&] {
                const std::optional<OpenMenu> shown = menuOpenedSince(before);
                if (shown) {
                    dropDown = *shown;
                }
                return shown.has_value();
            });
        }
        ASSERT_TRUE(opened) << "the menu " << menu << " did not open";
        items = menuItems(dropDown, beneath, line);
    }
    if (int(items.size()) <= line) {
        platform::grabWindow(dropDown.window).bitmap.savePng(std::filesystem::current_path() / "menu.png");
    }
    ASSERT_GT(int(items.size()), line) << "the menu " << menu << " shows " << items.size() << " items";
    const auto [from, to] = items[std::size_t(line)];
    click(dropDown.area.x + 40, dropDown.area.y + (from + to) / 2);
}

bool UserDay::typeInto(const std::string& windowPattern, const std::string& text) {
    step("type into " + windowPattern + ": " + text);
    if (waitForWindow(windowPattern).empty()) {
        return false;
    }
    // The window manager gives a new window the focus; the keys follow it once it has it.
    const std::regex name(windowPattern);
    within(30, [&] {
        const ProgramOutcome active = runProgram("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, {}, 20);
        // The name without the line end that xdotool prints after it, which `$` would not match.
        return std::regex_search(active.out.substr(0, active.out.find('\n')), name);
    });
    type(text);
    key("Return");
    return true;
}

bool UserDay::typeIntoNewWindow(const std::vector<std::string>& known, const std::string& text) {
    step("type into a new window: " + text);
    const std::string window = waitForOtherWindow(known);
    if (window.empty()) {
        return false;
    }
    // The window manager makes a new window active a moment before the X server hands it the
    // keyboard; keys typed in between go to the window that had it, and the first characters of a
    // path are lost. The keys wait until the dialog holds the input focus.
    within(30, [&] {
        for (const char* query : {"getactivewindow", "getwindowfocus"}) {
            const ProgramOutcome asked = runProgram("/usr/bin/xdotool", {query}, {}, 20);
            if (asked.out.substr(0, asked.out.find('\n')) != window) {
                return false;
            }
        }
        return true;
    });
    type(text);
    // A file dialog's completion of a typed path takes a Return for itself, as long as it is busy.
    const auto gone = [&] {
        const std::vector<std::string> now = programWindows();
        return std::find(now.begin(), now.end(), window) == now.end();
    };
    for (int tries = 0; tries < 5; ++tries) {
        key("Return");
        if (within(2, gone)) {
            return true;
        }
    }
    // A busy dialog can let Return pass; a user then clicks its button, which a file dialog has in
    // its lower right corner.
    const WindowPlace place = placeOf(window);
    if (place.width > 0 && place.height > 0) {
        click(place.x + place.width - 50, place.y + place.height - 26);
        within(3, gone);
    }
    return true;
}

void UserDay::moveOffTheMenuBar(const std::string& windowPattern) {
    ASSERT_FALSE(waitForWindow(windowPattern).empty()) << "no window " << windowPattern;
    const std::string window = windowId(windowPattern, program_->pid());
    const WindowPlace place = placeOf(window);
    const WindowPlace main = frame();
    // The menu bar lies within the first lines below the main window's own top.
    const int menuBarBottom = main.y + 40;
    if (place.y > menuBarBottom || place.y + place.height < main.y || place.x > main.x + main.width ||
        place.x + place.width < main.x) {
        return;
    }
    // The window manager's title bar stands just above the window's inside.
    const int grabX = place.x + place.width / 2;
    const int grabY = place.y - 8;
    const int down = main.y + main.height / 2 - place.y;
    drag(grabX, grabY, grabX, grabY + down);
    // The drag's steps reach the server paced, so the window stands still only once its last
    // step and the release are through; a click before that would belong to the move.
    WindowPlace last = placeOf(window);
    ASSERT_TRUE(within(30,
                       [&] {
                           std::this_thread::sleep_for(std::chrono::milliseconds(300));
                           const WindowPlace now = placeOf(window);
                           const bool still = now == last && now.y > menuBarBottom;
                           last = now;
                           return still;
                       }))
        << "the window " << windowPattern << " did not move: " << last.text();
}

bool UserDay::clickIn(const std::string& windowPattern, int x, int y) {
    if (waitForWindow(windowPattern).empty()) {
        return false;
    }
    const WindowPlace place = placeOf(windowId(windowPattern, program_->pid()));
    click(place.x + x, place.y + y);
    return true;
}

platform::Bitmap UserDay::pictureIn(const std::string& windowPattern, const ScreenArea& part) {
    const WindowPlace place = placeOf(windowId(windowPattern, program_->pid()));
    const platform::Bitmap shot = screenshot();
    platform::BitmapResult picture = platform::Bitmap::create(part.width, part.height);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const int sx = place.x + part.x + x;
            const int sy = place.y + part.y + y;
            if (sx >= 0 && sy >= 0 && sx < shot.width() && sy < shot.height()) {
                picture.bitmap.setPixel(x, y, shot.pixel(sx, sy));
            }
        }
    }
    return std::move(picture.bitmap);
}

std::optional<WindowPlace> UserDay::openStructurePanel() {
    step("the structure panel");
    // The tool bar's structure panel button, after New, Print, Info, the record panel's button and,
    // in a simulation run, the simulation panel's (34 pixels a button).
    EXPECT_TRUE(clickIn(simulating_ ? " V[0-9.]+ - Simul" : mainWindowName, simulating_ ? 248 : 214, 46));
    if (waitForWindow(structurePanelName).empty()) {
        ADD_FAILURE() << "no structure panel";
        return std::nullopt;
    }
    const std::vector<std::string> found = searchWindows({"--onlyvisible", "--name", structurePanelName});
    return placeOf(found.empty() ? std::string() : found.front());
}

ScreenArea UserDay::openPumpSurface() {
    const std::optional<WindowPlace> panel = openStructurePanel();
    if (!panel) {
        return {};
    }
    // The tree's second line is the first pump; a double click opens its only surface.
    clickButton(panel->x + 85, panel->y + 37, 1, true);
    step("the pump's surface");
    const platform::Bitmap drawn = drawnSurface(pumpSurface, {});
    const ScreenArea circle = waitUntilShown(drawn, pumpCircle, 30);
    if (circle.empty()) {
        ADD_FAILURE() << "the pump's surface is not on the screen";
        return {};
    }
    return {circle.x - pumpCircle.x, circle.y - pumpCircle.y, drawn.width(), drawn.height()};
}

void UserDay::showRecordPanel() {
    const std::string panel = anyLanguage("RecPanel");
    // The panel may come up by itself at the start, late on a busy machine, and the menu item
    // switches it: a click that crossed a late panel put it away again, so the item is tried once
    // more while the panel stays away.
    for (int tries = 0; tries < 3 && waitForWindow(panel, tries == 0 ? 5 : 20).empty(); ++tries) {
        openMenu("Ansicht", "Aufnahmeleiste");
    }
    ASSERT_FALSE(waitForWindow(panel, 20).empty()) << "no record panel";
    moveOffTheMenuBar(panel);
}

std::string UserDay::exportAscii(const std::filesystem::path& csv) {
    const std::vector<std::string> beforeExport = programWindows();
    openMenu("Datei", "ASCII-Export");
    if (!typeIntoNewWindow(beforeExport, csv.string())) {
        ADD_FAILURE() << "no export file dialog";
        return {};
    }
    std::string text;
    within(20, [&] {
        text = elsewhere.read(csv.filename().string());
        return !text.empty();
    });
    return text;
}

bool UserDay::logShowsDialogText(const std::string& key, int seconds) {
    std::vector<std::string> texts;
    for (const std::string& text : textsOf("DlgTexte.txt", key)) {
        if (!text.empty()) {
            texts.push_back(text);
        }
    }
    return within(seconds, [&] {
        const std::string log = fileText(project / "Common.log");
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return log.find(text) != std::string::npos; });
    });
}

std::vector<ScreenArea> UserDay::openMenuAreas() {
    std::vector<ScreenArea> areas;
    for (const OpenMenu& menu : openMenus()) {
        areas.push_back(menu.area);
    }
    return areas;
}

ScreenArea UserDay::startOnlineShowing(const std::string& surface, const std::vector<std::string>& values,
                                       const ScreenArea& anchor, int seconds) {
    startController(values);
    startProgram();
    EXPECT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea found = waitUntilShown(drawnSurface(surface, values), anchor, seconds);
    if (found.empty()) {
        return {};
    }
    return {found.x - anchor.x, found.y - anchor.y, 1, 1};
}

std::filesystem::path UserDay::temporaryFolder() const {
    return temporary_.path();
}

ScreenArea UserDay::openPumpDebugView() {
    const ScreenArea pump = openPumpSurface();
    if (pump.empty()) {
        return {};
    }
    // Its empty part takes the right click that opens the module menu, whose second line is
    // "Module debug".
    step("the module menu: Module debug");
    if (!chooseFromMenuOf({pump.x, pump.y, 1, 1}, pumpEmptyPlace, 2)) {
        ADD_FAILURE() << "no module menu";
        return {};
    }
    step("the debug view");
    const platform::Bitmap drawn = drawnSurface(pumpDebugView, {});
    const ScreenArea anchor = waitUntilShown(drawn, pumpChartsBox);
    if (anchor.empty()) {
        return {};
    }
    return {anchor.x - pumpChartsBox.x, anchor.y - pumpChartsBox.y, drawn.width(), drawn.height()};
}
