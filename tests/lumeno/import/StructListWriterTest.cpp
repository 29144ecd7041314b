#include "lumeno/import/StructListWriter.h"
#include "interfaces/struct_list.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* dashes = "--------------------------------------------------------------------------------";

// The lines of the list after its banner, without their CR LF.
std::vector<std::string> linesAfterBanner(const std::string& text) {
    std::vector<std::string> lines;
    const std::size_t blank = text.find("\r\n\r\n");
    std::size_t start = blank == std::string::npos ? 0 : blank + 4;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The element lines: everything after the line of dashes.
std::vector<std::string> elementLines(const std::string& text) {
    std::vector<std::string> lines = linesAfterBanner(text);
    const auto dash = std::find(lines.begin(), lines.end(), dashes);
    return dash == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(dash + 1, lines.end());
}

// The size, sign, decimals and selection count of a hand-made element.
struct Shape {
    int16_t byteSize = 2;
    int16_t isSigned = 1;
    int32_t dez = 0;
    int32_t numSel = 2;
    // The embedded databases the element belongs to, bit 0 for database 1.
    uint16_t databases = 0;
};

// A tree of hand-made modules and elements; each element gets the next id.
class StructListWriterTest : public RunTest {
protected:
    Element* addNum(Modul& modul, const std::string& name, int16_t assignType, const std::string& assignString,
                    Shape shape = {}) {
        DNum* device = newDNum();
        device->setAttr("ID", platform::windows1252ToUtf16("N_" + name));
        device->dez = shape.dez;
        device->digits = 8;
        device->high = 100.0;
        ElementDef& def = definition(name, "N_" + name, shape, assignString);
        return place(modul, std::make_unique<ENum>(device, &def, assign(modul, assignType, assignString)));
    }

    Element* addBin(Modul& modul, const std::string& name, int16_t assignType, const std::string& assignString,
                    Shape shape = {1, 0, 0, 2}) {
        DBin* type = newDBin();
        type->setAttr("ID", "B_" + name);
        type->setAttr("NumSel", std::to_string(shape.numSel));
        ElementDef& def = definition(name, "B_" + name, shape, assignString);
        return place(modul, std::make_unique<EBin>(type, &def, assign(modul, assignType, assignString)));
    }

    std::string list(Modul& root) {
        StructListWriter writer(targets);
        return writer.listText(&root);
    }

    StructLstTargets targets;
    std::unique_ptr<Modul> root = std::make_unique<Modul>("Root", nullptr);

private:
    ElementDef& definition(const std::string& name, const std::string& deviceId, Shape shape,
                           const std::string& assignString) {
        auto def = std::make_unique<ElementDef>();
        def->name = name;
        def->deviceName = deviceId;
        def->byteSize = shape.byteSize;
        def->isSignedValue = shape.isSigned;
        def->comTypeD = shape.databases;
        def->assignString = assignString;
        def->contextPath = "MODULDEF/M/" + name;
        definitions_.push_back(std::move(def));
        return *definitions_.back();
    }
    static std::unique_ptr<Assign> assign(Modul& modul, int16_t type, const std::string& text) {
        return makeAssignKind(type, text, "", &modul);
    }
    Element* place(Modul& modul, std::unique_ptr<Element> element) {
        element->setElementId(nextId_++);
        return modul.appendElement(std::move(element));
    }

    std::vector<std::unique_ptr<ElementDef>> definitions_;
    int32_t nextId_ = 1;
};

TEST_F(StructListWriterTest, HeadRecordsComeRecordByRecordBeforeTheOneLineOfDashes) {
    auto first = std::make_unique<StructLstTarget>(32, 16, 120, 64);
    first->CtrID = "1";
    first->Param_align_corr = 2;
    first->Alignment = 4;
    auto second = std::make_unique<StructLstTarget>(16, 8, 80, 40);
    second->CtrID = "2";
    second->Proc_align_corr = 2;
    second->Alignment = 2;
    ASSERT_TRUE(targets.add(std::move(first)));
    ASSERT_TRUE(targets.add(std::move(second)));
    // A record of a controller already listed is not added again.
    auto again = std::make_unique<StructLstTarget>(1, 1, 1, 1);
    again->CtrID = "2";
    EXPECT_FALSE(targets.add(std::move(again)));

    const std::vector<std::string> lines = linesAfterBanner(list(*root));
    const std::vector<std::string> expected{"120 ParamLen", "64 ProcLen",         "16 FlagLen",        "32 IOLen",
                                            "1 CtrID",      "2 Param_align_corr", "0 Proc_align_corr", "4 Alignment",
                                            "80 ParamLen",  "40 ProcLen",         "8 FlagLen",         "16 IOLen",
                                            "2 CtrID",      "0 Param_align_corr", "2 Proc_align_corr", "2 Alignment",
                                            dashes};
    EXPECT_EQ(lines, expected);

    // The lines give the places in the root's images: the root's record leads, wherever its
    // target came in the exports (a mask that left the root's own export out adds it last).
    root->ctrId = "2";
    targets.markSeparatorDue();
    std::vector<std::string> rootFirst(expected.begin() + 8, expected.end() - 1);
    rootFirst.insert(rootFirst.end(), expected.begin(), expected.begin() + 8);
    rootFirst.push_back(dashes);
    EXPECT_EQ(linesAfterBanner(list(*root)), rootFirst);
}

TEST_F(StructListWriterTest, WithoutRecordsTheDashesFollowTheBannerOncePerWriting) {
    Modul* pump = root->appendChild(std::make_unique<Modul>("Pump", root.get()));
    addNum(*pump, "Limit", 1, "");
    const std::string text = list(*root);
    EXPECT_TRUE(text.starts_with("/*")) << text;
    const std::vector<std::string> lines = linesAfterBanner(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0], dashes);
    // Marked due again, as before the simulation export, the next writing has its own line.
    targets.markSeparatorDue();
    EXPECT_EQ(linesAfterBanner(list(*root)), lines);
}

