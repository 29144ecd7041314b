/*
 * Tests how definitions inherit from the definitions in their BASEMODULES list, and the checks
 * that run over the definition list. The helpers build small models in memory: define() stores the
 * base list as text, resolveBaseModules() turns it into pointers, and mergeAllBases() then copies
 * the inherited elements, surfaces and entries into the derived definitions. Most tests call these
 * steps directly and compare the resulting lists or the messages sent, each written as
 * "context|text". The last fixture runs the real import on an XML file instead, because a cycle of
 * bases ends the process and must be watched from outside.
 */
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A definition with the given element names (each with the context "<def>/<element>") and base list.
ModulDef* define(const std::string& name, const std::vector<std::string>& elements = {},
                 const std::string& bases = "") {
    // The base list is only stored as text here, so a definition may name bases that are defined
    // later. The pointers in bases are filled by resolveBaseModules().
    ModulDef* def = newModulDef(name, "");
    def->setContext("ctx " + name);
    def->setAttr("BASEMODULES", platform::windows1252ToUtf16(bases));
    for (const std::string& element : elements) {
        ElementDef* e = def->newElementDef();
        e->name = element;
        e->contextPath = name + "/" + element;
    }
    return def;
}

// The entry refers to its definition by ID alone, so that definition may be missing or come later;
// bindSubModulDefinitions() makes the link. The context "<def>/<name>" is what the expected
// messages begin with.
SubModulDef* addEntry(ModulDef* def, const std::string& name, const std::string& id) {
    SubModulDef* e = def->newSubModulEntry();
    e->setAttr("Name", platform::windows1252ToUtf16(name));
    e->setAttr("ID", platform::windows1252ToUtf16(id));
    e->setContext(def->getName() + "/" + name);
    return e;
}

std::vector<std::string> baseNames(const ModulDef& def) {
    std::vector<std::string> out;
    for (const ModulDef* base : def.bases) {
        // A slot without a base holds null and is skipped, so the result lists the resolved bases
        // in slot order.
        if (base) {
            out.push_back(base->getName());
        }
    }
    return out;
}

// "name notInBaseCount inheritedFromBase derivationDepth base-owner" per element definition.
std::vector<std::string> elementRows(const ModulDef& def) {
    std::vector<std::string> out;
    for (const ElementDef* e = def.getFirstElementDef(); e; e = e->next.get()) {
        // A "-" in the last column means that no base element is linked. "y 0 1 1 A/y" reads: no
        // merged base lacked y, it is marked as inherited, one level deep, and its base element is
        // A/y.
        out.push_back(e->name + " " + std::to_string(e->notInBaseCount) + " " + std::to_string(e->inheritedFromBase) +
                      " " + std::to_string(e->derivationDepth) + " " + (e->base ? e->base->contextPath : "-"));
    }
    return out;
}

// The text comes from the error handler in the language set at the time of the call, so a table of
// expected messages must be built under the same language as the run it is compared with.
std::string message(int number, const std::string& argument) {
    return errHandler().formatMessage(number, argument);
}

// Lines of the error handler on standard error, where a death test can read them.
class StderrLineSink : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view line) override { std::cerr << line; }
    void addToLog(std::string_view) override {}
};

class DerivationTest : public RunTest {
protected:
    // The expected texts are the English ones, language 1, and the case tables that call message()
    // are built right after this.
    void SetUp() override { errHandler().setSystemLanguage(1); }

    // Resolution and the merge rounds, as the import runs them.
    static void resolveAndMerge() {
        modulDefList()->resolveBaseModules();
        // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with its own
        // expectations. Resolution has to come first, since the merge works on the pointers it
        // sets.
        ASSERT_TRUE(modulDefList()->mergeAllBases());
    }
};

