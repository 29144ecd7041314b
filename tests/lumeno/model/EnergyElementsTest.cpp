/*
 * Checks how energy consumption is worked into module definitions, from a group's conversion text
 * to the sums and totals built out of the elements' energy profiles. The fixture writes a small
 * XML model, imports it and reads back the chain of element definitions under a module definition.
 * The checks lean on the assign strings, because these carry the generated equations and name the
 * parts they add up. Definitions, messages and settings are reached through global functions, so a
 * test that goes through several cases opens a new CaseRun for each one before it sets anything
 * up.
 */
#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Formula.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using EnergyConversion = RunTest;

// The consumption name replaces $co as "(x/1000*rate)", in parentheses so that the operators
// around it cannot regroup it. The whole then becomes "E1[1]+(...)", which adds the step to the
// element's own earlier value.
TEST_F(EnergyConversion, TheConsumptionPerStepTakesThePlaceOfCo) {
    struct Case {
        std::u16string conversion;
        int16_t rate;
        std::string expected;
        std::vector<std::string> messages;
    };
    // With rate 100, "$co*2" turns into "(x/1000*100)*2" inside the outer parentheses; with two
    // $co, both are replaced. An empty conversion still yields the frame "E1[1]+()". A $ word
    // other than $co gives an empty result and one message, and the blank after $k_2 is not taken
    // as part of its name.
    const std::vector<Case> cases = {
        {u"$co*2", 100, "E1[1]+((x/1000*100)*2)", {}},
        {u"", 100, "E1[1]+()", {}},
        {u"$co/3600+$co", 250, "E1[1]+((x/1000*250)/3600+(x/1000*250))", {}},
        {u"$co+$k_2 ", 100, "", {"EGROUPS/EGROUP/DID 7|Wrong parameter $k_2 in conversion equation"}},
        {u"$", 100, "", {"EGROUPS/EGROUP/DID 7|Wrong parameter $ in conversion equation"}},
    };
    for (const Case& c : cases) {
        // The messages are compared as a whole list, so a warning from the previous case must not
        // be left over. The language and the rate are set after the new run has begun.
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        systemSettings().stimulationRate = c.rate;
        // This path comes back in front of the bar in the warning, which is how a message finds
        // its place in the model.
        ElementInfo group("EGROUPS/EGROUP/DID 7");
        group.setAttribute("COConversion", c.conversion);
        EXPECT_EQ(group.buildConversion("E1", "x"), c.expected) << platform::utf16ToUtf8(c.conversion);
        EXPECT_EQ(sentMessages(), c.messages) << platform::utf16ToUtf8(c.conversion);
    }
}

class EnergyElementsTest : public RunTest {
protected:
    void SetUp() override {
        // The override hides the base's SetUp, so it has to be called here, ahead of the fixture's
        // own steps.
        RunTest::SetUp();
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
    }

    // Reads a model of two groups (A in kWh, B without a unit), a profile of each and the given
    // definitions, with the import's steps after the walk.
    void import(const std::string& definitions, const std::string& groupBType = "TB") {
        // B is written before A, yet the generated elements come out with A first, so the order in
        // the file does not decide theirs. B has neither unit nor conversion, which leads to the
        // empty parentheses in its total. Its type is a parameter so that a test can name one that
        // does not exist.
        dir.write("modul.xml",
                  "<?xml version=\"1.0\"?><MODEL>"
                  "<EPROFILEDEF><EGROUPS>"
                  "<EGROUP DID=\"2\" Name=\"B\" ID=\"" +
                      groupBType +
                      "\" Description=\"Total B\"/>"
                      "<EGROUP DID=\"1\" Name=\"A\" ID=\"TA\" Description=\"Total A\" COUnit=\"kWh\" "
                      "COConversion=\"$co/3600\"/>"
                      "</EGROUPS><EPROFILES>"
                      "<EPROFILE DID=\"3\" Name=\"PA\" Behavior=\"$act*$arg[0]\" EGroup=\"A\"/>"
                      "<EPROFILE DID=\"4\" Name=\"PB\" Behavior=\"$act\" EGroup=\"B\"/>"
                      "</EPROFILES></EPROFILEDEF>"
                      "<DEVICEDEF><ENUM DID=\"10\" ID=\"TA\" Digits=\"9\" Unit=\"Wh\" Low=\"0\" High=\"1000\" Alarm1=\"0 1000\" Alarm2=\"0 1000\"/>"
                      "<ENUM DID=\"11\" ID=\"TB\" Digits=\"9\" Unit=\"J\" Low=\"0\" High=\"1000\" Alarm1=\"0 1000\" Alarm2=\"0 1000\"/>"
                      "<ENUM DID=\"12\" ID=\"TSpeed\" Digits=\"4\" Low=\"0\" High=\"100\" Alarm1=\"0 100\" Alarm2=\"0 100\"/></DEVICEDEF>"
                      "<MODULDEF>" +
                      definitions + "</MODULDEF></MODEL>");
        ImportXml importer;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
    }

