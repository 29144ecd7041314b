/*
 * Exercises conditions that sit in a chain of visual objects: VisCond as the IF, ELSE and ENDIF
 * around other objects, and VisActionCondition, which carries actions of its own. The tests take a
 * condition from its attribute text through evaluation, binding and checks to the C lines and
 * binary records of a CodeWriter. The fixtures fill a module with elements and link objects into a
 * chain, and evaluation, checks and generation are then started at its first object. The results
 * also depend on state outside the objects: mode flags, access level, the view's module, the count
 * of open IFs and the messages sent so far.
 */
#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisActionCondition.h"
#include "lumeno/actionobj/VisCond.h"
#include "lumeno/surface/VisState.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"
#include "support/VisActionsSupport.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

// An element whose value the test sets; counts how often the value is read, and knows the
// selection texts "On" (1) and "T\xFCr" (7).
class FakeElement : public Element {
public:
    // The assign type is left to the test because the checks accept or refuse a condition by it,
    // for example type 23 in ConditionsAgainstTheirElement.
    FakeElement(std::string name, int16_t assignType)
        : Element(std::move(name), 4, std::make_unique<Assign>(assignType)) {}

    // The count lets a test prove that an IF inside a hidden branch is not evaluated at all, which
    // its visibility alone could not show.
    double getValue() override {
        ++reads;
        return value;
    }
    // Replaces the text in place by the number it stands for. A text it does not know becomes
    // "error", so a condition "!\xA7Off" ends up as "!error".
    void setValueFromText(std::string& text) override { text = text == "On" ? "1" : text == "T\xFCr" ? "7" : "error"; }

    double value = 0.0;
    int reads = 0;
};

// Stands for the objects that the conditions govern.
class Shown : public VisObj {};

// An action that writes a 4-byte record of its own.
class RecordAction : public visactionstest::BlockAction {
public:
    // The four equal bytes make the action's record easy to find between the condition records,
    // whatever the byte order.
    RecordAction() : BlockAction(std::string("\xBB\xBB\xBB\xBB", 4)) {}
};

// Builds modules, elements and chains for the tests. The origin "ctx" given to the conditions
// comes back as the part before the bar in the expected messages.
class Conditions : public RunTest {
protected:
    // The module takes over the element; the pointer returned is for setting values and reading
    // counts, and is valid only as long as the module keeps the element.
    FakeElement* addElement(Modul& modul, const std::string& name, int16_t assignType = 1) {
        return static_cast<FakeElement*>(modul.appendElement(std::make_unique<FakeElement>(name, assignType)));
    }
    // A number of the module with `decimals` decimals.
    ENum* addNumber(Modul& modul, const std::string& name, int32_t decimals) {
        DNum* device = newDNum();
        device->setAttr("ID", u"NCond");
        device->dez = decimals;
        // One definition serves all numbers of a test. Each call writes the name anew before the
        // element is built from it, so after two calls it holds only the second name.
        definition.name = name;
        definition.deviceName = "NCond";
        definition.byteSize = 2;
        return static_cast<ENum*>(
            modul.appendElement(std::make_unique<ENum>(device, &definition, std::make_unique<Assign>(int16_t{1}))));
    }

    // An empty VAR or BEDING is not set at all, so an ELSE or ENDIF made here has never seen these
    // attributes.
    std::unique_ptr<VisCond> cond(int16_t kind, const char* var = "", const char* beding = "") {
        auto made = std::make_unique<VisCond>(kind);
        made->setOrigin("ctx");
        if (*var != '\0') {
            made->setAttr("VAR", var);
        }
        if (*beding != '\0') {
            made->setAttr("BEDING", beding);
        }
        return made;
    }

    // The chain of the objects, linked in order; answers the first.
    static std::unique_ptr<VisObj> chain(std::vector<std::unique_ptr<VisObj>> objects) {
        // Runs from the back so that an object already has its successor when it is moved into its
        // predecessor. From the front, objects[1] would be empty by the time its own successor is
        // due. The vector must hold at least one object, because size() - 1 wraps around for an
        // empty one.
        for (std::size_t i = objects.size() - 1; i > 0; --i) {
            objects[i - 1]->setNext(std::move(objects[i]));
        }
        return std::move(objects[0]);
    }

    // A member and not a local of addNumber, because the elements are built from its address.
    ElementDef definition;
};

// --- Attributes ---------------------------------------------------------------------------------------

TEST_F(Conditions, ConditionTextsAreNormalised) {
    // The pieces of one case are set one after the other on the same object. BEDING continues the
    // text it already has, and the operator is recognised across the border: ">" and then "=7"
    // give "}7".
    struct Case {
        std::vector<const char*> bedings;
        std::string condition;
        bool misplaced;
    };
    // Two-character operators shrink to one character: ">=" to "}", "<=" to "{", "!=" to "!" and
    // "==" to "=". Blanks go too, so ">= 10" becomes "}10", and "= =5" is still recognised as
    // "==".
    const Case cases[] = {
        {{">= 10"}, "}10", false},
        {{"= =5"}, "=5", false},
        {{"<=3"}, "{3", false},
        {{"!=0"}, "!0", false},
        {{"==1"}, "=1", false},
        {{"<2"}, "<2", false},
        {{"&5"}, "&5", false},
        // Control characters and letters from 128 on are dropped before a selection text...
        {{"\x01=\t5\xFC"}, "=5", false},
        // ... and kept in it.
        {{"=\xA7T\xFC r"}, "=\xA7T\xFCr", false},
        {{"=", "\xA7", "\xE4"}, "=\xA7\xE4", false},
        {{">", "=7"}, "}7", false},
        // The one-character form takes the place of the first two characters.
        {{"x>=5"}, "}=5", true},
    };
    for (const Case& c : cases) {
        // New objects for each case, since a further BEDING would be joined to the text of the
        // case before.
        VisCond object(VisCond::opening);
        VisActionCondition action;
        for (const char* beding : c.bedings) {
            object.setAttr("BEDING", beding);
            action.setAttr("BEDING", beding);
        }
        EXPECT_EQ(object.data.condition, c.condition) << c.bedings[0];
        // The flag remembers that something stood before the operator, which the condition "}=5"
        // no longer shows. The check later reports "x>=5" as an invalid operator.
        EXPECT_EQ(object.data.misplacedOperator, c.misplaced) << c.bedings[0];
        EXPECT_EQ(action.data.condition, c.condition) << c.bedings[0];
    }
}

