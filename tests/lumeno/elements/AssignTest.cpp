/*
 * Checks what an Assign does with its type number and its texts, nearly always on one built by
 * ElementDef::createAssign. The type chooses the constant answers, while the assign text, the
 * simulation text and the replacing text decide the controller flags, the equation and the
 * communicated flag. Results that depend on the surroundings are steered through small hosts, an
 * element named "Diag", mode flags and a path table. Messages are read back from lineSink, counts
 * and retired equations from assignState(); the exact numbers expected there hold only if both
 * start empty in a test.
 */
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One row of expected answers. The number asked for and the number answered are kept apart because
// an unknown type answers 0 instead of its own number.
struct KindCase {
    int16_t type;
    int16_t getType;
    int16_t real;
    const char* mem;
    // Null means that getKindName() itself returns null, which is not the same as an empty name.
    const char* kind;
    const char* origin;
    const char* prefix;
    const char* classText;
};

// The numbers -105, 4, 5, 13 and 32 are unknown and share one set of answers with getType 0. Type
// 0 also answers 0 but is a real assign, so only isRealAssign tells the local kind from an unknown
// one.
const KindCase kindCases[] = {
    {-105, 0, 0, "----", nullptr, "----", "", "unbekanntes Assign"},
    {0, 0, 1, "LOCAL", "Flag", "LOCAL", "", "Lokale Daten"},
    {1, 1, 1, "PAR", "Param", "(*PARORG)", "_PA_", "Par"},
    {2, 2, 1, "EVT", nullptr, "EVT", "", "AEvt"},
    {3, 3, 1, "EVAL", nullptr, "EVAL", "", "AEval"},
    {4, 0, 0, "----", nullptr, "----", "", "unbekanntes Assign"},
    {5, 0, 0, "----", nullptr, "----", "", "unbekanntes Assign"},
    {6, 6, 1, "DI", nullptr, "DI", "_DI_", "DEin"},
    {7, 7, 1, "DO", nullptr, "DO", "_DO_", "DAus"},
    {8, 8, 1, "AI", nullptr, "AI", "_AI_", "AEin"},
    {9, 9, 1, "AO", nullptr, "AO", "_AO_", "AAus"},
    {10, 10, 1, "CNT", nullptr, "CNT", "_CN_", "Counter"},
    {11, 11, 1, "POS", nullptr, "POS", "", "APos"},
    {12, 12, 1, "DRV", nullptr, "DRV", "", "ADrv"},
    {13, 0, 0, "----", nullptr, "----", "", "unbekanntes Assign"},
    {14, 14, 1, "DIP", nullptr, "DIP", "", "ADinPort"},
    {15, 15, 1, "DOP", nullptr, "DOP", "", "ADoutPort"},
    {16, 16, 1, "_FLAG", "Flag", "_FLAG", "_FL_", "Flags"},
    {17, 17, 1, "_SYSTEM", "System", "(*SYSTEMORG)", "_SY_", "Sys"},
    {18, 18, 1, "_FLAG", "Flag", "_FLAG", "_IN_", "Flags"},
    {19, 19, 1, "_FLAG", "Flag", "_FLAG", "_OU_", "Flags"},
    {20, 20, 1, "_FLAG", "Flag", "_FLAG", "_IO_", "Flags"},
    {21, 21, 1, "TI", nullptr, "TI", "_TI_", "Timer"},
    {22, 22, 1, "_FLAG", "Flag", "_FLAG", "_ST_", "Flags"},
    {23, 23, 1, "KEY", "Flag", "KEY", "", "Taste"},
    {24, 24, 1, "PROCESS", "Proc", "PROCESS", "_PR_", "Proc"},
    {25, 25, 1, "CONST", "Const", "CONST", "_CO_", "Const"},
    {26, 26, 1, "_FLAG", "Flag", "_FLAG", "_FL_", "Flags"},
    {27, 27, 1, "_FLAG", "Flag", "_FLAG", "_FL_", "Flags"},
    {28, 28, 1, "_FLAG", "Flag", "_FLAG", "_FL_", "Flags"},
    {29, 29, 1, "_FLAG", "Flag", "_FLAG", "_IE_", "Flags"},
    {30, 30, 1, "_FLAG", "Flag", "_FLAG", "_OE_", "Flags"},
    {31, 31, 1, "_FLAG", "Rtc", "_FLAG", "_RT_", "Rtc"},
    {32, 0, 0, "----", nullptr, "----", "", "unbekanntes Assign"},
};

