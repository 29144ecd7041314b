/*
 * Checks how a sequence diagram turns its chain of steps into the C text of a function body. A
 * typical test puts diagrams into the fixture's group, hangs steps on them in order and then
 * builds, which writes the text and reports bad steps. References name their target as plain text
 * that is resolved during the build. Findings come out in two ways: ordinary ones as sent
 * messages, cycles as entries of the list handed to the build. Texts are compared byte for byte,
 * with their markers, tabs and line ends.
 */
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SeqDiagram.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SequenceDiagram : public RunTest {
protected:
    // Message texts are compared word for word below, so their language is fixed before each test.
    void SetUp() override { errHandler().setSystemLanguage(1); }

    // A diagram of the group as the import leaves it: its placeholder body followed by its marker.
    SeqDiagram& diagram(const std::string& name) {
        // The place in context and the marker in the code are spelled alike, "D Run/" for a
        // diagram named Run. The group takes ownership at the end, so the returned reference holds
        // as long as the group keeps the diagram.
        auto made = std::make_unique<SeqDiagram>();
        made->name = name;
        made->context = "D " + name + "/";
        made->owningGroup = &group;
        made->appendCodeRaw("@@@D " + name + "/@@@");
        return *static_cast<SeqDiagram*>(group.addFunction(std::move(made)));
    }

    template <typename Step> Step& step(SeqDiagram& into, const std::string& context) {
        // The diagram owns the step from here on. The order of these calls is the order of the
        // generated text.
        auto made = std::make_unique<Step>();
        made->context = context;
        return *static_cast<Step*>(into.addStep(std::move(made)));
    }

    SeqREFERENCE& reference(SeqDiagram& into, const std::string& name) {
        // The place comes from the referring diagram, not from the target, so two references in
        // one diagram report under the same place, as RChk/ does below.
        SeqREFERENCE& made = step<SeqREFERENCE>(into, "R" + into.name + "/");
        made.name = name;
        return made;
    }

    // Findings of several builds in one test pile up in fatal, so their order shows which diagram
    // was worked on first.
    void build(SeqDiagram& d) { d.generateCode(fatal); }

    FunctionList group;
    std::vector<DeferredFatal> fatal;
};

