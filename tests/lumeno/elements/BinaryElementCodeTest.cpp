// The binary element's C constants: its defines, its CEBin record linked to the module's previous
// record with its selection list, its description record and its template's texts, its initial
// value and its members.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/lumeno/elements/EBinTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

class BinaryElementCode : public BinaryElementTest {
protected:
    BinaryElementCode() {
        writer.setCurrentModul(&root, false);
        // Block 0 holds something else in an export; it is never shared.
        writer.writeCtrBinData(std::string(2, '\0'));
        writer.writeDocBinData(std::string(2, '\0'));
    }

    EBin& parameter(BinShape shape, const std::string& name) {
        shape.name = name;
        return makeBin(shape, std::make_unique<APar>("", nullptr));
    }
    std::string write(EBin& element, int globalData = 0) {
        std::string buffer = "stale";
        element.writeCConst(&writer, buffer, globalData, 0);
        return buffer;
    }
    std::string record(const EBin& element) const {
        const BinDataFile& file = writer.ctrBinData();
        const int32_t index = element.getAssign()->getBinDataIndex();
        return file.bytes().substr(static_cast<std::size_t>(index * file.alignment()), 20);
    }
    const std::string& eldef() const { return writer.sections().eldef; }

    Modul root{"Root", nullptr};
    CodeWriter writer;
};

// A parameter's record with the default settings: the first of a module links to NULL, the next to
// the one before; the selection list is " NULL", two blanks behind the size's comma.
TEST_F(BinaryElementCode, RecordsLinkAndEndInTheSelectionList) {
    systemSettings().ceOption = 1;
    EBin& first = parameter({}, "B1");
    EBin& second = parameter({}, "B2");
    EXPECT_EQ(write(first), "B1");
    EXPECT_EQ(write(second), "B2");
    const int32_t index = first.getAssign()->getBinDataIndex();
    EXPECT_NE(eldef().find("QL_CONST CEBin QL_MROM B1 = {{ETYPE_BIN,KSML_BIN_DATA(void, " + std::to_string(index) +
                           "), (CElement QL_MROM *)NULL}, (unsigned char QL_MRAM *)&((PAR).B1), 1,  NULL};\r\n"),
              std::string::npos)
        << eldef();
    EXPECT_NE(eldef().find("(CElement QL_MROM *)&B1}, (unsigned char QL_MRAM *)&((PAR).B2), 1,  NULL};\r\n"),
              std::string::npos)
        << eldef();
    EXPECT_EQ(writer.lastElementRecord, "&B2");
    EXPECT_NE(writer.sections().paramInit.find("(unsigned char)0"), std::string::npos);
}

// A constant gives its define once and nothing else; the first mailbox and the first event name
// theirs, and every one loses its usage flags, so that none gets a record.
TEST_F(BinaryElementCode, ConstantsMailboxesAndEvents) {
    BinShape shape;
    shape.defaultText = u"1";
    EBin& constant = makeBin(
        [&] {
            BinShape s = shape;
            s.name = "Mode";
            return s;
        }(),
        std::make_unique<AConst>("", "", nullptr));
    constant.getDefinition()->setOwnerDefName("Motor");
    constant.setStdVal();
    EXPECT_EQ(write(constant), "");
    ASSERT_NE(Define::find("CONST_Motor_Mode"), nullptr);
    EXPECT_EQ(Define::find("CONST_Motor_Mode")->data, "1");
    EXPECT_EQ(constant.getCAccessText(), "CONST_Motor_Mode");

    const struct {
        int16_t type;
        const char* define;
    } kinds[] = {{27, "QL_MAIL"}, {28, "QL_EVENT"}};
    for (const auto& kind : kinds) {
        BinShape first;
        first.name = std::string(kind.define) + "First";
        first.assignType = kind.type;
        BinShape second = first;
        second.name = std::string(kind.define) + "Second";
        EBin& one = makeBin(first);
        EBin& two = makeBin(second);
        one.addUseFlags(0x10);
        two.addUseFlags(0x10);
        write(one);
        write(two);
        ASSERT_NE(Define::find(kind.define), nullptr);
        EXPECT_EQ(Define::find(kind.define)->data, first.name);
        EXPECT_EQ(one.getUseFlags(), 0);
        EXPECT_EQ(two.getUseFlags(), 0);
    }
    EXPECT_EQ(eldef().find("CEBin"), std::string::npos) << eldef();
}

