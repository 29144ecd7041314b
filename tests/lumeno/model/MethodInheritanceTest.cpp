/*
 * Defines small module definitions with methods, merges the base definitions into the derived ones
 * and checks what each group then holds. The usual path is define for every definition, then
 * mergeAll, then a look at the rows, flags or messages. The code of a method names the definition
 * it was written in, so its origin remains visible after copying. The last two tests go on to add
 * the group code of a base, once with no module of that base and once with one.
 */
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Method {
    std::string name;
    std::string typ = "PERM";
    std::string args = "(void)";
    std::string ret = "void";
};

// Creates a definition with at most one group. Without methods it returns early and the definition
// has no group at all, which the test of derived depth uses for B and C. Group code is the name
// plus " code;", and each method has the context "definition.method".
ModulDef* define(const std::string& name, const std::vector<Method>& methods, const std::string& bases = "",
                 const std::string& lang = "C") {
    ModulDef* def = newModulDef(name, "");
    def->setContext(name);
    def->setAttr("BASEMODULES", platform::windows1252ToUtf16(bases));
    if (methods.empty()) {
        return def;
    }
    auto group = std::make_unique<FunctionList>();
    group->lang = lang;
    group->addCode(name + " code;");
    for (const Method& m : methods) {
        auto f = std::make_unique<Function>();
        f->setKind(Function::cFunction);
        f->name = m.name;
        f->typ = m.typ;
        f->args = m.args;
        f->ret = m.ret;
        f->context = name + "." + m.name;
        f->appendCodeRaw("{ /* " + name + " */ }");
        group->addFunction(std::move(f));
    }
    def->addFunctionList(std::move(group));
    return def;
}

// Base names must be resolved to definitions before the merge can follow them. A failed assertion
// here leaves only this helper; the calling test runs on with the failure recorded.
void mergeAll() {
    modulDefList()->resolveBaseModules();
    ASSERT_TRUE(modulDefList()->mergeAllBases());
}

// "name inherited overrides fptr depth code" per function of the definition's groups.
std::vector<std::string> rows(const ModulDef& def) {
    std::vector<std::string> out;
    for (const FunctionList* g = def.getFirstFunctionList(); g; g = g->getNext()) {
        for (const Function* f = g->getFirstFunction(); f; f = f->getNext()) {
            out.push_back(g->lang + ":" + f->name + " " + std::to_string(f->inherited) + std::to_string(f->overriding) +
                          std::to_string(f->needsFunctionPointer) + " " + std::to_string(f->derivationDepth) + " " +
                          f->getCode());
        }
    }
    return out;
}

class MethodInheritance : public RunTest {
protected:
    void SetUp() override { errHandler().setSystemLanguage(1); }
};

