/*
 * Tests the actions that call something: prompts, password handling, numbered C and user
 * functions, and procedure calls. Attributes are read first; then check, execute or
 * writeTargetData uses them, and a Probe at the end of a chain shows that the call was passed on.
 * Procedure calls depend on the fixture's module tree, which decides how a call text is resolved,
 * and the writer collects one case per distinct call in a generated function, with the case number
 * going into the record. Settings, defines and the message log are shared state, so loops either
 * open a CaseRun per case or set the values themselves.
 */
#include "lumeno/behaviour/CallActions.h"
#include "lumeno/model/Function.h"

#include "interfaces/CLang.h"
#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisState.h"
#include "platform/Codec.h"
#include "support/ActionSupport.h"
#include "support/FakeHost.h"
#include "support/FakeSurfaceView.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using actiontest::actionWith;
using actiontest::Attribute;
using visobjtest::hex;

// Views an action as its concrete class. A wrong class throws std::bad_cast and so fails the test;
// the pointer must not be empty. The reference is borrowed, so one into a temporary clone is valid
// only until the end of the full expression.
template <class Kind> Kind& as(const std::unique_ptr<Action>& action) {
    return dynamic_cast<Kind&>(*action);
}

// Counts how often a run or a check of the chain reached it.
class Probe : public Action {
public:
    // Runs and checks share one counter, which belongs to the test and must outlive the chain.
    explicit Probe(int* runs) : runs_(runs) {}
    // A kind that any surface takes.
    int16_t getType() const override { return ActionSet::typeCode; }
    // Does not call the base, so the walk ends here: an action appended behind a Probe would not
    // be reached.
    void execute(Modul*) override { ++*runs_; }
    void check(Modul*) override { ++*runs_; }

private:
    int* runs_;
};

// The records written after the writer's two leading blocks, as hexadecimal text.
std::string ctrRecord(const CodeWriter& writer) {
    return visobjtest::writtenAfterTwoBlocks(writer);
}
// The two leading blocks take 8 bytes, which are cut off here. The writer must already have
// documentation data.
std::string docRecord(const CodeWriter& writer) {
    return hex(writer.docBinData()->bytes().substr(8));
}

// A writer of the layout with the controller's and the documentation's text tables, each holding
// one text already, so that the next new text gets index 1.
std::unique_ptr<CodeWriter> writerWithTexts(const visobjtest::Layout& layout) {
    languageSettings()->setCtrLanguages("GR");
    auto writer = visobjtest::writerAfterTwoBlocks(layout);
    // The text put in first takes index 0, so an index written by the action under test is not
    // zero and can be told from an empty field.
    writer->addCtrTextW(u"first");
    writer->addDocTextW(u"first");
    return writer;
}

// Every test has this module tree for the procedure calls:
// Root
//   A (definition D: go is method F, inherited is an unoverridden method of the base Base, own is
//      overriding; elements Speed and Size)
//     B (definition DB)
//   Indy: an independent module
//     Inner
class CallActions : public RunTest {
protected:
    // Describes one method of definition D. A call through an instance is cast to the base's class
    // when inherited is set without overriding, and to D's own class otherwise.
    struct Method {
        const char* name;
        const char* cName;
        bool inherited;
        bool overriding;
    };

    CallActions() {
        languageSettings()->setCtrLanguages("GR");
        // The parent owns the new node and appendChild hands back a plain pointer, so a, b, indy
        // and inner are valid as long as root lives.
        a = root.appendChild(std::make_unique<Modul>("A", u"", u"", &root, &defD));
        b = a->appendChild(std::make_unique<Modul>("B", u"", u"", a, &defB));
        // The C variable is what a reference such as $Speed in a call's arguments is replaced
        // with.
        a->appendElement(std::make_unique<Element>("Speed", 2, nullptr))->setCVariable("QL_A.Speed");
        a->appendElement(std::make_unique<Element>("Size", 2, nullptr))->setCVariable("QL_A.Size");
        indy = root.appendChild(std::make_unique<Modul>("Indy", &root));
        // This mark makes Indy independent, and it counts for Inner below it as well.
        indy->smType = 1;
        inner = indy->appendChild(std::make_unique<Modul>("Inner", indy));
        // Supplies the class for the inherited method, whose calls are cast to CModulBase.
        defD.bases[0] = &base;
        FunctionList* methods = defD.addFunctionList(std::make_unique<FunctionList>());
        for (const Method& method :
             {Method{"go", "F", false, false}, Method{"inherited", "Base_inherited", true, false},
              Method{"own", "D_own", true, true}}) {
            auto function = std::make_unique<Function>();
            function->name = method.name;
            function->cName = method.cName;
            function->inherited = method.inherited;
            function->overriding = method.overriding;
            methods->addFunction(std::move(function));
        }
        // Procedure calls are written only while this is set; with 0 they get neither case nor
        // record.
        systemSettings().embHmiRequired = 1;
    }

