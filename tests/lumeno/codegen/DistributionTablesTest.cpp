// The communication distribution of an export: its groups, collected from the module tree, and the
// files distrib.h and distrib.c that copy each group's values.

#include "lumeno/codegen/DistribNode.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using targetfiles::banner;
using targetfiles::TargetFilesTest;

const std::string includes = "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n#include \"distrib.h\"\r\n";
const std::string stars = "/" + std::string(56, '*') + "\r\n";
const std::string closingStars = " " + std::string(56, '*') + "/\r\n";

class DistributionTables : public TargetFilesTest {
protected:
    const Element* element() {
        elements.push_back(std::make_unique<Element>("E", 2, nullptr));
        return elements.back().get();
    }
    std::string header() const { return file("distrib.h"); }
    std::string source() const { return file("distrib.c"); }
    bool holds(const std::string& text, const std::string& part) const { return text.find(part) != std::string::npos; }
    // "<type>_<label>: <member>, ..." of each group, the newest first.
    static std::vector<std::string> groups(const DistribList& list) {
        std::vector<std::string> texts;
        for (const DistribNode* group = list.first(); group; group = group->next()) {
            std::string text = group->comType() + "_" + DistribNode::kindLabel(group->kind()) + ":";
            for (const DistribNode::Member& member : group->members()) {
                text += " " + member.name + "/" + std::to_string(member.memberType);
            }
            texts.push_back(text);
        }
        return texts;
    }

    std::vector<std::unique_ptr<Element>> elements;
};

TEST_F(DistributionTables, NoGroupWritesTheGuardAndTheIncludesAlone) {
    ASSERT_TRUE(DistribList().writeDistribFiles());
    EXPECT_EQ(header(), banner + "#ifndef ___distrib___\r\n#define ___distrib___\r\n#include "
                                 "\"qlnum.h\"\r\nQL_PACK_BEGIN\r\nQL_PACK_END\r\n#endif //___distrib___\r\n");
    EXPECT_EQ(source(), banner + includes);
}

// System data stay out; inputs, outputs, flags and process data fold into one group with their own
// type; every other type is a group of its own, labelled by its number; nothing without an element.
TEST_F(DistributionTables, AssignTypesFoldIntoGroups) {
    DistribList list;
    const int16_t types[] = {17, 1, 6, 16, 24, 31, 25, 3};
    for (const int16_t type : types) {
        list.addDistribEntry("a", type, "T" + std::to_string(type), element(), 0, "short");
    }
    list.addDistribEntry("a", 1, "Lost", nullptr, 0, "short");
    EXPECT_EQ(groups(list), (std::vector<std::string>{"a_3: T3/0", "a_25: T25/0",
                                                      "a_Burstblock: T6/6 T16/16 T24/24 T31/31", "a_Parameter: T1/0"}));
}

// A digital input and a flag of one letter share the folded group: the input is read with di_test
// and not written back, the flag goes both ways; the input leaves nothing in _recv.
TEST_F(DistributionTables, AnInputAndAFlagShareTheFoldedGroup) {
    DistribList list;
    list.addDistribEntry("a", 16, "Ready", element(), 0, "unsigned char");
    list.addDistribEntry("a", 6, "Pump1_Alarm", element(), 3, "short");
    ASSERT_TRUE(list.writeDistribFiles());
    EXPECT_EQ(header(),
              banner +
                  "#ifndef ___distrib___\r\n#define ___distrib___\r\n#include \"qlnum.h\"\r\nQL_PACK_BEGIN\r\n"
                  "\r\n\r\n\r\n\r\n\r\n\r\n" +
                  stars + " * Structure for communication type a and assign Burstblock \r\n" + closingStars +
                  "typedef struct {\r\n\tunsigned char\tcom_Ready;\r\n\tshort\tcom_Pump1_Alarm;\r\n"
                  "} ComTab_a_Burstblock;\r\n\r\n" +
                  stars + " * Copy-functions for communication type a and assign Burstblock \r\n" + closingStars +
                  "void CopyTab_a_Burstblock_send(ComTab_a_Burstblock *comtab);\r\n"
                  "void CopyTab_a_Burstblock_recv(ComTab_a_Burstblock *comtab);\r\n"
                  "QL_PACK_END\r\n#endif //___distrib___\r\n");
    EXPECT_EQ(source(), banner + includes + "\r\n\r\n\r\n\r\n\r\n\r\n" + stars +
                            " * Copy-functions for communication type a and assign Burstblock \r\n" + closingStars +
                            "void CopyTab_a_Burstblock_send(ComTab_a_Burstblock *comtab)\r\n{\r\n"
                            "\tcomtab->com_Ready = Flags.Ready;\r\n"
                            "\tcomtab->com_Pump1_Alarm = di_test(&tab_e_di[3]);\r\n}\r\n\r\n"
                            "void CopyTab_a_Burstblock_recv(ComTab_a_Burstblock *comtab)\r\n{\r\n"
                            "\tFlags.Ready = comtab->com_Ready;\r\n}\r\n\r\n\r\n");
}