TEST_F(Conditions, NamesPagesAndUpdateFlag) {
    // Longer than the 149 characters that the names keep, so the cut becomes visible. The "$" in
    // front is removed before the cut; otherwise only 148 letters would be left.
    const std::string longName(200, 'n');
    VisCond object(VisCond::opening);
    object.setAttr("VAR", "$" + longName);
    EXPECT_EQ(object.data.variableName, longName.substr(0, 149));
    EXPECT_EQ(object.data.targetName, longName.substr(0, 149));
    // The full text survives beside the two shortened names.
    EXPECT_EQ(object.data.variableText, longName);
    EXPECT_EQ(object.data.updateFlag, 1);
    object.setAttr("UPDATE", "0");
    EXPECT_EQ(object.data.updateFlag, 0);

    // The constructor with name and condition cuts the name in the same way as the attribute does.
    VisCond debugView(VisCond::opening, longName, "=3");
    EXPECT_EQ(debugView.data.variableName, longName.substr(0, 149));
    EXPECT_EQ(debugView.data.targetName, longName.substr(0, 149));
    EXPECT_EQ(debugView.data.condition, "=3");

    VisCond page(VisCond::opening);
    page.setAttr("BEDING", ">1");
    // A page number replaces the condition set before it: ">1" gives way to "=4", and the name
    // becomes a fixed text instead of an element.
    page.setAttr("nummer", "4");
    EXPECT_EQ(page.data.condition, "=4");
    EXPECT_EQ(page.data.variableName, "page in surface");
    EXPECT_EQ(page.data.targetName, "page in surface");

    VisActionCondition action;
    action.setAttr("VAR", "$Pump.speed");
    action.setAttr("DID", "41");
    // An action condition takes no page number, so its condition stays empty.
    action.setAttr("nummer", "4");
    EXPECT_EQ(action.data.variableName, "Pump.speed");
    EXPECT_EQ(action.getDid(), "41");
    EXPECT_EQ(action.data.condition, "");
    EXPECT_EQ(action.getType(), 26);
    EXPECT_EQ(page.getType(), 15);
}