// The template's texts are entered once for all its elements while the gate is open; with the gate
// closed each element enters them again for the documentation and carries no target index.
TEST_F(BinaryElementCode, TemplateTextsOncePerTemplate) {
    systemSettings().ceOption = 1;
    EBin& first = parameter({}, "S1");
    const DBin* type = first.getType();
    EBin& second = keep(
        std::make_unique<EBin>(const_cast<DBin*>(type), first.getDefinition(), std::make_unique<APar>("", nullptr)));
    write(first);
    const int32_t entries = writer.ctrTexts() ? writer.ctrTexts()->getCount() : 0;
    const std::string firstRecord = record(first);
    write(second);
    EXPECT_EQ(writer.ctrTexts() ? writer.ctrTexts()->getCount() : 0, entries);
    // Selection and description text indices at 12 and 14.
    EXPECT_EQ(record(second).substr(12, 4), firstRecord.substr(12, 4));
    EXPECT_NE(firstRecord.substr(12, 2), "\0\0"s);

    // A closed gate: no controller texts of the template.
    systemSettings().ceOption = 0;
    systemSettings().embHmiRequired = 1;
    BinShape shape;
    shape.format = u"EX=1";
    EBin& closed = parameter(shape, "S3");
    write(closed);
    EXPECT_EQ(record(closed).substr(12, 4), "\0\0\0\0"s);
    EXPECT_EQ(closed.getType()->generated, 0);
}

// Identical records share a block; the record carries NumSel, the standard value and the width of
// the selection texts' first line.
TEST_F(BinaryElementCode, RecordFieldsAndSharing) {
    systemSettings().ceOption = 1;
    BinShape shape;
    shape.selections = {u"Stop", u"Running"};
    shape.defaultText = u"1";
    EBin& one = parameter(shape, "R1");
    one.setStdVal();
    write(one);
    const std::string bytes = record(one);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "\0\0\x01\0"s);
    EXPECT_EQ(static_cast<int>(bytes[16]), 2);
    EXPECT_EQ(static_cast<int>(bytes[17]), 1);
    EXPECT_EQ(static_cast<int8_t>(bytes[18]), 7);
    EXPECT_EQ(bytes[19], '\0');

    // Two elements of one template whose records are the same share the block.
    EBin& two = keep(std::make_unique<EBin>(const_cast<DBin*>(one.getType()), one.getDefinition(),
                                            std::make_unique<APar>("", nullptr)));
    two.setStdVal();
    write(two);
    EXPECT_EQ(two.getAssign()->getBinDataIndex(), one.getAssign()->getBinDataIndex());

    // A line ended by a written "\r" counts negative.
    BinShape columns;
    columns.selections = {u"Ab\\rcdef", u"X\\rY"};
    EBin& split = parameter(columns, "R3");
    write(split);
    EXPECT_EQ(static_cast<int8_t>(record(split)[18]), -2);
}

// With 32-bit text indices the record is 32 bytes and carries no line width.
TEST_F(BinaryElementCode, LongRecord) {
    systemSettings().ceOption = 1;
    systemSettings().ulong4Offsets = 1;
    EBin& element = parameter({}, "L1");
    write(element);
    const BinDataFile& file = writer.ctrBinData();
    const std::string bytes =
        file.bytes().substr(static_cast<std::size_t>(element.getAssign()->getBinDataIndex() * file.alignment()));
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(static_cast<int>(bytes[28]), 2);
    EXPECT_EQ(bytes[30], '\0');
}

