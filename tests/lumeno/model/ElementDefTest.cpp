/*
 * Checks how an element definition takes in its attributes, works out its C type, parses its
 * communication codes, reports faults and produces energy elements. Most tests walk a table of
 * cases: a fresh CaseRun opens, templates and a definition are set up from attribute lists, one
 * ElementDef method runs, and fields and sent messages are compared with the expected ones.
 * Templates and definitions meet only through the ID text, usually "T", so a template has to exist
 * before a method that looks it up is called. The energy tests add groups and profiles to the
 * shared model roots first and then follow the chain of definitions linked through next.
 */
#include "lumeno/model/ElementDef.h"
#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EProfile.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char*, std::u16string>>;
using Messages = std::vector<std::string>;

class ElementDefTest : public RunTest {
protected:
    void SetUp() override { errHandler().setSystemLanguage(1); }
};

// Attributes are set in list order, so a second call can lay a case's values over a definition
// that is already filled, as the check table does.
void setAll(ElementDef& def, const Attributes& attributes) {
    for (const auto& [name, value] : attributes) {
        def.setAttr(name, value);
    }
}

// The context path "ctx" is the text that stands before the bar in messages the definition reports
// about itself. Expected messages beginning with "ctx|" depend on it.
std::unique_ptr<ElementDef> defWith(const Attributes& attributes) {
    auto def = std::make_unique<ElementDef>();
    def->contextPath = "ctx";
    setAll(*def, attributes);
    return def;
}

// Templates named "T" of every kind.
void numeric(const Attributes& attributes) {
    DNum* d = newDNum();
    d->setAttr("ID", u"T");
    for (const auto& [name, value] : attributes) {
        d->setAttr(name, value);
    }
}

// Returns a maker instead of making the template at once. The case tables are built before any
// CaseRun opens, and the template has to be created inside the run that uses it. The attributes
// are captured by copy, so they outlive the table's temporary lists.
std::function<void()> numericWith(Attributes attributes) {
    return [attributes] { numeric(attributes); };
}

// The two pointers are captured as they are, without copying the text, so the arguments must
// outlive the returned function. String literals do. The default "-1" stands for no forced type:
// NumSel "3" alone gives one unsigned byte, while the same with FTYPE "2" gives a short.
std::function<void()> binaryWith(const char* numSel, const char* forcedType = "-1") {
    return [numSel, forcedType] {
        DBin* d = newDBin();
        d->setAttr("ID", "T");
        d->setAttr("NumSel", numSel);
        d->setAttr("FTYPE", forcedType);
    };
}

