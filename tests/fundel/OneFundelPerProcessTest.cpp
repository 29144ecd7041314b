#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <utility>

namespace {

// Two deliverables loaded as the program loads them, each preferring its own symbols to those of
// the program (as a library linked with -Bsymbolic, or loaded into a host that exports nothing,
// would): they still reach the one basic-functions library of the process.
class OneFundelPerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, start] :
             {std::pair{"liblumeno.so", "piStartLibrary"}, {"libserilo.so", "cclStartLibrary"}}) {
            void* handle =
                dlopen((std::string(TEST_BIN_DIR) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            ASSERT_NE(handle, nullptr) << dlerror();
            // Left loaded: unloading a library whose static objects others may still use proves nothing here.
            libraries.push_back(handle);
            // Started as the main program starts it, and stopped again at the end of the test.
            const auto startLibrary = reinterpret_cast<int (*)()>(dlsym(handle, start));
            ASSERT_NE(startLibrary, nullptr) << start;
            ASSERT_EQ(startLibrary(), 0) << start;
        }
    }
    void TearDown() override {
        const char* const stops[] = {"piStopLibrary", "cclStopLibrary"};
        for (std::size_t i = 0; i < libraries.size(); ++i) {
            const auto stopLibrary = reinterpret_cast<int (*)()>(dlsym(libraries[i], stops[i]));
            ASSERT_NE(stopLibrary, nullptr) << stops[i];
            EXPECT_EQ(stopLibrary(), 0) << stops[i];
        }
    }

    // The function of the same name as `ours` that the library binds to.
    template <typename Function> Function boundIn(void* library, Function ours) {
        Dl_info info{};
        EXPECT_NE(dladdr(reinterpret_cast<void*>(ours), &info), 0);
        EXPECT_NE(info.dli_sname, nullptr);
        return reinterpret_cast<Function>(dlsym(library, info.dli_sname));
    }

    TempFolder dir;
    // The connection library's start reads its settings from here, not the user's.
    ScopedVariable config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    FundelRun fundel;
    std::vector<void*> libraries;
};

TEST_F(OneFundelPerProcess, EveryLibraryBindsTheOneSharedCopy) {
    const auto addToLog = static_cast<void (*)(std::string_view)>(&FDaddToLogFile);
    for (void* library : libraries) {
        for (void* function : {reinterpret_cast<void*>(boundIn(library, &FDsetProjectFolder)),
                               reinterpret_cast<void*>(boundIn(library, &FDgetProjectFolder)),
                               reinterpret_cast<void*>(boundIn(library, addToLog))}) {
            Dl_info info{};
            ASSERT_NE(dladdr(function, &info), 0);
            EXPECT_EQ(std::filesystem::path(info.dli_fname).filename(), "libfundel.so");
        }
        EXPECT_EQ(boundIn(library, &FDgetProjectFolder), &FDgetProjectFolder);
    }
}

TEST_F(OneFundelPerProcess, ProjectFolderSetThroughOneIsSeenThroughTheOtherAndAllLogIntoOneFile) {
    void* lumeno = libraries[0];
    void* serilo = libraries[1];
    const auto addToLog = static_cast<void (*)(std::string_view)>(&FDaddToLogFile);
    const auto getProjectIniString =
        reinterpret_cast<decltype(&piGetProjectIniString)>(dlsym(lumeno, "_Z21piGetProjectIniStringB5cxx11PKcS0_S0_"));
    ASSERT_NE(getProjectIniString, nullptr) << dlerror();

    boundIn(serilo, &FDsetProjectFolder)(dir.path());
    EXPECT_EQ(boundIn(lumeno, &FDgetProjectFolder)(), dir.path());
    EXPECT_EQ(FDgetProjectFolder(), dir.path());
    dir.write("config.ini", "[GENERAL]\r\nPORT=7\r\n");
    EXPECT_EQ(getProjectIniString("GENERAL", "PORT", "0"), "7") << "the plug-in reads the folder set elsewhere";

    boundIn(serilo, addToLog)("from serilo\r\n");
    boundIn(lumeno, addToLog)("from lumeno\r\n");
    FDaddToLogFile("from the test\r\n");
    std::filesystem::remove(dir / "config.ini");
    EXPECT_EQ(getProjectIniString("GENERAL", "PORT", "0"), "0"); // logs that the file is missing
    const std::string log = dir.read("Common.log");
    EXPECT_TRUE(log.starts_with("from serilo\r\nfrom lumeno\r\nfrom the test\r\nconfig.ini kann nicht gelesen werden"))
        << log;
}

} // namespace