TEST_F(Conditions, CopiesKeepTheConditionAndCloneTheActions) {
    // An ELSE with a name and a condition, so that the copy has something to lose in each field
    // compared below.
    VisCond object(VisCond::elseBranch, "speed", "}4");
    object.setOrigin("ctx IF");
    object.setDid("7");
    const std::unique_ptr<VisObj> copy = cloneVisObj(object, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto& condCopy = static_cast<const VisCond&>(*copy);
    EXPECT_EQ(condCopy.getKind(), VisCond::elseBranch);
    EXPECT_EQ(condCopy.data.condition, "}4");
    EXPECT_EQ(condCopy.data.variableName, "speed");
    EXPECT_EQ(condCopy.getOrigin(), "ctx IF");
    EXPECT_EQ(condCopy.getDid(), "7");

    VisActionCondition action;
    action.setAttr("VAR", "speed");
    action.setAttr("BEDING", "<3");
    action.setDid("9");
    action.actions = std::make_unique<RecordAction>();
    const std::unique_ptr<VisObj> actionCopy = cloneVisObj(action, nullptr);
    ASSERT_NE(actionCopy, nullptr);
    const auto& acondCopy = static_cast<const VisActionCondition&>(*actionCopy);
    EXPECT_EQ(acondCopy.data.condition, "<3");
    EXPECT_EQ(acondCopy.getDid(), "9");
    ASSERT_NE(acondCopy.actions, nullptr);
    // The actions have one owner only, so the copy must have cloned them and cannot share those of
    // the original.
    EXPECT_NE(acondCopy.actions.get(), action.actions.get());
}

// --- Evaluation ---------------------------------------------------------------------------------------

TEST_F(Conditions, BranchesAreShownByTheirConditions) {
    Modul root("Root", nullptr);
    FakeElement* outer = addElement(root, "outer");
    FakeElement* inner = addElement(root, "inner");
    // Nothing is bound here: evalConditions gets the module with the view's state, and the names
    // "outer" and "inner" belong to its elements.
    testView.state.modul = &root;
    // a IF(outer) b IF(inner) c ELSE d ENDIF e ELSE f ENDIF g
    std::vector<Shown*> shown;
    // Keeps a plain pointer to each shown object before the chain takes it over, so the visibility
    // can be read without stepping over the conditions.
    auto object = [&]() {
        auto made = std::make_unique<Shown>();
        shown.push_back(made.get());
        return made;
    };
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(object());
    objects.push_back(cond(VisCond::opening, "outer", "=1"));
    objects.push_back(object());
    objects.push_back(cond(VisCond::opening, "inner", "=1"));
    objects.push_back(object());
    objects.push_back(cond(VisCond::elseBranch));
    objects.push_back(object());
    objects.push_back(cond(VisCond::closing));
    objects.push_back(object());
    objects.push_back(cond(VisCond::elseBranch));
    objects.push_back(object());
    objects.push_back(cond(VisCond::closing));
    objects.push_back(object());
    const std::unique_ptr<VisObj> first = chain(std::move(objects));

    struct Case {
        double outer;
        double inner;
        std::string visible;
        int innerReads;
    };
    // The digits stand for a to g. With outer 1 and inner 0, a and b are shown, c is hidden, d is
    // shown by the inner ELSE, e after its ENDIF, f is hidden by the outer ELSE and g is shown
    // again: "1101101".
    const Case cases[] = {
        {1, 1, "1110101", 1},
        {1, 0, "1101101", 1},
        // The inner IF lies in the false branch: not evaluated, and its ENDIF does not end the hiding.
        {0, 1, "1000011", 0},
    };
    for (const Case& c : cases) {
        outer->value = c.outer;
        inner->value = c.inner;
        // Reset just before the evaluation, so the count belongs to this pass alone.
        inner->reads = 0;
        // The same chain is evaluated three times, so a pass has to set the visibility anew and
        // must not build on the result of the one before.
        first->evalConditions(testView.state);
        std::string visible;
        for (const Shown* s : shown) {
            visible += std::to_string(s->getVisible());
        }
        EXPECT_EQ(visible, c.visible) << c.outer << " " << c.inner;
        EXPECT_EQ(inner->reads, c.innerReads) << c.outer << " " << c.inner;
    }
    // The conditions themselves take the state too.
    EXPECT_EQ(first->getNext()->getVisible(), 0);
    // root ends with this test body, so the state must not keep its address.
    testView.state.modul = nullptr;
}

TEST_F(Conditions, AnElseWithoutIfToggles) {
    auto made = [&]() {
        std::vector<std::unique_ptr<VisObj>> objects;
        objects.push_back(std::make_unique<Shown>());
        objects.push_back(cond(VisCond::elseBranch));
        objects.push_back(std::make_unique<Shown>());
        objects.push_back(cond(VisCond::elseBranch));
        objects.push_back(std::make_unique<Shown>());
        return chain(std::move(objects));
    };
    const std::unique_ptr<VisObj> first = made();
    first->evalConditions(testView.state);
    std::string visible;
    for (VisObj* o = first.get(); o; o = o->getNext()) {
        visible += std::to_string(o->getVisible());
    }
    // The pass starts visible and each ELSE turns the state round, taking the new state itself.
    // The five objects therefore read shown, ELSE hidden, hidden, ELSE shown, shown.
    EXPECT_EQ(visible, "10011");
}

TEST_F(Conditions, OneConditionAgainstValueModeAndAccessLevel) {
    Modul root("Root", nullptr);
    FakeElement* value = addElement(root, "v");
    struct Case {
        const char* var;
        const char* beding;
        double value;
        uint16_t mode;
        int16_t level;
        bool holds;
    };
    // "&5" asks for both bits of 5 to be set: 7 (111) and 13 (1101) have them, while 4 (100) and 6
    // (110) lack the lowest one. The unknown operator "?" does not hold even for equal values.
    // Without a name, SIMMODE is compared with the mode flags; PC_PWDLEVEL takes the access level,
    // so ">= 5" begins to hold at 5.
    const Case cases[] = {
        {"v", "&5", 5, 0, 0, true},
        {"v", "&5", 7, 0, 0, true},
        {"v", "&5", 13, 0, 0, true},
        {"v", "&5", 15, 0, 0, true},
        {"v", "&5", 4, 0, 0, false},
        {"v", "&5", 6, 0, 0, false},
        {"v", "=0.1", 0.1, 0, 0, true},
        {"v", ">= 10", 10, 0, 0, true},
        {"v", "<=9", 10, 0, 0, false},
        {"v", "!= 3", 3, 0, 0, false},
        {"v", "<3", 2.5, 0, 0, true},
        {"v", ">3", 2.5, 0, 0, false},
        {"v", "?3", 3, 0, 0, false},
        {"", "=SIMMODE", 0, MODE_SIMULATE, 0, true},
        {"", "=SIMMODE", 0, MODE_VISUALIZE, 0, false},
        {"", "!SIMMODE", 0, MODE_SIMULATE, 0, false},
        {"", "!SIMMODE", 0, MODE_VISUALIZE, 0, true},
        {"PC_PWDLEVEL", ">= 5", 0, 0, 4, false},
        {"PC_PWDLEVEL", ">= 5", 0, 0, 5, true},
        {"PC_PWDLEVEL", ">= 5", 0, 0, 6, true},
        // An unknown element compares the simulation bit with 0.
        {"gone", "=3", 0, 0, 0, true},
        {"gone", "=3", 0, MODE_SIMULATE, 0, false},
    };
    testView.state.modul = &root;
    for (const Case& c : cases) {
        value->value = c.value;
        // Mode and access level lie outside the objects and stay as the last case left them, so
        // both are set for each case, even where the condition reads only the element.
        modeState().ModeFlags = c.mode;
        elementState().accessLevel = c.level;
        std::vector<std::unique_ptr<VisObj>> objects;
        objects.push_back(cond(VisCond::opening, c.var, c.beding));
        objects.push_back(std::make_unique<Shown>());
        objects.push_back(cond(VisCond::closing));
        const std::unique_ptr<VisObj> first = chain(std::move(objects));
        first->evalConditions(testView.state);
        // The second object is the one governed by the IF.
        EXPECT_EQ(first->getNext()->getVisible(), c.holds ? 1 : 0) << c.var << " " << c.beding << " " << c.value;
        // The ENDIF is visible in either case, because it ends the hiding before it takes the
        // state.
        EXPECT_EQ(first->getNext()->getNext()->getVisible(), 1);
    }
    // As above, the state must let go of the module before root is destroyed.
    testView.state.modul = nullptr;
}

// --- Binding and checks -------------------------------------------------------------------------------

TEST_F(Conditions, BindingReportsUnknownNames) {
    // The messages are compared word for word, so the language has to be fixed.
    errHandler().setSystemLanguage(1);
    Modul root("Root", nullptr);
    addElement(root, "v");
    struct Case {
        bool action;
        int16_t kind;
        const char* var;
        const char* beding;
        bool reported;
    };
    // An IF accepts both PC_SYSTIME and PC_PWDLEVEL without an element in the module, whereas an
    // action condition reports PC_SYSTIME as not found. A condition without a name has nothing to
    // look up, and an ELSE is not reported even with an unknown name.
    const Case cases[] = {
        {false, VisCond::opening, "v", "=1", false},
        {false, VisCond::opening, "gone", "=1", true},
        {false, VisCond::opening, "PC_SYSTIME", "=1", false},
        {false, VisCond::opening, "PC_PWDLEVEL", "}5", false},
        {false, VisCond::opening, "", "=SIMMODE", false},
        {false, VisCond::elseBranch, "gone", "", false},
        {true, 0, "gone", "=1", true},
        {true, 0, "PC_SYSTIME", "=1", true},
        {true, 0, "v", "=1", false},
    };
    for (const Case& c : cases) {
        // The whole list of messages is compared for each case, so each one gets a run of its own.
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        std::unique_ptr<VisObj> object;
        if (c.action) {
            auto made = std::make_unique<VisActionCondition>();
            made->setAttr("VAR", c.var);
            made->setAttr("BEDING", c.beding);
            made->setOrigin("ctx");
            object = std::move(made);
        } else {
            object = cond(c.kind, c.var, c.beding);
        }
        object->bind(&root);
        // A message is made of the origin, a bar and the text, as in "ctx|Element gone not found".
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"ctx|Element " + std::string(c.var) + " not found"}
                       : std::vector<std::string>{};
        EXPECT_EQ(sentMessages(), expected) << c.var << " " << c.beding;
    }
}

