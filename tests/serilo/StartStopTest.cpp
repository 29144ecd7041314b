#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/ctrsim/ControllerSim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

template <typename Function> Function bound(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// How often this process holds `device` open.
int openCount(const std::string& device) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == device) {
            ++count;
        }
    }
    return count;
}

// The connection library as a caller loads it: loading reads no settings and makes nothing; the
// first call of any of its functions makes the run from the settings of that moment, and the run
// ends, closing its port, at cclStopLibrary or when the library is unloaded. cclStartLibrary is
// never needed and changes nothing. Twice over in one process, so that a load after an unload
// begins clean.
TEST(ConnectionLibraryStartStop, TheFirstCallMakesTheRunAndAStopOrTheUnloadEndsIt) {
    const ctrsim::Controller controller;
    const std::string device = controller.devicePath();
    ASSERT_FALSE(device.empty());
    // The descriptors of this process name the terminal itself.
    const std::string terminal = controller.terminalName();
    const int simulatorsOwn = openCount(terminal);
    const TempFolder folder;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        void* library = dlopen((std::string(TEST_BIN_DIR) + "/libserilo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto start = bound<int (*)()>(library, "cclStartLibrary");
        const auto stop = bound<int (*)()>(library, "cclStopLibrary");
        const auto openConnection = bound<int (*)(const char*)>(library, "cclOpenConnection");
        const auto setLanguage = bound<int (*)(int)>(library, "cclSetLanguage");
        const auto setVersion = bound<void (*)(const char*)>(library, "cclSetVersion");
        const auto getComHandle = bound<int (*)()>(library, "cclGetComHandle");
        ASSERT_TRUE(start && stop && openConnection && setLanguage && setVersion && getComHandle);
        EXPECT_EQ(stop(), 0) << "a stop with no run is harmless";

        // Given only after the load: the first call is what reads the settings.
        const auto settingsIn = [&](const std::string& name) {
            folder.write(name + "/vorlane/cclSerial.ini",
                         "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" + device + "\r\n");
            return (folder / name).string();
        };
        const std::string first = "round" + std::to_string(round) + "a";
        const ScopedVariable firstConfig("XDG_CONFIG_HOME", settingsIn(first).c_str());
        EXPECT_EQ(setLanguage(1), 1);
        ASSERT_EQ(openConnection(""), 0);
        const int handle = getComHandle();
        EXPECT_NE(handle, -1);
        EXPECT_EQ(openCount(terminal), simulatorsOwn + 1);
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(start(), 0);
        EXPECT_EQ(getComHandle(), handle) << "a start while the run lives changes nothing";

        EXPECT_EQ(stop(), 0);
        EXPECT_EQ(openCount(terminal), simulatorsOwn) << "the stop closed the port";
        // The next call makes a new run, from the settings of its own moment.
        const std::string second = "round" + std::to_string(round) + "b";
        const ScopedVariable secondConfig("XDG_CONFIG_HOME", settingsIn(second).c_str());
        EXPECT_EQ(getComHandle(), -1);
        setVersion("light");
        EXPECT_NE(folder.read(second + "/vorlane/cclSerial.ini").find("Light=1"), std::string::npos);
        EXPECT_EQ(folder.read(first + "/vorlane/cclSerial.ini").find("Light"), std::string::npos);
        setVersion("full");

        ASSERT_EQ(openConnection(""), 0);
        EXPECT_EQ(openCount(terminal), simulatorsOwn + 1);
        EXPECT_EQ(dlclose(library), 0);
        EXPECT_EQ(openCount(terminal), simulatorsOwn) << "the unload closed the port";
    }
}

} // namespace
