/*
 * Activity charts are imported from a small model text and compared with the node tree that
 * results. walk() wraps the given body in the surrounding MODEL, MODULDEF, MODUL and
 * ACTIVITYCHARTS elements, imports it and returns the activity found through the module
 * definition. nodes() then prints that tree, one line a node, so that order, depth, kind and
 * source element are checked together. Further tests cover children that have no place where they
 * stand and trees nested beyond the reader's limit.
 */
#include "interfaces/DomElement.h"
#include "lumeno/import/ActivityReader.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/ModulDef.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Context path of the activity that walk() builds, with section DID 5 and activity DID 6. Node
// contexts are this path plus their own part.
const std::string at = "???\tSDL/MODULDEF/MODUL/ID Pump/ACTIVITYCHARTS/DID 5/ACTIVITY/DID 6/";

class ActivityImport : public RunTest {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
    }

    // The walk of one activity section; the document is given back before the test looks.
    const Activity& walk(const std::string& activityBody, const std::string& sectionExtra = "") {
        importer = std::make_unique<ImportXml>();
        {
            // This scope ends the parser's life before the first check, so an element still
            // pointing into the parsed document would dangle in the tests.
            XmlParser parser;
            const auto parsed =
                parser.parse("<MODEL><MODULDEF><MODUL ID=\"Pump\"><ACTIVITYCHARTS DID=\"5\">" + sectionExtra +
                                 "<ACTIVITY DID=\"6\" Name=\"Act\" TYP=\"PERM\" Remanent=\"3\" Desc=\"d\">" +
                                 activityBody + "</ACTIVITY></ACTIVITYCHARTS></MODUL></MODULDEF></MODEL>",
                             "modul.xml");
            EXPECT_TRUE(parsed.root);
            importer->importSections(parsed.root);
        }
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
        const ModulDef* def = findModulDef("Pump");
        EXPECT_NE(def, nullptr);
        const ActivityList* section = def->getFirstActivityList();
        EXPECT_NE(section, nullptr);
        EXPECT_EQ(section->owner, def);
        EXPECT_EQ(section->did, 5);
        // The activity belongs to the module definition and not to anything local to this
        // function, so the reference stays usable after the return.
        return *section->getFirstActivity();
    }

    // Each node a line: two blanks a level, kind, Name, code, then its element's tag and DID.
    static std::vector<std::string> nodes(const Activity& activity) {
        std::vector<std::string> lines;
        // Nodes come parent first, with depth 0 for the activity itself, so the indentation alone
        // shows the tree.
        activity.section->walkNodes([&lines](const ActvObj& node, int depth) {
            std::string line(static_cast<std::size_t>(depth * 2), ' ');
            line += std::to_string(node.kind) + " " + node.name + " [" + node.code + "]";
            if (node.domNode) {
                // Tags and DIDs are ASCII in these tests, so copying each UTF-16 unit into a char
                // loses nothing.
                const std::u16string tag(node.domNode->name());
                line += " <" + std::string(tag.begin(), tag.end());
                if (const auto did = node.domNode->attribute(u"DID")) {
                    line += " " + std::string(did->begin(), did->end());
                }
                line += ">";
            }
            lines.push_back(line);
        });
        return lines;
    }

    std::unique_ptr<ImportXml> importer;
};

