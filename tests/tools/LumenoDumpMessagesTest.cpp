#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A base that leads back to its own definition ends the run with the text of its message, not
// the bare name: on standard error, in the modelling tool's line and in the log.
TEST(LumenoDumpMessages, ACycleOfBasesEndsTheRunWithTheTextOfMessage157) {
    struct Case {
        const char* label;
        std::string definitions;
        std::string text;
    };
    const Case cases[] = {
        {"two definitions",
         R"(<MODUL ID="System" BASEMODULES="A"/><MODUL ID="A" BASEMODULES="B"/>)"
         R"(<MODUL ID="B" BASEMODULES="A"/>)",
         "Modul A erbt von sich selbst"},
        {"itself",
         R"(<MODUL ID="System"><SUBMODUL DID="1" Name="D" ID="D" SmType="0"/></MODUL><MODUL ID="D" BASEMODULES="D"/>)",
         "Modul D erbt von sich selbst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempFolder project;
        project.write("statmach.txt", "###1 template\r\n");
        project.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF>" + c.definitions + "</MODULDEF></MODEL>");
        const Outcome ended = runDump(project.path(), {"--summary"});
        // The model names no source of its own: the place names the model file.
        const std::string toolLine = "[COMMON]\tmodul.xml\tSDL/\tSchwerer Fehler: " + c.text;
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_EQ(occurrences(ended.err, "Schwerer Fehler:\n" + c.text + "\n"), 1u) << ended.err;
        EXPECT_EQ(ended.toolLines, std::vector<std::string>{toolLine});
        EXPECT_EQ(ended.out, "");
        const std::string log = project.read("Common.log");
        EXPECT_EQ(occurrences(log, c.text), 1u) << log;
        EXPECT_NE(log.find(toolLine + "\r\n"), std::string::npos) << log;
    }
}

} // namespace
