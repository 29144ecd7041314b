/*
 * Imports small XML models and checks both the C function built from an activity chart and the
 * messages sent about faulty charts. A test hands its chart to import(), which writes modul.xml
 * and reads it; the results are then looked up in the definition System or among the message
 * lines, so import() has to run before such a lookup. Expected text is put together from the
 * constants and helpers at the top, whose DID numbers must agree with those in the XML. The last
 * test goes further: it compiles a generated function and runs it.
 */
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Activity.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "support/CSyntaxCheck.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string stars(56, '*');
// A node's place is the file name, a tab, then one step per level, made of tag and DID; the
// definition is named by its ID instead. The DIDs 5 and 6 are the ones that import() and
// activity() write, so they can only be changed together.
const std::string section = "modul.xml\tSDL/MODULDEF/MODUL/ID System/ACTIVITYCHARTS/DID 5/";
const std::string act = section + "ACTIVITY/DID 6/";

// In the expected code a marker stands before the text made from a node and carries that node's
// place.
std::string marker(const std::string& context) {
    return "@@@" + context + "@@@";
}

// The comment box before the code of a node or edge. Without a name the colon goes as well, so the
// title is just "Edge"; an empty description still keeps its line, which then ends in a blank.
std::string header(const std::string& title, const std::string& name, const std::string& desc) {
    return "\r\n\t/" + stars + "\r\n\t * " + title + (name.empty() ? "" : ": " + name) + "\r\n\t *\r\n\t * " + desc +
           "\r\n\t " + stars + "/\r\n";
}

class ActivityChart : public RunTest {
protected:
    void SetUp() override {
        // Several tests compare messages as whole texts, so the language has to be fixed before
        // the import.
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
    }

    // The whole import of a System definition with one activity section holding `activities`.
    void import(const std::string& activities, const std::string& systemExtra = "",
                const std::string& definitions = "") {
        // systemExtra is joined directly to the ID attribute and therefore has to begin with a
        // space. The further definitions follow System, so a base named in BASEMODULES is read
        // after the definition derived from it.
        dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF><MODUL ID=\"System\"" + systemExtra + ">" +
                                   "<ACTIVITYCHARTS DID=\"5\">" + activities + "</ACTIVITYCHARTS></MODUL>" +
                                   definitions + "</MODULDEF></MODEL>");
        importer = std::make_unique<ImportXml>();
        // A failed ASSERT leaves only this function; the calling test goes on and its own checks
        // then run against whatever was read.
        ASSERT_EQ(importer->readFile("modul.xml"), 0);
    }

    static std::string activity(const std::string& body, const std::string& name = "Act") {
        return "<ACTIVITY DID=\"6\" Name=\"" + name + "\" TYP=\"PERM\" Desc=\"ad\">" + body + "</ACTIVITY>";
    }

    static const Function& function(const std::string& name) {
        const Function* found = findModulDef("System")->findFunction(name);
        EXPECT_NE(found, nullptr) << name;
        // A missing function is recorded as a failure above, and this empty one lets the test go
        // on without dereferencing null. It is static because a reference to it is returned.
        static const Function none;
        return found ? *found : none;
    }

    // The body between the braces.
    static std::string body(const std::string& name) {
        const std::string& code = function(name).getCode();
        const std::string open = "\r\n{\r\n";
        const std::string close = "\r\n\treturn 0;\r\n}\r\n";
        EXPECT_TRUE(code.starts_with(open) && code.ends_with(close)) << code;
        // The opening and closing text can share a line break: an empty body written as "{",
        // "return 0;", "}" without a blank line has 20 characters, passes both checks above, yet
        // is shorter than 5 + 17. The count for substr would wrap around, so such code is returned
        // whole.
        return code.size() < open.size() + close.size()
                   ? code
                   : code.substr(open.size(), code.size() - open.size() - close.size());
    }

    // Looks for a part of a raw message line, for checks where only the place or a fragment
    // matters.
    bool sent(const std::string& text) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<ImportXml> importer;
};

