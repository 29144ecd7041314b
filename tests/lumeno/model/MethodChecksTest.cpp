/*
 * Runs the checks on methods, method groups and virtual definitions and compares the numbered
 * messages they send. Some tests build Function and FunctionList objects by hand, while the last
 * two import a small XML model and look at the messages or element flags that result. Messages
 * arrive in the shared lineSink, so tests that check several cases in a row clear its lines before
 * each one. The tests also cover the comment search, the search for the C group and the
 * translation of ST code.
 */
#include "lumeno/elements/Element.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/RunModel.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// findingsOf asks for these numbers only; a message with another number goes unnoticed by the
// tests built on it.
constexpr int methodMessages[] = {38, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52};

class MethodChecks : public RunTest {
protected:
    void SetUp() override { errHandler().setSystemLanguage(1); }

    // The method messages that one check of `f` reports.
    std::set<int> findingsOf(const Function& f) {
        // The sink keeps the lines of earlier checks, so without clearing them the findings of one
        // case would show up in the next.
        lineSink->toolLines.clear();
        f.check();
        std::set<int> found;
        for (const int number : methodMessages) {
            if (reported(number, "Function")) {
                found.insert(number);
            }
        }
        return found;
    }

    // Keeps order and repetitions, so callers can compare both the sequence and the number of
    // messages.
    std::vector<std::string> linesHolding(const std::string& text) const {
        std::vector<std::string> out;
        for (const std::string& line : sentMessages()) {
            if (line.find(text) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// Makes a void C method without parameters whose name, code and context are free. The context
// stands before the bar in each sent message, which tells two methods of the same name apart.
std::unique_ptr<Function> method(const std::string& name, const std::string& code, const std::string& context) {
    auto f = std::make_unique<Function>();
    f->setKind(Function::cFunction);
    f->name = name;
    f->ret = "void";
    f->args = "(void)";
    f->appendCodeRaw(code);
    f->context = context;
    return f;
}

TEST_F(MethodChecks, EachFindingOfAMethodIsReported) {
    struct Case {
        const char* name;
        std::string methodName;
        std::string ret;
        std::string args;
        std::string code;
        int16_t kind;
        std::set<int> messages;
    };
    const Case cases[] = {
        {"sound", "Start", "void", "(void)", "{ f(); }", 3, {}},
        {"blanks around the name", " Start ", "void", "(void)", "{}", 3, {}},
        {"no name", "", "void", "(void)", "{}", 3, {43}},
        {"blank in the name", "St art", "void", "(void)", "{}", 3, {38}},
        {"no return type", "Start", "", "(void)", "{}", 3, {44}},
        {"no arguments", "Start", "void", "", "{}", 3, {45, 47}},
        {"reversed parentheses", "Start", "void", ")void(", "{}", 3, {47}},
        {"no code", "Start", "void", "(void)", "", 3, {46, 48}},
        {"reversed braces", "Start", "void", "(void)", "}{", 3, {48}},
        {"closing brace in a block comment", "Start", "void", "(void)", "{ a; /* } */", 3, {49}},
        {"closing brace behind a line comment", "Start", "void", "(void)", "{ a;\r\n// }", 3, {49}},
        {"opener at the start is no comment", "Start", "void", "(void)", "/*{*/ a; }", 3, {}},
        {"brace in quotes counts", "Start", "void", "(void)", "{ s = \"}\"; }", 3, {50}},
        {"open parenthesis", "Start", "void", "(void)", "{ f(; }", 3, {51}},
        {"closing parenthesis", "Start", "void", "(void)", "{ f()); }", 3, {52}},
        {"state machine unbalanced", "Start", "void", "(void)", "{ { }", 1, {}},
        {"activity unbalanced", "Start", "void", "(void)", "{ ( }", 6, {}},
        {"method unbalanced", "Start", "void", "(void)", "{ { }", 3, {49}},
    };
    int number = 0;
    for (const Case& c : cases) {
        Function f;
        f.name = c.methodName;
        f.ret = c.ret;
        f.args = c.args;
        f.appendCodeRaw(c.code);
        f.setKind(c.kind);
        f.context = "case " + std::to_string(++number);
        EXPECT_EQ(findingsOf(f), c.messages) << c.name;
    }
}

TEST_F(MethodChecks, CommentsAreFoundBackwardsFromThePosition) {
    struct Case {
        std::string code;
        std::size_t position;
        int outside;
    };
    const Case cases[] = {
        {"a /* b", 6, 0}, {"a /* b */ c", 10, 1}, {"/* b", 3, 1},     {"a //* b", 6, 0},
        {"a // b", 5, 0}, {"x // b\nc", 7, 1},    {"a ///* b", 7, 0}, {"abc", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOutsideComment(c.code, c.position), c.outside) << c.code << " at " << c.position;
    }
}

TEST_F(MethodChecks, GroupsWithoutLanguageOrCodeAndNamesUsedTwice) {
    ModulDef* def = newModulDef("Pump", "");
    // Both groups get a method named Start, so the repeated name lies across two groups and not
    // within one.
    for (const char* lang : {"", "C"}) {
        auto group = std::make_unique<FunctionList>();
        group->lang = lang;
        group->context = std::string("group ") + lang;
        group->addFunction(method("Start", "{}", std::string("proc ") + lang));
        def->addFunctionList(std::move(group));
    }
    // Only the first group, the one without a language, receives code. That leaves the C group as
    // the only one to be reported with 41.
    def->getFirstFunctionList()->addCode("int a;");
    def->getFirstFunctionList()->translateST();
    EXPECT_TRUE(reported(23, "functiondef"));
    EXPECT_TRUE(reported(41, "Pump"));
    // Each of the two methods is reported under its own context, not just the second one found.
    EXPECT_EQ(linesHolding("multiple proc Start"),
              (std::vector<std::string>{"proc |multiple proc Start", "proc C|multiple proc Start"}));
    EXPECT_EQ(linesHolding(errHandler().formatMessage(41, "Pump")).size(), 1u) << "only the C group has no code";
}

TEST_F(MethodChecks, TheCGroupIsSoughtPastGroupsOfNoOrAnotherLanguage) {
    ModulDef* def = newModulDef("Pump", "");
    // A definition without groups gives null and no message, as the complete message list at the
    // end of the test confirms.
    EXPECT_EQ(def->getFirstCFunction(), nullptr) << "no groups";
    for (const char* lang : {"", "ST", "C", "X"}) {
        auto group = std::make_unique<FunctionList>();
        group->lang = lang;
        group->context = std::string("group ") + lang;
        def->addFunctionList(std::move(group));
    }
    const FunctionList* c = def->getFirstCFunction();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lang, "C");
    // Groups passed on the way to the C group each leave one message: 23 for an empty language and
    // 24 for another one. The X group behind it would otherwise add a third line.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"group |" + errHandler().formatMessage(23, "functiondef"),
                                                        "group ST|" + errHandler().formatMessage(24, "functiondef")}))
        << "the groups after the C group are not looked at";
}