TEST_F(ActivityImport, NodesInDocumentOrderPointIntoTheActivitysCopy) {
    const Activity& activity = walk(R"~(<![CDATA[int g;]]>
      <START DID="7" Name="Begin"><FLOW DID="8" NewState="Work"/></START>
      <ACTION DID="9" Name="Work"><![CDATA[a = 1]]><FLOW DID="10" NewState="Last"><FLOW DID="11"/></FLOW>
        <FLOW DID="12" NewState="End" Cond="x"/></ACTION>
      <END DID="13"/>
      <END DID="14" Name="Last"/>
      <BRANCH DID="15" Name="Pick"><CODE DID="16"><FLOW DID="17"/><![CDATA[late]]></CODE></BRANCH>)~",
                                    "<![CDATA[skipped]]><OTHER/>");
    EXPECT_EQ(activity.name, "Act");
    EXPECT_EQ(activity.typ, "PERM");
    // The text says Remanent="3"; the value is held as 1.
    EXPECT_EQ(activity.remanent, 1);
    EXPECT_EQ(activity.code, "int g;");
    EXPECT_EQ(activity.context, at);
    // START loses its given name "Begin" and is called "@Start", and an END without a name is
    // called "End". Flows keep an empty name, since their target stands in NewState. CODE shows no
    // code because its CDATA comes after a child element, unlike that of ACTION, which comes
    // first. The CDATA and the OTHER element beside the activity leave no node.
    EXPECT_EQ(nodes(activity), (std::vector<std::string>{
                                   "0 Act [int g;] <ACTIVITY 6>",
                                   "  5 @Start [] <START 7>",
                                   "    4  [] <FLOW 8>",
                                   "  1 Work [a = 1] <ACTION 9>",
                                   "    4  [] <FLOW 10>",
                                   "      4  [] <FLOW 11>",
                                   "    4  [] <FLOW 12>",
                                   "  6 End [] <END 13>",
                                   "  6 Last [] <END 14>",
                                   "  2 Pick [] <BRANCH 15>",
                                   "    3  [] <CODE 16>",
                                   "      4  [] <FLOW 17>",
                               }));
    const ActvObj* work = activity.findChildByName("Work");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->context, at + "ACTION/DID 9/");
    EXPECT_EQ(work->getFirstChild()->context, at + "ACTION/DID 9/FLOW/DID 10/");
    EXPECT_EQ(work->getFirstChild()->parent, work);
    EXPECT_EQ(work->getFirstChild()->getFirstChild()->activity, &activity);
    // The second flow of Work is DID 12. DID 11 lies inside DID 10 and is its child, not its
    // sibling.
    EXPECT_EQ(work->getFirstChild()->getNext()->cond, "x");
    // The nodes' elements belong to the activity's own copy, which outlives the document.
    EXPECT_EQ(activity.domNode, activity.document.get());
    // Index 1 is the ACTION: START is child 0, and the leading CDATA does not count as a child.
    EXPECT_EQ(&activity.document->child(1), work->domNode);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(ActivityImport, UnknownChildrenAreLoggedAndSkippedWithWhatIsBelowThem) {
    const Activity& activity = walk(R"~(<ACTION DID="9" Name="Outer"><ACTION DID="10" Name="Inner"/>
        <FLOW DID="11" NewState="Outer"/></ACTION><LOOSE DID="12"/>)~");
    // ACTION is accepted directly below the activity but not inside another ACTION, so Inner is
    // dropped. The FLOW after it is still read.
    EXPECT_EQ(nodes(activity), (std::vector<std::string>{
                                   "0 Act [] <ACTIVITY 6>",
                                   "  1 Outer [] <ACTION 9>",
                                   "    4  [] <FLOW 11>",
                               }));
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: ACTION\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: LOOSE\r\n"), std::string::npos) << log;
}

// The parameter is how many levels of code nodes stand below the activity's action; a flow lies
// below the deepest of them.
class ActivityNesting : public ActivityImport, public testing::WithParamInterface<int> {};

// Builds one straight line of nested nodes, so following first children measures the depth. With
// the 64 levels named in the message, the three parameters are 62, 63 and 69, which put the flow
// at level 64, 65 and 71.
TEST_P(ActivityNesting, NodesBeyondTheLimitAreRefusedOnceAtTheirPlace) {
    const int limit = ActivityReader::maxNesting;
    const int codeLevels = GetParam();
    // The DID of each node tells its level.
    std::string text = R"(<ACTION DID="1001" Name="Deep">)";
    // The action is level 1 with DID 1001, so the code nodes run from level 2 to codeLevels + 1.
    // The closing loop must cover the same range to keep the text well formed.
    for (int level = 2; level <= codeLevels + 1; ++level) {
        text += R"(<CODE DID=")" + std::to_string(1000 + level) + R"(">)";
    }
    text += R"(<FLOW DID="2000"/>)";
    for (int level = 2; level <= codeLevels + 1; ++level) {
        text += "</CODE>";
    }
    const Activity& activity = walk(text + "</ACTION>");
    // One level for the action and one for the flow, on top of the code nodes.
    const int deepest = codeLevels + 2;
    const bool refused = deepest > limit;

    int nodeLevels = 0;
    // Every level holds a single child, so the number of steps is the number of levels below the
    // activity.
    for (const ActvObj* node = activity.getFirstChild(); node; node = node->getFirstChild()) {
        ++nodeLevels;
    }
    int copyLevels = 0;
    // The copied elements must end at the same level as the nodes. Otherwise the copy would keep
    // elements that no node stands for.
    for (const DomElement* element = activity.document.get(); element->childCount() > 0; element = &element->child(0)) {
        ++copyLevels;
    }
    EXPECT_EQ(nodeLevels, refused ? limit : deepest);
    EXPECT_EQ(copyLevels, refused ? limit : deepest);
    const std::vector<std::string> messages = sentMessages();
    if (!refused) {
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        return;
    }
    // Once, at the first element below the limit.
    const std::string refusedAt =
        "/DID " + std::to_string(1000 + limit) + "/" +
        (deepest == limit + 1 ? "FLOW/DID 2000/" : "CODE/DID " + std::to_string(1001 + limit) + "/");
    // With the flow at level 71 seven levels are cut off, yet one message covers them.
    ASSERT_EQ(messages.size(), 1U) << testing::PrintToString(messages);
    EXPECT_NE(messages[0].find(refusedAt + "|ACTIVITY: nesting deeper than 64 levels not read"), std::string::npos)
        << messages[0];
}

// The deepest node at the limit, one level below it, and several levels below it.
INSTANTIATE_TEST_SUITE_P(Levels, ActivityNesting,
                         testing::Values(ActivityReader::maxNesting - 2, ActivityReader::maxNesting - 1,
                                         ActivityReader::maxNesting + 5));

} // namespace