TEST_F(ElementDefTest, SizeSignAndCTypeFollowTheTemplateAndTheAssignType) {
    struct Case {
        std::function<void()> makeTemplate;
        const char16_t* assignType;
        int16_t bytes;
        int16_t isSigned;
        std::string cType;
    };
    // Limits are given in display units with one decimal place, and the size follows from the
    // scaled integers. For example, -10 to 12.5 becomes -100 to 125 and fits a signed char, while
    // 0 to 5000 becomes 0 to 50000 and needs an unsigned short.
    const auto dez1 = [](const char16_t* low, const char16_t* high) {
        return numericWith({{"Dez", u"1"}, {"Low", low}, {"High", high}});
    };
    const auto dez0 = [](const char16_t* low, const char16_t* high) {
        return numericWith({{"Dez", u"0"}, {"Low", low}, {"High", high}});
    };
    // A lower limit below zero makes the type signed, which halves the room above: -10 to 5000
    // with one decimal reaches 50000, past 32767, and so takes a long. Some assign types override
    // the limits: EVA gives a long even for 0 to 5, and AI gives a short even for 100000. A set
    // FTYPE also wins over Low and High. For binary templates a negative NumSel acts as a bit
    // count, so -8 takes one byte, -12 and -16 two, and -17 four. Without a template the result is
    // four signed bytes and an empty type name.
    const Case cases[] = {
        {dez1(u"-10", u"12.5"), u"PAR", 1, 1, "signed char"},
        {dez1(u"0", u"25.5"), u"PAR", 1, 0, "unsigned char"},
        {dez1(u"-10", u"1000"), u"PAR", 2, 1, "short"},
        {dez1(u"0", u"5000"), u"PAR", 2, 0, "unsigned short"},
        {dez1(u"-10", u"5000"), u"PAR", 4, 1, "long"},
        // Exclusive above, inclusive below.
        {dez0(u"-128", u"127.99"), u"FLAG", 1, 1, "signed char"},
        {dez0(u"-128", u"128"), u"FLAG", 2, 1, "short"},
        {dez0(u"-32768", u"32767"), u"SYS", 2, 1, "short"},
        {dez0(u"-32769", u"0"), u"SYS", 4, 1, "long"},
        {dez0(u"0", u"65535"), u"IN", 2, 0, "unsigned short"},
        {dez0(u"0", u"3000000000"), u"OUT", 4, 0, "unsigned long"},
        {dez0(u"0", u"5"), u"EVA", 4, 1, "long"},
        {dez0(u"-100000", u"100000"), u"AI", 2, 1, "short"},
        {numericWith({{"FTYPE", u"3"}, {"Low", u"-5"}, {"High", u"5"}}), u"IO", 2, 0, "unsigned short"},
        {numericWith({{"FTYPE", u"0"}}), u"PROC", 1, 1, "signed char"},
        {numericWith({{"FTYPE", u"5"}}), u"PAR", 4, 0, "unsigned long"},
        {numericWith({{"FTYPE", u"6"}}), u"PAR", 4, 1, "float"},
        {numericWith({{"FTYPE", u"7"}}), u"PAR", 8, 1, "double"},
        {numericWith({{"FTYPE", u"7"}}), u"LOCAL", 4, 1, "double"},
        {binaryWith("-12"), u"IN", 2, 0, "unsigned short"},
        {binaryWith("-8"), u"IN", 1, 0, "unsigned char"},
        {binaryWith("-16"), u"IN", 2, 0, "unsigned short"},
        {binaryWith("-17"), u"IN", 4, 0, "unsigned long"},
        {binaryWith("3"), u"PAR", 1, 0, "unsigned char"},
        {binaryWith("3", "2"), u"PAR", 2, 1, "short"},
        {binaryWith("3"), u"LOCAL", 1, 1, "signed char"},
        {binaryWith("2"), u"INEVT", 1, 0, "unsigned char"},
        {[] { newDStr()->setId("T"); }, u"PAR", 4, 1, "QL_char"},
        {[] { newDTim()->setId("T"); }, u"RTC", 4, 1, "long"},
        {[] { newDDat()->setId("T"); }, u"RTC", 4, 1, "long"},
        {[] {}, u"PAR", 4, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cType) + " " + platform::utf16ToWindows1252(c.assignType));
        // Opened before the template is made, so that templates named T from earlier cases are
        // gone. The last case relies on this, as it expects no template at all.
        CaseRun caseRun(lineSink);
        c.makeTemplate();
        auto def = defWith({{"ID", u"T"}, {"AssignType", c.assignType}});
        // The size, sign and type name read below are results of this call, so it has to come
        // after the attributes are set and the template exists.
        def->deriveSizeAndSign();
        EXPECT_EQ(def->getByteSize(), c.bytes);
        EXPECT_EQ(def->isSigned(), c.isSigned);
        EXPECT_EQ(def->getCType(), c.cType);
        // A pointer to a 4-byte value is one to the images' own 4-byte type.
        const std::string pointed = c.cType == "long"            ? "IMG_long"
                                    : c.cType == "unsigned long" ? "IMG_ulong"
                                                                 : c.cType;
        EXPECT_EQ(def->getPointerCast(), pointed.empty() ? "" : "(" + pointed + " QL_MRAM *)");
    }
}

TEST_F(ElementDefTest, DataIsConstantUnlessTheControllerChangesIt) {
    auto def = defWith({{"RtDyn", u"1"}});
    EXPECT_TRUE(def->isRtDyn());
    EXPECT_EQ(def->getConstQualifier(), "");
    // The value is kept as the full number, yet only 1 of the two values tried counts as dynamic:
    // 10 is stored and the data still becomes constant.
    def->setAttr("RtDyn", u"10");
    EXPECT_EQ(def->rtDyn, 10);
    EXPECT_FALSE(def->isRtDyn());
    EXPECT_EQ(def->getConstQualifier(), "QL_CONST");
}

