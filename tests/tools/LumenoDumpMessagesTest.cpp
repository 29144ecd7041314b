#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Ended {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string log;
};

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dump of `view` on the project in `project`, its output kept beside the project.
Ended dump(const TempFolder& project, const std::string& view, const std::filesystem::path& outputs) {
    const std::string command = "'" TEST_BIN_DIR "/lumeno-dump' --project '" + project.path().string() + "' " + view +
                                " >'" + (outputs / "out").string() + "' 2>'" + (outputs / "err").string() + "'";
    const int status = std::system(command.c_str());
    Ended ended;
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.out = contents(outputs / "out");
    ended.err = contents(outputs / "err");
    ended.log = contents(project.path() / "Common.log");
    return ended;
}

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
        const TempFolder outputs;
        project.write("statmach.txt", "###1 template\r\n");
        project.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF>" + c.definitions + "</MODULDEF></MODEL>");
        const Ended ended = dump(project, "--summary", outputs.path());
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_NE(ended.err.find("Schwerer Fehler:\n" + c.text + "\n"), std::string::npos) << ended.err;
        EXPECT_EQ(ended.out, "[COMMON]\t???\tSDL/\tSchwerer Fehler: " + c.text + "\n");
        EXPECT_NE(ended.log.find("Error 10028: Schwerer Fehler:\n" + c.text + "\r\n"), std::string::npos) << ended.log;
    }
}

} // namespace