TEST_F(Conditions, ChecksShareOneBracketCount) {
    errHandler().setSystemLanguage(1);
    struct Case {
        // The objects can only be moved, and a braced list would have to copy them, so the cases
        // are built up by push_back.
        std::vector<std::unique_ptr<VisObj>> objects;
        std::vector<std::string> messages;
    };
    const std::string missingPart = "ctx|Missing a part of condition";
    // Unlike cond(), this sets VAR and BEDING even when they are empty; the check has to treat
    // that as missing.
    const auto acond = [](const char* var, const char* beding) {
        auto made = std::make_unique<VisActionCondition>();
        made->setOrigin("ctx");
        made->setAttr("VAR", var);
        made->setAttr("BEDING", beding);
        return made;
    };
    std::vector<Case> cases;
    const auto add = [&](std::vector<std::unique_ptr<VisObj>> objects, std::vector<std::string> messages) {
        cases.push_back({std::move(objects), std::move(messages)});
    };
    {
        std::vector<std::unique_ptr<VisObj>> o;
        o.push_back(cond(VisCond::opening, "v", "=1"));
        o.push_back(cond(VisCond::elseBranch));
        o.push_back(cond(VisCond::closing));
        add(std::move(o), {});
    }
    {
        std::vector<std::unique_ptr<VisObj>> o;
        // An ELSE without an open IF is reported, and it opens nothing for the ENDIF behind it,
        // which is reported as well.
        o.push_back(cond(VisCond::elseBranch));
        o.push_back(cond(VisCond::closing));
        // A different origin shows which of the two objects sent which message, as the texts are
        // the same.
        o.back()->setOrigin("ctx ENDIF");
        add(std::move(o), {missingPart, "ctx ENDIF|Missing a part of condition"});
    }
    {
        std::vector<std::unique_ptr<VisObj>> o;
        // Seven IFs give four messages, in the order of the chain. A missing name is accepted when
        // the constant is SIMMODE or PC_PWDLEVEL, and a selection text after "\xA7" passes here
        // because it is only resolved against the element in checkCondition. That the IFs stay
        // open is not reported by this check.
        o.push_back(cond(VisCond::opening, "", "=1"));
        o.push_back(cond(VisCond::opening, "v", ""));
        o.push_back(cond(VisCond::opening, "", "=SIMMODE"));
        o.push_back(cond(VisCond::opening, "", "=PC_PWDLEVEL"));
        o.push_back(cond(VisCond::opening, "v", "=abc"));
        o.push_back(cond(VisCond::opening, "v", "=\xA7On"));
        o.push_back(cond(VisCond::opening, "v", "x>=5"));
        add(std::move(o), {"ctx|Missing name", "ctx|Missing condition", "ctx|IF: Condition(abc) not allowed ",
                           "ctx|Invalid operator in condition (=,>,<,!,<=,>=,&)"});
    }
    {
        std::vector<std::unique_ptr<VisObj>> o;
        // One action condition can send two messages, first for the name and then for the
        // condition. SIMMODE, which an IF may use as its constant, is refused for an action
        // condition.
        o.push_back(acond("", ""));
        o.push_back(acond("v", "=SIMMODE"));
        o.push_back(acond("v", "=12"));
        add(std::move(o),
            {"ctx|Missing name", "ctx|Missing condition", "ctx|ActionCond: Condition(SIMMODE) not allowed "});
    }
    for (Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        const std::unique_ptr<VisObj> first = chain(std::move(c.objects));
        first->check();
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

TEST_F(Conditions, TheCountGoesOnFromSurfaceToSurface) {
    errHandler().setSystemLanguage(1);
    const std::unique_ptr<VisCond> opened = cond(VisCond::opening, "v", "=1");
    const std::unique_ptr<VisCond> closed = cond(VisCond::closing);
    // The two objects are not linked, so the count of open IFs must live outside the chain. The IF
    // raises it to 1, the first ENDIF brings it back to 0, and only the second finds nothing open.
    // Checking in another order would give other messages.
    opened->check();
    closed->check();
    closed->check();
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"ctx|Missing a part of condition"});
}

