// The check of the tool folder's version file: it passes only with the library's version and
// revision between the double quotes of its first two lines, and ends the process otherwise.

#include "interfaces/PlugInStart.h"

#include "lumeno/run/FatalError.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each message box goes to standard error, where the process that the check ends leaves it.
class PrintingMessageBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view text, std::u16string_view, int32_t) override {
        std::fputs((platform::utf16ToUtf8(text) + "\n").c_str(), stderr);
        return 1;
    }
};

class VersionFile : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        setRuntimeMessageBox(&printing);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    PrintingMessageBox printing;
    ScopedVariable toolFolder{"KSML_SYS", dir.path().string().c_str()};
};

TEST_F(VersionFile, PassesWithTheVersionAndRevisionBetweenQuotesWhateverStandsAround) {
    const char* const passing[] = {
        "\"4.6.0s\"\n\"4\"\n",
        "Version \"4.6.0s\" of the library\r\nRevision \"4\" whatever \"5\"\r\n",
        "\"4.6.0s\"\n\"4\"",
    };
    for (const char* text : passing) {
        dir.write("Vorlanevers.txt", text);
        // A failed check would end this process.
        piCheckVersion();
        EXPECT_FALSE(requestedQuitCode().has_value()) << text;
    }
}

TEST_F(VersionFile, EndsTheProcessWithTheMatchingText) {
    struct Case {
        const char* file; // null: no file
        std::string message;
    };
    const Case cases[] = {
        {nullptr, "Did not found VL_lib version file: " + (dir.path() / "Vorlanevers.txt").string()},
        {"\"4.6.0\"\n\"4\"\n", "Common and vl_lib are not matching.\nCommon-Version: 4.6.0s\nVL_lib-Version: 4.6.0\n"},
        {"\"4.6.0S\"\n\"4\"\n", "VL_lib-Version: 4.6.0S\n"},
        {"4.6.0s\n\"4\"\n", "Common-Version: 4.6.0s\nVL_lib-Version: \n"},
        {"\"4.6.0s\"\n\"5\"\n",
         "Common and vl_lib are not matching.\nCommon-Version: 4.6.0s.4\nVL_lib-Version: 4.6.0s.5\n"},
        {"\"4.6.0s\"\n", "Common-Version: 4.6.0s.4\nVL_lib-Version: 4.6.0s.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::filesystem::remove(dir.path() / "Vorlanevers.txt");
        if (c.file) {
            dir.write("Vorlanevers.txt", c.file);
        }
        EXPECT_EXIT(piCheckVersion(), testing::ExitedWithCode(1), testing::HasSubstr(c.message));
    }
}

} // namespace
