/*
 * Builds elements from hand-made definitions and checks the flags and run-wide entries made on
 * construction, the messages of checkLimits, the password test, calls along a module's chain, the
 * base class answers and the escaping of wide text for C. An element takes a raw pointer to its
 * ElementDef, so the definition is made first and must outlive it. Reported lines land in a
 * recording sink, where sentLineContains searches them. Small subclasses feed a row's range,
 * standard value or selection count to checkLimits.
 */
#include "lumeno/elements/Element.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The caller owns the result and must keep it longer than the element built on it. The description
// is filled in because checkLimits replaces an empty one by the name.
std::unique_ptr<ElementDef> definition(const std::string& name, const std::string& device = "",
                                       std::u16string format = u"") {
    auto def = std::make_unique<ElementDef>();
    def->name = name;
    def->deviceName = device;
    def->formatString = std::move(format);
    def->desc = u"d";
    def->contextPath = "ctx/" + name;
    return def;
}

// A match inside one recorded line is enough. Lines pile up until cleared, so a hit can stem from
// an earlier step.
bool sentLineContains(const RecordingLineSink& sink, const std::string& text) {
    return std::any_of(sink.toolLines.begin(), sink.toolLines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A numeric element whose range and standard value are given, judging no value as a signed long
// with no decimals does.
class RangeElement : public Element {
public:
    RangeElement(ElementDef* def, int16_t assignType, double low, double high, double stdValue)
        : Element(def, std::make_unique<Assign>(assignType)), low_(low), high_(high), stdValue_(stdValue) {}
    double getLow() override { return low_; }
    double getHigh() override { return high_; }
    double getStdValue() override { return stdValue_; }
    int getElemType() const override { return 1; }

protected:
    bool isNoValue(double x) const override { return x == -2147483648.0; }

private:
    double low_;
    double high_;
    double stdValue_;
};

// A numeric element of its own range and standard value: the list writes a signed one of four
// bytes as the controller's integer.
class RangeNumber : public ENum {
public:
    // It is handed its device directly and keeps ENum's own test for a missing value, so the same
    // standard value can be judged differently here than in RangeElement.
    RangeNumber(DNum* device, ElementDef* def, int16_t assignType, double low, double high, double stdValue)
        : ENum(device, def, std::make_unique<Assign>(assignType)), low_(low), high_(high), stdValue_(stdValue) {}
    double getLow() override { return low_; }
    double getHigh() override { return high_; }
    double getStdValue() override { return stdValue_; }

private:
    double low_;
    double high_;
    double stdValue_;
};

// Gives checkLimits a fixed selection count. A negative one means a multiple selection of that
// size: -33 is reported as 33.
class SelectionElement : public Element {
public:
    SelectionElement(ElementDef* def, int numSel) : Element(def, std::make_unique<Assign>(1)), numSel_(numSel) {}
    int getNumSel() override { return numSel_; }

private:
    int numSel_;
};

} // namespace

class ElementFlags : public RunTest {};

// The constructor derives the flags from the name and enters them in the definition's mask too:
// PassWord1 gives 0x40 | 0x200 | 0x400 = 0x640. MyLanguage gives 0, so a known name at the end of
// a longer one does not count.
TEST_F(ElementFlags, NamesGiveTheirFlagsAndCountThemInTheDefinition) {
    struct Case {
        const char* name;
        uint16_t flags;
    };
    const Case cases[] = {
        {"PassWord1", 0x40 | 0x200 | 0x400},
        {"Language", 0x40 | 0x200 | 0x100},
        {"Sound", 0x40 | 0x200 | 0x100},
        {"MyLanguage", 0},
        {"Speed", 0},
    };
    for (const Case& c : cases) {
        auto def = definition(c.name);
        Element element(def.get(), nullptr);
        EXPECT_EQ(element.getUseFlags(), c.flags) << c.name;
        EXPECT_EQ(def->getFlagMask(), c.flags) << c.name;
        EXPECT_EQ(def->element, &element) << c.name;
        element.clearUseFlags();
        EXPECT_EQ(def->getFlagMask(), 0) << c.name;
    }
}

// Both elements share one definition and the flag is added to the first alone. The second answers
// 0 until the setting is on, then 0x10.
TEST_F(ElementFlags, ModulePointersAnswerTheFlagsOfAllInstances) {
    auto def = definition("Speed");
    Element first(def.get(), nullptr);
    Element second(def.get(), nullptr);
    first.addUseFlags(0x10);
    EXPECT_EQ(second.getUseFlags(), 0);
    systemSettings().hasModulPointer = 1;
    EXPECT_EQ(second.getUseFlags(), 0x10);
}

// Speed brings no flags of its own, so a row's flags are those added here. With none, ceOption 1
// or 3 needs constant, flag 0x200 and texts, 2 the constant alone. At ceOption 0 the flags decide:
// 0x2 needs embHmiRequired to ask for the constant, while 0x800, 0x80 and 0x10 do so without it.
TEST_F(ElementFlags, ConstantsTextsAndFlagsAreNeededBySettingsAndFlags) {
    struct Case {
        int16_t ce;
        int16_t eh;
        uint16_t flags;
        uint16_t constant, useFlag200, texts;
    };
    const Case cases[] = {
        {1, 1, 0, 1, 1, 1},     {3, 0, 0, 1, 1, 1},     {2, 0, 0, 1, 0, 0},    {0, 1, 0, 0, 0, 0},
        {0, 1, 0x2, 1, 0, 0},   {0, 1, 0x200, 1, 1, 0}, {0, 1, 0x20, 1, 0, 1}, {0, 0, 0x2, 0, 0, 0},
        {0, 0, 0x800, 1, 0, 0}, {0, 0, 0x80, 1, 0, 0},  {0, 0, 0x10, 1, 0, 0},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        systemSettings().ceOption = c.ce;
        systemSettings().embHmiRequired = c.eh;
        auto def = definition("Speed");
        Element element(def.get(), nullptr);
        element.addUseFlags(c.flags);
        const std::string label =
            "CE " + std::to_string(c.ce) + " EH " + std::to_string(c.eh) + " flags " + std::to_string(c.flags);
        EXPECT_EQ(element.needsConstant(false), c.constant) << label;
        EXPECT_EQ(element.needsUseFlag(0x200), c.useFlag200) << label;
        EXPECT_EQ(element.needsTexts(), c.texts) << label;
    }
}

// The first element named Diag takes the place in the run's state and a second does not push it
// out. A definition with comTypeX 0x8000 puts its element on the list.
TEST_F(ElementFlags, DiagAndComTypeXElementsAreKeptForTheRun) {
    auto diag = definition("Diag");
    auto diag2 = definition("Diag");
    auto marked = definition("Evt");
    marked->comTypeX = 0x8000;
    auto plain = definition("Plain");
    {
        // The elements end with this block, ahead of their definitions. Each destructor has to
        // take its element out of the state, or the state would keep a pointer to a dead object.
        Element first(diag.get(), nullptr);
        Element second(diag2.get(), nullptr);
        Element x(marked.get(), nullptr);
        Element y(plain.get(), nullptr);
        EXPECT_EQ(elementState().diagElement, &first);
        EXPECT_EQ(elementState().comTypeXElements, std::vector<Element*>{&x});
    }
    EXPECT_EQ(elementState().diagElement, nullptr);
    EXPECT_TRUE(elementState().comTypeXElements.empty());
}

TEST_F(ElementFlags, DoubleUnderscoreIsReported) {
    auto def = definition("a__b");
    Element element(def.get(), nullptr);
    EXPECT_TRUE(sentLineContains(*lineSink, "a__b => '__' is not allowed"));
}

// Once a written text is set it wins over assignString, which still holds PAR.
TEST_F(ElementFlags, AssignTextIsTheWrittenOneWhenTheComTypeTookItsPlace) {
    auto def = definition("A");
    def->assignString = "PAR";
    Element plain(def.get(), nullptr);
    EXPECT_EQ(plain.getAssignText(), "PAR");
    def->writtenAssignString = "SIM";
    Element taken(def.get(), nullptr);
    EXPECT_EQ(taken.getAssignText(), "SIM");
}

class ElementLimits : public RunTest {};

// The standard value may equal the upper bound: with 0 to 100, 200 draws the default warning and
// 100 does not. The range is judged separately: a low of -200 with assign type 1 draws the range
// warning although the standard value 0 lies inside.
TEST_F(ElementLimits, NumericRangeWarningsSpareTheNoValueMarker) {
    struct Case {
        int16_t forcedType;
        int16_t assignType;
        double low, high, stdValue;
        bool defaultWarning, rangeWarning;
        bool numeric = false; // a numeric element, else a plain one
    };
    // In the numeric rows the four standard values all lie outside 0 to 10, yet -2147483647 alone
    // draws the default warning; the plain element passes that number.
    const Case cases[] = {
        {0, 1, 0, 100, 200, true, false},
        {0, 1, 0, 100, 100, false, false},
        {0, 1, -200, 100, 0, false, true},
        {1, 0, 0, 300, 0, false, true},
        {4, 1, 0, 10, -2147483648.0, false, false},
        {4, 1, 0, 10, -2147483647.0, false, false},
        {5, 24, 0, 10, -1, true, false},
        {-1, 1, 0, 10, 11, true, false},
        {0, 6, 0, 1000, 1000, false, false},
        // A numeric long is the controller's integer: -2147483647 steps are its no-value pattern.
        {4, 1, 0, 10, -2147483648.0, false, false, true},
        {4, 1, 0, 10, -2147483647.0, true, false, true},
        {4, 1, 0, 10, -2147483646.0, false, false, true},
        {4, 1, 0, 10, 2147483647.0, false, false, true},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        // The rows share one sink: a warning left by the row before would fail a row that expects
        // none.
        lineSink->toolLines.clear();
        errHandler().setWarningLevel(3);
        DNum* device = newDNum();
        device->setId("num");
        device->setForcedType(c.forcedType);
        // The name matches the id set above; for the plain element it is the one link to the
        // device and its forced type.
        auto def = definition("Value", "num");
        // The arms make unique_ptrs of two classes, for which the conditional operator finds no
        // common type. Converting the first to the base pointer gives one that the second converts
        // to.
        std::unique_ptr<Element> element =
            c.numeric ? std::unique_ptr<Element>(
                            std::make_unique<RangeNumber>(device, def.get(), c.assignType, c.low, c.high, c.stdValue))
                      : std::make_unique<RangeElement>(def.get(), c.assignType, c.low, c.high, c.stdValue);
        element->checkLimits();
        const std::string label = "forced " + std::to_string(c.forcedType) + " default " + std::to_string(c.stdValue) +
                                  (c.numeric ? " numeric" : "");
        EXPECT_EQ(sentLineContains(*lineSink, "Elem(Value) - Default value : range overflow/underflow"),
                  c.defaultWarning)
            << label;
        EXPECT_EQ(sentLineContains(*lineSink, "Elem(Value) - Low,High : range overflow/underflow"), c.rangeWarning)
            << label;
    }
}

// A multiple selection passes at 32 and is reported at 33. With EV=1 and embHmiRequired on,
// QL_SELMAXSIZE holds one unit for each started 32 selections of the largest element: 70 gives 3,
// 161 gives 6, 33 gives 2. The pair 40 and 70 gives 3 in either order, so a smaller count later
// does not lower it.
TEST_F(ElementLimits, SelectionCountsAndTheirLargestTable) {
    struct Case {
        std::vector<int> numSels;
        int16_t eh;
        std::u16string format;
        bool multiMessage, singleMessage;
        int32_t selMaxSize; // 0x80000001 when no define is made
    };
    const Case cases[] = {
        {{-33}, 1, u"", true, false, static_cast<int32_t>(0x80000001)},
        {{-32}, 1, u"", false, false, static_cast<int32_t>(0x80000001)},
        {{40, 70}, 1, u"EV=1", false, false, 3},
        {{70, 40}, 1, u"EV=1", false, false, 3},
        {{161}, 1, u"EV=1", false, true, 6},
        {{161}, 0, u"EV=1", false, false, static_cast<int32_t>(0x80000001)},
        {{-33}, 1, u"EV=1", true, false, 2},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        lineSink->toolLines.clear();
        systemSettings().embHmiRequired = c.eh;
        DBin* device = newDBin();
        device->setAttr("ID", "bin");
        // Declared before the elements, so that these, holding raw pointers to the definitions,
        // are destroyed first. Growing the vector moves the unique_ptrs, not the definitions.
        std::vector<std::unique_ptr<ElementDef>> defs;
        std::vector<std::unique_ptr<SelectionElement>> elements;
        for (const int numSel : c.numSels) {
            defs.push_back(definition("Sel", "bin", c.format));
            elements.push_back(std::make_unique<SelectionElement>(defs.back().get(), numSel));
            elements.back()->setFullName("Root.Sel");
            elements.back()->checkLimits();
        }
        const std::string label = std::to_string(c.numSels.front()) + " EH " + std::to_string(c.eh);
        // The literal is split after \xfc because a hex escape takes in all hex digits that
        // follow: joined up, the b and e of the next word would become part of the number.
        EXPECT_EQ(sentLineContains(*lineSink, "Multiselektive EBin(Sel): Anzahl der Selektionen(33) \xfc"
                                              "berschreiten die max. Grenze(32) "),
                  c.multiMessage)
            << label;
        EXPECT_EQ(sentLineContains(*lineSink, "EBin(Sel): Anzahl der Selektionen(161) \xfc"
                                              "berschreiten die max. Grenze(160) "),
                  c.singleMessage)
            << label;
        EXPECT_EQ(Define::getValue("QL_SELMAXSIZE"), c.selMaxSize) << label;
    }
}

TEST_F(ElementLimits, RangeReferencesAreReportedOnOtherKinds) {
    DStr* device = newDStr();
    device->setAttr("ID", u"str");
    auto def = definition("Text", "str", u"HV=10");
    Element element(def.get(), std::make_unique<Assign>(1));
    element.setFullName("Root.Text");
    element.checkLimits();
    EXPECT_TRUE(sentLineContains(*lineSink, "Elem(Text)-FormatString: HV,LV not supported"));
}

// The run speaks the system language, German.
TEST_F(ElementLimits, FloatChecksAndDescriptionLineBreaks) {
    // One call has to yield three messages, for the line break, the inactive float option and the
    // float type with this assign type; stopping at the first finding would fail.
    DNum* device = newDNum();
    device->setId("flt");
    device->setForcedType(6);
    auto def = definition("Ai", "flt");
    def->desc = u"two\nlines";
    Element element(def.get(), std::make_unique<Assign>(8));
    element.checkLimits();
    EXPECT_TRUE(sentLineContains(*lineSink, "Kein Zeilenumbruch in der Beschreibung"));
    EXPECT_TRUE(sentLineContains(*lineSink, "r Float ist nicht aktiviert (FP)"));
    EXPECT_TRUE(sentLineContains(*lineSink, "Element Ai: float und double sind f"));
}

TEST_F(ElementLimits, AnEmptyDescriptionBecomesTheName) {
    auto def = definition("Speed");
    def->desc.clear();
    Element element(def.get(), nullptr);
    element.checkLimits();
    EXPECT_EQ(element.getRawDesc(), u"Speed");
}

class ElementAccess : public PlugInRunTest {};

// A level equal to the demanded one is enough: with PL=3, level 2 returns 0 and shows a message,
// level 3 returns 1 and shows none. Mode 1 shows INFO29 and mode 0 INFO30, so the dialog texts are
// loaded before the first row.
TEST_F(ElementAccess, ALevelBelowThePasswordLevelRaisesTheMessageOfTheMode) {
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO29\r\nchange\r\n:INFO30\r\nshow\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    struct Case {
        std::u16string format;
        int16_t level;
        int16_t mode;
        int expected;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"PL=3", 2, 1, 0, u"change"},
        {u"PL=3", 2, 0, 0, u"show"},
        {u"PL=3", 3, 1, 1, u""},
        {u"", 0, 1, 1, u""},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        elementState().accessLevel = c.level;
        auto def = definition("P", "", c.format);
        Element element(def.get(), nullptr);
        EXPECT_EQ(element.testPwdLevel(c.mode), c.expected);
        if (c.shown.empty()) {
            EXPECT_TRUE(box.shown.empty());
        } else {
            ASSERT_EQ(box.shown.size(), 1u);
            EXPECT_NE(box.shown.front().find(c.shown), std::u16string::npos);
        }
    }
}