TEST_F(Conditions, ConditionsAgainstTheirElement) {
    errHandler().setSystemLanguage(1);
    struct Case {
        bool action;
        const char* var;
        const char* beding;
        int16_t assignType;
        std::string condition;
        std::vector<std::string> messages;
    };
    // Selection texts are replaced by the number that the element returns: "=\xA7On" becomes "=1".
    // The replaced text stays in the condition even when it is unknown, hence "!error". Type 23 is
    // refused for both kinds of condition, but with different texts. A name with "~" is refused
    // for an action condition with type 2 and accepted with 31.
    const Case cases[] = {
        {false, "v", "=\xA7On", 1, "=1", {}},
        {false, "v", "=\xA7T\xFCr", 1, "=7", {}},
        {false, "v", "!\xA7Off", 1, "!error", {"ctx|Unknown selectionstring in condition"}},
        {false, "v", "5", 1, "5", {"ctx|Invalid operator in condition (=,>,<,!,<=,>=,&)"}},
        {false, "v", "=5", 23, "=5", {"ctx|Assign type KEY not allowed in conditional surfaces"}},
        {true, "v", "=5", 23, "=5", {"ctx|Assign type KEY not allowed for ActionCond; use AKEY instead"}},
        {true, "~v", "=5", 2, "=5", {"ctx|$~ is illegal for this assign"}},
        {true, "~v", "=5", 31, "=5", {}},
        {true, "v", "=\xA7On", 1, "=1", {}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        FakeElement element("v", c.assignType);
        // Both classes have their own data member, so its address is taken before the object
        // disappears behind the base pointer. Moving the unique_ptr does not move the object, so
        // the address remains valid.
        ConditionData* data = nullptr;
        std::unique_ptr<VisObj> object;
        if (c.action) {
            auto made = std::make_unique<VisActionCondition>();
            made->setAttr("VAR", c.var);
            made->setAttr("BEDING", c.beding);
            made->setOrigin("ctx");
            data = &made->data;
            object = std::move(made);
        } else {
            auto made = cond(VisCond::opening, c.var, c.beding);
            data = &made->data;
            object = std::move(made);
        }
        // Set by hand in place of a binding, so each case can have its own assign type without a
        // module.
        data->element = &element;
        object->checkCondition();
        EXPECT_EQ(data->condition, c.condition) << c.beding;
        EXPECT_EQ(sentMessages(), c.messages) << c.beding;
    }
    // An ELSE and a condition without element are left alone.
    const CaseRun caseRun(lineSink);
    // Lacks an operator and gets an element of type 23. On an opening condition both would be
    // reported, on an ELSE neither is.
    const std::unique_ptr<VisCond> other = cond(VisCond::elseBranch, "v", "5");
    FakeElement element("v", 23);
    other->data.element = &element;
    other->checkCondition();
    // Without an element checkCondition does not even complain about the missing operator.
    cond(VisCond::opening, "v", "5")->checkCondition();
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(Conditions, ElementsAreMarkedAsUsed) {
    Modul root("Root", nullptr);
    FakeElement* shown = addElement(root, "shown");
    FakeElement* acted = addElement(root, "acted");
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(cond(VisCond::opening, "shown", "=1"));
    objects.push_back(cond(VisCond::closing));
    auto action = std::make_unique<VisActionCondition>();
    // The name alone is enough to mark the element; this action condition has no BEDING.
    action->setAttr("VAR", "acted");
    objects.push_back(std::move(action));
    const std::unique_ptr<VisObj> first = chain(std::move(objects));
    first->registerElementUse(&root);
    // The flags tell the two uses apart: 8 comes from the IF, 4 from the action condition. The
    // chain was not bound, so the names are looked up in the module passed in.
    EXPECT_EQ(shown->getUseFlags(), 8);
    EXPECT_EQ(acted->getUseFlags(), 4);
}

TEST_F(Conditions, NestingAndSurfaceKinds) {
    errHandler().setSystemLanguage(1);
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(cond(VisCond::closing));
    objects.push_back(cond(VisCond::opening, "v", "=1"));
    objects.push_back(cond(VisCond::opening, "v", "=1"));
    objects.push_back(cond(VisCond::elseBranch));
    objects.push_back(cond(VisCond::closing));
    auto action = std::make_unique<VisActionCondition>();
    action->setOrigin("ctx A");
    action->setAttr("BEDING", ">= 3");
    objects.push_back(std::move(action));
    const std::unique_ptr<VisObj> first = chain(std::move(objects));
    int16_t depth = 0;
    int16_t minimum = 0;
    // Starting from 0, the depth runs -1, 0, 1, 1 for the ELSE, and 0 again. The end value alone
    // would look balanced; only the minimum of -1 tells that an ENDIF came before its IF.
    first->checkCondNesting(depth, minimum);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(minimum, -1);

    Surface controller(Surface::SURFACE_CTR);
    // Neither a controller surface nor a missing one gives a message.
    first->checkSurfaceKind(&controller);
    first->checkSurfaceKind(nullptr);
    EXPECT_TRUE(sentMessages().empty());
    Surface vis(Surface::SURFACE_VIS);
    first->checkSurfaceKind(&vis);
    // Only the action condition is tied to a kind of surface, the IFs in the same chain are not.
    // The message shows the condition in its shortened form, "}3" for ">= 3".
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"ctx A|ActionCondition:  only in SURFACE_CTR supported (}3)"});
}