// Inputs among the written-back members leave no tab behind: each statement of _recv stands one
// tab in, however many inputs come before it, and the closing brace stands at the line's start.
TEST_F(DistributionTables, ReceiveLinesKeepOneIndentation) {
    DistribList list;
    const int16_t types[] = {6, 8, 10, 16, 6, 8, 7, 10, 24, 8};
    for (std::size_t i = 0; i < std::size(types); ++i) {
        list.addDistribEntry("b", types[i], "M" + std::to_string(i), element(), static_cast<int16_t>(i), "short");
    }
    ASSERT_TRUE(list.writeDistribFiles());
    const std::string text = source();
    const std::size_t open = text.find("_recv(ComTab_b_Burstblock *comtab)\r\n{\r\n");
    ASSERT_NE(open, std::string::npos) << text;
    const std::size_t bodyStart = text.find("{\r\n", open) + 3;
    const std::string body = text.substr(bodyStart, text.find("}\r\n", bodyStart) - bodyStart);
    EXPECT_EQ(body, "\tFlags.M3 = comtab->com_M3;\r\n\tdo_write(&tab_e_do[6],comtab->com_M6);\r\n"
                    "\tProcess.M8 = comtab->com_M8;\r\n");
}

// The groups stand newest first in both files; their members in the order added.
TEST_F(DistributionTables, GroupsInReverseOrderMembersInOrder) {
    DistribList list;
    list.addDistribEntry("a", 1, "P1", element(), 0, "short");
    list.addDistribEntry("c", 1, "P2", element(), 0, "short");
    list.addDistribEntry("a", 1, "P3", element(), 0, "short");
    ASSERT_TRUE(list.writeDistribFiles());
    for (const std::string& text : {header(), source()}) {
        const std::size_t c = text.find("communication type c");
        const std::size_t a = text.find("communication type a");
        EXPECT_LT(c, a);
        EXPECT_NE(a, std::string::npos);
    }
    EXPECT_TRUE(holds(source(), "{\r\n\tcomtab->com_P1 = ParamEd.P1;\r\n\tcomtab->com_P3 = ParamEd.P3;\r\n}"));
    EXPECT_TRUE(holds(source(), "{\r\n\tParamEd.P1 = comtab->com_P1;\r\n\tParamEd.P3 = comtab->com_P3;\r\n}"));
}

// Inside an independent module the member takes the instance number in place of the global
// structure, and the copy reaches the element through the structure.
TEST_F(DistributionTables, AnIndependentModulesNames) {
    DistribList list;
    list.addDistribEntry("B1", 1, "Pump__Global[1]._Speed", element(), 0, "short");
    list.addDistribEntry("B1", 1, "Pump__Global[1].Sub__Level", element(), 0, "long");
    list.addDistribEntry("B1", 24, "Pump__Global[0]._Flow", element(), 0, "short");
    ASSERT_TRUE(list.writeDistribFiles());
    EXPECT_TRUE(holds(header(), "\tshort\tcom_Pump1_Speed;\r\n\tlong\tcom_Pump1Sub__Level;\r\n"));
    EXPECT_TRUE(holds(source(), "\tcomtab->com_Pump1_Speed = Pump__Global[1].Speed;\r\n"
                                "\tcomtab->com_Pump1Sub__Level = Pump__Global[1].Sub__Level;\r\n"));
    EXPECT_TRUE(holds(source(), "\tPump__Global[1].Speed = comtab->com_Pump1_Speed;\r\n"));
    EXPECT_TRUE(holds(source(), "\tcomtab->com_Pump0_Flow = Pump__Global[0].Flow;\r\n"));
}