// Lets a null kind name be compared by content: a std::string must not be built from a null
// pointer, and EXPECT_EQ on two const char* would compare addresses.
std::string orDash(const char* text) {
    return text ? text : "-";
}

using Assigns = RunTest;

TEST_F(Assigns, EveryTypeAnswersItsKindsConstantsWithoutAMessage) {
    for (const KindCase& c : kindCases) {
        // Adds the type to a failure message, since the expectations in the loop do not name the
        // row themselves.
        SCOPED_TRACE(c.type);
        const std::unique_ptr<Assign> a = ElementDef::createAssign(c.type, "1", "", "", nullptr, nullptr);
        EXPECT_EQ(a->getType(), c.getType);
        EXPECT_EQ(a->isRealAssign(), c.real);
        EXPECT_STREQ(a->getMemKeyword(), c.mem);
        EXPECT_EQ(orDash(a->getKindName()), orDash(c.kind));
        EXPECT_STREQ(a->getOriginExpr(), c.origin);
        EXPECT_EQ(a->getNamePrefix(), c.prefix);
        EXPECT_STREQ(a->getClassText(), c.classText);
        EXPECT_EQ(a->getRawAssignString(), "1");
    }
    // Checked after the loop, so it also proves that creating an assign of an unknown type reports
    // nothing.
    EXPECT_TRUE(lineSink->toolLines.empty());
}

TEST_F(Assigns, DescriptionsAreFixedOrTheNumberedVisTexts) {
    struct Case {
        int16_t type;
        std::string description;
    };
    // The last six rows take their expected text from getNumberedVisText, so they pin which number
    // belongs to which type, for example 26 to type 1 and 0 to type 8, and not the wording.
    const Case cases[] = {
        {4, "unbekanntes Assign"},
        {0, "Lokaler Wert"},
        {26, "Sema"},
        {27, "Mail"},
        {28, "Event"},
        {21, "Timer (TI)"},
        {1, getNumberedVisText(26)},
        {17, getNumberedVisText(27)},
        {8, getNumberedVisText(0)},
        {9, getNumberedVisText(1)},
        {6, getNumberedVisText(2)},
        {7, getNumberedVisText(3)},
    };
    for (const Case& c : cases) {
        // The assign is a temporary that lives until the end of this full expression, long enough
        // for its description to be compared.
        EXPECT_EQ(ElementDef::createAssign(c.type, "", "", "", nullptr, nullptr)->getDescription(), c.description)
            << c.type;
    }
}