// --- Generation ---------------------------------------------------------------------------------------

class ConditionsGeneration : public Conditions {
protected:
    // Ties a new writer to the fixture's root. A test with modules of its own has to set up its
    // writer itself.
    std::unique_ptr<CodeWriter> writer() {
        auto made = writerAfterTwoBlocks(visobjtest::shortLittle);
        made->setCurrentModul(&root, root.virt != 0);
        made->setModulPath("Root");
        return made;
    }

    Modul root{"Root", nullptr};
};

TEST_F(ConditionsGeneration, IfElseEndifTakeOverTheirIf) {
    addNumber(root, "n", 2);
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(cond(VisCond::opening, "n", "=1.5"));
    objects.push_back(cond(VisCond::elseBranch));
    auto endif = cond(VisCond::closing);
    // The ENDIF is kept at hand because the chain owns it from here on.
    VisCond* closing = endif.get();
    objects.push_back(std::move(endif));
    auto first = chain(std::move(objects));
    first->bind(&root);
    const std::unique_ptr<CodeWriter> w = writer();

    // The table pass comes first. Each of the two passes appends ",1" to the stored condition, so
    // its text depends on how many have run; the constant is still read as 1.5.
    emitObjectTables(*w, *first);
    EXPECT_EQ(static_cast<VisCond&>(*first).data.condition, "=1.5,1");
    // The last object is written first, because each line names its successor by address. The
    // answer is therefore the line with the highest number, that of the IF. The takeover runs the
    // other way: the ELSE and ENDIF must have met their IF before their own lines are written.
    EXPECT_EQ(emitObjects(*w, *first), "&Root_2");
    EXPECT_EQ(static_cast<VisCond&>(*first).data.condition, "=1.5,1,1");
    // The ENDIF has removed its IF from the writer's stack; anything left over would be taken for
    // an open IF by later objects.
    EXPECT_TRUE(w->condBrackets.empty());
    // The ENDIF was made without a name, so "n" can only come from the IF.
    EXPECT_EQ(closing->data.variableText, "n");
    // Both passes register the IF's element as one case of the module's value function.
    EXPECT_EQ(root.cText, "switch(ind)\r\n\t{ \r\n\tcase 0: return \t\t(long)&n;");
    // Written from the chain's end; 1.5 with two decimals is 150 on the controller.
    EXPECT_EQ(w->visCode(),
              "QL_CONST CVisCond QL_MROM Root_0 = {{VTYPE_COND, NULL},2, 0, ' ', 0, 0 , 0};\r\n"
              "QL_CONST CVisCond QL_MROM Root_1 = {{VTYPE_COND, (CVisObj QL_MROM*)&Root_0},1, 0, '=', 1, 150 , "
              "2};\r\n"
              "QL_CONST CVisCond QL_MROM Root_2 = {{VTYPE_COND, (CVisObj QL_MROM*)&Root_1},0, 0, '=', 1, 150 , "
              "4};\r\n");
}

TEST_F(ConditionsGeneration, TheConstantIsScaledByTheDecimalsOfANumber) {
    struct Case {
        int32_t decimals;
        const char* beding;
        const char* update;
        std::string tail;
    };
    // The constant is multiplied by ten for each decimal, and what is left behind the point is
    // cut, not rounded: 7.9 without decimals gives 7. In doubles 0.29 * 100 lies just below 29, so
    // a bare cut would give 28; the expected 29 guards against that. The number between operator
    // and constant is the update flag.
    const Case cases[] = {
        {0, "=7.9", "1", "'=', 1, 7 "},
        {1, "<1.5", "1", "'<', 1, 15 "},
        {2, ">= 0.29", "0", "'}', 0, 29 "},
        {3, "&-2", "1", "'&', 1, -2000 "},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // A new module for each case, because the number "n" has other decimals each time.
        Modul modul("Root", nullptr);
        addNumber(modul, "n", c.decimals);
        auto first = cond(VisCond::opening, "n", c.beding);
        first->setAttr("UPDATE", c.update);
        first->bind(&modul);
        const std::unique_ptr<CodeWriter> w = writerAfterTwoBlocks(visobjtest::shortLittle);
        w->setCurrentModul(&modul, modul.virt != 0);
        emitObjects(*w, *first);
        const std::string& code = w->visCode();
        EXPECT_NE(code.find(c.tail), std::string::npos) << code;
    }
}