// Even without steps the body has the line for the diagram's own code, here a lone tab, and the
// blank line in front of the closing brace.
TEST_F(SequenceDiagram, AnEmptyDiagramGetsAnEmptyBodyBehindItsMarker) {
    SeqDiagram& d = diagram("Empty");
    EXPECT_EQ(d.getKind(), Function::sequenceDiagram);
    EXPECT_EQ(d.typ, "LOCAL");
    EXPECT_EQ(d.args, "(void)");
    EXPECT_EQ(d.ret, "void");
    build(d);
    EXPECT_EQ(d.getCode(), "@@@D Empty/@@@{\r\n\t\r\n\r\n}\r\n");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

// Not every step writes its marker: the else, the closing steps, the asynchronous message and the
// return appear without their places, so E/, F/, N/, M3/ and R/ are missing from the expected
// text.
TEST_F(SequenceDiagram, EveryStepKindWritesItsText) {
    SeqDiagram& d = diagram("Run");
    d.ownCode = "int n;\r\nn = 0;";
    step<SeqIF>(d, "I/").expr = "$level > 3";
    SeqMESSAGE& sync = step<SeqMESSAGE>(d, "M1/");
    sync.name = "Start";
    sync.args = "(void)";
    step<SeqELSE>(d, "E/");
    SeqMESSAGE& dollar = step<SeqMESSAGE>(d, "M2/");
    // A name that already holds a dollar sign stays as it is, while "Start" gets one in front.
    // Arguments of "(void)" come out as "()", and empty ones leave no parentheses, as Bare shows.
    dollar.name = "Pump.$Stop";
    dollar.args = "(1, 2)";
    step<SeqENDIF>(d, "F/");
    step<SeqLOOP>(d, "L/").expr = "n < 3";
    SeqCODE& code = step<SeqCODE>(d, "C/");
    code.addCode("n++;", 2);
    step<SeqENDLOOP>(d, "N/");
    SeqMESSAGE& async = step<SeqMESSAGE>(d, "M3/");
    async.name = "Later";
    // Type 1 makes the message asynchronous. The text is then built from eventName, and the name
    // "Later" does not appear in it.
    async.type = 1;
    async.eventName = "Run_3";
    SeqMESSAGE& bare = step<SeqMESSAGE>(d, "M4/");
    bare.name = "Bare";
    step<SeqRETURN>(d, "R/").ret = "n";
    // Of the eleven steps four are messages, and the number is already 4 before the build.
    EXPECT_EQ(d.getNumber(), 4);
    build(d);
    EXPECT_EQ(d.getCode(), "@@@D Run/@@@{\r\n\tint n;\r\n\tn = 0;\r\n"
                           "@@@I/@@@\tif($level > 3)\r\n\t{\r\n"
                           "@@@M1/@@@\t$Start();\r\n"
                           "\t}\r\n\telse\r\n\t{\r\n"
                           "@@@M2/@@@\tPump.$Stop(1, 2);\r\n"
                           "\t}\r\n"
                           "@@@L/@@@\twhile(n < 3)\r\n\t{\r\n"
                           "@@@C/@@@\t\tn++;\r\n"
                           "\t}\r\n"
                           "\t/*Message Asynchron*/\r\n\t$Run_3<PUT,1>;\r\n"
                           "@@@M4/@@@\t$Bare;\r\n"
                           "\treturn n;\r\n"
                           "\r\n}\r\n");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(SequenceDiagram, CodeStepsIndentEveryLineButTheOneBehindAnEmptyLine) {
    struct Case {
        std::string text;
        int indent;
        std::string expected;
    };
    // In the first case the tabs go before "a;", onto the empty line and before "c;", but "b;"
    // right behind the empty line gets none. The second case shows that no tabs follow a final
    // line end, and the last that empty text stays empty whatever the indent.
    const std::vector<Case> cases = {
        {"a;\r\n\r\nb;\r\nc;", 2, "\t\ta;\r\n\t\t\r\nb;\r\n\t\tc;"},
        {"a;\r\nb;\r\n", 1, "\ta;\r\n\tb;\r\n"},
        {"@@@", 0, "@@@"},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        SeqCODE code;
        code.addCode(c.text, c.indent);
        EXPECT_EQ(code.codeText, c.expected) << testing::PrintToString(c.text);
    }
}

// The reference is added before Inner exists, so the name can only be resolved while building.
// Building Outer builds Inner too.
TEST_F(SequenceDiagram, AReferencedDiagramIsBuiltFirstAndOnlyOnce) {
    SeqDiagram& outer = diagram("Outer");
    reference(outer, "Inner");
    SeqDiagram& inner = diagram("Inner");
    step<SeqRETURN>(inner, "X/").ret = "1";
    build(outer);
    ASSERT_TRUE(inner.isBuilt());
    const std::string innerBody = "@@@D Inner/@@@{\r\n\t\r\n\treturn 1;\r\n\r\n}\r\n";
    // Being taken in puts a line end in front of the inner diagram's own text.
    EXPECT_EQ(inner.getCode(), "\r\n" + innerBody);
    // The inner body, each line behind a tab, the tab behind its last line feed taken away.
    EXPECT_EQ(outer.getCode(), "@@@D Outer/@@@{\r\n\t\r\n\t/*REFERENCE : Inner*/@@@ROuter/@@@\t\r\n"
                               "\t@@@D Inner/@@@{\r\n\t\t\r\n\t\treturn 1;\r\n\t\r\n\t}\r\n\r\n}\r\n");
    // Building a diagram that is already built must leave its text alone, or the body would stand
    // there twice.
    build(inner);
    EXPECT_EQ(inner.getCode(), "\r\n" + innerBody);
    EXPECT_TRUE(fatal.empty());
}

// Three cycle lengths are covered: one, two and three diagrams. The pair is reported from both
// sides, the ring of three only at R, whose reference closes it. Only self, a and p are built
// directly; the others are reached through references.
TEST_F(SequenceDiagram, ReferenceCyclesAreReportedAndNotExpanded) {
    SeqDiagram& self = diagram("Self");
    reference(self, "Self");
    SeqDiagram& a = diagram("A");
    reference(a, "B");
    SeqDiagram& b = diagram("B");
    reference(b, "A");
    SeqDiagram& p = diagram("P");
    reference(p, "Q");
    SeqDiagram& q = diagram("Q");
    reference(q, "R");
    SeqDiagram& r = diagram("R");
    reference(r, "P");
    for (SeqDiagram* d : {&self, &a, &p}) {
        build(*d);
    }
    for (SeqDiagram* d : {&self, &a, &b, &p, &q, &r}) {
        EXPECT_TRUE(d->isBuilt()) << d->name;
    }
    std::vector<std::string> texts;
    for (const DeferredFatal& f : fatal) {
        texts.push_back(f.context + "|" + f.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "RSelf/|SEQUENCEDIAGRAM(Self): reference to self (Self)",
                         "RA/|SEQUENCEDIAGRAM(A): reference from A to B and back!!",
                         "RB/|SEQUENCEDIAGRAM(B): reference from B to A and back!!",
                         "RR/|SEQUENCEDIAGRAM(R): reference from R to P and back!!",
                     }));
    // The refused reference leaves nothing behind, so the text equals that of a diagram without
    // steps.
    EXPECT_EQ(self.getCode(), "@@@D Self/@@@{\r\n\t\r\n\r\n}\r\n");
    EXPECT_EQ(r.getCode(), "\r\n@@@D R/@@@{\r\n\t\r\n\r\n}\r\n") << "taken in by Q, unexpanded";
    EXPECT_NE(p.getCode().find("/*REFERENCE : Q*/"), std::string::npos);
    EXPECT_NE(p.getCode().find("/*REFERENCE : R*/"), std::string::npos);
}

// Findings appear in step order under the place of the step concerned. "(1" fails for its open
// parenthesis, and unknown references are sent as messages and do not enter fatal.
TEST_F(SequenceDiagram, TheChecksNameTheStepsPlace) {
    SeqDiagram& d = diagram("Chk");
    step<SeqIF>(d, "If/");
    step<SeqMESSAGE>(d, "Empty/").name = "Fine";
    SeqMESSAGE& broken = step<SeqMESSAGE>(d, "Broken/");
    broken.name = "Call";
    broken.args = "(1";
    reference(d, "Missing");
    reference(d, "Sub.Fn");
    build(d);
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{
                                  "If/|SEQUENCEDIAGRAM(Chk): If condition is invalid",
                                  "Broken/|SEQUENCEDIAGRAM(Chk): Argument is invalid",
                                  "RChk/|SEQUENCEDIAGRAM(Chk): reference Missing not found",
                                  "RChk/|SEQUENCEDIAGRAM(Chk): reference Sub.Fn not found",
                              }));
    EXPECT_TRUE(fatal.empty());
    EXPECT_NE(d.getCode().find("@@@Empty/@@@\t$Fine;\r\n"), std::string::npos) << "empty Args stay empty";
}