    static const std::string& standardDefinitions() {
        // System stands before the definitions its sub-modules use, so its sums can only be right
        // if they do not depend on the reading order. The partial sums test cuts this text at the
        // opening tag of PumpDef and uses everything behind it, so that tag must keep its exact
        // spelling and its place after System.
        static const std::string text =
            "<MODUL ID=\"System\">"
            "<SUBMODUL DID=\"20\" Name=\"Pump\" ID=\"PumpDef\" SmType=\"0\"/>"
            "<SUBMODUL DID=\"21\" Name=\"Sensor\" ID=\"VirtDef\" SmType=\"0\"/>"
            "<SUBMODUL DID=\"22\" Name=\"Spare\" ID=\"EmptyDef\" SmType=\"0\"/>"
            "</MODUL>"
            "<MODUL ID=\"PumpDef\">"
            "<ELEMENT DID=\"30\" Name=\"Speed\" ID=\"TSpeed\" AssignType=\"PAR\" EProfile=\"PA(5); PB\"/>"
            "<ELEMENT DID=\"31\" Name=\"Load\" ID=\"TSpeed\" AssignType=\"PAR\" EProfile=\"PA(2)\"/>"
            "</MODUL>"
            "<MODUL ID=\"VirtDef\" VIRT=\"1\"><ELEMENT DID=\"40\" Name=\"In\" ID=\"TSpeed\" AssignType=\"IN\" AssignString=\"Src\" CF=\"V1\" "
            "EProfile=\"PA(1)\"/></MODUL>"
            "<MODUL ID=\"EmptyDef\"/>";
        return text;
    }

    // "<name> kind=<k> group=<g> ID=<id> as=<assign string>" per element definition.
    static std::vector<std::string> elements(const std::string& definition) {
        std::vector<std::string> lines;
        const ModulDef* def = findModulDef(definition);
        // An unknown definition gives an empty list, the same as one that has no elements.
        for (const ElementDef* e = def ? def->getFirstElementDef() : nullptr; e; e = e->next.get()) {
            lines.push_back(e->name + " kind=" + std::to_string(e->getEnergyKind()) + " group=" + e->getEnergyGroup() +
                            " ID=" + e->deviceName + " as=" + e->assignString);
        }
        return lines;
    }
};

