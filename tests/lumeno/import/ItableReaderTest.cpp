/*
 * Checks that the ITABLE sections of a model become one linked list of entries in the run model's
 * settings table. A test hands its sections to walk, which parses them from a string and passes
 * the root to importSections, with no model file involved. Then entries follows the list and turns
 * it into lines, so that one comparison covers kind, fields and order.
 */
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/ITable.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ItableReaderTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    void walk(const std::string& sections) {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed = parser.parse("<MODEL>" + sections + "</MODEL>", "modul.xml");
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    // One line per entry: kind, name, context and the kind's own fields.
    static std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (const ModPath* entry = runModel().settingsTable->first.get(); entry; entry = entry->next.get()) {
            // The kind is known only from the dynamic type. An entry of neither kind would leave
            // no line here.
            if (const auto* element = dynamic_cast<const ITableElem*>(entry)) {
                out.push_back("E " + element->name + " @" + element->contextPath + " as=" + element->assignString +
                              " sim=" + element->sim + " cf=" + element->comType);
            } else if (const auto* module = dynamic_cast<const ITableSM*>(entry)) {
                out.push_back("M " + module->name + " @" + module->contextPath + " ctr=" + module->ctrId + " ptl=" +
                              module->ptl + " dir=" + module->ctrDir + " sm=" + std::to_string(module->smType));
            }
        }
        return out;
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

TEST_F(ItableReaderTest, EntriesOfAllSectionsFollowEachOtherInDocumentOrder) {
    // The comma in "A,x" stays part of the name, while "5 PTL=A1" is split into ctr=5 and ptl=A1.
    // The unknown attribute Other and the COMMENT pass without a message.
    walk(R"(<ITABLE><INSTANCE DID="1" Name="A,x" AssignString="CTR 1" Sim="2" CF="E1" Other="?"/>)"
         R"(<COMMENT/><SMINSTANCE DID="2" Name="A" CtrID="5 PTL=A1" CtrDIR="out" SmType="2"/></ITABLE>)"
         R"(<ITABLE><DEBUG File="second.xml"/><INSTANCE DID="3" Name="y"/></ITABLE>)");
    const std::vector<std::string> expected{
        "E A,x @???\tSDL/ITABLE/INSTANCE/DID 1/ as=CTR 1 sim=2 cf=E1",
        "M A @???\tSDL/ITABLE/SMINSTANCE/DID 2/ ctr=5 ptl=A1 dir=out sm=2",
        "E y @second.xml\tSDL/ITABLE/INSTANCE/DID 3/ as= sim= cf=",
    };
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{});
}

TEST_F(ItableReaderTest, AnEntryWithoutAttributesIsKeptAndItsMissingDebugIdReported) {
    walk(R"(<ITABLE><INSTANCE/><INSTANCE/></ITABLE>)");
    ASSERT_EQ(entries().size(), 2u);
    // Both entries lack a debug id, but their messages are identical, and the same line goes out
    // only once.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"???\tSDL/ITABLE/INSTANCE/|please reset Debug-IDs"});
}

} // namespace