    void SetUp() override {
        // ASKOK shows the text under INFO26 and PSWD_CLR the one under INFO27, so the recorded box
        // text tells which action spoke.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO26\r\nReally?\r\n:INFO27\r\nLevel dropped\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
    }
    // The box is a member of the fixture, so the global pointer to it is cleared before the member
    // is destroyed.
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    // A writer generating the module, without text tables of its own.
    std::unique_ptr<CodeWriter> writerIn(Modul* modul) {
        auto writer = std::make_unique<CodeWriter>(CodeWriter::Format{});
        // A null module is allowed: the first operand then yields false and virt is not read.
        writer->setCurrentModul(modul, modul && modul->virt != 0);
        return writer;
    }

    // Writes the call's record in the module; answers the action.
    std::unique_ptr<Action> write(CodeWriter& writer, const char* proc, const char* did = "1") {
        // The action notes its place while its DID is read, so the context is needed only around
        // the attributes. Reports made later by writeTargetData still carry that place.
        errHandler().pushContext("AICON");
        auto action = actionWith("ACN_PROC", {{"Proc", proc}, {"DID", did}});
        errHandler().popContext();
        action->writeTargetData(&writer);
        return action;
    }

    // The returned calls of doACNPROC's cases, in order.
    static std::vector<std::string> cases(const CodeWriter& writer) {
        // Cuts each entry from the word case up to the next semicolon, for example "case 0 :
        // return (short)go()". The fixed "case -1 : break" is an entry too, so a writer without
        // calls gives a size of 1 and one call gives 2.
        std::vector<std::string> out;
        const std::string& text = writer.acnProcText();
        for (std::size_t at = text.find("case "); at != std::string::npos; at = text.find("case ", at + 1)) {
            out.push_back(text.substr(at, text.find(';', at) - at));
        }
        return out;
    }

    // Members are destroyed in reverse order, so root goes before the definitions its modules
    // point to. Keep the definitions declared ahead of it.
    ModulDef base{"Base", u""};
    ModulDef defD{"D", u""};
    ModulDef defB{"DB", u""};
    Modul root{"Root", nullptr};
    Modul* a = nullptr;
    Modul* b = nullptr;
    Modul* indy = nullptr;
    Modul* inner = nullptr;
    RecordingMessageBox box;
};

// --- Attributes and copies ------------------------------------------------------------------------

TEST_F(CallActions, AskOkJoinsDistanceAndTypeInEitherOrder) {
    struct Case {
        std::vector<Attribute> attributes;
        const char* text;
    };
    // The distance always comes before the comma. A distance alone keeps the comma, as in "5,",
    // while a type alone stands without one. If neither attribute is read, the default "0,0"
    // remains.
    const Case cases[] = {
        {{{"DISTANCE", "10"}, {"TYPE", "2"}}, "10,2"},
        {{{"TYPE", "2"}, {"DISTANCE", "10"}}, "10,2"},
        {{{"DISTANCE", "5"}}, "5,"},
        {{{"TYPE", "1"}}, "1"},
        {{{"DID", "4"}}, "0,0"},
        {{{"Unknown", "7"}}, "0,0"},
    };
    for (const Case& c : cases) {
        auto action = actionWith("ASKOK", c.attributes);
        EXPECT_EQ(as<ActionAskOk>(action).paramText, c.text);
        EXPECT_EQ(as<ActionAskOk>(action->clone()).paramText, c.text);
    }
}