// The indices 0 to 3 are set first, so a -10 found on a later element shows that the call on the
// first one went down the whole chain.
TEST(ElementChain, ChainWideCallsReachEveryElement) {
    Modul root("Root", nullptr);
    const int16_t types[] = {1, 24, 1, 6};
    for (int i = 0; i < 4; ++i) {
        Element* element = root.appendElement(
            std::make_unique<Element>("e" + std::to_string(i), int16_t{2}, std::make_unique<Assign>(types[i])));
        element->setTableIndex(static_cast<int16_t>(i));
    }
    Element* first = root.getFirstElement();
    EXPECT_EQ(first->clearOffsets(), -10);
    for (Element* e = first; e; e = e->getNext()) {
        EXPECT_EQ(e->getTableIndex(), -10) << e->getName();
    }
}

TEST(ElementBase, PlaceholderAnswers) {
    Element element("e", 4, nullptr);
    EXPECT_EQ(element.getValue(), 4294967295.0);
    EXPECT_EQ(element.getShownValue(), 4294967295.0);
    EXPECT_EQ(element.getValueText(0), u"-");
    EXPECT_EQ(element.getShownValueHexText(0), u"-h");
    EXPECT_EQ(element.getInputMask(), "-");
    EXPECT_EQ(element.getRangeText(0), "-");
    EXPECT_EQ(element.getLimitState(), 1);
    EXPECT_EQ(element.getState(), -1);
    EXPECT_EQ(element.reserved83(0), 9223372036854775808.0);
    EXPECT_TRUE(element.fitsStep(3, 2));
    EXPECT_EQ(element.getHvElement(), nullptr);
    EXPECT_EQ(element.getByteSize(), 4);
    EXPECT_EQ(element.isSigned(), 1);
    EXPECT_EQ(element.fractionOfRange(5), 0.0);
    // The buffer starts filled, which shows that writeCConst replaces the content and does not
    // append.
    std::string buffer = "x";
    element.writeCConst(nullptr, buffer, 0, 0);
    EXPECT_EQ(buffer, "falscher Export");
    std::u16string copied;
    element.copySelText(0, copied);
    EXPECT_EQ(copied, u"-");
}

// The size includes the closing NUL, so abcdef with 4 gives abc. Line feed and tab become octal
// escapes of three digits, which end by themselves whatever follows.
TEST(EscapeWideForC, Cases) {
    struct Case {
        std::u16string text;
        std::size_t size;
        std::string expected;
    };
    // After a hex escape the literal is closed and reopened with "L", or a following A would be
    // read as one more hex digit. With size 10 the escape and the break take 6 + 3 = 9 characters
    // and the NUL the last, so the A is dropped.
    const Case cases[] = {
        {u"abc \u00e4", 100, "abc \xe4"},
        {u"\u6e29\u5ea6", 100, "\\x6e29\"L\"\\x5ea6\"L\""},
        {u"\u4e2dA", 10, "\\x4e2d\"L\""},
        {u"say \"hi\"", 100, "say \\\"hi\\\""},
        {u"a\\b", 100, "a\\\\b"},
        {u"a\nb\tc", 100, "a\\012b\\011c"},
        {u"abcdef", 4, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeWideForC(c.text, c.size), c.expected);
    }
    // The two characters' 18 bytes and the NUL fill 19.
    EXPECT_EQ(escapeWideForC(u"\u6e29\u5ea6", 100).size() + 1, 19u);
}