// The flow writes its own jump, and the node then closes with a jump to the end in case no flow
// was taken. With one unguarded flow to End the same jump therefore appears twice.
TEST_F(ActivityChart, AStartFlowingToTheEndGoesThereTwice) {
    import(activity(
        R"~(<START DID="7" Name="Named" Desc="sd"><FLOW DID="8" Name="Leave" NewState="End" Desc="fd"/></START>)~"
        R"~(<END DID="9"/>)~"));
    const Function& f = function("Act");
    EXPECT_EQ(f.getKind(), Function::activity);
    EXPECT_EQ(f.ret, "char");
    EXPECT_EQ(f.args, "(void)");
    EXPECT_EQ(f.typ, "PERM");
    EXPECT_EQ(f.headerComment, "\r\n\r\n\r\n/" + stars + "\r\n * Activity: Act\r\n *\r\n * ad\r\n " + stars + "/");
    const std::string start = act + "START/DID 7/";
    // The start's name "Named" does not appear in its header, while the edge shows its name
    // "Leave".
    EXPECT_EQ(body("Act"), marker(act) + marker(start) + header("Start", "", "sd") + marker(start + "FLOW/DID 8/") +
                               header("Edge", "Leave", "fd") + "\r\n\tgoto _END_;\r\n" + "\r\n\tgoto _END_;\r\n" +
                               "\r\n\r\n\t_END_:;\r\n");
    EXPECT_EQ(f.getCode().find("@Start"), std::string::npos);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(ActivityChart, ABranchWritesItsGuardsInOrderAndTheElseFlowAsItsExit) {
    import(activity(R"~(<START DID="7"><FLOW DID="8" NewState="Pick"/></START>
      <BRANCH DID="9" Name="Pick" Desc="pd">
        <FLOW DID="10" NewState="Slow" Cond="$a &gt; 1&#13;&#10;&amp;&amp; $b"/>
        <FLOW DID="11" NewState="End" Cond=" [ else ] "/>
        <FLOW DID="12" NewState="Fast" Cond="$elseCount &gt; 0"/>
      </BRANCH>
      <ACTION DID="13" Name="Slow"><CODE DID="14"><![CDATA[x = 1;
y = 2]]></CODE></ACTION>
      <ACTION DID="15" Name="Unused"/>
      <ACTION DID="16" Name="Fast"/>
      <END DID="17"/>)~"));
    const std::string pick = act + "BRANCH/DID 9/";
    const std::string slow = act + "ACTION/DID 13/";
    // Nodes keep the order of the XML, but within Pick the flows come as 10, 12, 11: the else flow
    // moves to the end and its jump replaces the closing one. "$elseCount > 0" merely contains the
    // word and stays an ordinary guard. A guard's second line is indented to stand under the
    // first, inside "if (". Code lines get a tab and CR LF, and "y = 2" gains its semicolon.
    // Unused has no AD_ label because no flow leads to it.
    const std::string expected =
        marker(act) + marker(act + "START/DID 7/") + header("Start", "", "") + marker(act + "START/DID 7/FLOW/DID 8/") +
        header("Edge", "", "") + "\r\n\tgoto AD_Pick;\r\n" + "\r\n\tgoto _END_;\r\n" + marker(pick) +
        header("Branch", "Pick", "pd") + "\r\n\tAD_Pick:;\r\n" + marker(pick + "FLOW/DID 10/") +
        header("Edge", "", "") + "\r\n\tif ($a > 1\r\n\t    && $b)\r\n\t{\r\n\t\tgoto AD_Slow;\r\n\t}\r\n" +
        marker(pick + "FLOW/DID 12/") + header("Edge", "", "") +
        "\r\n\tif ($elseCount > 0)\r\n\t{\r\n\t\tgoto AD_Fast;\r\n\t}\r\n" + marker(pick + "FLOW/DID 11/") +
        header("Edge", "", "") + "\r\n\tgoto _END_;\r\n" + marker(slow) + header("Action", "Slow", "") +
        "\r\n\tAD_Slow:;\r\n" + marker(slow + "CODE/DID 14/") + "\tx = 1;\r\n\ty = 2;\r\n" + "\r\n\tgoto _END_;\r\n" +
        marker(act + "ACTION/DID 15/") + header("Action", "Unused", "") + "\r\n\tgoto _END_;\r\n" +
        marker(act + "ACTION/DID 16/") + header("Action", "Fast", "") + "\r\n\tAD_Fast:;\r\n" +
        "\r\n\tgoto _END_;\r\n" + "\r\n\r\n\t_END_:;\r\n";
    EXPECT_EQ(body("Act"), expected);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(ActivityChart, ElseGuardsAreTheWordAlone) {
    struct Case {
        const char* cond;
        bool isElse;
    };
    // Surrounding blanks and line breaks and one matching pair of brackets are ignored. A bracket
    // left open, as in "[else", makes it no else guard, and neither is an empty condition, which
    // belongs to an unguarded flow.
    const Case cases[] = {{"else", true},     {" else\r\n", true},   {"[else]", true},
                          {"( else )", true}, {"$elsewhere", false}, {"!else", false},
                          {"else_x", false},  {"", false},           {"[else", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isElseGuard(c.cond), c.isElse) << testing::PrintToString(c.cond);
    }
}

TEST_F(ActivityChart, EveryCheckNamesTheNodesPlace) {
    import(R"~(<ACTIVITY DID="6" Remanent="1"><![CDATA[int a = (1;]]>
        <ACTION DID="7" Name="Do it"><FLOW DID="8" NewState="Nowhere" Desc="lost"/>
          <FLOW DID="9" NewState="End" Cond="else"/><FLOW DID="10" NewState="End" Cond="else"/></ACTION>
        <ACTION DID="11" Name=""><![CDATA[{]]></ACTION>
        <END DID="12"/><END DID="13"/>
        <START DID="14"/><START DID="15"/>
      </ACTIVITY>
      <ACTIVITY DID="16" Name="Twice" TYP="PERM"/><ACTIVITY DID="17" Name="Twice" TYP="PERM"/>)~");
    const std::string doIt = act + "ACTION/DID 7/";
    const std::vector<std::string> messages = sentMessages();
    // Compares the whole line, place and text joined by "|", so a right message at the wrong node
    // fails.
    const auto has = [&messages](const std::string& line) {
        return std::find(messages.begin(), messages.end(), line) != messages.end();
    };
    EXPECT_TRUE(has(act + "|missing activity name")) << testing::PrintToString(messages);
    EXPECT_TRUE(reported(94, "Activity"));
    EXPECT_TRUE(has(act + "|activity : remanent not allowed"));
    EXPECT_TRUE(reported(51, "Function")) << "the activity's own code";
    EXPECT_TRUE(
        has(doIt + "|Activity: (Do it) contains not allowed character (" + std::string(forbiddenNodeNameChars) + ") "));
    EXPECT_TRUE(has(doIt + "FLOW/DID 8/|FLOW(lost) : destination not found "));
    EXPECT_TRUE(has(act + "ACTION/DID 11/|Activity: missing action/branch name"));
    EXPECT_TRUE(reported(49, "Function")) << "the unnamed action's code";
    // For the doubled end, start and else flow, the first one is accepted and the later one is at
    // fault, which is why the places checked are DID 13 and DID 10.
    EXPECT_TRUE(reported(149, "End"));
    EXPECT_TRUE(sent(act + "END/DID 13/"));
    EXPECT_TRUE(reported(151, "Start"));
    EXPECT_TRUE(reported(145, "Activity: "));
    EXPECT_TRUE(sent(doIt + "FLOW/DID 10/"));
    // Two activities share the name, so the section that holds both is named as the place.
    EXPECT_TRUE(has(section + "|multiple name of Activity instance Twice"));
    // A flow to a missing node still jumps to its label.
    EXPECT_NE(function("").getCode().find("\r\n\tgoto AD_Nowhere;\r\n"), std::string::npos);
}

TEST_F(ActivityChart, NoStartWarnsAndANameOfTheBaseIsReported) {
    import(activity("<ACTION DID=\"7\" Name=\"Only\"/>", "Run"), " BASEMODULES=\"BaseDef\"",
           R"~(<MODUL ID="BaseDef"><FUNCTION DID="20" LANG="C"><![CDATA[int b;]]>
             <PROC DID="21" NAME="Run" RET="void" ARGS="(void)"><![CDATA[{}]]></PROC></FUNCTION></MODUL>)~");
    // The chart has one action and no start node. Its activity is called Run like the procedure in
    // BaseDef, which gives the second message.
    EXPECT_TRUE(reported(150, "NoStart"));
    EXPECT_TRUE(sent(act + "\tFunc: Run exists"));
}

TEST_F(ActivityChart, ADerivedDefinitionTakesOverTheActivitiesOfItsBase) {
    import(activity("<START DID=\"7\"/>"), " BASEMODULES=\"BaseDef\"",
           R"~(<MODUL ID="BaseDef"><ACTIVITYCHARTS DID="30">
             <ACTIVITY DID="31" Name="Act" TYP="PERM"><START DID="32"/></ACTIVITY>
             <ACTIVITY DID="33" Name="Extra" TYP="INIT"><START DID="34"><FLOW DID="35" NewState="End"/></START>
               <END DID="36"/></ACTIVITY></ACTIVITYCHARTS></MODUL>)~");
    const ActivityList* own = findModulDef("System")->getFirstActivityList();
    const ActivityList* base = findModulDef("BaseDef")->getFirstActivityList();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(base, nullptr);
    const Activity* act = own->findActivity("Act");
    ASSERT_NE(act, nullptr);
    // Act is defined in System itself, but BaseDef has an activity of the same name, so it counts
    // as inherited at depth 1. Its place must still be DID 6 and not the base's DID 31.
    EXPECT_TRUE(act->inherited);
    EXPECT_EQ(act->derivationDepth, 1);
    EXPECT_EQ(act->context, act->section->context + "ACTIVITY/DID 6/") << "the derived definition's own";
    const Activity* extra = own->findActivity("Extra");
    const Activity* original = base->findActivity("Extra");
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(original, nullptr);
    // Extra exists only in the base, so System gets an object of its own for it, attached to its
    // own section.
    EXPECT_NE(extra, original);
    EXPECT_EQ(extra->section, own);
    EXPECT_TRUE(extra->inherited);
    EXPECT_EQ(extra->derivationDepth, 1);
    EXPECT_EQ(extra->typ, "INIT");
    EXPECT_EQ(extra->document, original->document) << "the copy draws from the same elements";
    const ActvObj* start = extra->getFirstChild();
    ASSERT_NE(start, nullptr);
    // The children are copied too, while both copies refer to the same XML node.
    EXPECT_NE(start, original->getFirstChild());
    EXPECT_EQ(start->domNode, original->getFirstChild()->domNode);
    // The links inside the copy have to lead to the copy's own objects; one still pointing at the
    // original would lead from System's chart into BaseDef's.
    EXPECT_EQ(start->getFirstChild()->activity, extra);
    EXPECT_EQ(start->getFirstChild()->parent, start);
    // The activity taken over also yields a function in System, marked as inherited.
    const Function& taken = function("Extra");
    EXPECT_EQ(taken.getKind(), Function::activity);
    EXPECT_TRUE(taken.inherited);
}

// A controller cycle that never returns is a fault: a loop of nodes that always go on to the next
// is reported at the flow that enters it from its first node, and loops that a guard or the code
// may leave are not.
TEST_F(ActivityChart, ALoopThatNothingLeavesIsReportedAtItsFlow) {
    struct Case {
        std::string nodes;    // after a start node that flows to "A"
        std::string reported; // the loop's text and the flow's DID; empty: nothing reported
        // The place of the reported flow below the activity, to be appended to act.
        std::string flowAt;
    };
    // A node is left for certain by its first unguarded flow or by an else flow, so "A -> B -> A"
    // is a loop although B's flow has a condition. An earlier guard that leads out, such as
    // "$done" to End, is enough to clear it, and so is a return in the node's code, even one
    // behind an if.
    const Case cases[] = {
        {R"~(<ACTION DID="3" Name="A"><CODE DID="4"><![CDATA[$n = $n + 1]]></CODE>
             <FLOW DID="5" NewState="A"/></ACTION>)~",
         "A -> A", "ACTION/DID 3/FLOW/DID 5/"},
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="B"/></ACTION>
             <BRANCH DID="6" Name="B"><FLOW DID="7" NewState="A" Cond="else"/></BRANCH>)~",
         "A -> B -> A", "ACTION/DID 3/FLOW/DID 5/"},
        // The guard after the flow without one is never tried.
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="A"/><FLOW DID="6" NewState="End" Cond="$n"/>
             </ACTION><END DID="9"/>)~",
         "A -> A", "ACTION/DID 3/FLOW/DID 5/"},
        // Only the loop is named, not the node that leads into it.
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="B"/></ACTION>
             <ACTION DID="6" Name="B"><FLOW DID="7" NewState="B"/></ACTION>)~",
         "B -> B", "ACTION/DID 6/FLOW/DID 7/"},
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="A" Cond="$n &lt; 10"/>
             <FLOW DID="6" NewState="End"/></ACTION><END DID="9"/>)~",
         "", ""},
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="End" Cond="$done"/><FLOW DID="6" NewState="A"/>
             </ACTION><END DID="9"/>)~",
         "", ""},
        {R"~(<BRANCH DID="3" Name="A"><FLOW DID="5" NewState="End" Cond="$done"/>
             <FLOW DID="6" NewState="A" Cond="else"/></BRANCH><END DID="9"/>)~",
         "", ""},
        {R"~(<ACTION DID="3" Name="A"><CODE DID="4"><![CDATA[if ($stop) return 1]]></CODE>
             <FLOW DID="5" NewState="A"/></ACTION>)~",
         "", ""},
        // "returned" is no return.
        {R"~(<ACTION DID="3" Name="A"><CODE DID="4"><![CDATA[$returned = 1]]></CODE>
             <FLOW DID="5" NewState="A"/></ACTION>)~",
         "A -> A", "ACTION/DID 3/FLOW/DID 5/"},
        {R"~(<ACTION DID="3" Name="A"><FLOW DID="5" NewState="End"/></ACTION><END DID="9"/>)~", "", ""},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // GoogleTest calls SetUp once per test, so each row repeats it before its own import.
        SetUp();
        import(activity(R"~(<START DID="2"><FLOW DID="1" NewState="A"/></START>)~" + c.nodes));
        std::vector<std::string> loops;
        // Other messages are passed over, so a row states only what it expects about loops.
        for (const std::string& message : sentMessages()) {
            if (message.find("endless loop") != std::string::npos) {
                loops.push_back(message);
            }
        }
        const std::vector<std::string> expected =
            c.reported.empty() ? std::vector<std::string>{}
                               : std::vector<std::string>{act + c.flowAt + "|Activity: endless loop " + c.reported +
                                                          ", no flow with a condition leaves it"};
        // Comparing the whole list also catches a loop reported twice, for instance once for each
        // of its nodes.
        EXPECT_EQ(loops, expected) << c.nodes;
        // Assigning in import() would build the next importer while the old one still exists.
        // Resetting here ends it first, and before caseRun is destroyed at the end of the row.
        importer.reset();
    }
}