TEST_F(CallActions, NumbersAreReadAsDecimalsAndNumberTextsKeptAsWritten) {
    struct Case {
        const char* tag;
        Attribute attribute;
        int32_t number;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit: " 3x" gives 3 and "+12;" gives 12. A text that does not start with a number gives 0.
    const Case cases[] = {
        {"PASSWORD", {"Level", " 3x"}, 3}, {"PASSWORD", {"NumJump", "-2"}, -2}, {"PASSWORD", {"Level", "abc"}, 0},
        {"CFUNC", {"FuncNr", "37"}, 37},   {"CFUNC", {"FuncNr", "x5"}, 0},      {"CFUNC", {"FuncNr", "+12;"}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute.name + "=" + c.attribute.value);
        auto action = actionWith(c.tag, {c.attribute});
        // The values are read from the copy, which tests the parsing and the cloning in one go.
        auto copy = action->clone();
        if (action->getType() == ActionCFunc::typeCode) {
            EXPECT_EQ(as<ActionCFunc>(copy).funcNr, c.number);
        } else if (std::string(c.attribute.name) == "Level") {
            EXPECT_EQ(as<ActionPassword>(copy).accessLevel, c.number);
            EXPECT_EQ(as<ActionPassword>(copy).numJump, 0);
        } else {
            EXPECT_EQ(as<ActionPassword>(copy).numJump, c.number);
            EXPECT_EQ(as<ActionPassword>(copy).accessLevel, 0);
        }
    }
    auto user = actionWith("USERFUNC", {{"FuncNr", " 0x7 "}});
    // The text keeps its blanks and the 0x. Its number is still 0, because decimal reading stops
    // at the x.
    EXPECT_EQ(as<ActionUserFunc>(user->clone()).funcNrText, " 0x7 ");
    EXPECT_EQ(as<ActionUserFunc>(user).functionNumber(), 0);
    EXPECT_EQ(as<ActionUserFunc>(makeAction("USERFUNC")).funcNrText, "0");
}

TEST_F(CallActions, ProcedureCallNarrowsProcAndDidToTheCodePageAndKeepsTheWholeDescription) {
    auto action = makeAction("ACN_PROC");
    // The euro sign has a place in the code page, 0x80, while the L with stroke has none and
    // becomes a question mark. Proc and DID are narrowed like this; the description stays wide and
    // loses nothing.
    action->setAttributeW("Proc", u"go(\u20AC\u0141)");
    action->setAttributeW("Desc", u"Zähler \u0141");
    action->setAttributeW("DID", u"\u01417");
    action->setAttributeW("Other", u"x");
    const auto& proc = as<ActionACN_PROC>(action);
    EXPECT_EQ(proc.procText, "go(\x80?)");
    EXPECT_EQ(proc.descText, u"Zähler \u0141");
    EXPECT_EQ(action->getDid(), "?7");

    auto copy = action->clone();
    // Changed after the first copy was taken, so that the second shows that a clone carries the
    // case number along.
    as<ActionACN_PROC>(action).procNr = 4;
    auto second = action->clone();
    EXPECT_EQ(as<ActionACN_PROC>(copy).procText, "go(\x80?)");
    EXPECT_EQ(as<ActionACN_PROC>(copy).descText, u"Zähler \u0141");
    EXPECT_EQ(as<ActionACN_PROC>(second).procNr, 4);
    EXPECT_EQ(copy->getDid(), "?7");
    EXPECT_EQ(copy->getContext(), action->getContext());
}

// --- Checks -----------------------------------------------------------------------------------------

TEST_F(CallActions, ChecksReportWithTheActionsPlaceAndPassTheCheckOn) {
    struct Case {
        const char* tag;
        Attribute attribute;
        std::vector<const char*> defines;
        std::string expected; // empty: nothing reported
    };
    // The expected texts come from the handler's own message table, so the cases test which
    // message is chosen and not its wording.
    const std::string kaliMissing = errHandler().formatMessage(113, "KALI_ON");
    const std::string diagMissing = errHandler().formatMessage(112, "DIAG_ON");
    // Function 5 needs the define KALI_ON and function 37 needs DIAG_ON, but with no defines at
    // all nothing is reported. For procedure calls, a blank directly before the first bracket
    // counts: "go (1)" is reported, while "go(1) (2)" is not.
    const Case cases[] = {
        {"CFUNC", {"FuncNr", "5"}, {"X"}, kaliMissing},
        {"CFUNC", {"FuncNr", "5"}, {}, ""},
        {"CFUNC", {"FuncNr", "5"}, {"KALI_ON"}, ""},
        {"CFUNC", {"FuncNr", "37"}, {"KALI_ON"}, diagMissing},
        {"CFUNC", {"FuncNr", "0"}, {"DIAG_ON"}, ""},
        {"CFUNC", {"FuncNr", "8"}, {"X"}, ""},
        {"USERFUNC", {"FuncNr", "abc"}, {}, "UserFunc is not valid (number)"},
        {"USERFUNC", {"FuncNr", "x+"}, {}, ""},
        {"USERFUNC", {"FuncNr", "12"}, {}, ""},
        {"ACN_PROC", {"Proc", "go (1)"}, {}, "Procedure call: (go (1)) contains space"},
        {"ACN_PROC", {"Proc", "go(1) (2)"}, {}, ""},
        {"ACN_PROC", {"Proc", "(1)"}, {}, ""},
        {"ACN_PROC", {"Proc", "go"}, {}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute.value);
        // Each case starts with an empty message log and without the defines of the case before,
        // otherwise the count of sent messages below would not hold.
        const CaseRun caseRun(lineSink);
        for (const char* name : c.defines) {
            addDefine(Define(name, "1", "", false));
        }
        errHandler().pushContext("AICON");
        const std::string did = std::to_string(++n);
        auto action = actionWith(c.tag, {c.attribute, {"DID", did.c_str()}});
        errHandler().popContext();
        int reached = 0;
        action->append(std::make_unique<Probe>(&reached));
        action->check(nullptr);
        // The check goes on to the next action whether or not this one reported something.
        EXPECT_EQ(reached, 1);
        const auto sent = sentMessages();
        if (c.expected.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], action->getContext() + "|" + c.expected);
        }
    }
}