TEST_F(MethodChecks, StatementGroupsAreTranslatedOnce) {
    ModulDef* def = newModulDef("Tank", "");
    auto group = std::make_unique<FunctionList>();
    group->lang = "ST";
    // Group code and method code both begin with a marker between @@@ signs. Translation has to
    // leave the method's marker in front and put the opening brace right behind it.
    group->addCode("@@@g@@@VAR\r\n\tlimit : INT := 90;\r\nEND_VAR");
    Function* clamp = group->addFunction(method("Clamp", "@@@p@@@IF a > limit THEN\r\n\ta := limit;\r\nEND_IF;", "p"));
    def->addFunctionList(std::move(group));
    def->getFirstFunctionList()->translateST();
    EXPECT_TRUE(clamp->translated);
    // The translated text is kept as a copy to compare with after the second translateST call.
    const std::string translated = clamp->getCode();
    EXPECT_EQ(translated.rfind("@@@p@@@{", 0), 0u) << translated;
    EXPECT_NE(translated.find("if (a > limit)"), std::string::npos) << translated;
    EXPECT_NE(def->getFirstFunctionList()->getCode().find("limit = 90;"), std::string::npos)
        << def->getFirstFunctionList()->getCode();
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    def->getFirstFunctionList()->translateST();
    EXPECT_EQ(clamp->getCode(), translated) << "a translated method is not translated again";
}

TEST_F(MethodChecks, VirtualDefinitionsHoldOneSignalMethodAtMost) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, std::string>> functions;
        std::set<int> messages;
    };
    // The number of methods, their kind and their typ are judged separately. A single kind 3
    // method passes only with the typ SIGNAL; PERM gives 170. Two SIGNAL methods give 163, kind 1
    // gives 164 and kind 6 gives 165, even though their typ is SIGNAL.
    const Case cases[] = {
        {"one SIGNAL method", {{3, "SIGNAL"}}, {}},
        {"one PERM method", {{3, "PERM"}}, {170}},
        {"two methods", {{3, "SIGNAL"}, {3, "SIGNAL"}}, {163}},
        {"a state machine", {{1, "SIGNAL"}}, {164}},
        {"an activity", {{6, "SIGNAL"}}, {165}},
    };
    for (const Case& c : cases) {
        // Each case runs in a new PlugInRun, so the sink and the language are set again and the
        // old lines dropped before Icon is defined once more.
        PlugInRun fresh;
        errHandler().setLineSink(lineSink);
        errHandler().setSystemLanguage(1);
        lineSink->toolLines.clear();
        ModulDef* def = newModulDef("Icon", "");
        def->setAttr("VIRT", u"1");
        auto group = std::make_unique<FunctionList>();
        for (const auto& [kind, typ] : c.functions) {
            auto f = std::make_unique<Function>();
            f->setKind(kind);
            f->typ = typ;
            f->context = "f";
            group->addFunction(std::move(f));
        }
        def->addFunctionList(std::move(group));
        def->checkVirtualContents();
        for (const int number : {163, 164, 165, 170}) {
            // The message text contains an argument that depends on the number, and reported must
            // be given the matching one. With a wrong argument the cases expecting the message
            // would fail, and those expecting none would pass without proving anything.
            const std::string argument = number == 164 ? "Statemachine" : number == 165 ? "Activity" : "Function";
            // All four numbers are compared in every case, so an additional message fails the test
            // just as a missing one does.
            EXPECT_EQ(reported(number, argument), c.messages.count(number) == 1) << c.name << ": " << number;
        }
    }
}