TEST_F(MethodInheritance, OverrideMovesToTheEndAndBaseMethodsAreCopied) {
    define("Pump", {{"Start"}, {"Stop", "LOCAL"}, {"Info", "PUBLIC", "(short w)", "short"}});
    ModulDef* doser = define("Doser", {{"Stop", "LOCAL"}, {"Dose"}}, "Pump");
    mergeAll();
    // Dose, which overrides nothing, stays in front, and then come the methods in Pump's order:
    // Start, Stop, Info. Stop has moved from first place to its base position but keeps Doser's
    // code. Its 111 means inherited, overriding and called through a pointer, whereas the copied
    // Start and Info are only inherited. All three have depth 1.
    EXPECT_EQ(rows(*doser), (std::vector<std::string>{
                                "C:Dose 000 0 { /* Doser */ }",
                                "C:Start 100 1 { /* Pump */ }",
                                "C:Stop 111 1 { /* Doser */ }",
                                "C:Info 100 1 { /* Pump */ }",
                            }));
    // The base method that the LOCAL override replaces is called through the descriptor too.
    EXPECT_EQ(rows(*findModulDef("Pump"))[1], "C:Stop 001 0 { /* Pump */ }");
    EXPECT_EQ(doser->getFirstFunctionList()->derivationLevel, 1);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(MethodInheritance, OverridesWithOtherTypArgumentsOrReturnTypeAreReportedAndKeepTheirOwn) {
    struct Case {
        Method own;
        std::vector<int> messages;
    };
    // Each difference has its own message: 217 for the typ, 218 for the arguments, 219 for the
    // return type. They add up, so a method differing in all three gets three messages, and an
    // identical one gets none.
    const Case cases[] = {
        {{"Start", "INIT"}, {217}},
        {{"Start", "PERM", "(short a)"}, {218}},
        {{"Start", "PERM", "(void)", "short"}, {219}},
        {{"Start", "INIT", "(short a)", "short"}, {217, 218, 219}},
        {{"Start"}, {}},
    };
    for (const Case& c : cases) {
        PlugInRun fresh;
        errHandler().setLineSink(lineSink);
        lineSink->toolLines.clear();
        errHandler().setSystemLanguage(1);
        define("Pump", {{"Start"}});
        ModulDef* doser = define("Doser", {c.own}, "Pump");
        mergeAll();
        for (const int number : {217, 218, 219}) {
            const bool expected = std::find(c.messages.begin(), c.messages.end(), number) != c.messages.end();
            EXPECT_EQ(reported(number, "Function"), expected) << number << " for " << c.own.typ << c.own.args;
        }
        const Function* own = doser->findFunction("Start");
        // The three strings are joined, so one comparison shows that the override kept everything
        // it declared and took nothing from the base.
        EXPECT_EQ(own->typ + own->args + own->ret, c.own.typ + c.own.args + c.own.ret);
        EXPECT_EQ(own->context, "Doser.Start");
    }
}

TEST_F(MethodInheritance, PointerOverridesWarnOnlyWithTheAnalysisOption) {
    // The comparison of the typ is case-sensitive: "Local" is treated like PERM and needs no
    // pointer.
    for (const std::string typ : {"LOCAL", "PUBLIC", "SIGNAL", "PERM", "Local"}) {
        for (const uint8_t fvs : {0, 1}) {
            PlugInRun fresh;
            errHandler().setLineSink(lineSink);
            lineSink->toolLines.clear();
            errHandler().setSystemLanguage(1);
            systemSettings().fvsStatus = fvs;
            define("Motor", {{"Run", typ}});
            // Three levels are needed to show that the mark passes beyond the direct base: Doser
            // overrides Pump, which overrides Motor, and Motor's method must be marked too.
            define("Pump", {{"Run", typ}}, "Motor");
            ModulDef* doser = define("Doser", {{"Run", typ}}, "Pump");
            mergeAll();
            const bool pointer = typ == "LOCAL" || typ == "PUBLIC" || typ == "SIGNAL";
            EXPECT_EQ(doser->findFunction("Run")->needsFunctionPointer, pointer) << typ;
            EXPECT_EQ(findModulDef("Motor")->findFunction("Run")->needsFunctionPointer, pointer)
                << typ << ": the bases of the base are marked too";
            // The pointer mark is set with either option value, but message 220 also needs
            // fvsStatus 1.
            EXPECT_EQ(reported(220, "Run"), pointer && fvs == 1) << typ << " FVS=" << int(fvs);
        }
    }
}

TEST_F(MethodInheritance, AGroupOfAnotherLanguageIsMadeForTheBaseMethods) {
    define("Tank", {{"Clamp"}}, "", "ST");
    ModulDef* big = define("BigTank", {{"Fill"}}, "Tank");
    mergeAll();
    // The ST method cannot join the C group, so a second group is appended for it behind the
    // existing one.
    EXPECT_EQ(rows(*big),
              (std::vector<std::string>{"C:Fill 000 0 { /* BigTank */ }", "ST:Clamp 100 1 { /* Tank */ }"}));
    const FunctionList* st = big->getFirstFunctionList()->getNext();
    // The new group holds a single blank and not "Tank code;": merging copies the methods but not
    // the group code of the base.
    EXPECT_EQ(st->getCode(), " ");
    EXPECT_EQ(st->owner, big);
    EXPECT_EQ(st->derivationLevel, 1);
}

TEST_F(MethodInheritance, DerivedOfDerivedCountsTheDepth) {
    define("A", {{"f"}});
    // B and C have no methods and thus no group of their own, so f must travel through B and get a
    // new group in C.
    define("B", {}, "A");
    ModulDef* c = define("C", {}, "B");
    mergeAll();
    // The depth counts the steps from C to the definition holding the code: B is one, A is two.
    EXPECT_EQ(rows(*c), std::vector<std::string>{"C:f 100 2 { /* A */ }"});
    // The search goes on past B, which only inherited f, to the definition that wrote it. The C
    // name is built from that definition too, so it contains A and not C.
    EXPECT_EQ(c->findDefiningBase("f"), findModulDef("A"));
    c->assignFunctionCNames();
    EXPECT_EQ(c->findFunction("f")->cName, "CModulA_f_PERM") << "called where its code is";
}

TEST_F(MethodInheritance, BaseCodeIsTakenOnceFromSingleInstanceBases) {
    ModulDef* pump = define("Pump", {{"Start"}});
    ModulDef* doser = define("Doser", {{"Dose"}}, "Pump");
    mergeAll();
    // Marks Pump as single instance, which the next assertion confirms before the group code is
    // added. No module of Pump is created in this test.
    pump->propagateSingleInstance(0, 0);
    ASSERT_EQ(pump->getSingleInstance(), 1);
    Modul module("Doser", u"", u"", nullptr, doser);
    doser->getFirstFunctionList()->addBaseDefinitionCode(module);
    EXPECT_EQ(doser->getFirstFunctionList()->getCode(), "Doser code;Pump code;");
    EXPECT_TRUE(pump->getFirstFunctionList()->codeTaken);
    // codeTaken is already set on Pump's group, so the second call leaves the code as it is and
    // "Pump code;" is not appended twice.
    doser->getFirstFunctionList()->addBaseDefinitionCode(module);
    EXPECT_EQ(doser->getFirstFunctionList()->getCode(), "Doser code;Pump code;") << "taken once";
    // The base has no instance of its own: its data are the derived module's, no module pointer.
    EXPECT_FALSE(doser->findFunction("Start")->inherited);
    // With the data belonging to the derived module, Doser needs no member for its base.
    EXPECT_EQ(doser->derivationMember, 0);
}

TEST_F(MethodInheritance, InheritedMethodsOfBasesWithInstancesMarkTheBases) {
    ModulDef* pump = define("Pump", {{"Start"}});
    ModulDef* doser = define("Doser", {{"Dose"}}, "Pump");
    mergeAll();
    // Unlike in the test before, Pump has a module of its own and is not marked as single
    // instance. Its group code therefore stays with Pump and Start remains an inherited method.
    Modul pumpInstance("Pump", u"", u"", nullptr, pump);
    Modul module("Doser", u"", u"", nullptr, doser);
    doser->getFirstFunctionList()->addBaseDefinitionCode(module);
    EXPECT_EQ(doser->getFirstFunctionList()->getCode(), "Doser code;");
    EXPECT_TRUE(doser->findFunction("Start")->inherited);
    // Start is the one method Doser inherits, so the count on the base is 1, and Doser is marked
    // as needing the member for its base.
    EXPECT_EQ(pump->inheritedFunctions, 1);
    EXPECT_EQ(doser->derivationMember, 1);
}

} // namespace