// --- Running on the PC ------------------------------------------------------------------------------

TEST_F(CallActions, PasswordClearTellsTheOperatorAndDropsTheLevelForEveryHolder) {
    // Stands in for the simulation and records each level passed to it.
    struct SimulationHost : TestHost {
        void passLevelToSimulation(int16_t level) override { levels.push_back(level); }
        std::vector<int16_t> levels;
    } host;
    std::vector<int16_t>& simulationLevels = host.levels;
    setAccessLevel(7);
    // Throws away what setting level 7 passed on, so that only the drop to 0 is left to compare.
    simulationLevels.clear();

    int runs = 0;
    auto chain = makeAction("PSWD_CLR");
    chain->append(std::make_unique<Probe>(&runs));
    chain->execute(nullptr);
    EXPECT_EQ(box.shown, (std::vector<std::u16string>{u"Level dropped"}));
    EXPECT_EQ(elementState().accessLevel, 0);
    EXPECT_EQ(simulationLevels, (std::vector<int16_t>{0}));
    EXPECT_EQ(runs, 1);
}

TEST_F(CallActions, AskOkOnlyTellsAndPasswordDoesNothingOnThePc) {
    // Set directly in the shared state, so that a change made by one of the actions would show.
    elementState().accessLevel = 5;
    int runs = 0;
    auto chain = makeAction("ASKOK");
    chain->append(makeAction("PASSWORD"));
    chain->append(makeAction("CFUNC"));
    // CFUNC and the procedure call have no visible effect here either, but each must pass the run
    // on for the Probe to count 1.
    chain->append(actionWith("ACN_PROC", {{"Proc", "go()"}}));
    chain->append(std::make_unique<Probe>(&runs));
    chain->execute(nullptr);
    EXPECT_EQ(box.shown, (std::vector<std::u16string>{u"Really?"}));
    EXPECT_EQ(elementState().accessLevel, 5);
    EXPECT_EQ(runs, 1);
}