TEST_F(EnergyElementsTest, EveryDefinitionSumsItsOwnAndItsSubModulesConsumptionPerGroup) {
    import(standardDefinitions());
    // An empty list here means the import accepted the model without a single message.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{});
    // Kind 0 is a written element, 1 the consumption by one profile, 2 the sum of a group and 3
    // its running total. The generated ones follow the written ones. "PA(5); PB" on Speed makes
    // two consumption elements: in PA's "$act*$arg[0]" the element's name and the 5 are put in,
    // giving "Speed*5", while PB's plain "$act" gives "Speed".
    EXPECT_EQ(elements("PumpDef"), (std::vector<std::string>{
                                       "Speed kind=0 group= ID=TSpeed as=",
                                       "Load kind=0 group= ID=TSpeed as=",
                                       "Energy_PA_Speed kind=1 group=A ID=TA as=Speed*5",
                                       "Energy_PB_Speed kind=1 group=B ID=TB as=Speed",
                                       "Energy_PA_Load kind=1 group=A ID=TA as=Load*2",
                                       "Energy_Sum_A kind=2 group=A ID=TA as=Energy_PA_Speed + Energy_PA_Load",
                                       "Energy_Overall_A kind=3 group=A ID=Energy_Overall_TA "
                                       "as=Energy_Overall_A[1]+((Energy_Sum_A/1000*100)/3600)",
                                       "Energy_Sum_B kind=2 group=B ID=TB as=Energy_PB_Speed",
                                       "Energy_Overall_B kind=3 group=B ID=Energy_Overall_TB "
                                       "as=Energy_Overall_B[1]+()",
                                   }));
    // A virtual sub-module adds nothing; a definition without elements and entries has empty sums.
    EXPECT_EQ(elements("System")[0], "Energy_Sum_A kind=2 group=A ID=TA as=Pump.Energy_Sum_A + Spare.Energy_Sum_A");
    // The element carries a PA profile, but its definition is virtual, so no consumption, sum or
    // total is made. Its assign string reads 1 after the import, not the written Src.
    EXPECT_EQ(elements("VirtDef"), std::vector<std::string>{"In kind=0 group= ID=TSpeed as=1"});
    // The sums exist even with nothing to add, because System refers to Spare.Energy_Sum_A without
    // regard to what is inside Spare.
    EXPECT_EQ(elements("EmptyDef"),
              (std::vector<std::string>{
                  "Energy_Sum_A kind=2 group=A ID=TA as=",
                  "Energy_Overall_A kind=3 group=A ID=Energy_Overall_TA as=Energy_Overall_A[1]+((Energy_Sum_A/1000*100)/3600)",
                  "Energy_Sum_B kind=2 group=B ID=TB as=",
                  "Energy_Overall_B kind=3 group=B ID=Energy_Overall_TB as=Energy_Overall_B[1]+()",
              }));

    const ElementDef* sum = findModulDef("PumpDef")->findElementDef("Energy_Sum_A");
    ASSERT_NE(sum, nullptr);
    // A generated element has no place of its own in the XML and points at its group's instead.
    // The test of the missing type relies on this when it looks for the message.
    EXPECT_EQ(sum->contextPath, modelRoots().energyGroups.at("A").getName());
    EXPECT_EQ(sum->byteSize, 4);
    EXPECT_EQ(sum->isSignedValue, 0);
    EXPECT_EQ(sum->desc, u"$DM");
    EXPECT_EQ(sum->info, u"Energy consumption of module PumpDef for energy group A");
    const ElementDef* total = findModulDef("PumpDef")->findElementDef("Energy_Overall_A");
    ASSERT_NE(total, nullptr);
    // The total takes the group's description, whereas the sum above carries the fixed text $DM.
    EXPECT_EQ(total->desc, u"Total A");
    EXPECT_EQ(total->info, u"Overall Energy consumption of module PumpDef for energy group A");
    EXPECT_EQ(total->formatString, u"SV=0");

    // The totals' types are copies in the group's unit; a group without unit keeps the type's.
    const auto* totalType = dynamic_cast<const DNum*>(findDevice("Energy_Overall_TA"));
    // The cast gives null both for a missing device and for one of another class, so this must
    // hold before the members are read.
    ASSERT_NE(totalType, nullptr);
    EXPECT_EQ(totalType->unit, u"kWh");
    EXPECT_EQ(totalType->digits, 9);
    // The type itself stays at Wh while its copy shows kWh, so setting the group's unit must not
    // write through to the type that other elements use.
    EXPECT_EQ(dynamic_cast<const DNum*>(findDevice("TA"))->unit, u"Wh");
    // B has no COUnit, and the copy's unit is expected to be empty although TB is written with J.
    EXPECT_EQ(dynamic_cast<const DNum*>(findDevice("Energy_Overall_TB"))->unit, u"");
}