TEST_F(StructListWriterTest, TypeColumnsFollowTheKindSignAndSize) {
    struct Case {
        bool numeric;
        int16_t size;
        int16_t isSigned;
        const char* columns;
    };
    const Case cases[] = {
        {true, 1, 1, "CHAR\t1"},  {true, 2, 1, "SHORT\t2"},   {true, 4, 1, "FLOAT\t4"},  {true, 8, 1, "DOUBLE\t8"},
        {true, 1, 0, "BYTE\t1"},  {true, 2, 0, "USHORT\t2"},  {true, 4, 0, "ULONG\t4"},  {true, 8, 0, "FLOAT\t4"},
        {false, 1, 1, "CHAR\t1"}, {false, 2, 1, "SHORT\t2"},  {false, 4, 1, "LONG\t4"},  {false, 8, 1, "BYTE\t1"},
        {false, 1, 0, "BYTE\t1"}, {false, 2, 0, "USHORT\t2"}, {false, 4, 0, "ULONG\t4"}, {false, 8, 0, "BYTE\t1"},
    };
    for (const Case& c : cases) {
        const Shape shape{c.size, c.isSigned, 0, 2};
        if (c.numeric) {
            addNum(*root, "V" + std::to_string(c.size), 1, "", shape);
        } else {
            addBin(*root, "V" + std::to_string(c.size), 1, "", shape);
        }
    }
    const std::vector<std::string> lines = elementLines(list(*root));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].substr(7, std::string(cases[i].columns).size() + 1), std::string(cases[i].columns) + "\t");
    }
}