TEST_F(CallActions, UserFunctionsActOnThePcByTheirNumberModulo256) {
    struct Case {
        const char* number;
        bool withModul;
        int16_t modeRequest;
        std::vector<uint32_t> viewMessages;
        std::vector<int32_t> cFunctions;
    };
    // The number is taken modulo 256: 259 acts as 3 and requests that mode, 511 reaches the host
    // as 255, and 256 becomes 0 and does nothing. Functions 6 and 7 need a module to find the
    // view, whereas 3 and 100 work without one. A text that is no number counts as 0.
    const Case cases[] = {
        {"3", true, 3, {}, {}},        {"259", false, 3, {}, {}},    {"6", true, 0, {0x11113}, {}},
        {"7", true, 0, {0x11114}, {}}, {"6", false, 0, {}, {}},      {"8", true, 0, {}, {}},
        {"256", true, 0, {}, {}},      {"99", true, 0, {}, {}},      {"100", false, 0, {}, {100}},
        {"511", true, 0, {}, {255}},   {"letters", true, 0, {}, {}},
    };
    // Only the address matters: it serves as a recognisable view pointer that is compared and must
    // not be dereferenced.
    int viewToken = 0;
    auto* view = reinterpret_cast<CCustomView*>(&viewToken);
    FakeSurfaceView shownView(view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const CaseRun caseRun(lineSink);
        FakeHost host;
        struct ViewHost : TestHost {
            explicit ViewHost(CCustomView* expected) : view(expected) {}
            void sendViewMessage(CCustomView* to, uint32_t message) override {
                EXPECT_EQ(to, view);
                sent.push_back(message);
            }
            CCustomView* view;
            std::vector<uint32_t> sent;
        } viewHost(view);
        const std::vector<uint32_t>& sent = viewHost.sent;
        Modul modul("A", nullptr);
        Surface surface(Surface::SURFACE_VIS);
        // The module finds its views by surface name, so the chain also needs setSurface below to
        // reach this one.
        modul.views[surface.getName()] = &shownView;

        int runs = 0;
        auto chain = actionWith("USERFUNC", {{"FuncNr", c.number}});
        chain->append(std::make_unique<Probe>(&runs));
        chain->setSurface(&surface);
        chain->execute(c.withModul ? &modul : nullptr);
        EXPECT_EQ(takeModusChangeRequest(), c.modeRequest);
        // Taking the request also resets it, so a second take must give 0.
        EXPECT_EQ(takeModusChangeRequest(), 0);
        EXPECT_EQ(sent, c.viewMessages);
        EXPECT_EQ(host.cFunctions, c.cFunctions);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(CallActions, UserFunctionsWithoutConnectionOrViewChangeNothing) {
    FakeHost host;
    // Function 100 has no connection to go through, and function 6 finds no view because the
    // module has none registered. Both must still pass the run on.
    host.withConnection = false;
    Modul modul("A", nullptr);
    Surface surface(Surface::SURFACE_VIS);
    int runs = 0;
    for (const char* number : {"100", "6"}) {
        auto chain = actionWith("USERFUNC", {{"FuncNr", number}});
        chain->append(std::make_unique<Probe>(&runs));
        chain->setSurface(&surface);
        chain->execute(&modul);
    }
    EXPECT_TRUE(host.cFunctions.empty());
    EXPECT_EQ(runs, 2);
}

// --- Records ----------------------------------------------------------------------------------------

TEST_F(CallActions, RecordsInBothLinkWidthsAndByteOrders) {
    // A record is the link of 2 or 4 bytes, the type code and the 16-bit values. With long
    // references it is filled with zeros to a multiple of 4: PASSWORD has 4 + 2 + 2 + 2 = 10 bytes
    // and gets 2 more, while CFUNC with 8 needs none. Negative numbers are written in two's
    // complement, so -2 becomes ff fe in big-endian order. USERFUNC 256 is stored whole as 01 00;
    // the modulo applies only when running on the PC.
    struct Case {
        const char* tag;
        std::vector<Attribute> attributes;
        const char* shortLittle;
        const char* longBig;
    };
    // The writer's next reference is block 2 after the two leading blocks; the record here is the
    // last of its chain and links to nothing.
    const Case cases[] = {
        {"PASSWORD",
         {{"Level", "3"}, {"NumJump", "-2"}},
         "00 00 09 00 03 00 fe ff",
         "00 00 00 00 00 09 00 03 ff fe 00 00"},
        {"PASSWORD", {}, "00 00 09 00 00 00 00 00", "00 00 00 00 00 09 00 00 00 00 00 00"},
        {"PSWD_CLR", {}, "00 00 0a 00", "00 00 00 00 00 0a 00 00"},
        {"CFUNC", {{"FuncNr", "37"}}, "00 00 01 00 25 00", "00 00 00 00 00 01 00 25"},
        {"USERFUNC", {{"FuncNr", "256"}}, "00 00 11 00 00 01", "00 00 00 00 00 11 01 00"},
        {"USERFUNC", {{"FuncNr", "-3"}}, "00 00 11 00 fd ff", "00 00 00 00 00 11 ff fd"},
    };
    for (const Case& c : cases) {
        for (const auto& [layout, expected] :
             {std::pair{visobjtest::shortLittle, c.shortLittle}, std::pair{visobjtest::longBig, c.longBig}}) {
            SCOPED_TRACE(std::string(c.tag) + " " + layout.name);
            auto action = actionWith(c.tag, c.attributes);
            auto writer = visobjtest::writerAfterTwoBlocks(layout);
            writer->pushDataRef();
            action->writeTargetData(writer.get());
            writer->popDataRef();
            // These records hold no text index, so the controller and the documentation get the
            // same bytes.
            EXPECT_EQ(ctrRecord(*writer), expected);
            EXPECT_EQ(docRecord(*writer), expected);
        }
    }
}

TEST_F(CallActions, TextIndicesOfTheRecordsDifferBetweenTheFiles) {
    struct Case {
        const char* tag;
        std::vector<Attribute> attributes;
        visobjtest::Layout layout;
        const char* ctr;
        const char* doc;
        // Where the texts stand in the controller's and the documentation's tables.
        std::vector<std::pair<std::string, uint32_t>> ctrTexts;
        // Both ASKOK files hold the text "10,2". The description and the expanded call of a
        // procedure go to the documentation alone, which is why the controller's two fields stay 0
        // in the cases below. Those fields are 2 bytes wide in the short layout and 4 in the long
        // one, whereas the ASKOK index takes 2 in both.
        std::vector<std::pair<std::string, uint32_t>> docTexts;
    };
    const std::vector<Attribute> askOk = {{"TYPE", "2"}, {"DISTANCE", "10"}};
    const std::vector<Attribute> proc = {{"Proc", "go($Speed)"}, {"Desc", "Start the pump"}};
    // ASKOK: the controller's index in its byte order, the documentation's always in the PC's.
    // ACN_PROC: case 1 (a first call took 0); only the documentation has the description (1) and the
    // call, expanded (2), both in the target's byte order.
    const Case cases[] = {
        {"ASKOK",
         askOk,
         visobjtest::shortLittle,
         "00 00 0d 00 01 00",
         "00 00 0d 00 01 00",
         {{"10,2", 1}},
         {{"10,2", 1}}},
        {"ASKOK", askOk, visobjtest::shortBig, "00 00 00 0d 00 01", "00 00 00 0d 01 00", {{"10,2", 1}}, {{"10,2", 1}}},
        {"ASKOK",
         askOk,
         visobjtest::longLittle,
         "00 00 00 00 0d 00 01 00",
         "00 00 00 00 0d 00 01 00",
         {{"10,2", 1}},
         {{"10,2", 1}}},
        {"ASKOK",
         askOk,
         visobjtest::longBig,
         "00 00 00 00 00 0d 00 01",
         "00 00 00 00 00 0d 01 00",
         {{"10,2", 1}},
         {{"10,2", 1}}},
        {"ACN_PROC",
         proc,
         visobjtest::shortLittle,
         "00 00 14 00 01 00 00 00 00 00",
         "00 00 14 00 01 00 01 00 02 00",
         {},
         {{"Start the pump", 1}, {"go(QL_A.Speed)", 2}}},
        {"ACN_PROC",
         proc,
         visobjtest::longBig,
         "00 00 00 00 00 14 00 01 00 00 00 00 00 00 00 00",
         "00 00 00 00 00 14 00 01 00 00 00 01 00 00 00 02",
         {},
         {{"Start the pump", 1}, {"go(QL_A.Speed)", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.layout.name);
        const CaseRun caseRun(lineSink);
        auto writer = writerWithTexts(c.layout);
        // Set again for each case, as a CaseRun does not keep the value given by the fixture.
        systemSettings().embHmiRequired = 1;
        // The reference $Speed is looked up in this module's elements, so the module must be set
        // before the record is written.
        writer->setCurrentModul(a, a && a->virt != 0);
        // Takes case 0, so that the action gets 1 and its case number shows in the record.
        writer->addAcnProcCase("$Root.A.first()", "");
        auto action = actionWith(c.tag, c.attributes);
        writer->pushDataRef();
        action->writeTargetData(writer.get());
        writer->popDataRef();
        EXPECT_EQ(ctrRecord(*writer), c.ctr);
        EXPECT_EQ(docRecord(*writer), c.doc);
        for (const auto& [text, index] : c.ctrTexts) {
            // Adding a text that the table already holds answers its existing index, so this reads
            // the table back.
            EXPECT_EQ(writer->addCtrText(std::string_view(text)), index) << text;
        }
        for (const auto& [text, index] : c.docTexts) {
            EXPECT_EQ(writer->addDocText(std::string_view(text)), index) << text;
        }
    }
}

TEST_F(CallActions, AnAskOkTextLongerThanTheControllersBufferIsReportedOnce) {
    // 150 digits and the comma that follows a distance without a type make 151 characters, above
    // the 149 named in the report.
    const std::string distance(150, '9');
    errHandler().pushContext("AICON");
    auto action = actionWith("ASKOK", {{"DISTANCE", distance.c_str()}, {"DID", "3"}});
    errHandler().popContext();
    // Writing the same action twice repeats the identical line with the same place, and that line
    // is sent once. The record is written both times despite the report.
    for (int instance = 0; instance < 2; ++instance) {
        auto writer = writerWithTexts(visobjtest::shortLittle);
        writer->pushDataRef();
        action->writeTargetData(writer.get());
        writer->popDataRef();
        EXPECT_EQ(ctrRecord(*writer), "00 00 0d 00 01 00");
    }
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{action->getContext() +
                                                        "|ASKOK text longer than 149 characters: " + distance + ","}));
}

// --- Procedure calls ----------------------------------------------------------------------------------

TEST_F(CallActions, EachDistinctCallGetsTheNextCaseAndTheSameCallReusesIt) {
    auto writer = writerIn(a);
    // Both "go()" calls expand to the same text and share case 0. "stop" has no brackets, gets
    // them added and becomes case 1. Only the place of the action that created a case stands above
    // it.
    auto first = write(*writer, "go()", "1");
    auto again = write(*writer, "go()", "2");
    auto other = write(*writer, "stop", "3");
    EXPECT_EQ(as<ActionACN_PROC>(first).procNr, 0);
    EXPECT_EQ(as<ActionACN_PROC>(again).procNr, 0);
    EXPECT_EQ(as<ActionACN_PROC>(other).procNr, 1);
    const std::string place1 = first->getContext();
    const std::string place3 = other->getContext();
    EXPECT_EQ(writer->acnProcText(),
              "\r\nshort doACNPROC(short fnr)\r\n{\r\n\tswitch(fnr)\r\n\t{\r\n\tcase -1 : break;\r\n\t"
              "@@@" +
                  place1 +
                  "@@@\n\tcase 0 : return (short)$Root.A.go();\n\t\tbreak;\n\t"
                  "@@@" +
                  place3 +
                  "@@@\n\tcase 1 : return (short)$Root.A.stop();\n\t\tbreak;\n\t"
                  "default: // End of doACNPROC\r\n\t\tbreak; \r\n\t}\r\n\treturn -1;\r\n}\r\n");
    // One record per action, each with its case number.
    const auto& blocks = writer->ctrBinData().blocks();
    ASSERT_EQ(blocks.size(), 3u);
    // Skips the 2 bytes of link and compares type code 20 and the case number. Block indices count
    // units of two bytes, hence the factor of 2 in the next check.
    EXPECT_EQ(hex(writer->ctrBinData().bytes().substr(2, 4)), "14 00 00 00");
    EXPECT_EQ(hex(writer->ctrBinData().bytes().substr(blocks[2].index * 2 + 2, 4)), "14 00 01 00");
}

TEST_F(CallActions, OnlyAWholeReturnedCallIsReused) {
    // Without a module being generated the call text stands as written.
    auto writer = writerIn(nullptr);
    // Chosen because "go()" is the tail of "ago()": a plain search for the call text would find
    // case 0 and reuse it wrongly.
    auto longer = write(*writer, "ago()");
    auto shorter = write(*writer, "go()");
    EXPECT_EQ(as<ActionACN_PROC>(longer).procNr, 0);
    EXPECT_EQ(as<ActionACN_PROC>(shorter).procNr, 1);
    EXPECT_EQ(cases(*writer), (std::vector<std::string>{"case -1 : break", "case 0 : return (short)ago()",
                                                        "case 1 : return (short)go()"}));
}

// Each leading outer step goes one module up from the one being generated: from B, one step gives
// Root.A and two give Root. The path is put in at the $ if the call has one, so "x$go()" becomes
// "x$Root.A.B.go()", otherwise in front.
TEST_F(CallActions, PathFormStepsOutwardForEachOuterStep) {
    const std::pair<const char*, const char*> inB[] = {
        {"_\\go", "$Root.A.go()"},
        {"go", "$Root.A.B.go()"},
        {"_\\_\\go(1)", "$Root.go(1)"},
        {"x$go()", "x$Root.A.B.go()"},
    };
    for (const auto& [proc, call] : inB) {
        SCOPED_TRACE(proc);
        auto writer = writerIn(b);
        write(*writer, proc);
        EXPECT_EQ(cases(*writer).back(), std::string("case 0 : return (short)") + call);
    }
    auto writer = writerIn(b);
    // Three steps from B lead past the root. The call is then reported and left out, leaving only
    // the fixed case and no record.
    auto beyond = write(*writer, "_\\_\\_\\go", "9");
    EXPECT_EQ(cases(*writer).size(), 1u);
    EXPECT_TRUE(writer->ctrBinData().blocks().empty());
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{beyond->getContext() + "|Function(_\\_\\_\\go) not found"}));
}