// The copy is held by its own pointer and is not added to the group, though owningGroup still
// points there. Its number starts at 0 although it carries a message step.
TEST_F(SequenceDiagram, ACopyKeepsTheStepsAndTheBaseGroupButStartsUnbuilt) {
    SeqDiagram& d = diagram("Orig");
    d.typ = "PERM";
    d.ownCode = "x;";
    step<SeqIF>(d, "I/").expr = "a";
    SeqMESSAGE& m = step<SeqMESSAGE>(d, "M/");
    m.type = 1;
    m.eventName = "Orig_2";
    m.name = "F";
    step<SeqENDIF>(d, "E/");
    std::unique_ptr<Function> copied = d.copy();
    auto* copy = dynamic_cast<SeqDiagram*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getKind(), Function::sequenceDiagram);
    EXPECT_EQ(copy->owningGroup, &group);
    EXPECT_EQ(copy->typ, "PERM");
    EXPECT_EQ(copy->getNumber(), 0);
    EXPECT_FALSE(copy->isBuilt());
    build(d);
    std::vector<DeferredFatal> none;
    copy->generateCode(none);
    EXPECT_EQ(copy->getCode(), d.getCode());
    int steps = 0;
    // Each copied step must point back to the copy; a pointer left on the original would tie the
    // two diagrams together.
    for (const SeqdiagrObj* s = copy->getFirstStep(); s; s = s->getNext()) {
        EXPECT_EQ(s->diagram, copy);
        ++steps;
    }
    EXPECT_EQ(steps, 3);
}

} // namespace