TEST_F(StructListWriterTest, AssignTextsFollowTheAssignType) {
    Modul* pump = root->appendChild(std::make_unique<Modul>("Pump@2", root.get()));
    // The export gives the values their places; these are laid out by hand.
    const auto placed = [](Element* element) {
        element->getAssign()->setImagePlaced(true);
        return element->getAssign();
    };
    placed(addNum(*pump, "Limit", 1, "", {2, 1, 2, 0}))->setDataOffset(12);
    placed(addBin(*pump, "Run", 1, ""))->setDataOffset(12);
    addBin(*pump, "Switch", 6, "DI$$5");
    Assign* open = placed(addBin(*pump, "Open", 7, "CTR 3"));
    open->setIoIndex(3);
    open->setIoBit(2);
    placed(addNum(*pump, "Position", 8, "CTR 4", {2, 1, 1, 0}))->setIoIndex(4);
    addNum(*pump, "Setpoint", 9, "AO_SET");
    placed(addBin(*pump, "Ready", 16, "1 CTR FL_READY"))->setDataOffset(7);
    addBin(*pump, "Lamp", 16, "1 FL_LAMP");
    // Without CTR the model's text ("1" of a communicated flag, a name) is no offset: a value laid
    // out in its image is listed at its own member, as with CTR.
    placed(addBin(*pump, "Beacon", 16, "1"))->setDataOffset(8);
    placed(addNum(*pump, "Total", 24, "1", {2, 1, 1, 0}))->setDataOffset(10);
    placed(addNum(*pump, "Hours", 17, "M5", {2, 0, 0, 0}))->setDataOffset(14);
    // Values that the export gave no bytes of their own in the image (a global structure's member,
    // a module pointer's copy, an input without a row) name no place, whatever offset they carry.
    addNum(*pump, "Hidden", 1, "", {2, 1, 2, 0})->getAssign()->setDataOffset(40);
    addBin(*pump, "Unwired", 7, "CTR 5")->getAssign()->setIoIndex(1);
    addNum(*pump, "Unread", 8, "CTR 6", {2, 1, 1, 0})->getAssign()->setIoIndex(6);
    addBin(*pump, "Apart", 16, "1 CTR FL_APART")->getAssign()->setDataOffset(7);
    // An event names no image of the head: its model text stays, but never as a number a reader
    // would take for a place.
    addBin(*pump, "Alarm", 2, "1");
    addBin(*pump, "Notice", 2, "EV_NOTICE");

    const std::vector<std::string> expected{
        "000001\tSHORT\t2\tP0\tPAR\tRoot.Pump@2.Limit\t1.0000\t12,0.01",
        "000002\tBYTE\t1\tP0\tPAR\tRoot.Pump@2.Run\t1.0000\t12",
        "000003\tBYTE\t1\tM0\tDI\tRoot.Pump@2.Switch\t1.0000\tDI25",
        "000004\tBYTE\t1\tM0\tDO\tRoot.Pump@2.Open\t1.0000\t3/2",
        "000005\tSHORT\t2\tM0\tAI\tRoot.Pump@2.Position\t1.0000\t4,0.1",
        "000006\tSHORT\t2\tM0\tAO\tRoot.Pump@2.Setpoint\t1.0000\tAO_SET",
        "000007\tBYTE\t1\tM0\tFLAG\tRoot.Pump@2.Ready\t1.0000\t7",
        "000008\tBYTE\t1\tM0\tFLAG\tRoot.Pump@2.Lamp\t1.0000\t",
        "000009\tBYTE\t1\tM0\tFLAG\tRoot.Pump@2.Beacon\t1.0000\t8",
        "000010\tSHORT\t2\tM0\tPROCESS\tRoot.Pump@2.Total\t1.0000\t10,0.1",
        "000011\tUSHORT\t2\tP0\t_SYSTEM\tRoot.Pump@2.Hours\t1.0000\t14,1.0",
        "000012\tSHORT\t2\tP0\tPAR\tRoot.Pump@2.Hidden\t1.0000\t",
        "000013\tBYTE\t1\tM0\tDO\tRoot.Pump@2.Unwired\t1.0000\t",
        "000014\tSHORT\t2\tM0\tAI\tRoot.Pump@2.Unread\t1.0000\t",
        "000015\tBYTE\t1\tM0\tFLAG\tRoot.Pump@2.Apart\t1.0000\t",
        "000016\tBYTE\t1\tE0\tEVT\tRoot.Pump@2.Alarm\t1.0000\t",
        "000017\tBYTE\t1\tE0\tEVT\tRoot.Pump@2.Notice\t1.0000\tEV_NOTICE",
    };
    EXPECT_EQ(elementLines(list(*root)), expected);
}

// An input or output that is not on the controller keeps the model's text, unless that text reads
// as an offset: every reader would take it for the place of a row it does not have.
TEST_F(StructListWriterTest, AnInputsModelTextThatReadsAsAnOffsetIsNoAddress) {
    addBin(*root, "Wired", 6, "5");
    addBin(*root, "Labelled", 6, "DI_5");
    addNum(*root, "Measured", 8, "7,0.1", {2, 1, 1, 0});
    const std::vector<std::string> expected{
        "000001\tBYTE\t1\tM0\tDI\tRoot.Wired\t1.0000\t",
        "000002\tBYTE\t1\tM0\tDI\tRoot.Labelled\t1.0000\tDI_5",
        "000003\tSHORT\t2\tM0\tAI\tRoot.Measured\t1.0000\t",
    };
    EXPECT_EQ(elementLines(list(*root)), expected);
}

TEST_F(StructListWriterTest, LocalKeyConstantAndUncommunicatedFlagsAreNeverListed) {
    addNum(*root, "Scratch", 0, "");
    addNum(*root, "Key", 23, "1");
    addNum(*root, "Fixed", 25, "3");
    addBin(*root, "Hidden", 16, "0 FL_HIDDEN");
    addBin(*root, "Shown", 16, "1 FL_SHOWN");
    const std::vector<std::string> lines = elementLines(list(*root));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tRoot.Shown\t"), std::string::npos) << lines[0];
}

TEST_F(StructListWriterTest, InputsOfModulesWithGlobalDataAreListedOnlyWithEai) {
    Modul* global = root->appendChild(std::make_unique<Modul>("Global", root.get()));
    global->globalData = 1;
    addBin(*global, "Switch", 6, "DI_1");
    addNum(*global, "Limit", 1, "");
    EXPECT_EQ(elementLines(list(*root)).size(), 1u);
    systemSettings().eaiOption = 1;
    targets.markSeparatorDue();
    EXPECT_EQ(elementLines(list(*root)).size(), 2u);
}

