#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

template <typename Function> Function bound(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// The connection library as the program loads it: loading reads no settings and makes no
// instance; cclStartLibrary makes it from the settings files of that moment and cclStopLibrary
// ends it. Twice over in one process, so that a start after a stop and an unload begins clean.
TEST(ConnectionLibraryStartStop, LoadingMakesNothingAndTheInstanceLivesFromStartToStop) {
    const TempFolder folder;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        void* library = dlopen((std::string(TEST_BIN_DIR) + "/libserilo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto start = bound<int (*)()>(library, "cclStartLibrary");
        const auto stop = bound<int (*)()>(library, "cclStopLibrary");
        const auto setLanguage = bound<int (*)(int)>(library, "cclSetLanguage");
        const auto setVersion = bound<void (*)(const char*)>(library, "cclSetVersion");
        const auto getComHandle = bound<int (*)()>(library, "cclGetComHandle");
        ASSERT_TRUE(start && stop && setLanguage && setVersion && getComHandle);

        EXPECT_EQ(setLanguage(1), -1) << "no instance before the start";
        EXPECT_EQ(stop(), -1) << "a stop without a start is refused";

        // Given only after the load: the start is what reads the settings.
        const std::string settings = "round" + std::to_string(round);
        folder.write(settings + "/vorlane/cclSerial.ini", "[General]\r\nPort=1\r\n");
        const ScopedVariable config("XDG_CONFIG_HOME", (folder / settings).c_str());
        ASSERT_EQ(start(), 0);
        EXPECT_EQ(start(), -1) << "a second start while the instance lives is refused";
        EXPECT_EQ(setLanguage(1), 1);
        EXPECT_EQ(getComHandle(), -1);
        setVersion("light");
        EXPECT_NE(folder.read(settings + "/vorlane/cclSerial.ini").find("Light=1"), std::string::npos);
        EXPECT_EQ(stop(), 0);

        EXPECT_EQ(setLanguage(1), -1) << "no instance after the stop";
        EXPECT_EQ(stop(), -1);
        EXPECT_EQ(dlclose(library), 0);
    }
}

} // namespace