// A multiselective element of 32 bits with EV asks for one pool variable per 32 bits and " NULL"
// beyond, up to QL_SELMAXSIZE; without the define the list is empty.
TEST_F(BinaryElementCode, SelectionList) {
    systemSettings().ceOption = 1;
    BinShape shape = bitsShape(32);
    shape.format = u"EV=1";
    EBin& bits = parameter(shape, "Bits");
    addDefine(Define("QL_SELMAXSIZE", "3", "", false));
    write(bits);
    EXPECT_NE(eldef().find("&((PAR).Bits), 4, (unsigned long QL_MRAM *)&G_ULong_0, (unsigned long QL_MRAM "
                           "*)&G_ULong_1,  NULL};\r\n"),
              std::string::npos)
        << eldef();
}

// Without the embedded display and without CEA the value address reads NULL; cast, size and list
// stay.
TEST_F(BinaryElementCode, NoAddressWithoutEmbeddedDisplay) {
    systemSettings().embHmiRequired = 0;
    systemSettings().ceAccess = 0;
    systemSettings().ceOption = 1;
    write(parameter({}, "N1"));
    EXPECT_NE(eldef().find("(CElement QL_MROM *)NULL}, (unsigned char QL_MRAM *)NULL, 1,  NULL};\r\n"),
              std::string::npos)
        << eldef();
}

// A digital input's record is named with a leading "_" and points at the IO table's value; its
// member is the IO pointer. Without a channel it has no row, so nothing of the table to point at.
TEST_F(BinaryElementCode, DigitalInputRecordAndMembers) {
    systemSettings().ceOption = 1;
    BinShape local;
    local.name = "Lid";
    EBin& lid = makeBin(local, std::make_unique<ADin>("1,0,NINV", "", nullptr));
    write(lid);
    EXPECT_NE(eldef().find("(unsigned char QL_MRAM *)NULL, 1,  NULL};\r\n"), std::string::npos) << eldef();
    EXPECT_EQ(lid.getCVariable(), "NULL");
    BinShape shape;
    shape.name = "Door";
    EBin& door = makeBin(shape, std::make_unique<ADin>("CTR1,2,NINV,0,0,6,7", "", nullptr));
    EXPECT_EQ(write(door), "Door");
    EXPECT_NE(eldef().find("QL_CONST CEBin QL_MROM _Root_Door = {{ETYPE_BIN"), std::string::npos) << eldef();
    EXPECT_NE(eldef().find("&(Root_Door->act), 1,  NULL};\r\n"), std::string::npos) << eldef();
    EXPECT_EQ(writer.lastElementRecord, "&_Root_Door");
    EXPECT_NE(writer.projectIo().find("extern QL_CONST CEBin QL_MROM _Root_Door;\r\n"), std::string::npos);
    EXPECT_EQ(door.getCVariable(), "Root_Door");
}

// The first mailbox and the first event of the project create their object, named after the
// element, with the standard value as its handle, and read its state into the module's flag
// member; a later one of the same kind creates nothing.
TEST_F(BinaryElementCode, TheFirstMailboxAndEventCreateTheirObjects) {
    Modul pump("Pump", nullptr);
    writer.setCurrentModul(&pump, false);
    struct Case {
        int16_t type;
        std::string name;
        std::string create;
        std::string state;
    };
    const Case cases[] = {
        {27, "Box", "\tBox = QLMailCreate(Box,1);\r\n", "\tFlag->Pump_Box = QLMailStat(Box);\r\n"},
        {27, "Box2", "", ""},
        {28, "Evt", "\tEvt = QLEventCreate(Evt,1);\r\n", "\tFlag->Pump_Evt = QLEventStat(Evt);\r\n"},
        {28, "Evt2", "", ""},
    };
    std::string creates = writer.ioTables().semaphoreCreateFunction();
    std::string states = writer.ioTables().semaphoreStateFunction();
    for (const Case& c : cases) {
        BinShape shape;
        shape.name = c.name;
        shape.assignType = c.type;
        shape.defaultText = u"1";
        EBin& element = makeBin(shape);
        element.setStdVal();
        write(element);
        creates += c.create;
        states += c.state;
        EXPECT_EQ(writer.ioTables().semaphoreCreateFunction(), creates) << c.name;
        EXPECT_EQ(writer.ioTables().semaphoreStateFunction(), states) << c.name;
    }
}