TEST_F(StructListWriterTest, AnElementOfTheWrongKindIsReportedAndStillListed) {
    addNum(*root, "Switch", 6, "DI_1");
    addBin(*root, "Position", 8, "AI_1");
    const std::vector<std::string> lines = elementLines(list(*root));
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(reported(174, "Switch"));
    EXPECT_TRUE(reported(30, "Position"));
}

TEST_F(StructListWriterTest, TheListIsWrittenIntoTheProjectFolderOrTheExportEnds) {
    addNum(*root, "Limit", 1, "");
    StructListWriter writer(targets);
    ASSERT_TRUE(writer.write(root.get()));
    targets.markSeparatorDue();
    // The banner carries the time of writing, which may have moved on by a second.
    EXPECT_EQ(linesAfterBanner(dir.read("struct.lst")), linesAfterBanner(list(*root)));

    // A folder in the file's place: nothing can be written there.
    std::filesystem::remove(dir / "struct.lst");
    std::filesystem::create_directory(dir / "struct.lst");
    targets.markSeparatorDue();
    StructListWriter blocked(targets);
    EXPECT_FALSE(blocked.write(root.get()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "struct.lst"));
}

// A kind without a memory keyword of its own is listed with the plain "----"; the main program's
// reader knows no such kind and leaves the line out, saying so.
TEST_F(StructListWriterTest, AKindWithoutKeywordIsListedAndTheReaderRefusesIt) {
    Element* model = addNum(*root, "Model", 1, "");
    model->setAssign(std::make_unique<Assign>(int16_t{4}));
    addNum(*root, "Limit", 1, "");
    ASSERT_TRUE(StructListWriter(targets).write(root.get()));
    EXPECT_NE(dir.read("struct.lst").find("000001\tSHORT\t2\tM0\t----\tRoot.Model\t1.0000\t\r\n"), std::string::npos)
        << dir.read("struct.lst");

    std::vector<std::string> problems;
    const struct_list list(
        "struct.lst", nullptr,
        [&problems](const std::string& text, const std::string&, int16_t, int16_t) { problems.push_back(text); });
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].path, "Root.Limit");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unbekannte Art \"----\""), std::string::npos) << problems[0];
}

// The embedded databases of an element follow its address text directly, ascending; an element of
// none, or with a mask that is not positive as a 16-bit number, has none. The main program's reader
// keeps them in the address and still finds the element's place in front of them.
TEST_F(StructListWriterTest, TheEmbeddedDatabasesFollowTheAddress) {
    struct Case {
        uint16_t mask;
        const char* line;
    };
    const std::vector<Case> cases{
        {0x0000, "000001\tSHORT\t2\tP0\tPAR\tRoot.D0\t1.0000\t20,1.0"},
        {0x0005, "000002\tSHORT\t2\tP0\tPAR\tRoot.D1\t1.0000\t20,1.0;B1B3"},
        {0x01FF, "000003\tSHORT\t2\tP0\tPAR\tRoot.D2\t1.0000\t20,1.0;B1B2B3B4B5B6B7B8B9"},
        {0x0300, "000004\tSHORT\t2\tP0\tPAR\tRoot.D3\t1.0000\t20,1.0;B9"},
        {0x0200, "000005\tSHORT\t2\tP0\tPAR\tRoot.D4\t1.0000\t20,1.0;"},
        {0x8001, "000006\tSHORT\t2\tP0\tPAR\tRoot.D5\t1.0000\t20,1.0"},
    };
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        Shape shape;
        shape.databases = cases[k].mask;
        Assign* assign = addNum(*root, "D" + std::to_string(k), 1, "", shape)->getAssign();
        assign->setDataOffset(20);
        assign->setImagePlaced(true);
        expected.push_back(cases[k].line);
    }
    Element* bit = addBin(*root, "Bit", 16, "1 CTR FL_BIT", {1, 0, 0, 2, 0x0002});
    bit->getAssign()->setDataOffset(7);
    bit->getAssign()->setImagePlaced(true);
    expected.push_back("000007\tBYTE\t1\tM0\tFLAG\tRoot.Bit\t1.0000\t7;B2");
    ASSERT_TRUE(StructListWriter(targets).write(root.get()));
    EXPECT_EQ(elementLines(dir.read("struct.lst")), expected);
    const struct_list read("struct.lst", nullptr, [](const std::string& text, const std::string&, int16_t, int16_t) {
        ADD_FAILURE() << text;
    });
    ASSERT_EQ(read.entries().size(), cases.size() + 1);
    EXPECT_EQ(read.entries()[1].address, "20,1.0;B1B3");
    EXPECT_EQ(read.entries().back().address, "7;B2");
}

} // namespace