TEST_F(EnergyElementsTest, MoreSubModulesThanOneEquationHoldsAreSummedInPartialSums) {
    struct Case {
        int entries;
        // The sum's own parts when it needs partial sums.
        std::string sum;
    };
    // Two parts fit into one equation and sixty need two partial sums. For 3000 the top text is
    // left open, and only the walk below judges the result.
    const Case cases[] = {
        {2, "Pump1.Energy_Sum_A + Pump2.Energy_Sum_A"}, {60, "Energy_Sum_A_1 + Energy_Sum_A_2"}, {3000, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const CaseRun caseRun(lineSink);
        // The generated DIDs start at 101, clear of the fixed ones in the rest of the model, which
        // end at 40.
        std::string system = "<MODUL ID=\"System\">";
        for (int i = 1; i <= c.entries; ++i) {
            system += "<SUBMODUL DID=\"" + std::to_string(100 + i) + "\" Name=\"Pump" + std::to_string(i) +
                      "\" ID=\"PumpDef\" SmType=\"0\"/>";
        }
        import(system + "</MODUL>" +
               standardDefinitions().substr(standardDefinitions().find("<MODUL ID=\"PumpDef\">")));
        EXPECT_EQ(sentMessages(), std::vector<std::string>{});
        const ModulDef& root = *findModulDef("System");
        const ElementDef* sum = root.findElementDef("Energy_Sum_A");
        ASSERT_NE(sum, nullptr);
        if (!c.sum.empty()) {
            EXPECT_EQ(sum->assignString, c.sum);
        }
        // Every sub-module's sum is read once, by an equation within the limits of a written one.
        std::map<std::string, int> read;
        // Equations still to be read, beginning with the top sum. A partial sum is pushed each
        // time it is named, so one that is named twice would have its parts counted twice and be
        // noticed.
        std::vector<const ElementDef*> pending{sum};
        while (!pending.empty()) {
            const ElementDef* equation = pending.back();
            pending.pop_back();
            // Two characters more than the assign string holds must still stay below the limit.
            EXPECT_LT(equation->assignString.size() + 2, Formula::codeLimit);
            std::size_t parts = 0;
            // Takes the text apart at " + ". In "Energy_Sum_A_1 + Energy_Sum_A_2" the first part
            // ends at 14 and the next starts at 17; the second ends at 31, the text's length, so
            // the position moves to 34 and the loop stops with two parts.
            for (std::size_t at = 0; at < equation->assignString.size(); ++parts) {
                std::size_t end = equation->assignString.find(" + ", at);
                end = end == std::string::npos ? equation->assignString.size() : end;
                const std::string part = equation->assignString.substr(at, end - at);
                // A dot marks a reference into a sub-module, which is an end point. A name without
                // a dot is looked up in System itself, and if it is not there it is counted like
                // an end point.
                const ElementDef* partial = part.find('.') == std::string::npos ? root.findElementDef(part) : nullptr;
                if (partial) {
                    EXPECT_EQ(partial->getEnergyKind(), 2) << part;
                    pending.push_back(partial);
                } else {
                    ++read[part];
                }
                at = end + 3;
            }
            EXPECT_LE(parts, static_cast<std::size_t>(Formula::maxRefs));
        }
        // The size and the counts belong together: a sub-module left out makes the map too small,
        // and one added twice shows up as a count of 2.
        EXPECT_EQ(read.size(), static_cast<std::size_t>(c.entries));
        for (const auto& [part, times] : read) {
            EXPECT_EQ(times, 1) << part;
        }
    }
}

TEST_F(EnergyElementsTest, ADerivedDefinitionSumsWhatItInheritsWithWhatItAdds) {
    // The derived definition's sums are made before its base is merged into it: the base's
    // consumption elements and sub-modules must still reach them, its own ones must stay.
    import("<MODUL ID=\"System\">"
           "<SUBMODUL DID=\"20\" Name=\"Pump\" ID=\"PumpDef\" SmType=\"0\"/>"
           "<SUBMODUL DID=\"21\" Name=\"Doser\" ID=\"DoserDef\" SmType=\"0\"/>"
           "</MODUL>"
           "<MODUL ID=\"PumpDef\">"
           "<SUBMODUL DID=\"30\" Name=\"Motor\" ID=\"MotorDef\" SmType=\"0\"/>"
           "<SUBMODUL DID=\"31\" Name=\"Sensor\" ID=\"VirtDef\" SmType=\"0\"/>"
           "<ELEMENT DID=\"32\" Name=\"Speed\" ID=\"TSpeed\" AssignType=\"PAR\" EProfile=\"PA(5)\"/>"
           "</MODUL>"
           "<MODUL ID=\"DoserDef\" BASEMODULES=\"PumpDef\">"
           "<SUBMODUL DID=\"40\" Name=\"Valve\" ID=\"MotorDef\" SmType=\"0\"/>"
           "<ELEMENT DID=\"41\" Name=\"Dose\" ID=\"TSpeed\" AssignType=\"PAR\" EProfile=\"PB\"/>"
           "</MODUL>"
           "<MODUL ID=\"MotorDef\">"
           "<ELEMENT DID=\"50\" Name=\"Run\" ID=\"TSpeed\" AssignType=\"PAR\" EProfile=\"PA(2)\"/>"
           "</MODUL>"
           "<MODUL ID=\"VirtDef\" VIRT=\"1\"><ELEMENT DID=\"60\" Name=\"In\" ID=\"TSpeed\" AssignType=\"IN\" "
           "AssignString=\"Src\" CF=\"V1\" EProfile=\"PA(1)\"/></MODUL>");
    EXPECT_EQ(sentMessages(), std::vector<std::string>{});
    // "(no sum)" keeps a missing sum apart from one that exists with an empty assign string.
    const auto sumOf = [](const std::string& definition, const std::string& group) {
        const ModulDef* def = findModulDef(definition);
        const ElementDef* sum = def ? def->findElementDef("Energy_Sum_" + group) : nullptr;
        return sum ? sum->assignString : "(no sum)";
    };
    // Dose uses only PB, so the consumption in group A comes from the inherited Speed. The
    // definition's own Valve stands before the inherited Motor, and the virtual Sensor is left out
    // here as well.
    EXPECT_EQ(sumOf("DoserDef", "A"), "Energy_PA_Speed + Valve.Energy_Sum_A + Motor.Energy_Sum_A");
    // MotorDef has no PB entry, but its sum for B exists and is therefore named like the others.
    EXPECT_EQ(sumOf("DoserDef", "B"), "Energy_PB_Dose + Valve.Energy_Sum_B + Motor.Energy_Sum_B");
    // The base and the definitions that derive from nothing keep the sums they were given.
    EXPECT_EQ(sumOf("PumpDef", "A"), "Energy_PA_Speed + Motor.Energy_Sum_A");
    EXPECT_EQ(sumOf("PumpDef", "B"), "Motor.Energy_Sum_B");
    EXPECT_EQ(sumOf("MotorDef", "A"), "Energy_PA_Run");
    EXPECT_EQ(sumOf("System", "A"), "Pump.Energy_Sum_A + Doser.Energy_Sum_A");
    // The derived definition keeps one sum and one total per group, its own.
    int sums = 0;
    // There are two groups, so a count above 2 would mean that the base's sums had been merged in
    // beside the definition's own.
    for (const ElementDef* e = findModulDef("DoserDef")->getFirstElementDef(); e; e = e->next.get()) {
        sums += e->getEnergyKind() == 2 ? 1 : 0;
    }
    EXPECT_EQ(sums, 2);
    // The text names DoserDef, not PumpDef, which shows that the sum found is not the one
    // inherited from the base.
    EXPECT_EQ(findModulDef("DoserDef")->findElementDef("Energy_Sum_A")->info,
              u"Energy consumption of module DoserDef for energy group A");
}

TEST_F(EnergyElementsTest, AGroupWhoseTypeIsMissingIsReportedWhereTheGroupStandsWhenTheTreeIsBuilt) {
    import(standardDefinitions(), "NoSuchType");
    // The import itself goes through without the type. The total is still made and keeps the name
    // of a device that was never created.
    EXPECT_EQ(findDevice("Energy_Overall_NoSuchType"), nullptr);
    EXPECT_EQ(elements("EmptyDef")[3],
              "Energy_Overall_B kind=3 group=B ID=Energy_Overall_NoSuchType as=Energy_Overall_B[1]+()");
    // Used below as a start index into sentMessages(), so that messages from the import do not
    // count.
    const std::size_t before = errHandler().getSentLines().size();
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    Factory factory(std::make_unique<ConsoleProgress>(true));
    factory.CreateSystem(u"Title");
    const std::string place = modelRoots().energyGroups.at("B").getName();
    bool reported = false;
    const std::vector<std::string> lines = sentMessages();
    for (std::size_t i = before; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The message must both start at the group's place and name the missing type; once found,
        // later lines cannot undo it.
        reported = reported || (line.starts_with(place + "|") && line.find("Energy_Overall_NoSuchType") != std::string::npos);
    }
    EXPECT_TRUE(reported) << ::testing::PrintToString(sentMessages());
}

} // namespace
