// lumeno-dump --translate translates a text as module.c's over the sample's module tree: its
// references become the C of the controller program, failed ones stay with "S" and are reported.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Builds one input region: the label line names the module definition, and the references in the
// code below it resolve against that definition's elements. The same "$" name can so mean
// different things in two regions of one file.
std::string region(const std::string& definition, const std::string& code) {
    return "\r\n\r\n\r\n// Label \x01" + definition + "    \r\n" + code;
}

// A substring match over single lines, so a caller gives only the message text, without category
// or place.
bool says(const Outcome& run, const std::string& text) {
    return std::any_of(run.toolLines.begin(), run.toolLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// One input mixes good and faulty references in two regions, which shows that a fault neither
// stops the translation nor spoils its neighbours.
TEST(LumenoDumpTranslate, TheSamplesReferencesBecomeC) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder work;
    // The literals are split after \xA7 where a hex digit follows ("AUTO", "0.5"), because a hex
    // escape would otherwise swallow that digit too.
    work.write("in.c", region("MotorDef", "void f(void)\r\n{\r\n\t$Speed = \xA7"
                                          "AUTO;\r\n\tx = $Temp;\r\n"
                                          "\t$Temp = 3;\r\n}\r\n") +
                           region("TankDef", "void g(void)\r\n{\r\n\t$Pressure = \xA7NOVALUE;\r\n"
                                             "\t$Curve[2] = \xA7"
                                             "0.5;\r\n\t$Root.Pump[1].Mode = \xA7MANUAL;\r\n"
                                             "\t$Nothing = 1;\r\n#if 0\r\n\t$Nothing = 2;\r\n#endif\r\n"
                                             "\tz = 2 \xA7$;\r\n}\r\n"));
    const Outcome run = runDump(sample.path(), {"--translate", (work / "in.c").string(), (work / "out.c").string()});
    // The faults below are reported, and the file is written all the same.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string out = work.read("out.c");
    // Reading $Temp works, while writing it fails and leaves "STemp". Inside "#if 0" the unknown
    // name vanishes without an "S", and the reserved pair is dropped from "z = 2 ;".
    for (const char* line :
         {"\t(*(_pMod->Speed)) = PUMPMODE_AUTO;\r\n", "\tx = ai_read(_pMod->Temp);\r\n", "\tSTemp = 3;\r\n",
          "\tSNothing = 1;\r\n", "#if 0\r\n\t = 2;\r\n#endif\r\n",
          "\t(*(((struct S_ModulPumpDef*)getModulPump(1))->Mode)) = PUMPMODE_MANUAL;\r\n", "\tz = 2 ;\r\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    // Only the end of the left side is pinned: from the first ")" after the member, the 12
    // characters up to the carriage return must match.
    const std::size_t pressure = out.find(".Tank_Pressure");
    ASSERT_NE(pressure, std::string::npos) << out;
    EXPECT_EQ(out.compare(out.find(')', pressure), 12, ") = SNOVAL;\r"), 0) << out;
    // The constant 0.5 arrives as the integer 5, scaled by ten for this element.
    EXPECT_NE(out.find("Tank_Curve[2]) = 5;\r\n"), std::string::npos) << out;
    // The sample's messages are English; the lines for the modelling tool are UTF-8.
    for (const char* message : {"The element Temp is read only", "Element/Function Nothing not found",
                                "The character sequence \xC2\xA7$ is reserved for internal purposes"}) {
        EXPECT_TRUE(says(run, message)) << message << "\n" << run.out;
    }
}

// The compilation's module.c holds no notation outside comments and string literals.
TEST(LumenoDumpTranslate, TheCompiledModuleHoldsNoNotation) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string code = out.read("module.c");
    // At most one of the three flags is set. An open state is tested before any opener, so a quote
    // in a comment or "//" in a string starts nothing.
    bool block = false;
    bool line = false;
    bool literal = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        if (block) {
            block = !(c == '*' && next == '/');
        } else if (line) {
            line = c != '\n';
        } else if (literal) {
            literal = c != '"' || code[i - 1] == '\\';
        } else if (c == '/' && next == '*') {
            block = true;
        } else if (c == '/' && next == '/') {
            line = true;
        } else if (c == '"') {
            literal = true;
        } else {
            // Both sides are plain char, so the comparison with \xA7 holds whether char is signed
            // or not.
            EXPECT_TRUE(c != '$' && c != '\xA7') << "module.c at " << i << ": " << code.substr(i, 40);
        }
    }
}

// Unlike faulty references, which still yield a file, a missing input must end the run before the
// output is created.
TEST(LumenoDumpTranslate, AnUnreadableInputWritesNothing) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder work;
    const Outcome run = runDump(sample.path(), {"--translate", (work / "none.c").string(), (work / "out.c").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("none.c\" could not be read"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(work / "out.c"));
}

} // namespace
