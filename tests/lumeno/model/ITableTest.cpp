/*
 * Checks how the entries of a model's ITABLE section change single elements and modules of the
 * built tree, while other instances of the same definition keep their values. Most tests put an
 * entry into a small XML model, import it, let the factory build the tree and then read the
 * affected instance and the messages. Two tests leave the import out and work directly on the
 * table entries and on the replacement of path references. The tree, mode flags and messages are
 * global, so a case holds its own run in a Built object for as long as it reads the tree.
 */
#include "lumeno/model/ITable.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Root with MyPar, the analog input Temp and Unit; Unit with three motors, each with Speed.
std::string model(const std::string& itable) {
    // The entries stand before MODULDEF, so they are read before the definitions their paths refer
    // to and can only be applied once the tree exists. Motor[3] becomes three instances called
    // Motor, Motor2 and Motor3.
    return R"(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="1" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <ITABLE>)" +
           itable +
           R"(</ITABLE>
  <MODULDEF>
    <MODUL DID="10" ID="System" Info="Plant">
      <ELEMENT DID="11" Name="MyPar" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="13" Name="Temp" ID="TLevel" AssignType="AI" AssignString="CTR3,0,1,2,10.5,20" Cali="0"/>
      <SUBMODUL DID="12" Name="Unit" ID="Unit" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="Unit">
      <SUBMODUL DID="21" Name="Motor[3]" ID="Motor" SmType="0"/>
    </MODUL>
    <MODUL DID="30" ID="Motor">
      <ELEMENT DID="31" Name="Speed" ID="TLevel" AssignType="PAR" Desc="Speed" CF="E1 X2 P3"/>
    </MODUL>
  </MODULDEF>
</MODEL>
)";
}

class ITableTest : public RunTest {
protected:
    // Only the file is prepared here. Language and mode flags are set in Built, after its new run
    // has begun.
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // A fresh run for each case: imports the model with `itable` and builds its tree.
    struct Built {
        explicit Built(ITableTest& test, const std::string& itable) : run(test.lineSink) {
            errHandler().setSystemLanguage(1);
            // The flags are set ahead of both the import and the factory.
            setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
            test.dir.write("modul.xml", model(itable));
            ImportXml importer;
            // An ASSERT cannot be used in a constructor because it returns. A failed import is
            // recorded here and the build goes on.
            EXPECT_EQ(importer.readFile("modul.xml"), 0);
            factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
            result = factory->CreateSystem(u"Title");
        }
        // Declared before the factory: members are destroyed in reverse order, so the factory goes
        // first, while its run still exists.
        CaseRun run;
        std::unique_ptr<Factory> factory;
        // Stays at -1 until CreateSystem has answered, so 0 can only come from a finished call.
        int result = -1;
    };

    // The messages of the settings table.
    static std::vector<std::string> tableMessages() {
        std::vector<std::string> out;
        // Keeps the messages whose line contains ITABLE and cuts off the place in front of the
        // bar. In a line without a bar, npos + 1 wraps to 0 and the whole line is kept.
        for (const std::string& line : sentMessages()) {
            if (line.find("ITABLE") != std::string::npos) {
                out.push_back(line.substr(line.find('|') + 1));
            }
        }
        return out;
    }

    static Modul* modul(const std::string& path) { return runModel().root->findArrayInstance(path); }
    // Takes an instance name such as Motor2, not the index form used in the table's entries.
    static Element* speed(const std::string& motor) {
        return modul("Unit")->findArrayInstance(motor)->findOwnElement("Speed");
    }
};