TEST_F(DerivationTest, BaseListsOfCommasAndBlanksResolveTheirNamesInOrder) {
    struct Case {
        std::string list;
        std::vector<std::string> bases;
        std::vector<std::string> messages;
    };
    // Commas and blanks both separate names, and empty pieces between them vanish: " , A ,  B, "
    // gives A and B. An unknown name is reported and skipped without losing the names after it,
    // and a definition that names itself gets message 157 and no base.
    const Case cases[] = {
        {",A,B", {"A", "B"}, {}},
        {"A,,B", {"A", "B"}, {}},
        {"A B", {"A", "B"}, {}},
        {" , A ,  B, ", {"A", "B"}, {}},
        {"B", {"B"}, {}},
        {"A,Nowhere,B", {"A", "B"}, {"ctx D|Derived-Modul Nowhere not found"}},
        {"D", {}, {"ctx D|" + message(157, "D")}},
    };
    for (const Case& c : cases) {
        // Each case defines A, B and D anew and expects only its own messages, so it needs a
        // CaseRun of its own. The language is set again after it, to match the texts in the table.
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        define("A");
        define("B");
        ModulDef* d = define("D", {}, c.list);
        modulDefList()->resolveBaseModules();
        EXPECT_EQ(baseNames(*d), c.bases) << c.list;
        EXPECT_EQ(sentMessages(), c.messages) << c.list;
        // The merge still completes after an unknown name or a self-reference, because neither is
        // left in the bases to wait for.
        EXPECT_TRUE(modulDefList()->mergeAllBases()) << c.list;
    }
}

TEST_F(DerivationTest, AnEleventhBaseIsReportedAndLeftOut) {
    std::string list;
    // Gives every base one element of its own, so the merged elements show which bases took part:
    // e10 must arrive in D, while e11 must not, as B11 is the eleventh name.
    for (int i = 1; i <= 11; ++i) {
        define("B" + std::to_string(i), {"e" + std::to_string(i)});
        list += "B" + std::to_string(i) + ",";
    }
    ModulDef* d = define("D", {}, list);
    resolveAndMerge();
    EXPECT_EQ(baseNames(*d), (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"}));
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"ctx D|Derived-Modul B11 ignored: at most 10 base modules"});
    EXPECT_EQ(d->findElementDef("e11"), nullptr);
    EXPECT_NE(d->findElementDef("e10"), nullptr);
}