TEST_F(ElementDefTest, AttributesSetTheirFieldsAndUnknownNamesAreIgnored) {
    // The lower-case "name" comes last on purpose of the check: if names were matched without
    // regard to case, it would overwrite "?ift". The ID ends up in deviceName and CF in comType.
    auto def = defWith({{"Name", u"\u0141ift"},
                        {"ID", u"T"},
                        {"Sim", u"a+1"},
                        {"Desc", u"%#65 and %#"},
                        {"Cali", u"10"},
                        {"Info", u"\u20AC"},
                        {"AssignType", u"PAR"},
                        {"CF", u"E1"},
                        {"FormatString", u"SV=1"},
                        {"AssignString", u"CTR3"},
                        {"RtDyn", u"10"},
                        {"Array", u"4"},
                        {"EProfile", u"P1"},
                        {"name", u"lower"}});
    // The name is held in an 8-bit code page, where U+0141 has no place and turns into a question
    // mark. Description and info stay UTF-16 and lose nothing.
    EXPECT_EQ(def->name, "?ift");
    EXPECT_EQ(def->deviceName, "T");
    EXPECT_EQ(def->sim, "a+1");
    // "%#" followed by a number is replaced by the character with that code, so "%#65" becomes
    // "A". Without digits the two characters stay as they are.
    EXPECT_EQ(def->desc, u"A and %#");
    EXPECT_EQ(def->cali, 10);
    EXPECT_EQ(def->info, u"\u20AC");
    EXPECT_EQ(def->assignType, 1);
    EXPECT_EQ(def->comType, "E1");
    EXPECT_EQ(def->formatString, u"SV=1");
    EXPECT_EQ(def->assignString, "CTR3");
    EXPECT_EQ(def->rtDyn, 10);
    EXPECT_EQ(def->arraySize, 4);
    EXPECT_EQ(def->eProfile, u"P1");
    // Assign types are case-sensitive: "rtc" is not taken as RTC. Setting it sends no message. The
    // fault comes up only when check() runs, as "Missing assign in element definition".
    def->setAttrText("AssignType", "rtc");
    EXPECT_EQ(def->assignType, -105);
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(ElementDefTest, DollarDEInADescriptionIsReportedWhereTheImportIs) {
    // Faults found while an attribute is being set are placed by the handler's context stack, not
    // by the definition's contextPath, which is why the expected message lacks "ctx". The
    // description is still stored unchanged.
    errHandler().pushContext("ELEMENT");
    auto def = defWith({{"Desc", u"x $DE y"}});
    EXPECT_EQ(def->desc, u"x $DE y");
    EXPECT_EQ(sentMessages(), Messages{"???\tSDL/ELEMENT/|$DE within element description not allowed"});
}

TEST_F(ElementDefTest, DescLengthIsTheLongestTranslationOfALoadedTableUpTo999) {
    auto def = defWith({{"Desc", u"D"}});
    EXPECT_EQ(def->descLength, 0);

    LanguageTexts& texts = *languageTexts();
    LanguageSettings& settings = *languageSettings();
    ASSERT_EQ(texts.importTextDefinitions(u"ID: GR, UK;\r\nD: 0, \"Beschreibung\", \"Description\";\r\n}", "M", ""), 0);
    settings.setVisLanguages("GR+UK");
    settings.setCtrLanguages("GR+UK");
    // The length is worked out when Desc is set, so the same key has to be set again after the
    // table is loaded and the languages are chosen. "Beschreibung" has 12 letters and
    // "Description" 11, which gives 12.
    def->setAttr("Desc", u"D");
    EXPECT_EQ(def->descLength, 12);
    def->setAttr("Desc", std::u16string(1500, u'x'));
    // Text that is no key in the table counts with its own length, capped at 999. The cap applies
    // to the length alone; the description keeps all 1500 characters.
    EXPECT_EQ(def->descLength, 999);
    EXPECT_EQ(def->desc.size(), 1500u);
    // Never smaller than before.
    def->setAttr("Desc", u"D");
    EXPECT_EQ(def->descLength, 999);
}

TEST_F(ElementDefTest, ComTypeCodesSetMasksValueAndLetters) {
    struct Case {
        std::string comType;
        std::string assignString;
        uint16_t b, p, e, x;
        std::string comTypeAfter;
        std::string letters;
        Messages messages;
    };
    // A code letter with a number n sets bit n-1 in the mask of that letter: B3 gives 0x4, and E1
    // with E2 gives 0x3. XE sets the top bit, 0x8000, beside the 0x4 of X3. Codes may follow one
    // another without spaces. What is left in comType is the value, from V or a bare digit, and
    // the last one wins, so "V0 1" leaves "1". Other letters are collected in lower case, and some
    // of them, such as q, are reported. A CANOPEN assign string leaves the codes untouched.
    const Case cases[] = {
        {"B3P1V1", "", 0x4, 0x1, 0, 0, "1", "", {}},
        {"A0", "", 0, 0, 0, 0, "0", "a", {}},
        {"Q0", "", 0, 0, 0, 0, "0", "q", {"ctx|Illegal char q in comtype"}},
        {"E1E2 XE X3", "", 0, 0, 0x3, 0x8004, "", "", {}},
        {"V0 1", "", 0, 0, 0, 0, "1", "", {}},
        {"V1 0", "", 0, 0, 0, 0, "0", "", {}},
        {"B1 zb", "", 0x1, 0, 0, 0, "", "bz", {"ctx|Illegal char b in comtype", "ctx|Illegal char z in comtype"}},
        {"B1V1", "CANOPEN 0x2000", 0, 0, 0, 0, "B1V1", "", {}},
        {"", "", 0, 0, 0, 0, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comType);
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        ElementDef def;
        def.contextPath = "ctx";
        def.comType = c.comType;
        def.assignString = c.assignString;
        def.parseComType();
        EXPECT_EQ(def.comTypeB, c.b);
        EXPECT_EQ(def.comTypeP, c.p);
        EXPECT_EQ(def.comTypeE, c.e);
        EXPECT_EQ(def.comTypeX, c.x);
        EXPECT_EQ(def.comType, c.comTypeAfter);
        EXPECT_EQ(def.comTypeLetters, c.letters);
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

TEST_F(ElementDefTest, ProtocolMasksOfTheRunAddUp) {
    auto first = defWith({{"CF", u"P1"}});
    auto second = defWith({{"CF", u"P3 P1"}});
    first->parseComType();
    second->parseComType();
    // The masks are combined bit by bit, not summed: P1 gives 0x1, P3 with P1 gives 0x5, and
    // together they remain 0x5.
    EXPECT_EQ(elementDefState().protocolMask, 0x5);
    // Opening a new run resets the shared state, so protocols do not carry over from one run to
    // the next.
    CaseRun caseRun(lineSink);
    EXPECT_EQ(elementDefState().protocolMask, 0);
}

TEST_F(ElementDefTest, AssignPreparationMovesTheComTypeValueAndChecksTheAssignString) {
    struct Case {
        const char16_t* assignType;
        std::string assignString;
        std::string comType;
        const char16_t* array;
        std::string assignAfter;
        std::string written;
        std::string comTypeAfter;
        Messages messages;
    };
    const std::string missing = "ctx|ComType for visualization is missing or assignstring is empty";
    const std::string notEmpty = "ctx|ComType has to be empty";
    // When the codes leave a value, it replaces the assign string, and the old string moves to
    // writtenAssignString: "CTR1" with "B3P1V1" ends as "1" and "CTR1". Without a value the assign
    // string stays where it is. EVA instead copies an expression such as "a+b" into comType, but
    // keeps "E1" when the string is "CTR5". AI wants an empty comType and reports a filled one,
    // yet the value is still moved. An array of 3 is accepted for FLAG and refused for LOCAL.
    const Case cases[] = {
        {u"PAR", "CTR1", "B3P1V1", u"1", "1", "CTR1", "", {}},
        {u"EVA", "a+b", "E1", u"1", "a+b", "", "a+b", {}},
        {u"EVA", "CTR5", "E1", u"1", "CTR5", "", "E1", {}},
        {u"FLAG", "", "E1", u"1", "", "", "", {missing}},
        {u"FLAG", "CTR2", "1", u"3", "1", "CTR2", "", {}},
        {u"AI", "CTR1,2", "1", u"1", "1", "CTR1,2", "", {notEmpty}},
        {u"AI", "CTR1,2", "E1", u"1", "CTR1,2", "", "", {notEmpty}},
        {u"AI", "CTR1,2", "", u"1", "CTR1,2", "", "", {}},
        {u"LOCAL", "", "", u"3", "", "", "", {"ctx|Element array not allowed for this assign type"}},
        {u"SEMA",
         "",
         "",
         u"1",
         "",
         "",
         "",
         {missing, "ctx|Element X: RTOS assign types (SEMA/MAILBOX/EVENT) not supported"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToWindows1252(c.assignType) + " " + c.comType);
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        auto def = defWith({{"Name", u"X"}, {"AssignType", c.assignType}, {"Array", c.array}});
        def->assignString = c.assignString;
        def->comType = c.comType;
        def->prepareAssign();
        EXPECT_EQ(def->assignString, c.assignAfter);
        EXPECT_EQ(def->writtenAssignString, c.written);
        EXPECT_EQ(def->comType, c.comTypeAfter);
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

TEST_F(ElementDefTest, ComTypeWordsAreJudgedByTheirFirstCharacter) {
    struct Case {
        std::string comType;
        std::string context;
        Messages messages;
    };
    // Only the first character of each word counts, so "10" passes like "1", while "2" and "q1"
    // fail. Case matters, and extra spaces do no harm. The message quotes the whole comType, not
    // the failing word. An empty context falls back to the definition's own contextPath.
    const Case cases[] = {
        {"P1 E2", "", {}},
        {"  01   a7 V1 X2 B1 C1 D1", "", {}},
        {"P1 2", "", {"ctx|Elem(X) : ComType(P1 2) not allowed"}},
        {"q1 P1 10", "given", {"given|Elem(X) : ComType(q1 P1 10) not allowed"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comType);
        CaseRun caseRun(lineSink);
        auto def = defWith({{"Name", u"X"}});
        def->comType = c.comType;
        def->checkComType(c.context);
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

TEST_F(ElementDefTest, ChecksReportEachFaultOfEveryDefinition) {
    struct Case {
        Attributes attributes; // over a definition without faults
        int16_t warningLevel;
        Messages messages;
    };
    // Each row changes a faultless definition in one respect, so the messages can be put down to
    // that change. The missing default value is a warning that shows at level 2 and not at level
    // 1. A bad letter in CF is reported twice, once by the word check and once by the parsing.
    // Spaces around a name are ignored, but not inside it. Reserved words match whole and by case,
    // so "Int" and "interval" pass. In the format string, brackets are allowed inside quotes and
    // refused outside, and an unpaired quote is a fault of its own.
    const Case cases[] = {
        {{}, 2, {}},
        {{{"FormatString", u"PL=3"}}, 1, {}},
        {{{"FormatString", u"PL=3"}}, 2, {"ctx|w: Missing default value (SV=..)"}},
        {{{"CF", u"P1 q"}}, 1, {"ctx|Elem(Speed) : ComType(P1 q) not allowed", "ctx|Illegal char q in comtype"}},
        {{{"ID", u""}}, 1, {"ctx|Missing type"}},
        {{{"Name", u""}}, 1, {"ctx|Missing name"}},
        {{{"Name", u"Pump 1"}}, 1, {"ctx|Name contains invalid characters: Pump 1"}},
        {{{"Name", u"Z\u00e4hler"}}, 1, {"ctx|Name contains invalid characters: Z\xe4hler"}},
        {{{"Name", u" Pump1 "}}, 1, {}},
        // The element is declared under its name in the generated C.
        {{{"Name", u"2ndLevel"}}, 1, {"ctx|Name contains invalid characters: 2ndLevel"}},
        {{{"Name", u"int"}}, 1, {"ctx|int is a reserved elementID"}},
        {{{"Name", u"while"}}, 1, {"ctx|while is a reserved elementID"}},
        {{{"Name", u"Level2"}}, 1, {}},
        {{{"Name", u"Int"}}, 1, {}},
        {{{"Name", u"interval"}}, 1, {}},
        {{{"Name", u"Kali"}}, 1, {"ctx|Kali is a reserved elementID"}},
        {{{"Name", u"SysZeit"}}, 1, {"ctx|SysZeit is a reserved elementID"}},
        {{{"AssignType", u"rtc"}}, 1, {"ctx|Missing assign in element definition"}},
        {{{"AssignType", u"RTC"}, {"CF", u"1"}, {"AssignString", u"CTR1"}},
         1,
         {"ctx|AssignType RTC only allowed for time and date values"}},
        {{{"AssignType", u"RTC"}, {"CF", u"1"}, {"AssignString", u"CTR1"}, {"ID", u"Time"}}, 1, {}},
        {{{"FormatString", u"SV=\"a(b)+c\""}}, 1, {}},
        {{{"FormatString", u"SV=\"a\" \"b"}}, 1, {"ctx|Default value incorrect "}},
        {{{"FormatString", u"SV=\"a(b\" (c"}}, 1, {"ctx|Formatstring contains illegal characters"}},
        {{{"FormatString", u"SV=a/2"}}, 1, {"ctx|Formatstring contains illegal characters"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        systemSettings().warningLevel = c.warningLevel;
        // Both templates must exist before check() runs: T is numeric and makes RTC fail, while
        // the RTC case with ID "Time" passes because it names a time template.
        numeric({});
        newDTim()->setId("Time");
        auto def = defWith({{"Name", u"Speed"}, {"ID", u"T"}, {"AssignType", u"PAR"}, {"FormatString", u"SV=1"}});
        // Set after the faultless values, so that the case's own values replace them.
        setAll(*def, c.attributes);
        def->check();
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

TEST_F(ElementDefTest, ChecksGoOnWithTheFollowingDefinitions) {
    auto first = defWith({{"Name", u"A"}, {"AssignType", u"PAR"}, {"FormatString", u"SV=1"}});
    // The fault in the first definition must not end the walk along next, and each message carries
    // the context of the definition it belongs to, here "ctx" and then "second".
    first->next = defWith({{"ID", u"T"}, {"AssignType", u"PAR"}, {"FormatString", u"SV=1"}});
    first->next->contextPath = "second";
    first->check();
    EXPECT_EQ(sentMessages(), (Messages{"ctx|Missing type", "second|Missing name"}));
}

TEST_F(ElementDefTest, ACopyPointsAtItsOriginalAndStartsItsOwnTextsEmpty) {
    auto original = defWith({{"Name", u"Speed"}, {"ID", u"T"}, {"AssignType", u"PAR"}, {"EProfile", u"P"}});
    original->energyText = "0";
    original->comTypeLetters = "a";
    original->setOwnerDefName("Pump");
    original->setEnergyKind(1, "Heat");
    original->derivationDepth = 2;
    original->comTypeB = 0x4;
    original->next = std::make_unique<ElementDef>();
    // Taken while the original and its successor are both alive, which is why the count later
    // falls to two below it.
    const int32_t live = elementDefState().liveCount;

    {
        // The copy keeps a plain pointer to its original in base, so the original has to outlive
        // it; the inner block makes sure of that. The values that describe the element are copied,
        // while the energy group, profile, collected texts, owner name and derivation depth start
        // afresh.
        const ElementDef copy(*original);
        EXPECT_EQ(elementDefState().liveCount, live + 1);
        EXPECT_EQ(copy.base, original.get());
        EXPECT_EQ(copy.name, "Speed");
        EXPECT_EQ(copy.deviceName, "T");
        EXPECT_EQ(copy.assignType, 1);
        EXPECT_EQ(copy.contextPath, "ctx");
        EXPECT_EQ(copy.comTypeB, 0x4);
        EXPECT_EQ(copy.getEnergyKind(), 1);
        EXPECT_EQ(copy.getEnergyGroup(), "");
        EXPECT_EQ(copy.eProfile, u"");
        EXPECT_EQ(copy.energyText, "");
        EXPECT_EQ(copy.comTypeLetters, "");
        EXPECT_EQ(copy.ownerDefName, "");
        EXPECT_EQ(copy.derivationDepth, 0);
        // The successor is held by a unique_ptr and stays with the original, so a copy stands
        // outside the chain.
        EXPECT_EQ(copy.next, nullptr);
    }
    EXPECT_EQ(elementDefState().liveCount, live);
    // Destroying the head also destroys the chain it owns, here one further definition.
    original.reset();
    EXPECT_EQ(elementDefState().liveCount, live - 2);
}

TEST_F(ElementDefTest, FlagCountsReachEveryBaseAndTheMaskCombinesThem) {
    ElementDef root;
    ElementDef derived(root);
    ElementDef twice(derived);
    // Each set bit adds the amount to the counter of the same index, here and in every base up to
    // the root. 0x801 touches counters 0 and 11. Counts go towards the bases only, so the later
    // call on derived leaves twice's counter 1 at zero.
    twice.countFlags(0x801, 1);
    derived.countFlags(0x002, 2);
    EXPECT_EQ(root.useCounters[0], 1);
    EXPECT_EQ(root.useCounters[1], 2);
    EXPECT_EQ(root.useCounters[11], 1);
    EXPECT_EQ(twice.useCounters[1], 0);
    // The mask has a bit for each counter that is not zero, taken from the definition together
    // with its bases. Bit 1 comes from derived and root here: 0x801 | 0x002 is 0x803.
    EXPECT_EQ(twice.getFlagMask(), 0x803);
    EXPECT_EQ(derived.getFlagMask(), 0x803);
    // 255 is -1 as a signed 8-bit number.
    twice.countFlags(0x001, 255);
    EXPECT_EQ(twice.useCounters[0], 0);
    EXPECT_EQ(root.useCounters[0], 0);
    EXPECT_EQ(root.getFlagMask(), 0x802);
}

TEST_F(ElementDefTest, ReservedNamesAreTheSystemsOwn) {
    for (const char* name : {"Kali", "SysDatum", "SysZeit", "TransEnabled"}) {
        EXPECT_TRUE(isReservedElementName(name)) << name;
    }
    for (const char* name : {"kali", "Kali1", "", "Speed"}) {
        EXPECT_FALSE(isReservedElementName(name)) << name;
    }
}

class EnergyElementTest : public ElementDefTest {
protected:
    void SetUp() override {
        ElementDefTest::SetUp();
        ModelRoots& s = modelRoots();
        // The group has to be in the model roots before resolveEGroup() looks it up for the
        // profiles below. Its ID, "HeatSum", later becomes the template name of the generated
        // elements.
        s.energyGroups.emplace("Heat", ElementInfo("Heat")).first->second.setAttribute("ID", u"HeatSum");
        for (const char* name : {"Profile1", "Profile2"}) {
            EProfile& profile = s.energyProfiles.emplace(name, EProfile("prof")).first->second;
            profile.setAttr("Behavior", u"$act*2");
            profile.setAttr("EGroup", u"Heat");
            profile.resolveEGroup();
        }
        // Profile1 gets a behaviour that uses an argument, so that the text in the brackets of a
        // reference can be seen in the result.
        s.energyProfiles.at("Profile1").setAttr("Behavior", u"$act*$arg[0]");
    }

    // The energy elements made for a definition named Pump, in order.
    std::vector<ElementDef*> energyElementsOf(const std::u16string& eProfile) {
        head = defWith({{"Name", u"Pump"}, {"EProfile", eProfile}});
        ElementDef* tail = head.get();
        std::vector<ElementDef*> made;
        // The callback supplies an empty definition for each energy element wanted. It hangs it at
        // the end of the chain and moves the tail along, so the order of the references is kept.
        head->addEnergyElements([&]() -> ElementDef& {
            tail->next = std::make_unique<ElementDef>();
            tail = tail->next.get();
            made.push_back(tail);
            return *tail;
        });
        return made;
    }

    // Owns the chain that the pointers returned by energyElementsOf() lead into. They hold until
    // the next call replaces it.
    std::unique_ptr<ElementDef> head;
};

TEST_F(EnergyElementTest, ProfileReferencesAreSplitAtSemicolons) {
    struct Case {
        std::u16string eProfile;
        std::vector<std::string> names;
        Messages messages;
    };
    // Blank entries between semicolons are skipped, and so are spaces before a name. A space after
    // the name belongs to it, so "Profile1 " is not found, and the message shows that space before
    // the full stop. The name ends at an opening bracket, as in "Other(1)". A failed reference
    // does not stop those after it.
    const Case cases[] = {
        {u"Profile1(Motor); Profile2", {"Energy_Profile1_Pump", "Energy_Profile2_Pump"}, {}},
        {u"Profile1(Motor); Profile2; ", {"Energy_Profile1_Pump", "Energy_Profile2_Pump"}, {}},
        {u";;Profile2;;  ;", {"Energy_Profile2_Pump"}, {}},
        {u"Profile1 ;Profile2", {"Energy_Profile2_Pump"}, {"ctx|Could not find the energy profile Profile1 ."}},
        {u"Other(1)", {}, {"ctx|Could not find the energy profile Other."}},
        {u"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToWindows1252(c.eProfile));
        errHandler().setSystemLanguage(1);
        // The cases share one run, so that the profiles from SetUp remain and messages pile up.
        // Only lines sent after this point belong to the case.
        const size_t sentBefore = errHandler().getSentLines().size();
        std::vector<std::string> names;
        for (const ElementDef* def : energyElementsOf(c.eProfile)) {
            names.push_back(def->name);
        }
        EXPECT_EQ(names, c.names);
        const Messages sent = sentMessages();
        EXPECT_EQ(Messages(sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), sent.end()), c.messages);
    }
}

TEST_F(EnergyElementTest, AnEnergyElementCountsTheConsumptionOfItsElement) {
    const std::vector<ElementDef*> made = energyElementsOf(u"Profile1(Motor)");
    ASSERT_EQ(made.size(), 1u);
    const ElementDef& e = *made[0];
    EXPECT_EQ(e.contextPath, "ctx");
    EXPECT_EQ(e.energyGenerated, 1);
    EXPECT_EQ(e.isSigned(), 0);
    EXPECT_EQ(e.getByteSize(), 4);
    EXPECT_EQ(e.deviceName, "HeatSum");
    EXPECT_EQ(e.name, "Energy_Profile1_Pump");
    EXPECT_EQ(e.desc, u"Pump");
    EXPECT_EQ(e.info, u"Energy consumption of element Pump for energy profile Profile1");
    EXPECT_EQ(e.assignType, 3);
    // The profile's "$act*$arg[0]" filled in: $act becomes the element's name, Pump, and $arg[0]
    // the first argument in the brackets, Motor.
    EXPECT_EQ(e.assignString, "Pump*Motor");
    EXPECT_EQ(e.energyText, "0");
    EXPECT_EQ(e.formatString, u"SV=0");
    EXPECT_EQ(e.comType, "1");
    EXPECT_EQ(e.getEnergyKind(), 1);
    EXPECT_EQ(e.getEnergyGroup(), "Heat");
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(EnergyElementTest, AModuleDefinitionAppendsThemToItsOwnChain) {
    ModulDef* def = newModulDef("PumpDef", "");
    def->addEnergyElements();
    // With no elements in the module definition, the call adds nothing and the chain stays empty.
    EXPECT_EQ(def->getFirstElementDef(), nullptr);
    const struct {
        const char* name;
        std::u16string eProfile;
    } elements[] = {{"Pump", u"Profile1(Motor); Profile2"}, {"Valve", u"Missing"}, {"Tank", u""}};
    for (const auto& e : elements) {
        ElementDef* made = def->newElementDef();
        made->contextPath = std::string("ctx ") + e.name;
        setAll(*made, {{"Name", platform::windows1252ToUtf16(e.name)}, {"EProfile", e.eProfile}});
    }
    // Runs over the elements the definition has at this point. The unknown profile of Valve is
    // reported under Valve's context and costs only that one energy element.
    def->addEnergyElements();
    std::vector<std::string> chain;
    for (const ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
        chain.push_back(e->name + " " + std::to_string(e->energyGenerated) + " " + e->contextPath);
    }
    // Each entry is name, generated flag and context. The energy elements come after all the
    // elements written by hand, not behind the one they measure, and take over the context of
    // Pump.
    EXPECT_EQ(chain, (std::vector<std::string>{"Pump 0 ctx Pump", "Valve 0 ctx Valve", "Tank 0 ctx Tank",
                                               "Energy_Profile1_Pump 1 ctx Pump", "Energy_Profile2_Pump 1 ctx Pump"}));
    EXPECT_EQ(sentMessages(), Messages{"ctx Valve|Could not find the energy profile Missing."});
    // The chain's end moved on: the next definition goes after the energy elements.
    const ElementDef* after = def->newElementDef();
    EXPECT_EQ(def->findElementDef("Energy_Profile2_Pump")->next.get(), after);
}

} // namespace