TEST_F(CallActions, SeveralInstancesCallTheMethodThroughTheShownInstance) {
    // With more than one instance a fixed path would not say which one is meant, so the method is
    // called with the instance currently shown.
    defD.addInstanceCount(3);
    // The instance becomes the first argument. A comma follows only if there is more than blanks
    // before the closing bracket: "go(1)" gives "F((CModulD*)pActMod, 1)", while "go( )" keeps its
    // blank and gets no comma.
    const std::pair<const char*, const char*> calls[] = {
        {"go(1)", "F((CModulD*)pActMod, 1)"},
        {"go()", "F((CModulD*)pActMod)"},
        {"go( )", "F((CModulD*)pActMod )"},
        {"inherited(2)", "Base_inherited((CModulBase*)pActMod, 2)"},
        {"own()", "D_own((CModulD*)pActMod)"},
        // Nothing but blanks after the bracket: nothing past the text is read.
        {"go(  ", "F((CModulD*)pActMod  "},
    };
    auto writer = writerIn(a);
    for (const auto& [proc, call] : calls) {
        write(*writer, proc);
        // The 7 is the length of "(short)", so the comparison starts at the call itself.
        EXPECT_EQ(cases(*writer).back().substr(cases(*writer).back().find("(short)") + 7), call) << proc;
    }
    const std::string& text = writer->acnProcText();
    const std::string prologue = "{\n#ifndef ___CTR___ \n\tEMB_HMI *screen;\n\tscreen = RootScreenI->getScreenData();\n"
                                 "#endif\n\tCModul* pActMod = screen->actmodul;\n\t\r\n\tswitch(fnr)";
    EXPECT_NE(text.find(prologue), std::string::npos);
    // First and last find agree, so the lines that fetch the current module are added once,
    // although several calls need them.
    EXPECT_EQ(text.find("#ifndef"), text.rfind("#ifndef"));
    EXPECT_TRUE(sentMessages().empty());

    // A name that is no method goes the path way, with a warning.
    auto unknown = write(*writer, "halt(3)", "7");
    EXPECT_EQ(cases(*writer).back().substr(cases(*writer).back().find("(short)") + 7), "$Root.A.halt(3)");
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{unknown->getContext() +
                                                        "|w: Procedure call( halt(3) ) : multiple instances!!"}));
}