TEST_F(DerivationTest, MergeKeepsOwnElementsFirstThenTheBaseOrderWithOverrides) {
    ModulDef* a = define("A", {"x", "y"});
    ModulDef* b = define("B", {"z", "y"}, "A");
    resolveAndMerge();
    // B starts as z, y and A as x, y. The own element z stays first, then A's order follows, so
    // the override y moves behind the inherited x.
    EXPECT_EQ(elementRows(*b), (std::vector<std::string>{"z 1 0 0 -", "x 0 1 1 A/x", "y 0 1 1 A/y"}));
    // The copy of x belongs to B, while the override y keeps its own context B/y and only links to
    // A/y as its base.
    EXPECT_EQ(b->findElementDef("x")->ownerDefName, "B");
    EXPECT_EQ(b->findElementDef("y")->contextPath, "B/y");
    // The merge writes to the derived definition; the elements of A keep their order and their
    // counts of 0.
    EXPECT_EQ(elementRows(*a), (std::vector<std::string>{"x 0 0 0 -", "y 0 0 0 -"}));
    EXPECT_EQ(a->derivedCount, 1);
    EXPECT_EQ(a->derivationMember, 1);
    EXPECT_EQ(b->derivationMember, 1);
    EXPECT_EQ(b->derivationDepth, 1);
    // Appending goes on at the real end after an override was moved.
    const ElementDef* appended = b->newElementDef();
    // With z, x and y in the list the new element must be the fourth. Had the list kept its old
    // end from before y was moved, appending would go wrong here.
    EXPECT_EQ(appended, b->getFirstElementDef()->next->next->next.get());
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(DerivationTest, BasesMergeBeforeTheirDerivedDefinitionsAndInSlotOrder) {
    // Listed derived first: the rounds wait for the bases.
    ModulDef* c = define("C", {"v"}, "A,B");
    ModulDef* b = define("B", {"w"}, "A0");
    define("A", {"x"});
    define("A0", {"u"});
    resolveAndMerge();
    EXPECT_EQ(elementRows(*b), (std::vector<std::string>{"w 1 0 0 -", "u 0 1 1 A0/u"}));
    // v counts 2 because neither A nor B has it, and x counts 1 because B lacks it. w and u show
    // the counts they have in B's own rows, 1 and 0. The depth 2 of u comes from its way through
    // B, which therefore must have merged A0 first.
    EXPECT_EQ(elementRows(*c), (std::vector<std::string>{"v 2 0 0 -", "x 1 1 1 A/x", "w 1 1 1 B/w", "u 0 1 2 A0/u"}));
    EXPECT_EQ(c->derivationDepth, 2);
}

TEST_F(DerivationTest, DerivedSurfacesAndEntriesWinAndTheBaseOnesOfOtherNamesFollow) {
    ModulDef* a = define("A");
    a->newSurface(Surface::SURFACE_VIS)->setAttr("Nr", u"Main");
    a->newSurface(Surface::SURFACE_VIS)->setAttr("Nr", u"Detail");
    a->newSurface(Surface::SURFACE_ICON)->setAttr("Nr", u"Main");
    addEntry(a, "Motor", "M");
    addEntry(a, "Valve", "V");
    ModulDef* b = define("B", {}, "A");
    b->newSurface(Surface::SURFACE_VIS)->setAttr("Nr", u"Main");
    // The description marks the derived surface, so the result shows which of the two surfaces of
    // type SURFACE_VIS named Main was kept.
    b->getFirstSurface()->setAttr("Desc", u"own");
    addEntry(b, "Motor", "OwnMotor");
    define("M");
    define("V");
    define("OwnMotor");
    resolveAndMerge();

    std::vector<std::string> surfaces;
    for (const Surface* s = b->getFirstSurface(); s; s = s->getNext()) {
        surfaces.push_back(s->getTypeName() + " " + s->getName() + " " +
                           platform::utf16ToWindows1252(s->getDescription()));
    }
    // A surface is overridden only when both type and name match: the icon called Main is
    // inherited although B has a SURFACE_VIS of that name. The inherited icon is expected ahead of
    // Detail, which differs from the order of creation in A.
    EXPECT_EQ(surfaces,
              (std::vector<std::string>{"SURFACE_VIS Main own", "SURFACE_ICON Main ", "SURFACE_VIS Detail "}));
    EXPECT_EQ(b->countSurfaces(Surface::SURFACE_VIS), 2);

    std::vector<std::string> entries;
    for (const SubModulDef* e = b->getFirstSubModul(); e; e = e->getNext()) {
        entries.push_back(e->getName() + " " + e->getId() + " " + std::to_string(e->inherited) + " " +
                          std::to_string(e->derivationDepth));
    }
    // Entries are matched by name, not by ID: B's Motor keeps OwnMotor and counts as not
    // inherited, while Valve arrives from A with depth 1.
    EXPECT_EQ(entries, (std::vector<std::string>{"Motor OwnMotor 0 0", "Valve V 1 1"}));
}

TEST_F(DerivationTest, AnOverrideOfAnotherDeviceIsAWarningFromLevelFourUnlessItIsAStateElement) {
    struct Case {
        int16_t warningLevel;
        int16_t assignType;
        bool warned;
    };
    // The device names differ in each case, so only level and assign type decide: levels 4 and 5
    // warn, level 3 is silent, and assign type 22 is silent even at level 4.
    const Case cases[] = {{4, 1, true}, {5, 1, true}, {3, 1, false}, {4, 22, false}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        systemSettings().warningLevel = c.warningLevel;
        define("A", {"y"})->getFirstElementDef()->deviceName = "T1";
        ElementDef* own = define("B", {"y"}, "A")->getFirstElementDef();
        own->deviceName = "T2";
        own->assignType = c.assignType;
        resolveAndMerge();
        const std::vector<std::string> expected =
            c.warned ? std::vector<std::string>{"B/y|w: Elem(y) : device (T2) is different from derived elem "
                                                "device (T1) "}
                     : std::vector<std::string>{};
        EXPECT_EQ(sentMessages(), expected) << c.warningLevel << " " << c.assignType;
    }
}

TEST_F(DerivationTest, ElementLookupCutsTheIndexAndFollowsEntries) {
    ModulDef* outer = define("Outer", {"Own"});
    addEntry(outer, "Sub", "Inner");
    ModulDef* inner = define("Inner", {"Other", "Elem"});
    // Before this call the entry Sub holds only the ID "Inner"; a dotted name can be followed into
    // Inner only once the definition is bound.
    outer->bindSubModulDefinitions();
    struct Case {
        std::string name;
        const ElementDef* found;
    };
    // For "Sub.Elem[3]" the index is cut, Sub selects the entry, and Elem is looked up in its
    // definition Inner. A plain "Elem" finds nothing in Outer, because the search does not go down
    // into entries by itself.
    const Case cases[] = {
        {"Sub.Elem[3]", inner->findElementDef("Elem")},
        {"Sub.Elem", inner->getFirstElementDef()->next.get()},
        {"Own[2]", outer->getFirstElementDef()},
        {"Own", outer->getFirstElementDef()},
        {"Sub.Nothing", nullptr},
        {"Nobody.Elem", nullptr},
        {"Elem", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outer->findElementDef(c.name), c.found) << c.name;
    }
    // The predecessor is the element just before the named one in the list. Null stands both for
    // the first element and for an unknown name, so a caller cannot tell these two apart by the
    // result.
    EXPECT_EQ(inner->findElementPredecessor("Elem"), inner->getFirstElementDef());
    EXPECT_EQ(inner->findElementPredecessor("Other"), nullptr);
    EXPECT_EQ(inner->findElementPredecessor("Nothing"), nullptr);
}

TEST_F(DerivationTest, PointerMarksReachTheSameNamedElementsOfAllBases) {
    ModulDef* a = define("A", {"p", "q"});
    ModulDef* b = define("B", {"p"}, "A");
    ModulDef* c = define("C", {"p"}, "B");
    resolveAndMerge();
    // C has q only through B, which has it from A. The mark is set on A's element after the merge,
    // so the copies in B and C do not carry it and the search has to reach A.
    const ElementDef& query = *c->findElementDef("q");
    EXPECT_FALSE(c->isElementMarkedInBases(query));
    a->findElementDef("q")->pointerMark = 1;
    EXPECT_TRUE(c->isElementMarkedInBases(query));

    // Marking starts below the definition it is called on: p is marked in B and A, but C's own p
    // stays at 0.
    c->markElementInBases(*c->findElementDef("p"));
    EXPECT_EQ(a->findElementDef("p")->pointerMark, 1);
    EXPECT_EQ(b->findElementDef("p")->pointerMark, 1);
    EXPECT_EQ(c->findElementDef("p")->pointerMark, 0);
}

TEST_F(DerivationTest, CheckAllReportsReservedMissingAndInvalidNames) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> messages;
    };
    // A single System is allowed, and two of them give one message between them, whereas MSystem
    // is reported even when it occurs once. An empty name gives 36, and the hyphen in "Pump-2"
    // gives 38, with the name added after the formatted text.
    const Case cases[] = {
        {{"System", "Pump", "System"}, {"ctx System|" + message(37, "Moduldef")}},
        {{"MSystem", "System", "System"},
         {"ctx MSystem|" + message(37, "Moduldef"), "ctx System|" + message(37, "Moduldef")}},
        {{"System", "Pump"}, {}},
        {{""}, {"ctx |" + message(36, "Moduldef")}},
        {{"Pump-2"}, {"ctx Pump-2|" + message(38, "Moduldef") + ": Pump-2"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        for (const std::string& name : c.names) {
            define(name);
        }
        modulDefList()->checkAll();
        EXPECT_EQ(sentMessages(), c.messages) << c.names.size();
        // The state must not go on pointing to a definition after the run, whatever was reported.
        EXPECT_EQ(modulDefState().checkedDef, nullptr);
    }
}

TEST_F(DerivationTest, TheDefinitionChecksSpeakGermanWithTheGermanSystemLanguage) {
    struct Case {
        int number;
        std::string text;
    };
    // The texts are Windows-1252 bytes. The literal for 166 is split after \xe4 because a hex
    // escape takes in every hex digit that follows, and the c of "chen" is one; the r after \xfc
    // is not, so 37 needs no split there.
    const Case cases[] = {
        {37, "Die Namen System und MSystem sind reserviert f\xfcr das System-Modul. Der Modulname System darf nur ein "
             "Mal vorkommen."},
        {157, "Modul D erbt von sich selbst"},
        {162, "Nur Assign Type IN oder OUT in virutellen Modulen erlaubt"},
        {166, "Nur Signal Icons als Oberfl\xe4"
              "chen in virtuellen Modulen erlaubt"},
        {167, "Submodule nicht erlaubt in virutellen Modulen"},
        {170, "Nur Abarbeitungstyp SIGNAL in virtuellen Modulen erlaubt"},
    };
    errHandler().setSystemLanguage(0);
    for (const Case& c : cases) {
        EXPECT_EQ(message(c.number, "D"), c.text) << c.number;
    }
}

TEST_F(DerivationTest, CheckAllChecksElementsEntriesAndSurfacesOfEveryDefinition) {
    ModulDef* def = define("Pump");
    addEntry(def, "Motor", "Unknown");
    def->newSurface(Surface::SURFACE_VIS);
    modulDefList()->checkAll();
    const std::vector<std::string> sent = sentMessages();
    // Matches the end of a line, because each sent line begins with its context and a bar. Other
    // messages of checkAll() do not disturb the test, which looks for just one from the entry and
    // one from the surface.
    const auto has = [&](const std::string& text) {
        for (const std::string& line : sent) {
            if (line.ends_with(text)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(message(0, "Unknown"))) << sent.size();
    EXPECT_TRUE(has(message(53, ""))) << sent.size();
}

TEST_F(DerivationTest, VirtualDefinitionsHoldOnlyInputsOutputsStatesAndSignalIcons) {
    struct Case {
        std::string name;
        int16_t assignType;
        std::string elementName;
        std::vector<int16_t> surfaceTypes;
        bool entry;
        bool display;
        std::vector<std::string> messages;
    };
    const std::string here = "ctx V|";
    // "MotorStat" and "Par" share assign type 1, so the name decides that the first passes as a
    // state element and the second gives 162. Two surfaces that are not signal icons still give
    // one message 166 for the definition.
    const Case cases[] = {
        {"input", 18, "In", {Surface::SIGICON}, false, false, {}},
        {"output", 19, "Out", {}, false, false, {}},
        {"state element", 1, "MotorStat", {}, false, false, {}},
        {"parameter", 1, "Par", {}, false, false, {"V/Par|" + message(162, "Element")}},
        {"surfaces once",
         18,
         "In",
         {Surface::SURFACE_VIS, Surface::SIGNAL, Surface::SIGICON},
         false,
         false,
         {here + message(166, "Surfaces")}},
        {"print surface", 18, "In", {Surface::SURFACE_PRINT}, false, false, {here + message(166, "Surfaces")}},
        {"entry", 18, "In", {}, true, false, {here + message(167, "Submodul")}},
        {"display", 18, "In", {}, false, true, {"display ctx|" + message(168, "EMB_HMI")}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        // C stays concrete and holds the same kinds of content, an element Par and, in the entry
        // case, a submodule. It must stay silent, which shows that the check looks at VIRT first.
        ModulDef* concrete = define("C", {"Par"});
        ModulDef* v = define("V", {c.elementName});
        v->setAttr("VIRT", u"1");
        v->getFirstElementDef()->assignType = c.assignType;
        for (const int16_t type : c.surfaceTypes) {
            v->newSurface(type);
        }
        if (c.entry) {
            addEntry(v, "Sub", "C");
            addEntry(concrete, "Sub", "C");
        }
        if (c.display) {
            // Owner and context are set before the display is moved into the registry; the local
            // object is not used after that. The owner ties the display to V, and the context
            // heads the expected message.
            EmbDisplay display;
            display.setOwner(v);
            display.context = "display ctx";
            registerEmbDisplay(std::move(display));
        }
        modulDefList()->checkVirtualContents();
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
    }
}

TEST_F(DerivationTest, DuplicateElementNamesAndClashingInstanceNamesAreReported) {
    // Supplies the template for message 68. Its two placeholders take the element name and the
    // definition name, which gives "x twice in A".
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR68\r\n%s twice in %s\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    ModulDef* def = define("A", {"x", "y", "x"});
    // The name length is left at its default, 5 as the message says. Motor1 and Motor2 agree in
    // "Motor" and clash, while Pump and Pumpe differ at the fifth character and do not.
    addEntry(def, "Motor1", "M");
    addEntry(def, "Motor2", "M");
    addEntry(def, "Pump", "M");
    addEntry(def, "Pumpe", "M");
    addEntry(def, "Valve", "M");
    // The further instances of an array share the member of their first.
    addEntry(def, "Valve2", "M")->setInstanceIndex(1);
    define("M", {"z"});
    modulDefList()->checkDuplicateElementNames();
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{
                  "A/x|x twice in A",
                  "A/Motor2|Multiple name of submodule instance Motor2 (the first 5 characters are identical)"}));
    // Log lines are buffered, so they must be flushed before the file is read back.
    FDflushLogFileBuffer();
    EXPECT_NE(dir.read("Common.log").find("x twice in A\r\n"), std::string::npos);
}

TEST_F(DerivationTest, TheSignificantNameLengthDecidesWhichInstanceNamesClash) {
    struct Case {
        int16_t nameLength;
        std::vector<std::string> messages;
    };
    // Pump and Pumpe share "Pum" and "Pump", so they clash at lengths 3 and 4. At 5 the shorter
    // name has already ended where the other has its e, and they count as different.
    const Case cases[] = {
        {3, {"A/Pumpe|Multiple name of submodule instance Pumpe (the first 3 characters are identical)"}},
        {4, {"A/Pumpe|Multiple name of submodule instance Pumpe (the first 4 characters are identical)"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        systemSettings().nameLength = c.nameLength;
        ModulDef* def = define("A");
        addEntry(def, "Pump", "A");
        addEntry(def, "Pumpe", "A");
        def->checkDuplicateElementNames();
        EXPECT_EQ(sentMessages(), c.messages) << c.nameLength;
    }
}

// The instances an array was expanded into share their entry's member and never clash with it or
// with each other; against any other entry they clash as every name does, whichever comes first.
TEST_F(DerivationTest, AnArraysInstancesClashWithEveryEntryButTheirOwn) {
    struct Entry {
        std::string name;
        int16_t index; // within the array it was expanded from
    };
    struct Case {
        const char* name;
        int16_t nameLength;
        std::vector<Entry> entries;
        std::vector<std::string> messages;
    };
    const std::string clash = "Multiple name of submodule instance ";
    // Index 0 starts an entry, and higher indexes are its further instances. The later of two
    // clashing instances is reported, under its array's context: in "entry before" the copy Pump2
    // appears as A/Pump. In "two arrays" Pumpe and Pumpe2 each match both earlier names in "Pum",
    // yet each is reported once.
    const Case cases[] = {
        {"own copies", 3, {{"Pump", 0}, {"Pump2", 1}, {"Pump3", 2}}, {}},
        {"entry after",
         8,
         {{"Pump", 0}, {"Pump2", 1}, {"Pump2", 0}},
         {"A/Pump2|" + clash + "Pump2 (the first 8 characters are identical)"}},
        {"entry before",
         8,
         {{"Pump2", 0}, {"Pump", 0}, {"Pump2", 1}},
         {"A/Pump|" + clash + "Pump2 (the first 8 characters are identical)"}},
        {"two arrays",
         3,
         {{"Pump", 0}, {"Pump2", 1}, {"Pumpe", 0}, {"Pumpe2", 1}},
         {"A/Pumpe|" + clash + "Pumpe (the first 3 characters are identical)",
          "A/Pumpe|" + clash + "Pumpe2 (the first 3 characters are identical)"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        systemSettings().nameLength = c.nameLength;
        ModulDef* def = define("A");
        // As the import expands an array: each instance with its entry's place.
        std::string arrayName;
        for (const Entry& e : c.entries) {
            // Instances must follow their entry in the table, as they take over the last name seen
            // with index 0. For Pump and its copy Pump2 both contexts become "A/Pump", replacing
            // the "A/Pump2" that addEntry() had set.
            arrayName = e.index == 0 ? e.name : arrayName;
            SubModulDef* entry = addEntry(def, e.name, "M");
            entry->setInstanceIndex(e.index);
            entry->setContext("A/" + arrayName);
        }
        define("M");
        def->checkDuplicateElementNames();
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
    }
}

// --- Derivations that end the run --------------------------------------------------------------------

class DerivationImportTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // Runs a whole import on the given definitions, meant to be called inside a death test. The
    // file, the line sink and the mode flag are then set in the child process, so nothing has to
    // be put back afterwards.
    void import(const std::string& moduldef) {
        dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF>" + moduldef + "</MODULDEF></MODEL>");
        // Messages collected in memory would be lost when the child process ends; on standard
        // error the death test can match them.
        errHandler().setLineSink(std::make_shared<StderrLineSink>());
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_EXPORT_CTR);
        ImportXml importer;
        importer.readFile("modul.xml");
    }
};

TEST_F(DerivationImportTest, ACycleOfBasesEndsTheRunWithMessage157) {
    struct Case {
        std::string name;
        std::string model;
        std::string stderrPattern;
    };
    // The message names the definition at which the loop closes, not the one where the search
    // began: E leads to F and G, and G leads back to F, so F is reported. With "X,B" the loop runs
    // through the second base, and A and then B are both reported.
    const Case cases[] = {
        {"itself",
         R"(<MODUL ID="System"><SUBMODUL Name="D" ID="D" SmType="0"/></MODUL><MODUL ID="D" BASEMODULES="D"/>)",
         "Module D inherits from itself"},
        {"two definitions",
         R"(<MODUL ID="System" BASEMODULES="A"/><MODUL ID="A" BASEMODULES="B"/><MODUL ID="B" BASEMODULES="A"/>)",
         "Module A inherits from itself"},
        {"a loop below the start",
         R"(<MODUL ID="System"><SUBMODUL Name="E" ID="E" SmType="0"/></MODUL>)"
         R"(<MODUL ID="E" BASEMODULES="F"/><MODUL ID="F" BASEMODULES="G"/><MODUL ID="G" BASEMODULES="F"/>)",
         "Module F inherits from itself"},
        {"through a second base",
         R"(<MODUL ID="System"><SUBMODUL Name="A" ID="A" SmType="0"/></MODUL>)"
         R"(<MODUL ID="A" BASEMODULES="X,B"/><MODUL ID="B" BASEMODULES="A"/><MODUL ID="X"/>)",
         "Module A inherits from itself.*Module B inherits from itself"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The import must end the process itself with code 1. If it returned normally, or ended
        // without the expected text on standard error, the case would fail.
        EXPECT_EXIT(import(c.model), ::testing::ExitedWithCode(1), c.stderrPattern) << c.name;
    }
}

TEST_F(DerivationImportTest, TheImportMergesBasesBeforeItBindsTheEntries) {
    // This fixture's SetUp sets no language, so the test does it before the import runs in its own
    // process.
    errHandler().setSystemLanguage(1);
    dir.write("modul.xml", R"(<?xml version="1.0"?><MODEL><MODULDEF>)"
                           R"(<MODUL ID="System"><SUBMODUL DID="1" Name="P" ID="Derived" SmType="0"/></MODUL>)"
                           R"(<MODUL ID="Base"><SUBMODUL DID="2" Name="M" ID="Motor" SmType="0"/></MODUL>)"
                           R"(<MODUL ID="Derived" BASEMODULES="Base"/><MODUL ID="Motor"/>)"
                           R"(</MODULDEF></MODEL>)");
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    const ModulDef* derived = findModulDef("Derived");
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(derived->getFirstSubModul(), nullptr);
    // The entry M reaches Derived only by the merge. Its definition is set only if binding runs
    // after the merge, or the copy had been taken from an entry already bound.
    EXPECT_EQ(derived->getFirstSubModul()->getDef(), findModulDef("Motor"));
    // Base and Derived each hold an entry for Motor, but only Derived is used, through P in
    // System, and the expected count is 1.
    EXPECT_EQ(findModulDef("Motor")->getInstanceCount(), 1);
    EXPECT_TRUE(sentMessages().empty());
}

} // namespace
