// The distributed-signal lines of a function's code: which references into other modules are
// listed, under which module, as assignments (nach) or reads (von).

#include "lumeno/model/SignalLinks.h"

#include "lumeno/model/Modul.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The second argument is the number of tabs before each listed reference. Module headings get
// none, and both headings are written even when nothing stands under one of them.
TEST(SignalLines, AnAssignmentToAnotherModuleIsListedUnderItsModule) {
    EXPECT_EQ(signalLinesOfCode("\r\nx = 1;\r\n$Pump.Speed = 10;\r\n", 2, "Tank"),
              "nach Pump \r\n\t\t$Pump.Speed (von Tank)\r\nvon Pump \r\n");
}

// The cases fit one rule: a reference counts as assigned when an equals sign follows it before the
// next semicolon, otherwise as read when an equals sign stands anywhere earlier in the code, and
// otherwise it is left out.
TEST(SignalLines, WhichReferencesAreListed) {
    struct Case {
        const char* name;
        const char* code;
        const char* lines;
    };
    // In the last case $Pump.C is assigned in its own statement, while $Valve.D has no equals sign
    // behind it and counts as read only because of those in the statements before it. A name must
    // also end before the code does, so "a = $Pump.Speed" lists nothing.
    const Case cases[] = {
        {"a read", "a = $Pump.Speed;", "nach Pump \r\nvon Pump \r\n$Pump.Speed (nach Tank)\r\n"},
        {"a reference at the very start", "$Pump.Speed = 1;", "nach Pump \r\n$Pump.Speed (von Tank)\r\nvon Pump \r\n"},
        {"an element name that runs to the end", "a = $Pump.Speed", ""},
        {"no dot before the end", "a = $Speed;", ""},
        {"the dot after the end", "a = $Speed; b.c = 1;", ""},
        {"a read without any assignment before it", "f($Pump.Speed);", ""},
        {"two references to one module keep their order", "$Pump.A = 1; b = $Pump.B;",
         "nach Pump \r\n$Pump.A (von Tank)\r\nvon Pump \r\n$Pump.B (nach Tank)\r\n"},
        {"two modules keep the order they were found in", "$Pump.A = $Valve.B;",
         "nach Pump \r\n$Pump.A (von Tank)\r\nnach Valve \r\nvon Pump \r\nvon Valve \r\n$Valve.B (nach Tank)\r\n"},
        {"an assignment behind the statement's end", "$Pump.A; x = 1;", ""},
        {"an assignment that no statement end follows reads", "x = 1; $Pump.A = 2",
         "nach Pump \r\nvon Pump \r\n$Pump.A (nach Tank)\r\n"},
        {"each reference of a statement by itself", "$Pump.A = $Valve.B; $Pump.C = 1; $Valve.D;",
         "nach Pump \r\n$Pump.A (von Tank)\r\n$Pump.C (von Tank)\r\nnach Valve \r\nvon Pump \r\n"
         "von Valve \r\n$Valve.B (nach Tank)\r\n$Valve.D (nach Tank)\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signalLinesOfCode(c.code, 0, "Tank"), c.lines) << c.name;
    }
}

TEST(SignalLines, RecordsCollectPerModule) {
    SignalLink chain("Pump", "a\r\n", "");
    // Valve is new and gets a record behind Pump. The next call finds Pump again and appends to
    // both of its texts, so "c" follows "a" and no second Pump heading appears.
    chain.add("Valve", "", "b\r\n");
    chain.add("Pump", "c\r\n", "d\r\n");
    std::string out;
    chain.writeNach(out);
    chain.writeVon(out);
    EXPECT_EQ(out, "nach Pump \r\na\r\nc\r\nnach Valve \r\nvon Pump \r\nd\r\nvon Valve \r\nb\r\n");
}

// verteilte.txt brackets every module, sub-modules one tab further in than their outer module.
TEST(SignalLines, TheTreeBracketsEveryModuleInTreeOrder) {
    Modul root("Root", nullptr);
    Modul* tank = root.appendChild(std::make_unique<Modul>("Tank", &root));
    // The closing line of a module comes after its sub-modules, so Valve is closed before Tank,
    // and Tank before Pump opens.
    tank->appendChild(std::make_unique<Modul>("Valve", tank));
    root.appendChild(std::make_unique<Modul>("Pump", &root));
    std::string out;
    writeBeginEndTree(root, out, 0);
    EXPECT_EQ(out, "Anfang Root \r\n"
                   "\tAnfang Tank \r\n"
                   "\t\tAnfang Valve \r\n"
                   "\t\tEnde Valve \r\n"
                   "\tEnde Tank \r\n"
                   "\tAnfang Pump \r\n"
                   "\tEnde Pump \r\n"
                   "Ende Root \r\n");
}

} // namespace