// A remanent definition's element is saved before a power failure and restored after it with bit
// 0x80 set; an old state's flag is cleared instead and not saved. Other elements add nothing.
TEST_F(BinaryElementCode, RemanentElementsAddTheirSaveAndRestoreLines) {
    struct Case {
        std::string name;
        int16_t remanent;
        std::string restore;
        std::string save;
    };
    const Case cases[] = {
        {"Run", 1, "\t_FLAG.Run = (*(unsigned char QL_MRAM *)(c + 8)) | 0x80;\r\n",
         "\t*(unsigned char QL_MRAM *)(c + 8) = _FLAG.Run;\r\n"},
        {"M_OldStat_", 1, "\t_FLAG.M_OldStat_= 0;\r\n", ""},
        {"Idle", 0, "", ""},
    };
    for (const Case& c : cases) {
        CodeWriter fresh;
        fresh.setCurrentModul(&root, false);
        const std::string restore = fresh.ioTables().restoreFunction();
        const std::string save = fresh.ioTables().saveFunction();
        BinShape shape;
        shape.name = c.name;
        shape.assignType = 16;
        EBin& element = makeBin(shape);
        element.getDefinition()->setRemanent(c.remanent);
        std::string buffer;
        element.writeCConst(&fresh, buffer, 0, 0);
        EXPECT_EQ(fresh.ioTables().restoreFunction(), restore + c.restore) << c.name;
        EXPECT_EQ(fresh.ioTables().saveFunction(), save + c.save) << c.name;
    }
}

// An element that nothing uses and nothing asks for leaves its record out and is counted as left
// out; EX=1 asks for it.
TEST_F(BinaryElementCode, ElementsLeftOutAreCounted) {
    EBin& unused = parameter({}, "U1");
    BinShape asked;
    asked.format = u"EX=1";
    EBin& wanted = parameter(asked, "U2");
    const int32_t emitted = writer.statistics().binaryCount();
    const int32_t leftOut = writer.statistics().binaryNotEmittedCount();
    EXPECT_EQ(write(unused), "U1");
    EXPECT_EQ(write(wanted), "U2");
    EXPECT_EQ(writer.statistics().binaryNotEmittedCount(), leftOut + 1);
    EXPECT_EQ(writer.statistics().binaryCount(), emitted + 1);
    EXPECT_EQ(eldef().find("CEBin QL_MROM U1 ="), std::string::npos) << eldef();
    EXPECT_NE(eldef().find("CEBin QL_MROM U2 ="), std::string::npos) << eldef();
}

// An element joins the embedded databases that its ComType D bits name, under the index given;
// without D it joins none.
TEST_F(BinaryElementCode, ElementsJoinTheDatabasesOfTheirDMask) {
    EBin& listed = parameter({}, "Db");
    listed.getDefinition()->comTypeD = 0x5;
    listed.takeComTypeFrom(*listed.getDefinition());
    EBin& plain = parameter({}, "Plain");
    writer.setModulPath("Root");
    listed.addToGroupTable(writer, 3);
    plain.addToGroupTable(writer, 3);
    EXPECT_EQ(writer.getEmbDatabaseList().writeAll(), "\t\t{(CElement QL_MROM*)&Db, 3, 3},\r\n"
                                                      "\t\t{(CElement QL_MROM*)&Db, 1, 3},\r\n");
}

} // namespace