TEST_F(ConditionsGeneration, ATildeReferenceIsExpandedOnceAndTakenOverByItsElse) {
    // Placed before "n" to show that the cases of the value function are counted as they are
    // registered and not by position in the module: "n" still gets case 0.
    addNumber(root, "first", 0);
    addNumber(root, "n", 0);
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(cond(VisCond::opening, "~n", "=4"));
    objects.push_back(cond(VisCond::elseBranch));
    const std::unique_ptr<VisObj> first = chain(std::move(objects));
    const std::unique_ptr<CodeWriter> w = writer();
    // There was no binding before; the generation itself finds the element behind "~n".
    emitObjects(*w, *first);
    const auto& opening = static_cast<const VisCond&>(*first);
    const auto& other = static_cast<const VisCond&>(*first->getNext());
    EXPECT_EQ(opening.data.tildeFlag, 1);
    EXPECT_EQ(opening.data.targetName, "&n");
    // The ELSE receives the target already expanded, together with its flag. It registers nothing
    // itself, so the value function keeps its single case.
    EXPECT_EQ(other.data.targetName, "&n");
    EXPECT_EQ(other.data.tildeFlag, 1);
    EXPECT_EQ(root.cText, "switch(ind)\r\n\t{ \r\n\tcase 0: return \t\t(long)&n;");
    // The ELSE names no element of its own: its line has no case.
    EXPECT_NE(w->visCode().find("},1, 0, '=', 1, 4 "), std::string::npos) << w->visCode();
    EXPECT_NE(w->visCode().find("},0, 0, '=', 1, 4 "), std::string::npos) << w->visCode();
}

TEST_F(ConditionsGeneration, AConditionWithoutNameHasCaseZero) {
    const std::unique_ptr<VisObj> first = cond(VisCond::opening, "", "=SIMMODE");
    const std::unique_ptr<CodeWriter> w = writer();
    emitObjects(*w, *first);
    // SIMMODE is not a number, so the constant in the line is 0. The condition stands alone and
    // therefore links to NULL.
    EXPECT_EQ(w->visCode(),
              "QL_CONST CVisCond QL_MROM Root_0 = {{VTYPE_COND, NULL},0, 0, '=', 1, 0 , 0};\r\n");
}

// The binding has reported the missing element; the generation registers no value for it.
TEST_F(ConditionsGeneration, AnUnknownReferenceRegistersNoValueCase) {
    const std::unique_ptr<VisObj> first = cond(VisCond::opening, "gone", "=1");
    const std::unique_ptr<CodeWriter> w = writer();
    emitObjects(*w, *first);
    // The line is written all the same, with its operator and constant, so an object before it
    // would still have something to link to.
    EXPECT_NE(w->visCode().find("},0, 0, '=', 1, 1 "), std::string::npos) << w->visCode();
    EXPECT_EQ(root.cText.find("(long)"), std::string::npos) << root.cText;
    EXPECT_EQ(w->elemReferenceCode, -1);
}

TEST_F(ConditionsGeneration, AFullStackAndLongNamesAreFatal) {
    modeState().ModeFlags = MODE_EXPORT_CTR;
    std::vector<int> quits;
    // Records the exit code and returns, so the generation runs on after a fatal message and its
    // output can be examined.
    struct QuitHost : TestHost {
        explicit QuitHost(std::vector<int>& codes) : codes(codes) {}
        void requestQuit(int exitCode) override { codes.push_back(exitCode); }
        std::vector<int>& codes;
    };
    // Counts the messages by their text behind the bar and leaves the origin out of the
    // comparison.
    const auto fatal = [](const std::string& text) {
        int count = 0;
        for (const std::string& line : sentMessages()) {
            count += line.ends_with("|" + text) ? 1 : 0;
        }
        return count;
    };
    struct Case {
        std::size_t brackets;
        std::size_t nameLength;
        int stackFull;
        int tooLong;
    };
    // Each limit is tried on both sides: 98 open IFs fit and the 99th finds the stack full; a name
    // of 48 characters passes and one of 49 does not.
    const Case cases[] = {
        {98, 48, 0, 0},
        {99, 48, 1, 0},
        {1, 49, 0, 1},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        modeState().ModeFlags = MODE_EXPORT_CTR;
        // The host is not passed to anything. Its construction lets it receive the requests, so it
        // has to exist before the generation and until quits has been looked at.
        const QuitHost host(quits);
        quits.clear();
        const std::string name(c.nameLength, 'e');
        std::vector<std::unique_ptr<VisObj>> objects;
        for (std::size_t i = 0; i < c.brackets; ++i) {
            objects.push_back(cond(VisCond::opening, name.c_str(), "=1"));
        }
        auto first = chain(std::move(objects));
        const std::unique_ptr<CodeWriter> w = writer();
        emitObjects(*w, *first);
        EXPECT_EQ(fatal("Condstack is full"), c.stackFull) << c.brackets;
        // The name is reported for each IF that carries it, so the expected count follows the
        // number of brackets.
        EXPECT_EQ(fatal("Elementname \"" + name + "\" is too long"), c.tooLong ? int(c.brackets) : 0) << c.nameLength;
        EXPECT_EQ(quits.empty(), c.stackFull == 0 && c.tooLong == 0);
        // The IF that finds the stack full writes nothing; the chain before it goes on.
        const std::string& code = w->visCode();
        // One line per IF except the refused one: 99 IFs give 98 lines. A name that is too long
        // does not cost its line.
        EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), static_cast<long>(c.brackets) - c.stackFull);
        EXPECT_LE(w->condBrackets.size(), VisCond::maxBracketDepth);
    }
}

