#pragma once

// The program as a user meets it on the test's X display: started in the background, its windows
// found by their names, their places asked from the X server, and the texts of its menus in both
// languages.

#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The seconds a program may take on a busy machine (another build and test run beside this one)
// to show its main window after its start, and to end after it was asked to.
constexpr int programShowsSeconds = 90;
constexpr int programEndsSeconds = 60;

// A program started without waiting for it; killed at the latest when the object ends. With an
// `errors` or `output` file its standard error or output goes there; with a `folder` it runs there.
class Background {
public:
    explicit Background(const std::string& program, const std::vector<std::string>& switches,
                        const std::filesystem::path& errors = {}, const std::filesystem::path& output = {},
                        const std::filesystem::path& folder = {}) {
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        std::vector<char*> argv = spawnArguments(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errors.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        }
        if (!output.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        }
        if (!folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        }
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    pid_t pid() const { return pid_; }
    // Asks the program to end as its close command would, and answers its exit code.
    int terminate() {
        ::kill(pid_, SIGTERM);
        return wait();
    }
    // Waits up to `seconds` for the program's end; its exit code, -1 when it did not end by itself
    // (it is then killed when the object ends), -2 - signal when a signal ended it.
    int wait(int seconds = programEndsSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -2 - WTERMSIG(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

private:
    pid_t pid_ = 0;
};

// The lines that an xdotool search prints: window ids, or what its trailing command prints.
// A window that ends while the search walks the tree (a tool tip, a menu, a completion list) stops
// xdotool with an X error and without the windows it had not reached yet, which would look like
// windows gone; such a search is asked again. No match is an empty list.
inline std::vector<std::string> searchWindows(const std::vector<std::string>& arguments) {
    std::vector<std::string> search{"search"};
    search.insert(search.end(), arguments.begin(), arguments.end());
    ProgramOutcome found;
    for (int tries = 0; tries < 50; ++tries) {
        found = runProgram("/usr/bin/xdotool", search, {}, 20);
        if (found.err.find("X Error") == std::string::npos) {
            break;
        }
    }
    std::vector<std::string> lines;
    std::istringstream text(found.out);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The name of the first visible window whose name matches the pattern, asked again until one
// shows; empty when none did within `seconds`.
inline std::string waitForWindow(const std::string& pattern, int seconds = 30) {
    // Counted by the clock: on a busy machine each question to the server takes its own time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        const std::vector<std::string> names =
            searchWindows({"--onlyvisible", "--name", pattern, "getwindowname", "%@"});
        if (!names.empty()) {
            return names.front();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

// The ids of the visible windows of the process whose names match the pattern.
inline std::vector<std::string> windowIds(const std::string& pattern, pid_t pid) {
    return searchWindows({"--all", "--pid", std::to_string(pid), "--onlyvisible", "--name", pattern});
}

// The id of a visible window of the process whose name matches the pattern; empty for none.
inline std::string windowId(const std::string& pattern, pid_t pid) {
    const std::vector<std::string> ids = windowIds(pattern, pid);
    return ids.empty() ? std::string() : ids.front();
}

// A window's place and size on the screen as the X server reports them.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
    std::string text() const {
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height);
    }
};

// What xwininfo says of a window, each line's key with the text after its colon; empty when the
// window is gone.
inline std::map<std::string, std::string> windowFacts(const std::string& window) {
    std::map<std::string, std::string> facts;
    // Without an id xwininfo asks for a click on the window it should describe.
    if (window.empty()) {
        return facts;
    }
    const ProgramOutcome shape = runProgram("/usr/bin/xwininfo", {"-id", window}, {}, 20);
    std::istringstream lines(shape.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        const std::size_t start = line.find_first_not_of(' ');
        if (colon == std::string::npos || start >= colon) {
            continue;
        }
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        facts[line.substr(start, colon - start)] = value == std::string::npos ? std::string() : line.substr(value);
    }
    return facts;
}

// xwininfo, as xdotool reports a window that a window manager framed at a place off by its frame.
inline WindowPlace placeOf(const std::string& window) {
    const std::map<std::string, std::string> facts = windowFacts(window);
    const auto number = [&](const char* key) {
        const auto found = facts.find(key);
        return found == facts.end() ? 0 : std::atoi(found->second.c_str());
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

// The windows of the screen from the bottom up, as the window manager stacks them.
inline std::vector<unsigned long> stacking() {
    const ProgramOutcome list = runProgram("/usr/bin/xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    std::vector<unsigned long> windows;
    for (std::size_t at = list.out.find("0x"); at != std::string::npos; at = list.out.find("0x", at + 2)) {
        windows.push_back(std::strtoul(list.out.c_str() + at, nullptr, 16));
    }
    return windows;
}

// Whether the window manager stacks the windows (ids as xdotool gives them) in this order from the
// bottom up, each somewhere above the one before.
inline bool stackedInOrder(const std::vector<std::string>& bottomUp) {
    const std::vector<unsigned long> order = stacking();
    auto from = order.begin();
    for (const std::string& window : bottomUp) {
        if (window.empty()) {
            return false;
        }
        from = std::find(from, order.end(), std::stoul(window));
        if (from == order.end()) {
            return false;
        }
    }
    return true;
}

// Whether a window is one the window manager looks after, as a dialog is; a menu's drop-down, a
// tool tip or a completion list bypasses it and never takes the focus. A window gone is none.
inline bool isManagedWindow(const std::string& window) {
    const std::map<std::string, std::string> facts = windowFacts(window);
    const auto redirect = facts.find("Override Redirect State");
    return redirect != facts.end() && redirect->second != "yes";
}

// Whether a test can have a display of its own and ask it for windows.
inline bool haveDisplay() {
    return std::filesystem::exists("/usr/bin/Xvfb") && std::filesystem::exists("/usr/bin/xdotool") &&
           std::filesystem::exists("/usr/bin/xwd");
}

// Whether the plug-in library the program loads can start a run with the program's host objects;
// without it the program ends its start with message 10004.
inline bool pluginStarts() {
    const ProgramOutcome symbols =
        runProgram("/usr/bin/nm", {"-D", "--defined-only", std::string(TEST_BIN_DIR) + "/liblumeno.so"});
    return symbols.out.find("piInitPlugIn") != std::string::npos;
}

// Writes the map of the first serial port to `device` into the configuration folder `folder`.
inline void mapFirstSerialPort(const std::filesystem::path& folder, const std::string& device) {
    std::filesystem::create_directories(folder / "vorlane");
    std::ofstream(folder / "vorlane" / "cclSerial.ini") << "[Devices]\nCOM1=" << device << "\n";
}

// The texts of a key of a text table in each of its two languages, as UTF-8.
inline std::vector<std::string> textsOf(const char* table, std::string_view key) {
    CLang texts(table, VORLANE_DATA_DIR);
    std::vector<std::string> found;
    for (int language = 1; language <= 2; ++language) {
        texts.setLanguage(language);
        found.push_back(platform::utf16ToUtf8(texts.getText(key)));
    }
    return found;
}

// A window-name pattern for a text of the menu table in any of its languages.
inline std::string anyLanguage(std::string_view key) {
    std::string pattern;
    for (const std::string& text : textsOf("menues.txt", key)) {
        std::string escaped;
        for (const char c : text) {
            if (std::string_view(".[]()*+?^$|\\").find(c) != std::string_view::npos) {
                escaped.push_back('\\');
            }
            escaped.push_back(c);
        }
        pattern += (pattern.empty() ? "^(" : "|") + escaped;
    }
    return pattern + ")$";
}