// The function of START -> ACTION -> BRANCH (two guards and else) -> END, compiled with the user
// notation taken out and run for every combination of the guards.
TEST_F(ActivityChart, TheGeneratedFunctionRunsEachGuardsWay) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    import(activity(R"~(<START DID="7"><FLOW DID="8" NewState="Work"/></START>
      <ACTION DID="9" Name="Work"><CODE DID="10"><![CDATA[$count = $count + 1]]></CODE>
        <FLOW DID="11" NewState="Decide"/></ACTION>
      <BRANCH DID="12" Name="Decide"><FLOW DID="13" NewState="High" Cond="$g1"/>
        <FLOW DID="14" NewState="Low" Cond="$g2 &amp;&amp;&#13;&#10;!$g1"/>
        <FLOW DID="15" NewState="End" Cond="else"/></BRANCH>
      <ACTION DID="16" Name="High"><CODE DID="17"><![CDATA[$hit = 1]]></CODE><FLOW DID="18" NewState="End"/></ACTION>
      <ACTION DID="19" Name="Low"><CODE DID="20"><![CDATA[$hit = 2]]></CODE><FLOW DID="21" NewState="End"/></ACTION>
      <END DID="22"/>)~"));
    // Excluding "@" inside the marker keeps a match from running on to a later marker and
    // swallowing the code between them.
    std::string code = std::regex_replace(function("Act").getCode(), std::regex("@@@[^@]*@@@"), "");
    // With the "$" gone, "$count" becomes the plain C global count declared in the program below.
    std::erase(code, '$');
    // getCode() begins at the opening brace, so the signature is written here; it repeats the ret
    // and args that the first test expects of an activity.
    const std::string program = "#include <stdio.h>\n#include <stdlib.h>\nint count, hit, g1, g2;\nchar Act(void)" +
                                code +
                                "int main(int argc, char **argv) {\n  (void)argc;\n  g1 = atoi(argv[1]);\n"
                                "  g2 = atoi(argv[2]);\n  Act();\n  printf(\"%d %d\", count, hit);\n  return 0;\n}\n";
    dir.write("activity.c", program);
    const std::string binary = (dir / "activity").string();
    // With -Wall and -Werror a label that no goto uses stops the build, so this also checks that
    // labels are written only where a flow leads.
    ASSERT_EQ(std::system(("gcc -Wall -Werror -o '" + binary + "' '" + (dir / "activity.c").string() + "'").c_str()), 0)
        << program;
    struct Case {
        int g1;
        int g2;
        std::string printed;
    };
    // The first number shows that Work ran exactly once, the second which way was taken. With both
    // guards set High wins, as its guard is tried first; with neither, else goes straight to End
    // and hit keeps its initial 0.
    const Case cases[] = {{1, 0, "1 1"}, {1, 1, "1 1"}, {0, 1, "1 2"}, {0, 0, "1 0"}};
    for (const Case& c : cases) {
        const std::string command = "'" + binary + "' " + std::to_string(c.g1) + " " + std::to_string(c.g2);
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[64] = {};
        // fread goes on until the program closes its output or 63 bytes are read, so a short
        // result such as "1 1" arrives complete before the pipe is closed.
        const std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
        // pclose waits for the program and returns its status, so a crash fails here even if the
        // output was right.
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(std::string(buffer, read), c.printed) << c.g1 << " " << c.g2;
    }
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

} // namespace