TEST_F(ITableTest, AnElementEntryChangesTheElementItsPathNames) {
    struct Case {
        const char* name;
        std::string itable;
        // Descriptions of Motor, Motor2, Motor3's Speed and of MyPar.
        std::vector<std::u16string> descriptions;
        std::vector<std::string> messages;
    };
    // The index in an entry counts from 0, but the instance names count from 1 and the first has
    // no number: Motor[2] is Motor3 and Motor[1] is Motor2. MyPar has no description in the model,
    // so its name is expected in that place until an entry sets one.
    const Case cases[] = {
        {"index 2 is the third motor",
         R"(<INSTANCE DID="90" Name="Unit,Motor[2],Speed" Desc="Fast"/>)",
         {u"Speed", u"Speed", u"Fast", u"MyPar"},
         {}},
        {"index 1 is the second motor",
         R"(<INSTANCE DID="90" Name="Unit,Motor[1],Speed" Desc="Fast"/>)",
         {u"Speed", u"Fast", u"Speed", u"MyPar"},
         {}},
        {"a bare name is the root's element",
         R"(<INSTANCE DID="90" Name="MyPar" Desc="Mine"/>)",
         {u"Speed", u"Speed", u"Speed", u"Mine"},
         {}},
        {"a missing module skips the entry silently",
         R"(<INSTANCE DID="90" Name="Unit,Pump,Speed" Desc="Fast"/><INSTANCE DID="91" Name="MyPar" Desc="Mine"/>)",
         {u"Speed", u"Speed", u"Speed", u"Mine"},
         {}},
        {"a missing element is reported and the next entry applies",
         R"(<INSTANCE DID="90" Name="Unit,Motor[2],Nope" Desc="Fast"/><INSTANCE DID="91" Name="MyPar" Desc="Mine"/>)",
         {u"Speed", u"Speed", u"Speed", u"Mine"},
         {"Element Nope not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built(*this, c.itable);
        // A missing element leaves no pending link that would end the build.
        ASSERT_EQ(built.result, 0);
        // All four are compared in each case, so an entry that also reached a neighbour would be
        // noticed.
        const std::vector<std::u16string> descriptions{speed("Motor")->getRawDesc(), speed("Motor2")->getRawDesc(),
                                                       speed("Motor3")->getRawDesc(),
                                                       runModel().root->findOwnElement("MyPar")->getRawDesc()};
        EXPECT_EQ(descriptions, c.descriptions);
        EXPECT_EQ(tableMessages(), c.messages);
    }
}

TEST_F(ITableTest, OnlyTheAttributesAnEntryCarriesChangeTheCommunication) {
    struct Case {
        const char* name;
        std::string attributes;
        uint16_t e, x, b, protocol;
        std::string sim;
        bool onController;
    };
    // The definition's CF "E1 X2 P3" comes back as 1, 2 and 4, which fits a mask with bit n-1 set
    // for the number n. A CF in the entry replaces all the masks together, even when it is empty,
    // whereas an entry without CF leaves them alone. "---" is the simulation text when none was
    // given.
    const Case cases[] = {
        {"description only", R"(Desc="Fast")", 1, 2, 0, 4, "---", false},
        {"own ComType", R"(CF="B1")", 0, 0, 1, 0, "---", false},
        {"empty ComType", R"(CF="")", 0, 0, 0, 0, "---", false},
        {"Sim only", R"(Sim="5")", 1, 2, 0, 4, "5", false},
        {"assign string only", R"(AssignString="CTR 5")", 1, 2, 0, 4, "---", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry addresses Motor[2], so Motor3 is the element to look at and Motor2 the one
        // that must not change.
        Built built(*this, R"(<INSTANCE DID="90" Name="Unit,Motor[2],Speed" )" + c.attributes + "/>");
        ASSERT_EQ(built.result, 0);
        const Element& element = *speed("Motor3");
        EXPECT_EQ(element.getComTypeE(), c.e);
        EXPECT_EQ(element.getComTypeX(), c.x);
        EXPECT_EQ(element.getComTypeB(), c.b);
        // The lines below read through this pointer, so the case has to end here if it is null.
        ASSERT_NE(element.getAssign(), nullptr);
        EXPECT_EQ(element.getAssign()->getProtocolMask(), c.protocol);
        EXPECT_EQ(element.getAssign()->getSimText(), c.sim);
        EXPECT_EQ(element.getAssign()->isOnController(), c.onController);
        // The elements with an X mask follow the new masks.
        EXPECT_EQ(std::count(elementState().comTypeXElements.begin(), elementState().comTypeXElements.end(), &element),
                  c.x != 0 ? 1 : 0);
        // The other instances keep their definition's masks.
        EXPECT_EQ(speed("Motor2")->getComTypeE(), 1);
    }
}

// A CANOPEN assign string gives a flag, parameter, system or process element an object of the
// controller's dictionary; other kinds are refused, and keep none.
TEST_F(ITableTest, ACanOpenAssignStringMakesTheElementsObject) {
    struct Case {
        const char* name;
        std::string attributes;
        const char* element;
        bool hasObject;
        uint16_t index, subIndex;
        uint8_t isPdo;
        // The definition then carries the SDO index members.
        uint8_t sdoOnly;
        std::vector<std::string> messages;
    };
    // The first parameter is reached by SDO alone. The second is mapped by its CF as well, which
    // sets isPdo and leaves the definition's mark at 0. The analog input is refused with a
    // message, so its numbers are not compared.
    const Case cases[] = {
        {"a parameter by SDO",
         R"(Name="MyPar" AssignString="CANOPEN:0x2002,1,CO_READ_PERM")",
         "MyPar",
         true,
         0x2002,
         1,
         0,
         1,
         {}},
        {"a parameter mapped into a transmit PDO",
         R"(Name="MyPar" AssignString="CANOPEN:0x2100,2,CO_READ_PERM" CF="C1w.0")",
         "MyPar",
         true,
         0x2100,
         2,
         1,
         0,
         {}},
        {"an analog input",
         R"(Name="Temp" AssignString="CANOPEN:0x2002,1,CO_READ_PERM")",
         "Temp",
         false,
         0,
         0,
         0,
         0,
         {"CANOpen only allowed for FLAG, PROC, PAR and SYS elements"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built(*this, R"(<INSTANCE DID="90" )" + c.attributes + "/>");
        ASSERT_EQ(built.result, 0);
        const Element& element = *runModel().root->findOwnElement(c.element);
        ASSERT_NE(element.getAssign(), nullptr);
        // This holds for the refused input too: only the object is withheld.
        EXPECT_TRUE(element.getAssign()->isCommunicated());
        const CanOpenEntry* object = element.getAssign()->getCanOpenEntry();
        ASSERT_EQ(object != nullptr, c.hasObject);
        // Bit 0x100 of the use flags must agree with the presence of the object.
        EXPECT_EQ((element.getUseFlags() & 0x100) != 0, c.hasObject);
        if (object) {
            EXPECT_EQ(object->index, c.index);
            EXPECT_EQ(object->subIndex, c.subIndex);
            EXPECT_EQ(object->isPdo, c.isPdo);
        }
        // The mark sits on the definition, not on the element that the entry names.
        EXPECT_EQ(element.getDefinition()->pointerMark, c.sdoOnly);
        EXPECT_EQ(tableMessages(), c.messages);
    }
}

TEST_F(ITableTest, AFormatStringSetsTheStandardValueAgain) {
    Built built(*this, R"(<INSTANCE DID="90" Name="Unit,Motor[1],Speed" FormatString="SV=7"/>)");
    ASSERT_EQ(built.result, 0);
    // "SV=7" has to arrive both as text and as a number, since the element keeps the two
    // separately.
    EXPECT_EQ(speed("Motor2")->getSvText(), u"7");
    EXPECT_EQ(speed("Motor2")->getStdValue(), 7.0);
    // Motor3 comes from the same definition and must not take over the value.
    EXPECT_NE(speed("Motor3")->getStdValue(), 7.0);
    // The element and its definition point at their own places again.
    EXPECT_EQ(speed("Motor2")->getDefinition()->contextPath.find("ITABLE"), std::string::npos);
}

TEST_F(ITableTest, AModuleEntrySetsTheModuleAndReportsWhatATargetLacks) {
    struct Case {
        const char* name;
        std::string itable;
        int16_t smType;
        std::string ctrId;
        // The export turns the entry's PTL ("_" keeps the outer list out) into the module's entries.
        std::vector<std::string> ptlEntries;
        std::string ctrDir;
        std::vector<std::string> messages;
    };
    // Without SmType the entry is reported and its CtrID is not taken over. With type 2 the type
    // is set even though id and folder are missing, and each gap gets its own message. An entry
    // for an unknown module leaves Unit untouched and says nothing. "7 PTL=X9" is split into the
    // id 7 and the list entry X9.
    const Case cases[] = {
        {"without SmType",
         R"(<SMINSTANCE DID="90" Name="Unit" Desc="Plant unit" CtrID="7"/>)",
         0,
         "",
         {},
         "",
         {"Missing node type"}},
        {"an export target",
         R"(<SMINSTANCE DID="90" Name="Unit" SmType="1" CtrID="7 PTL=X9" CtrDIR="out"/>)",
         1,
         "7",
         {"X9"},
         "out",
         {}},
        {"a target without id and folder",
         R"(<SMINSTANCE DID="90" Name="Unit" SmType="2"/>)",
         2,
         "",
         {},
         "",
         {"Missing controllerID", "Missing directory name"}},
        {"a missing module", R"(<SMINSTANCE DID="90" Name="Nowhere" SmType="1"/>)", 0, "", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built(*this, c.itable);
        ASSERT_EQ(built.result, 0);
        const Modul& unit = *modul("Unit");
        EXPECT_EQ(unit.smType, c.smType);
        EXPECT_EQ(unit.ctrId, c.ctrId);
        // Both id fields are expected to hold the entry's value.
        EXPECT_EQ(unit.ownCtrId, c.ctrId);
        EXPECT_EQ(unit.ptlEntries, c.ptlEntries);
        EXPECT_EQ(unit.ctrDir, c.ctrDir);
        EXPECT_EQ(tableMessages(), c.messages);
    }
}

TEST_F(ITableTest, TheControllerIdSplitsOffItsPtlText) {
    struct Case {
        std::u16string value;
        std::string ctrId, ptl;
    };
    // Words are read from left to right and the last of a sort wins: "5 6 PTL=A PTL=B" gives the
    // id 6 and the text B. A PTL word alone leaves the id empty.
    const Case cases[] = {
        {u"7 PTL=X9", "7", "X9"}, {u"PTL=X9", "", "X9"}, {u"7", "7", ""}, {u"5 6 PTL=A PTL=B", "6", "B"}};
    for (const Case& c : cases) {
        // A new entry per case, so that an id or text from the one before cannot pass as a result.
        ITableSM entry;
        EXPECT_EQ(entry.setAttr("CtrID", c.value), 0);
        EXPECT_EQ(entry.ctrId, c.ctrId);
        EXPECT_EQ(entry.ptl, c.ptl);
    }
}

TEST_F(ITableTest, PathReferencesOfAssignStringsTakeTheEntrysAssignString) {
    SettingsTable table;
    auto module = std::make_unique<ITableSM>();
    // The module entry has the same name as the element entry behind it, so the lookup has to go
    // past it to find an assign string.
    module->name = "Root_Gain";
    // The call returns the entry just added, which the next call needs as the end of the chain;
    // null starts the table.
    ModPath* end = table.append(nullptr, std::move(module));
    auto element = std::make_unique<ITableElem>();
    element->name = "Root_Gain";
    element->setAttr("AssignString", u"CTR 5");
    auto* gain = static_cast<ITableElem*>(table.append(end, std::move(element)));
    connectSettingsTable(table);

    Assign assign(1);
    // The reference $PATH_Gain is answered by the entry named Root_Gain.
    std::string text = "$PATH_Gain";
    EXPECT_EQ(Assign::expandPathRefs(text, nullptr, &assign), 0);
    EXPECT_EQ(text, "CTR 5");
    // The entry keeps a pointer to the Assign that used it.
    EXPECT_EQ(gain->assign, &assign);

    std::string unknown = "$PATH_Other";
    // An unknown path is reported by -1, and the text stays as it was.
    EXPECT_EQ(Assign::expandPathRefs(unknown, nullptr, &assign), -1);
    EXPECT_EQ(unknown, "$PATH_Other");
    // The table is a local object, so the global pointer must be cleared before the test ends, or
    // a later lookup would read a destroyed table. The checks above are all EXPECT, which do not
    // return early, so a failed one cannot skip this line.
    assignState().pathTable = nullptr;
}

} // namespace