TEST_F(ConditionsGeneration, ActionConditionRecordInEachLayout) {
    addNumber(root, "n", 1);
    struct Case {
        const visobjtest::Layout* layout;
        std::string bytes;
    };
    const std::string action = "bb bb bb bb ";
    // The same structure in four layouts. The record with actions holds two offsets, 4 and 6 in
    // two bytes each or 4 and 8 in four bytes each; the big layouts only turn the bytes round. The
    // bytes of the action are the same in all four.
    const Case cases[] = {
        {&visobjtest::shortLittle, "00 00 00 00 " + action + "04 00 06 00"},
        {&visobjtest::longLittle, "00 00 00 00 00 00 00 00 " + action + "04 00 00 00 08 00 00 00"},
        {&visobjtest::shortBig, "00 00 00 00 " + action + "00 04 00 06"},
        {&visobjtest::longBig, "00 00 00 00 00 00 00 00 " + action + "00 00 00 04 00 00 00 08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        const CaseRun caseRun(lineSink);
        auto object = std::make_unique<VisActionCondition>();
        object->setAttr("VAR", "n");
        object->setAttr("BEDING", ">= 2.5");
        object->actions = std::make_unique<RecordAction>();
        object->bind(&root);
        // A last object before it gives the record a link.
        auto last = std::make_unique<VisActionCondition>();
        last->setAttr("VAR", "n");
        last->setAttr("BEDING", "=1");
        last->setAttr("UPDATE", "0");
        // The pointer is needed after the move, for the binding and for the block offset.
        auto* lastObject = last.get();
        object->setNext(std::move(last));
        // The first object was bound before this one was linked behind it, so this one needs its
        // own call.
        lastObject->bind(&root);
        const std::unique_ptr<CodeWriter> w = writerAfterTwoBlocks(*c.layout);
        w->setCurrentModul(&root, root.virt != 0);
        w->setModulPath("Root");
        EXPECT_EQ(emitObjects(*w, *object), "&Root_1");
        // The last object's record (no actions, linked to nothing), the actions', the first's.
        EXPECT_EQ(writtenAfterTwoBlocks(*w), c.bytes);
        ASSERT_NE(w->docBinData(), nullptr);
        // The documentation must receive exactly the bytes that the controller gets.
        EXPECT_EQ(w->docBinData()->bytes(), w->ctrBinData().bytes());
        const std::string code = w->visCode();
        // Start of the second line: two characters, "\r\n", lie between the lines.
        const std::size_t second = code.find("\r\n") + 2;
        // Each line is compared only up to its block reference, since the offset in it depends on
        // the layout and is checked separately below.
        EXPECT_EQ(code.substr(0, code.find("KSML")),
                  "QL_CONST CVisActionCondition QL_MROM Root_0 = {{VTYPE_ACTIONCOND, (CVisObj QL_MROM*)NULL}, ");
        EXPECT_EQ(code.substr(second, code.find("KSML", second) - second),
                  "QL_CONST CVisActionCondition QL_MROM Root_1 = {{VTYPE_ACTIONCOND, (CVisObj QL_MROM*)&Root_0}, ");
        const std::string lastBlock = std::to_string(lastObject->getBinDataOffset());
        const std::string block = std::to_string(object->getBinDataOffset());
        // "n" has one decimal, so "=1" is written as 10 here and ">= 2.5" as 25 below. The 0
        // before the 10 comes from UPDATE.
        EXPECT_NE(
            code.find("KSML_BIN_DATA(DVisActionCondition, " + lastBlock + "), 0, '=', 0, 10 , 0};\r\n"),
            std::string::npos)
            << code;
        EXPECT_NE(code.find("KSML_BIN_DATA(DVisActionCondition, " + block + "), 0, '}', 1, 25 , 2};\r\n"),
                  std::string::npos)
            << code;
        // The record of the actions is written within that of its condition, and each reference
        // opened for this must be closed again.
        EXPECT_EQ(w->getDataRefDepth(), 0);
    }
}

TEST_F(ConditionsGeneration, ActionConditionsAskTheLargestEditBuffer) {
    // Answers a fixed size, so the result can be traced to one of the two actions.
    class EditAction : public Action {
    public:
        explicit EditAction(int16_t size) : size_(size) {}
        int16_t getEditBufferSize(Modul*) override { return size_; }

    private:
        int16_t size_;
    };
    auto first = std::make_unique<VisActionCondition>();
    first->actions = std::make_unique<EditAction>(4);
    auto second = std::make_unique<VisActionCondition>();
    second->actions = std::make_unique<EditAction>(9);
    first->setNext(std::move(second));
    // The larger size is in the second object, so the first one must ask further along the chain
    // and cannot stop at its own 4.
    EXPECT_EQ(first->maxEditSelLength(0), 9);
}

} // namespace