// Extends the fixture by a real import, because name clashes and element flags need elements and a
// module tree beside the methods.
class MethodChecksBuild : public MethodChecks {
protected:
    // The base SetUp has to be called explicitly, since this override replaces it and the language
    // would otherwise stay unset.
    void SetUp() override {
        MethodChecks::SetUp();
        dir.write("statmach.txt", "###1 template\r\n");
    }

    // Puts the given PROC elements into the C function group of the definition Data, imports the
    // model and returns the first child of the root, the module Tank. Returns null if the import
    // left no root. Sent and Hidden carry CF="E1", Level and Marked do not, and the flag test
    // relies on this difference.
    Modul* build(const std::string& function) {
        dir.write("modul.xml", R"~(<?xml version="1.0"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="1" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="Tank" ID="Data" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="Data">
      <ELEMENT DID="21" Name="Level" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="22" Name="Sent" ID="TLevel" AssignType="PAR" CF="E1"/>
      <ELEMENT DID="23" Name="Marked" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="24" Name="Hidden" ID="TLevel" AssignType="PAR" CF="E1"/>
      <FUNCTION DID="25" LANG="C"><![CDATA[int x;]]>)~" +
                                   function + R"~(</FUNCTION>
    </MODUL>
  </MODULDEF>
</MODEL>
)~");
        importForViewing(run);
        Modul* root = runModel().root.get();
        return root ? root->getFirstChild() : nullptr;
    }
};

TEST_F(MethodChecksBuild, MethodsNamedLikeElementsOrTakingTheModuleAreReported) {
    // The module type is Data, while its instance is called Tank; the arguments are searched for
    // the type. "short DataSize" merely contains these letters and is reported all the same.
    build(R"~(<PROC DID="26" NAME="Level" RET="void" ARGS="(void)"><![CDATA[{}]]></PROC>)~"
          R"~(<PROC DID="27" NAME="Copy" RET="void" ARGS="(Data *d)"><![CDATA[{}]]></PROC>)~"
          R"~(<PROC DID="28" NAME="Fine" RET="void" ARGS="(short DataSize)"><![CDATA[{}]]></PROC>)~");
    EXPECT_TRUE(reported(152, "Level"));
    EXPECT_TRUE(reported(153, "Copy"));
    EXPECT_TRUE(reported(153, "Fine")) << "the name anywhere in the arguments";
    EXPECT_FALSE(reported(152, "Copy"));
}

// The closing of the block comment is left out on purpose of the case: everything from there to
// the end of the code counts as comment.
TEST_F(MethodChecksBuild, ReferencesInTheCodeFlagTheirElements) {
    Modul* tank = build(R"~(<PROC DID="26" NAME="Run" RET="void" ARGS="(void)"><![CDATA[{
	$Level = 1;
	$Sent = 2;
	$#Marked = 3;
	/* $Hidden = 4;
}]]></PROC>)~");
    ASSERT_NE(tank, nullptr);
    struct Case {
        const char* element;
        uint16_t flags;
    };
    // A plain reference sets 0x800 only on an element with CF="E1", so Sent has it and Level does
    // not. "$#" sets 0x10 on Marked. Hidden has the same CF as Sent but is named only inside a
    // comment, so it stays at 0.
    const Case cases[] = {{"Level", 0}, {"Sent", 0x800}, {"Marked", 0x10}, {"Hidden", 0}};
    for (const Case& c : cases) {
        const Element* e = tank->findOwnElement(c.element);
        ASSERT_NE(e, nullptr) << c.element;
        // The mask 0x810 keeps just the two flags under test; other use flags may be set without
        // disturbing the comparison.
        EXPECT_EQ(e->getUseFlags() & 0x810, c.flags) << c.element;
    }
}

} // namespace