// Members of a type without a copy rule, and texts, keep their place in the structure and are not
// copied, so that distrib.c compiles; the C of every rule compiles against the run-time.
TEST_F(DistributionTables, EveryKindCompiles) {
    if (std::system("command -v gcc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gcc";
    }
    DistribList list;
    list.addDistribEntry("a", 1, "Speed", element(), 0, "short");
    list.addDistribEntry("a", 1, "Label", element(), 0, "char", true);
    const int16_t folded[] = {6, 7, 8, 9, 10, 16, 21, 24};
    for (const int16_t type : folded) {
        list.addDistribEntry("B2", type, "M" + std::to_string(type), element(), 1, "long");
    }
    list.addDistribEntry("C9", 25, "Limit", element(), 0, "short");
    ASSERT_TRUE(list.writeDistribFiles());
    EXPECT_TRUE(holds(header(), "\tchar\tcom_Label;\r\n"));
    EXPECT_FALSE(holds(source(), "com_Label ="));
    EXPECT_TRUE(holds(source(), "void CopyTab_C9_25_send(ComTab_C9_25 *comtab)\r\n{\r\n}\r\n"));
    EXPECT_TRUE(holds(source(), "\tao_write(&tab_e_ao[1],comtab->com_M9);\r\n"));
    // The option header packs what the generated headers declare between its two words.
    dir.write("qlnum.h", "#define QL_PACK_BEGIN\n#define QL_PACK_END\n");
    dir.write("source.h", "typedef struct { short Speed; char Label[21]; } PARAM;\n"
                          "typedef struct { long M16; } FLAG;\ntypedef struct { long M24; } QL_PROC;\n"
                          "typedef struct { short s; } SYSTEM;\n");
    const std::string command = "gcc -c -std=c99 -Wall -Werror -I '" + dir.path().string() +
                                "' -I '" FIXTURES_DIR "/target-runtime' '" + (dir / "distrib.c").string() + "' -o '" +
                                (dir / "x.o").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << source();
}

// A file that cannot be made is named: without distrib.h nothing is written, without distrib.c the
// header keeps its guard alone.
TEST_F(DistributionTables, FilesThatCannotBeMadeAreReported) {
    DistribList list;
    list.addDistribEntry("a", 1, "Speed", element(), 0, "short");
    std::filesystem::create_directory(dir / "distrib.h");
    EXPECT_FALSE(list.writeDistribFiles());
    EXPECT_TRUE(reportedUnwritten("distrib.h"));
    EXPECT_FALSE(std::filesystem::exists(dir / "distrib.c"));

    std::filesystem::remove(dir / "distrib.h");
    std::filesystem::create_directory(dir / "distrib.c");
    EXPECT_FALSE(list.writeDistribFiles());
    EXPECT_TRUE(reportedUnwritten("distrib.c"));
    EXPECT_EQ(header(), banner + "#ifndef ___distrib___\r\n#define ___distrib___\r\n#include "
                                 "\"qlnum.h\"\r\nQL_PACK_BEGIN\r\nQL_PACK_END\r\n#endif //___distrib___\r\n");
}

// The walk over the module tree: root elements by their name, a sub-module's under its C name, an
// independent module's through its global structure; letters "c" and "a" make two groups.
TEST_F(DistributionTables, TheModuleTreeWalk) {
    Modul root{"Root", u"", u"System", nullptr, nullptr};
    std::vector<std::unique_ptr<ElementDef>> definitions;
    const auto add = [&](Modul& modul, const std::string& name, const std::string& letters) {
        definitions.push_back(std::make_unique<ElementDef>());
        ElementDef& def = *definitions.back();
        def.name = name;
        def.comTypeLetters = letters;
        modul.appendElement(std::make_unique<Element>(&def, std::make_unique<APar>("", nullptr)));
    };
    add(root, "Speed", "ca");
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", u"", u"", &root, nullptr));
    add(*pump, "Level", "a");
    Modul* doser = root.appendChild(std::make_unique<Modul>("Doser", u"", u"", &root, nullptr));
    doser->smType = 1;
    add(*doser, "Reserve", "a");
    DistribList list;
    root.collectComDistribution(list);
    EXPECT_EQ(groups(list),
              (std::vector<std::string>{"c_Parameter: Speed/0",
                                        "a_Parameter: Speed/0 Pump_Level/0 Doser__Global[0]._Reserve/0"}));
}

// Inside an independent module the copy reaches the member that the export declared in the module's
// global structure for the element; an element that got no member keeps its place in the table,
// is not copied, and is named in a warning.
TEST_F(DistributionTables, AnIndependentModulesValuesAsItsStructureDeclaresThem) {
    Modul root{"Root", u"", u"System", nullptr, nullptr};
    Modul* doser = root.appendChild(std::make_unique<Modul>("Doser", u"", u"", &root, nullptr));
    doser->smType = 1;
    std::vector<std::unique_ptr<ElementDef>> definitions;
    const auto add = [&](const std::string& name, const std::string& member) {
        definitions.push_back(std::make_unique<ElementDef>());
        definitions.back()->name = name;
        definitions.back()->comTypeLetters = "a";
        Element* added = doser->appendElement(
            std::make_unique<Element>(definitions.back().get(), std::make_unique<APar>("", nullptr)));
        added->setGlobalStructMember(member);
    };
    add("Reserve", "Doser_Reserve");
    add("Mode", "");
    DistribList list;
    root.collectComDistribution(list);
    EXPECT_EQ(groups(list),
              (std::vector<std::string>{"a_Parameter: Doser__Global[0]._Doser_Reserve/0 Doser__Global[0]._Mode/0"}));
    ASSERT_TRUE(list.writeDistribFiles());
    EXPECT_TRUE(holds(header(), "\tcom_Doser0_Doser_Reserve;\r\n")) << header();
    EXPECT_TRUE(holds(header(), "\tcom_Doser0_Mode;\r\n")) << header();
    EXPECT_TRUE(holds(source(), "{\r\n\tcomtab->com_Doser0_Doser_Reserve = Doser__Global[0].Doser_Reserve;\r\n}"))
        << source();
    EXPECT_TRUE(holds(source(), "{\r\n\tDoser__Global[0].Doser_Reserve = comtab->com_Doser0_Doser_Reserve;\r\n}"))
        << source();
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& line) {
        return line.find("Elem(Doser__Global[0]._Mode) : no value in the global structure") != std::string::npos;
    }));
}

} // namespace
