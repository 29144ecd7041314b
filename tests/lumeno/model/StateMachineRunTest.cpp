// The generated functions of a two-level machine, compiled with a small harness in place of the
// controller: the log of ENTER, DURING, EXIT and action code over scripted cycles is the run a
// user of the machine expects.

#include "lumeno/elements/Device.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "platform/Codec.h"
#include "support/CSyntaxCheck.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "statemachines";

// Binary mode keeps CR and LF as they stand in the file. A file that cannot be opened gives an
// empty string, so a missing expected.log shows up as a failed comparison.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code as the target's compiler sees it once the user code is translated: no origin markers,
// elements and functions by their plain names.
std::string plainC(const std::string& code) {
    // Since [^@] cannot run past the next @, each match ends at its own closing @@@ and the code
    // between two markers stays. Dropping the $ then turns "$Stat_M" into "Stat_M", the plain name
    // under which the test declares an element.
    std::string text = std::regex_replace(code, std::regex("@@@[^@]*@@@"), "");
    text.erase(std::remove(text.begin(), text.end(), '$'), text.end());
    return text;
}

// The start value of a state element: its FormatString's SV.
std::string startValue(const ElementDef& e) {
    const std::string format = platform::utf16ToUtf8(e.formatString);
    const std::size_t at = format.find("SV=");
    // In "IS=M, SV=129, DL=5" the key is found at 6 and the comma at 12, so 12 - 6 - 3 = 3
    // characters are taken from 9 on: "129". Without a comma after it the value runs to the end of
    // the string.
    return format.substr(at + 3, format.find(',', at) - at - 3);
}

class StateMachineRun : public RunTest {};

TEST_F(StateMachineRun, TwentyCyclesOfATwoLevelMachineWithHistory) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    dir.write("modul.xml", readFile(fixture / "modul.xml"));
    dir.write("statmach.txt", "###1 template\r\n");
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    ModulDef* def = findModulDef("PumpDef");
    ASSERT_NE(def, nullptr);

    std::string source = "#include <stdio.h>\n"
                         "static int in_go, in_ok, in_fast;\n"
                         "static short transEnabled = 1;\n"
                         "static short *FTransEnabled = &transEnabled;\n"
                         "static void note(const char *text) { printf(\"  %s\\n\", text); }\n"
                         "#define log(text) note(text)\n";
    std::string defines;
    deviceList()->writeDefines(&defines);
    source += defines;
    for (const ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
        // The type has to be unsigned: start values such as 129 carry the bit 0x80. Being static,
        // the variables keep the machine's state from one cycle to the next.
        source += "static unsigned char " + e->name + " = " + startValue(*e) + ";\n";
    }
    const FunctionList* group = def->getFirstCFunction();
    ASSERT_NE(group, nullptr);
    // All prototypes come before any body, so the generated functions may call one another
    // whatever their order in the list.
    for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
        source += "static " + f->ret + " " + f->name + f->args + ";\n";
    }
    source += plainC(group->getCode());
    for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
        source += "static " + f->ret + " " + f->name + f->args + plainC(f->getCode());
    }
    // go, ok, fast per cycle.
    source += "int main(void)\n{\n"
              "    static const int script[20][3] = {{0,0,0}, {1,1,0}, {1,1,0}, {1,1,1}, {1,1,1}, {0,1,1}, {0,1,1},\n"
              "        {1,1,1}, {1,1,1}, {1,1,0}, {1,1,0}, {0,0,0}, {1,0,0}, {1,0,0}, {1,1,0}, {1,1,0}, {1,1,0},\n"
              "        {1,1,1}, {0,0,0}, {0,0,0}};\n"
              "    for (int i = 0; i < 20; ++i) {\n"
              "        in_go = script[i][0]; in_ok = script[i][1]; in_fast = script[i][2];\n"
              "        printf(\"cycle %d\\n\", i + 1);\n"
              "        executeStat_Run();\n"
              "    }\n"
              "    return 0;\n}\n";
    dir.write("machine.c", source);
    const std::string program = (dir.path() / "machine").string();
    // With -Wall -Werror a mere warning fails the test, which includes a static function or
    // variable that nothing uses.
    const std::string compile =
        "gcc -std=c99 -Wall -Werror -o '" + program + "' '" + (dir.path() / "machine.c").string() + "' 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << source;

    std::string log;
    FILE* run = popen(("'" + program + "'").c_str(), "r");
    ASSERT_NE(run, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, run)) {
        // A line longer than the buffer arrives in pieces and is joined again here, so 255
        // characters are no limit for the log.
        log += buffer;
    }
    // The pipe has been read to its end by now; the status is 0 only if the program ended normally
    // and returned 0.
    ASSERT_EQ(pclose(run), 0);
    EXPECT_EQ(log, readFile(fixture / "expected.log"));
}

} // namespace