TEST_F(CallActions, OneInstanceOrTheEsmOptionKeepThePathForm) {
    // The count added to the definition lasts for the rest of the test, so the run with a single
    // instance must come first.
    for (const bool esm : {false, true}) {
        const CaseRun caseRun(lineSink);
        // Settings from the fixture's constructor do not outlast the CaseRun and are given again
        // here.
        languageSettings()->setCtrLanguages("GR");
        systemSettings().embHmiRequired = 1;
        systemSettings().esmOption = esm ? 1 : 0;
        if (esm) {
            defD.addInstanceCount(3);
        }
        auto writer = writerIn(a);
        write(*writer, "go()");
        EXPECT_EQ(cases(*writer).back(), "case 0 : return (short)$Root.A.go()");
        EXPECT_EQ(writer->acnProcText().find("#ifndef"), std::string::npos);
    }
}

TEST_F(CallActions, ArgumentReferencesBecomeTheElementsCExpressions) {
    auto writer = writerIn(a);
    auto found = write(*writer, "set(x, $Speed,,$Size)", "1");
    // Writing replaces the references in the stored text itself. Of the two commas after $Speed,
    // one remains.
    EXPECT_EQ(as<ActionACN_PROC>(found).procText, "set(x, QL_A.Speed,QL_A.Size)");
    EXPECT_EQ(cases(*writer).back(), "case 0 : return (short)$Root.A.set(x, QL_A.Speed,QL_A.Size)");
    auto missing = write(*writer, "set(1, n$Lost)", "2");
    // An unknown element is reported with its argument. The reference is dropped and the part
    // before the $ stays, so " n$Lost" leaves " n".
    EXPECT_EQ(as<ActionACN_PROC>(missing).procText, "set(1, n)");
    EXPECT_TRUE(holdsMessage(errHandler().getSentLines(), 3, " n$Lost"));
}