// The kinds the tables once lacked speak each language of the dialog table; the German text is
// the one they always had.
TEST_F(Assigns, DescriptionsOfEveryKindComeInTheLanguageAskedFor) {
    struct Case {
        int16_t type;
        const char* german;
        const char* english;
    };
    // In "Z\xE4hler" the hex escape ends before the "h". A letter from a to f in that place would
    // be read as part of the escape.
    const Case cases[] = {
        {0, "Lokaler Wert", "Local value"}, {2, "Ereignis", "Event"},       {3, "Zwischenergebnis", "Intermediate result"},
        {23, "Taste", "Key"},               {10, "Z\xE4hler (CNT)", "Counter (CNT)"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Assign> a = ElementDef::createAssign(c.type, "", "", "", nullptr, nullptr);
        // The language is chosen by number: 1 gives the German text, 2 the English one.
        EXPECT_EQ(a->getDescriptionIn(1), c.german) << c.type;
        EXPECT_EQ(a->getDescriptionIn(2), c.english) << c.type;
    }
}

// What decides whether an output may be written by hand: the mode, the value of the model's
// element "Diag" (none: the model has no such element), the connection and the simulation's
// diagnosis mode.
struct HostState {
    uint16_t mode;
    // Three cases are told apart: no element at all (nullopt), an element without a value yet
    // (noFloatValue), and an element with a number.
    std::optional<double> diag;
    bool online;
    int16_t diagModus;
};

// Answers with a HostState.
class StateHost : public TestHost {
public:
    explicit StateHost(const HostState& state) : state_(state) {}
    bool isOnline() override { return state_.online; }
    int16_t diagnosisMode() override { return state_.diagModus; }

private:
    // Only a reference is kept, so the state must outlive the host. The rows of the case table do.
    const HostState& state_;
};

// An element of the model that holds a fixed value.
class FixedValueElement : public Element {
public:
    FixedValueElement(ElementDef* definition, double value) : Element(definition, nullptr), value_(value) {}
    double getValue() override { return value_; }

private:
    double value_;
};

// Gives each equation the value of its text in a table.
class TableEvaluator : public TestHost {
public:
    explicit TableEvaluator(std::map<std::string, double> values) : values_(std::move(values)) {}
    // at() throws for a text that is not in the table, so evaluating an unexpected equation fails
    // the test instead of yielding a default value.
    std::optional<double> evaluate(const AssignEquation& equation) override { return values_.at(equation.text); }

private:
    std::map<std::string, double> values_;
};

TEST_F(Assigns, WritabilityFollowsModeDiagElementAndConnection) {
    struct Case {
        HostState host;
        // Writable answers of types 0..31, as a text of 0/1 for types 0, 1, 2, 3, 6, 7, 8, 9, 10, 18, 23, 16.
        std::string expected;
    };
    // The order fixes the meaning of the expected texts: the character at position n answers for
    // types[n], so position 5 is type 7 and position 7 is type 9.
    const int16_t types[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 18, 23, 16};
    // Only types 6, 7, 8 and 9 change between rows; 0, 1, 2, 18 and 23 stay writable, 3, 10 and 16
    // do not. With "Diag" at 1 in plain visualization, type 7 opens even offline and type 9 only
    // online. Adding simulation opens 6 and 8, even without "Diag". Under MODE_NOEMB a nonzero
    // diagnosis mode opens 7 and 9, and "Diag" at 1 does not.
    const Case cases[] = {
        {{0, std::nullopt, false, 0}, "111000000110"},
        {{MODE_VISUALIZE, std::nullopt, true, 0}, "111000000110"},
        {{MODE_VISUALIZE, 0.0, true, 0}, "111000000110"},
        {{MODE_VISUALIZE, 1.0, false, 0}, "111001000110"},
        {{MODE_VISUALIZE, 1.0, true, 0}, "111001010110"},
        {{MODE_VISUALIZE | MODE_SIMULATE, 1.0, true, 0}, "111011110110"},
        {{MODE_VISUALIZE | MODE_SIMULATE, std::nullopt, true, 0}, "111010100110"},
        {{MODE_NOEMB | MODE_VISUALIZE, std::nullopt, false, 1}, "111001010110"},
        {{MODE_NOEMB | MODE_VISUALIZE, 1.0, true, 0}, "111000000110"},
        {{MODE_NOEMB | MODE_VISUALIZE, 1.0, true, -1}, "111001010110"},
        {{MODE_EXPORT_CTR, 1.0, true, 1}, "111000000110"},
        // A "Diag" the controller has not sent opens nothing.
        {{MODE_VISUALIZE, noFloatValue, true, 0}, "111000000110"},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(c.host.mode);
        // The host is passed to nothing: constructing it is enough for its answers to count. It
        // must therefore exist before the assigns are asked.
        const StateHost host(c.host);
        ElementDef diagDefinition;
        diagDefinition.name = "Diag";
        // Declared after the definition it is built on, so it is destroyed first. It stays empty
        // for the rows in which the model has no "Diag".
        std::optional<FixedValueElement> diag;
        if (c.host.diag) {
            diag.emplace(&diagDefinition, *c.host.diag);
        }
        std::string got;
        for (int16_t type : types) {
            got += ElementDef::createAssign(type, "", "", "", nullptr, nullptr)->isWritable() ? '1' : '0';
        }
        EXPECT_EQ(got, c.expected) << "mode " << c.host.mode;
    }
}

TEST_F(Assigns, MarkersCutTheAssignStringAndSetTheControllerFlags) {
    struct Case {
        std::string text;
        std::string assignString;
        bool onController;
        bool inGamma;
    };
    // Everything up to and including the marker is dropped, and after GAMMA one comma too, but a
    // blank stays: "xCTR 5" leaves " 5". GAMMA implies the controller flag. Where both markers
    // occur, CTR decides: "a GAMMA CTR7" leaves "7" and is not in gamma.
    const Case cases[] = {
        {"CTR5", "5", true, false},   {"xCTR 5", " 5", true, false}, {"GAMMA,Level", "Level", true, true},
        {"GAMMA", "", true, true},    {"GAMMA,", "", true, true},    {"a GAMMA CTR7", "7", true, false},
        {"3,4", "3,4", false, false},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Assign> a = ElementDef::createAssign(1, c.text, "", "", nullptr, nullptr);
        EXPECT_EQ(a->getAssignString(), c.assignString) << c.text;
        EXPECT_EQ(a->isOnController(), c.onController) << c.text;
        EXPECT_EQ(a->isInGamma(), c.inGamma) << c.text;
        // The raw string is the text as given, marker included; code that needs the marker has to
        // read this one.
        EXPECT_EQ(a->getRawAssignString(), c.text);
    }
}

TEST_F(Assigns, SettingTheAssignStringKeepsItOnABareGammaAndTheRawString) {
    const std::unique_ptr<Assign> a = ElementDef::createAssign(1, "GAMMA,Level", "", "", nullptr, nullptr);
    // A bare GAMMA in the setter leaves the earlier "Level" in place, whereas the same text given
    // at construction yields an empty string.
    EXPECT_EQ(a->setAssignString("GAMMA"), 0);
    EXPECT_EQ(a->getAssignString(), "Level");
    EXPECT_TRUE(a->isInGamma());
    a->setAssignString("CTR9");
    EXPECT_EQ(a->getAssignString(), "9");
    EXPECT_FALSE(a->isInGamma());
    // The setter is given no module and leaves the path reference unexpanded. Since the text has
    // no marker, the controller flag set by "CTR9" is cleared.
    a->setAssignString("$PATH_X");
    EXPECT_EQ(a->getAssignString(), "$PATH_X");
    EXPECT_FALSE(a->isOnController());
    EXPECT_EQ(a->getRawAssignString(), "GAMMA,Level");
}

TEST_F(Assigns, FlagsProcessAndConstantsTakeTheCommunicatedFlagFromTheRawString) {
    struct Case {
        int16_t type;
        std::string text;
        std::string replaced;
        bool communicated;
    };
    // "CTR1" gives false although cutting the marker would leave "1", which shows that the raw
    // text is read. 256 gives false and 257 true, so the rule is not simply "nonzero". Type 1
    // ignores the number, and a CANOPEN replacing text makes even a flag with "0" communicated.
    const Case cases[] = {
        {16, "CTR1", "", false}, {16, "1", "", true},    {16, "0", "", false},
        {31, "257", "", true},   {30, "256", "", false}, {24, "0", "", false},
        {25, "", "", false},     {1, "0", "", true},     {16, "0", "CANOPEN 0x2000,1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElementDef::createAssign(c.type, c.text, "", c.replaced, nullptr, nullptr)->isCommunicated(),
                  c.communicated)
            << c.type << " " << c.text;
    }
}

TEST_F(Assigns, CanOpenOutsideFlagsParametersSystemAndProcessIsReported) {
    ElementDef def;
    def.contextPath = "MODULDEF/ELEMENT DID 7";
    // For type 6 the CANOPEN text is reported, yet the assign still takes it and counts as
    // communicated.
    const std::unique_ptr<Assign> din = ElementDef::createAssign(6, "0", "", "CANOPEN 0x2000,1", nullptr, &def);
    EXPECT_TRUE(din->isCommunicated());
    // An ASSERT, because the next lines index the first message and must not run on an empty list.
    ASSERT_EQ(lineSink->toolLines.size(), 1u);
    EXPECT_NE(lineSink->toolLines[0].find("CANOpen"), std::string::npos);
    EXPECT_NE(lineSink->toolLines[0].find("MODULDEF/ELEMENT DID 7"), std::string::npos);

    // A flag may carry CANOPEN as its replacing text, so the message count stays at 1.
    ElementDef::createAssign(16, "0", "", "CANOPEN 0x2000,1", nullptr, &def);
    EXPECT_EQ(lineSink->toolLines.size(), 1u);
    def.contextPath = "MODULDEF/ELEMENT DID 8";
    // The same text as the assign string is reported even for a flag. The context path was changed
    // beforehand so that the second message can be told from the first.
    ElementDef::createAssign(16, "CANOPEN 0x2000,1", "", "", nullptr, &def);
    ASSERT_EQ(lineSink->toolLines.size(), 2u);
    EXPECT_NE(lineSink->toolLines[1].find("MODULDEF/ELEMENT DID 8"), std::string::npos);
}

TEST_F(Assigns, KeyNamesBecomeTheirCodes) {
    // Names match in any case, and unknown ones come back unchanged, as F0, F13 and AKEY6 do. F3
    // and F10 are 314 plus their number (317, 324), but F11 leaves that series with 389. A quoted
    // character gives its signed char value: 0xE4 is 228, less 256 is -28.
    const std::map<std::string, std::string> cases = {
        {"f11", "389"},    {"'a'", "97"},        {"65", "65"},       {"Bs", "127"},      {"CTRL_F1", "631"},
        {"F3", "317"},     {"SHIFT_F10", "349"}, {"CTRL_F2", "632"}, {"AKEY3", "803"},   {"enter", "13"},
        {"F0", "F0"},      {"F10", "324"},       {"F13", "F13"},     {"AKEY6", "AKEY6"}, {"wheel_press", "655"},
        {"'\xE4'", "-28"}, {"Shift_Up", "590"},  {"", ""},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(keyNameToCode(name), code) << name;
    }
}

TEST_F(Assigns, AKeyHoldsItsCodeAndReportsAKeyThatReadsAsZero) {
    const std::unique_ptr<Assign> esc = ElementDef::createAssign(23, "esc", "", "", nullptr, nullptr);
    // The name is already turned into its code when the assign is created; checkKey only judges
    // the result.
    EXPECT_EQ(esc->getAssignString(), "27");
    esc->checkKey("ctx");
    EXPECT_TRUE(lineSink->toolLines.empty());
    const std::unique_ptr<Assign> bad = ElementDef::createAssign(23, "NOKEY", "", "", nullptr, nullptr);
    // An unknown name is kept as text without a message. It reads as zero, which only checkKey
    // then reports, together with the context it was given.
    EXPECT_EQ(bad->getAssignString(), "NOKEY");
    bad->checkKey("Root.Pump.Key");
    ASSERT_EQ(lineSink->toolLines.size(), 1u);
    EXPECT_NE(lineSink->toolLines[0].find("Root.Pump.Key"), std::string::npos);
    // Only the key kind checks.
    ElementDef::createAssign(1, "NOKEY", "", "", nullptr, nullptr)->checkKey("x");
    EXPECT_EQ(lineSink->toolLines.size(), 1u);
}

TEST_F(Assigns, EquationsFollowTheKindAndRetiredOnesStayForTheRun) {
    struct Case {
        int16_t type;
        std::string simText;
        int16_t equationKind;
        std::string shownSim;
    };
    // Kind 1 is seen with types 6, 7, 8 and 10, kind 2 with 3, 9 and 15, and 0 means no equation.
    // Type 3 falls back on its assign text when the simulation text is empty, hence "x". Types 9
    // and 15 have an equation but still show "---".
    const Case cases[] = {
        {3, "a+1", 2, "a+1"}, {3, "", 2, "x"},     {6, "a+1", 1, "a+1"}, {6, "", 0, "---"},
        {7, "b", 1, "b"},     {8, "c", 1, "c"},    {9, "d", 2, "---"},   {10, "e", 1, "e"},
        {15, "f", 2, "---"},  {11, "g", 0, "---"}, {16, "h", 0, "---"},  {1, "i", 0, "---"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Assign> a = ElementDef::createAssign(c.type, "x", c.simText, "", nullptr, nullptr);
        EXPECT_EQ(a->getEquationKind(), c.equationKind) << c.type << " " << c.simText;
        EXPECT_EQ(a->getSimText(), c.shownSim) << c.type << " " << c.simText;
    }
    const std::unique_ptr<Assign> eval = ElementDef::createAssign(3, "x", "a+1", "", nullptr, nullptr);
    // With a simulation text given, type 3 does not keep the assign text "x" either.
    EXPECT_EQ(eval->getAssignString(), "");

    const std::unique_ptr<Assign> din = ElementDef::createAssign(6, "x", "a+1", "", nullptr, nullptr);
    // An empty text does not remove the equation; the old one stays in force.
    din->setSimEquation("", nullptr);
    EXPECT_EQ(din->getSimText(), "a+1");
    din->setSimEquation("a+2", nullptr);
    EXPECT_EQ(din->getSimText(), "a+2");
    // Exactly one entry: the replaced "a+1" is kept in the shared state, while the empty call and
    // the assigns already destroyed in the loop added nothing.
    ASSERT_EQ(assignState().retiredEquations.size(), 1u);
    EXPECT_EQ(assignState().retiredEquations[0].text, "a+1");
}

TEST_F(Assigns, EvaluatedKindsWriteTheEquationsValueAndNoValueAsZero) {
    const TableEvaluator host({{"one", 1.5}, {"none", std::ldexp(1.0, 63)}});
    // 7.0 is a value that none of the equations yields, so finding it again later proves that
    // nothing was written.
    double value = 7.0;
    EXPECT_EQ(ElementDef::createAssign(6, "", "one", "", nullptr, nullptr)->evalInputEquation(&value), 1);
    EXPECT_EQ(value, 1.5);
    // The "none" entry is 2 to the power of 63. It is written as 0.0 and still counts as
    // evaluated, so the return value 1 does not tell the caller that there was no value.
    EXPECT_EQ(ElementDef::createAssign(10, "", "none", "", nullptr, nullptr)->evalInputEquation(&value), 1);
    EXPECT_EQ(value, 0.0);
    value = 7.0;
    // Return value 0 means that the target was left alone. That holds for an input without an
    // equation and also for type 7, which has one but is not evaluated as an input.
    EXPECT_EQ(ElementDef::createAssign(6, "", "", "", nullptr, nullptr)->evalInputEquation(&value), 0);
    EXPECT_EQ(ElementDef::createAssign(7, "", "one", "", nullptr, nullptr)->evalInputEquation(&value), 0);
    EXPECT_EQ(value, 7.0);
    ElementDef::createAssign(15, "", "one", "", nullptr, nullptr)->evalOutputEquation(&value);
    EXPECT_EQ(value, 1.5);
    // Type 9 leaves the 1.5 from the call before untouched, whereas type 3 below overwrites it
    // with 0.0 for the same equation.
    ElementDef::createAssign(9, "", "none", "", nullptr, nullptr)->evalOutputEquation(&value);
    EXPECT_EQ(value, 1.5);
    ElementDef::createAssign(3, "", "none", "", nullptr, nullptr)->evalOutputEquation(&value);
    EXPECT_EQ(value, 0.0);
}

// Without a stand-in evaluator each equation is compiled when it is set and evaluates itself.
TEST_F(Assigns, EquationsAreCompiledWhenSetAndEvaluateThemselves) {
    double value = 7.0;
    // Operators are applied from left to right: 2+3 is 5, times 4 is 20. With multiplication first
    // it would be 14.
    EXPECT_EQ(ElementDef::createAssign(6, "", "2+3*4", "", nullptr, nullptr)->evalInputEquation(&value), 1);
    EXPECT_EQ(value, 20.0);
    // The division is not an integer one: 10/4 keeps its fraction.
    ElementDef::createAssign(15, "", "10/4", "", nullptr, nullptr)->evalOutputEquation(&value);
    EXPECT_EQ(value, 2.5);
}

TEST_F(Assigns, DigitalInputsAndOutputsAreCounted) {
    for (int16_t type : {6, 6, 7, 8, 16}) {
        // Counting happens on creation, and destroying the assign at once does not take it back:
        // two of type 6 and one of type 7 remain counted.
        ElementDef::createAssign(type, "", "", "", nullptr, nullptr);
    }
    EXPECT_EQ(assignState().dinCount, 2);
    EXPECT_EQ(assignState().doutCount, 1);
}

// The element-settings table, as a test sets it up.
struct FakePaths : AssignPathTable {
    std::map<std::string, std::string> table;
    // Records the names asked for, found or not, in order, so that a test can check how the module
    // path was put together.
    std::vector<std::string> lookedUp;

    std::optional<std::string> findAssign(const std::string& name, Modul*, Assign*) override {
        lookedUp.push_back(name);
        const auto found = table.find(name);
        return found == table.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // Stores a bare pointer to this object, so the table must outlive the lookups made through it.
    void install() { assignState().pathTable = this; }
};

TEST_F(Assigns, PathReferencesAreReplacedByTheSettingsEntryOfTheModulePath) {
    // The root's name is left out for modules below it: Motor looks up "Pump1_Motor_Speed", and
    // only the root itself uses "Root_Speed".
    Modul root("Root", nullptr);
    Modul pump("Pump1", &root);
    Modul motor("Motor", &pump);
    FakePaths fake;
    fake.table = {{"Pump1_Motor_Speed", "CTR3"}, {"Pump1_Speed", "7"}, {"Root_Speed", "GAMMA,R"}};
    fake.install();
    // A name of 400 characters and a value of 500 show that neither is cut to a shorter length.
    const std::string longName(400, 'L');
    fake.table["Root_" + longName] = std::string(500, 'v');

    struct Case {
        Modul* modul;
        std::string text;
        int16_t result;
        std::string expanded;
    };
    // A name ends at a comma or a tab, and what follows is kept. A "$" without the full "$PATH_"
    // behind it, or a name without an entry, returns -1 and leaves the text as it was; a text
    // without any "$" returns 0. Markers in the inserted entry are not cut here.
    const Case cases[] = {
        {&motor, "$PATH_Speed", 0, "CTR3"},
        {&pump, "$PATH_Speed,2", 0, "7,2"},
        {&root, "a $PATH_Speed\tb", 0, "a GAMMA,R\tb"},
        {&root, "$Speed", -1, "$Speed"},
        {&root, "$PATH_Nothing", -1, "$PATH_Nothing"},
        {&root, "x$PAT", -1, "x$PAT"},
        {&root, "$PATH_" + longName, 0, std::string(500, 'v')},
        {&root, "plain", 0, "plain"},
    };
    for (const Case& c : cases) {
        // A copy, because expandPathRefs changes the text in place.
        std::string text = c.text;
        EXPECT_EQ(Assign::expandPathRefs(text, c.modul, nullptr), c.result) << c.text.substr(0, 20);
        EXPECT_EQ(text, c.expanded) << c.text.substr(0, 20);
    }
    EXPECT_EQ(fake.lookedUp[0], "Pump1_Motor_Speed");

    // The constructor expands before it cuts the marker, except in the XML import.
    EXPECT_EQ(ElementDef::createAssign(1, "$PATH_Speed", "", "", &motor, nullptr)->getAssignString(), "3");
    // Set last, because the check above needs the expansion: "$PATH_Speed" holds no marker until
    // it has become "CTR3", which is then cut to "3".
    setModeFlag(MODE_IMPORT_XML);
    EXPECT_EQ(ElementDef::createAssign(1, "$PATH_Speed", "", "", &motor, nullptr)->getAssignString(), "$PATH_Speed");
}

TEST_F(Assigns, TheStandInKeepsTheTypeItWasGiven) {
    // Built directly from a number instead of through createAssign. It answers 17 like a system
    // assign, but isRealAssign is 0 where a created one of that type gives 1, so the type alone
    // does not prove a real assign.
    const Assign standIn(17);
    EXPECT_EQ(standIn.getType(), 17);
    EXPECT_EQ(standIn.isRealAssign(), 0);
    EXPECT_TRUE(standIn.isCommunicated());
}

} // namespace