TEST_F(CallActions, WhatIsNotWrittenGetsNeitherCaseNorRecord) {
    struct Case {
        const char* name;
        Modul* modul;
        const char* proc;
        int16_t eh;
        uint8_t uke;
        bool virtualBase;
        bool written;
    };
    // One condition decides each case: the $~ form, no embedded display, an independent module
    // without the UKE option, or an instance of a virtual base. The fourth row differs from the
    // third only in that option, and its call is written.
    const Case cases[] = {
        {"tilde", a, "$~go()", 1, 0, false, false},
        {"no embedded display", a, "go()", 0, 0, false, false},
        {"independent without UKE", inner, "go()", 1, 0, false, false},
        {"independent with UKE", inner, "go()", 1, 1, false, true},
        {"virtual base instance", a, "go()", 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no CaseRun here, so each case sets all three switches to keep the previous one
        // from showing through.
        systemSettings().embHmiRequired = c.eh;
        systemSettings().ukeOption = c.uke;
        a->virtualBase = c.virtualBase ? 1 : 0;
        auto writer = writerIn(c.modul);
        write(*writer, c.proc);
        EXPECT_EQ(writer->ctrBinData().blocks().size(), c.written ? 1u : 0u);
        // The qualified name is needed because the local array hides the fixture's function. A
        // written call gives two entries, as the fixed case -1 counts too.
        EXPECT_EQ(CallActions::cases(*writer).size(), c.written ? 2u : 1u);
    }
    EXPECT_TRUE(holdsMessage(errHandler().getSentLines(), ErrHandler::freeText, "$~go() : $~ is not supported"));
}

TEST_F(CallActions, ACallIntoAnIndependentSubnodeIsReported) {
    auto writer = writerIn(&root);
    // Called from the root, the path leads into Indy, which is independent, so the call is
    // reported.
    auto action = write(*writer, "Indy.Inner.go()");
    EXPECT_TRUE(holdsMessage(errHandler().getSentLines(), 199, "Indy.Inner.go()"));
    // Generation goes on.
    EXPECT_EQ(writer->ctrBinData().blocks().size(), 1u);
    // B is an ordinary child of A, so a call into it must add no line to the log.
    auto inside = writerIn(a);
    const std::size_t before = errHandler().getSentLines().size();
    write(*inside, "B.go()", "2");
    EXPECT_EQ(errHandler().getSentLines().size(), before);
}

} // namespace
