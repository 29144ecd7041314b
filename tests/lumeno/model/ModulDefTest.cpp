/*
 * Exercises module definitions, which form one chain in creation order under
 * modelRoots().definitionList, each with its own sub-module entries and element definitions. The
 * tests set attributes as the import would, let passes such as instance counting or used marks
 * spread from one definition over its entries and bases, and read back the values and messages.
 * Entries name their definition by ID, so a definition may be created after the one that refers to
 * it. The last tests deal with the chain itself: how it is freed, and that lookup by name and
 * appending stay right after any change to it.
 */
#include "lumeno/model/ModulDef.h"

#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// setAttr takes UTF-16, while the test tables are written as single-byte strings.
std::u16string w(const std::string& text) {
    return platform::windows1252ToUtf16(text);
}

// A definition with the given entries, each "Name:ID:SmType:ArraySize".
ModulDef* define(const std::string& name, const std::vector<std::string>& entries = {}, const std::string& bases = "") {
    // The chain owns the new definition; the pointer returned holds good until the definition is
    // taken out or the chain is freed.
    ModulDef* def = newModulDef(name, "");
    def->setContext("ctx " + name);
    def->setAttr("BASEMODULES", w(bases));
    for (const std::string& entry : entries) {
        SubModulDef* e = def->newSubModulEntry();
        // All three colons have to be there, though a field may be empty. For "A:Adef:0:2" they
        // lie at 1, 6 and 8, which gives the name "A", the ID "Adef", the type "0" and the size
        // "2".
        const std::size_t a = entry.find(':');
        const std::size_t b = entry.find(':', a + 1);
        const std::size_t c = entry.find(':', b + 1);
        e->setAttr("Name", w(entry.substr(0, a)));
        e->setAttr("ID", w(entry.substr(a + 1, b - a - 1)));
        e->setAttr("SmType", w(entry.substr(b + 1, c - b - 1)));
        // Set after Name, so this size replaces one in brackets: "Ok[2]:System:0:1" ends with size
        // 1.
        e->setAttr("ArraySize", w(entry.substr(c + 1)));
        // Uses the name as written, brackets included, so messages show "int[2]" even though the
        // entry's own name is "int".
        e->setContext("ctx " + name + "/" + entry.substr(0, a));
    }
    return def;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const ModulDef* d = modulDefList(); d; d = d->getNext()) {
        out.push_back(d->getName());
    }
    return out;
}

using ModulDefTest = RunTest;

TEST_F(ModulDefTest, SubModuleAttributesSplitNamesAndControllerIds) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> attributes; // in the order applied
        std::string name;
        int16_t arraySize;
        std::string ctrId;
        std::string ptl;
    };
    // A size in the name and the ArraySize attribute write the same value, and the later one wins:
    // 3 then 5 gives 5, 2 then "4x" gives 4, as reading stops at the first character that is no
    // digit. A CtrID is split only when it holds "PTL="; then the last other word becomes the ID,
    // so "PTL=3 12 13" gives 13, whereas "12 13" stays whole.
    const Case cases[] = {
        {{{"Name", "Valve[3]"}}, "Valve", 3, "", ""},
        {{{"Name", "Valve[3]"}, {"ArraySize", "5"}}, "Valve", 5, "", ""},
        {{{"ArraySize", "2"}, {"Name", "Pump[4x]"}}, "Pump", 4, "", ""},
        {{{"Name", "Pump"}}, "Pump", 1, "", ""},
        {{{"CtrID", "12 PTL=3"}}, "", 1, "12", "3"},
        {{{"CtrID", "PTL=3 12 13"}}, "", 1, "13", "3"},
        {{{"CtrID", "12 13"}}, "", 1, "12 13", ""},
    };
    for (const Case& c : cases) {
        SubModulDef entry;
        for (const auto& [attribute, value] : c.attributes) {
            entry.setAttr(attribute, w(value));
        }
        EXPECT_EQ(entry.getName(), c.name) << c.attributes.front().second;
        EXPECT_EQ(entry.getArraySize(), c.arraySize) << c.attributes.front().second;
        EXPECT_EQ(entry.getCtrId(), c.ctrId) << c.attributes.front().second;
        EXPECT_EQ(entry.getPtl(), c.ptl) << c.attributes.front().second;
        // None of the rows sets SmType, so it has to keep -1, the value for "not given".
        EXPECT_EQ(entry.getSmType(), -1);
    }
}

// A size the model cannot count is refused as written, with the limit, at the place being read;
// the entry keeps one instance. The model gives ArraySize before Name (its attributes come in
// alphabetical order), so that refusal has no name to show.
TEST_F(ModulDefTest, AnArraySizeBeyondTheLimitIsRefusedAsWritten) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> attributes; // in the order applied
        std::string refusal;
    };
    // Cut down to 16 bits, 65537 would become 1 and -40000 would become 25536, both of which look
    // like proper sizes. The third number does not fit into 64 bits either, so the message has to
    // repeat the written digits and not a converted value.
    const Case cases[] = {
        {{{"Name", "Many[65537]"}}, "instance array Many: size 65537"},
        {{{"Name", "Many[ -40000]"}}, "instance array Many: size -40000"},
        {{{"ArraySize", "99999999999999999999"}, {"Name", "Ptr"}}, "instance array: size 99999999999999999999"},
    };
    // The entries here have no context of their own, so this supplies the place shown in the
    // messages.
    errHandler().pushContext("SUBMODUL");
    for (const Case& c : cases) {
        // The messages of earlier rows stay in the list; only those from this position on belong
        // to the row.
        const std::size_t before = sentMessages().size();
        SubModulDef entry;
        for (const auto& [attribute, value] : c.attributes) {
            entry.setAttr(attribute, w(value));
        }
        EXPECT_EQ(entry.getArraySize(), 1) << c.refusal;
        const std::vector<std::string> sent = sentMessages();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(before), sent.end()),
                  std::vector<std::string>{"???\tSDL/SUBMODUL/|" + c.refusal + " lies beyond the largest size 32767"});
    }
}

TEST_F(ModulDefTest, ADescriptionWithDmIsReportedAndKept) {
    errHandler().pushContext("SUBMODUL");
    SubModulDef entry;
    entry.setAttr("Desc", u"Pumpe $DM");
    // The message does not change what is stored: "$DM" stays in the text.
    EXPECT_EQ(entry.getDesc(), u"Pumpe $DM");
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"???\tSDL/SUBMODUL/|$DM within module description not allowed"});
}

TEST_F(ModulDefTest, HeaderAttributesAndTheDebugOptionOnVirt) {
    // The info text comes in as single bytes and is kept as UTF-16, so the byte E4 reads back as
    // U+00E4. The name is left empty because the ID attribute supplies it below.
    ModulDef* def = newModulDef("", "Info\xE4");
    EXPECT_EQ(def->getInfo(), u"Info\u00E4");
    def->setAttr("ID", u"Pump");
    def->setAttr("REM", u"one\r\ntwo\r\n");
    def->setAttr("Type", u"7");
    def->setAttr("VIRT", u"1");
    // An attribute the definition does not know is passed over and leaves the values checked below
    // as they are.
    def->setAttr("Unknown", u"x");
    EXPECT_EQ(def->getName(), "Pump");
    // A "<br>" follows every line end, the last one included.
    EXPECT_EQ(def->getRem(), "one\r\n<br>two\r\n<br>");
    EXPECT_EQ(def->getType(), 7);
    EXPECT_EQ(def->getVirtualFlag(), 1);
    EXPECT_EQ(def->getSingleInstance(), -1);
    EXPECT_EQ(def->outerDefCount, 1);

    // Has to be set before VIRT is applied, since the option acts while the attribute is read:
    // Pump keeps its flag 1 from before, Valve gets 0 from the same value.
    systemSettings().debugIds = 1;
    ModulDef* debugged = newModulDef("Valve", "");
    debugged->setAttr("VIRT", u"1");
    EXPECT_EQ(debugged->getVirtualFlag(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Pump", "Valve"}));
    EXPECT_EQ(findModulDef("Valve"), debugged);
    // Lookup tells upper case from lower case.
    EXPECT_EQ(findModulDef("valve"), nullptr);
}

TEST_F(ModulDefTest, ArraysInArraysCountEveryInstanceOnce) {
    // As the import leaves them: A[2] expanded to A and A2, B[3] to B, B2 and B3; the pointer
    // array P[4] stays one entry.
    define("System", {"A:Adef:0:2", "A2:Adef:0:1", "P:Pdef:3:4"});
    define("Adef", {"B:Bdef:0:3", "B2:Bdef:0:1", "B3:Bdef:0:1"});
    define("Bdef");
    define("Pdef", {"C:Cdef:0:1"});
    define("Cdef");
    // Starting from one System, A and A2 give Adef 2. Each Adef has three Bdef entries, so Bdef
    // gets 2 * 3 = 6. Multiplying by A's size as well would count the expanded instances twice. P
    // is a single entry, so there the size does count: Pdef gets 4 and passes 4 on to Cdef.
    findModulDef("System")->addInstanceCount(1);
    EXPECT_EQ(findModulDef("System")->getInstanceCount(), 1);
    EXPECT_EQ(findModulDef("Adef")->getInstanceCount(), 2);
    EXPECT_EQ(findModulDef("Bdef")->getInstanceCount(), 6);
    EXPECT_EQ(findModulDef("Pdef")->getInstanceCount(), 4);
    EXPECT_EQ(findModulDef("Cdef")->getInstanceCount(), 4);
}

TEST_F(ModulDefTest, ADefinitionUsedSinglyAndAsArrayIsReported) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::vector<std::string> messages;
        int8_t flag;
    };
    // Size 0 next to size 1 is the reported mixture; sizes 1 and 4 go together without a message.
    // Only the entry of type 3 leaves D flagged as a single instance.
    const Case cases[] = {
        {"sizes 0 then 1", {"X:D:0:0", "Y:D:0:1"}, {"ctx D|Module ID D is used by distinct and indistinct modules"}, 0},
        {"sizes 1 and 4", {"X:D:0:1", "Y:D:0:4"}, {}, 0},
        {"pointer", {"X:D:3:1"}, {}, 1},
    };
    for (const Case& c : cases) {
        // Every row needs a run of its own: it defines System and D anew, lookup answers the first
        // of a name, and the messages are compared as a whole.
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        define("System", c.entries);
        define("D");
        findModulDef("System")->propagateSingleInstance(1, 0);
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
        EXPECT_EQ(findModulDef("D")->getSingleInstance(), c.flag) << c.name;
        EXPECT_EQ(findModulDef("System")->getSingleInstance(), 0) << c.name;
    }
}

TEST_F(ModulDefTest, UsedMarksFollowEveryBaseOfAListAndEveryEntry) {
    define("System", {"A:Inner:0:1"}, "Base1 Base2,Base3");
    define("Inner", {}, "Base4");
    for (const char* name : {"Base1", "Base2", "Base3", "Base4", "Unused"}) {
        define(name);
    }
    // A base list that leads back to its own definition ends.
    findModulDef("Base4")->setAttr("BASEMODULES", u"Inner");
    // The marks spread both ways: to the three bases in the list, split at blanks and commas, and
    // through entry A to Inner and its base Base4. Base4 names Inner again, so a walk that did not
    // stop at a marked definition would never end.
    findModulDef("System")->markUsed();
    std::vector<std::string> used;
    for (const ModulDef* d = modulDefList(); d; d = d->getNext()) {
        if (d->isUsed()) {
            used.push_back(d->getName());
        }
    }
    // This is the order of the chain, not the order in which the marks were set.
    EXPECT_EQ(used, (std::vector<std::string>{"System", "Inner", "Base1", "Base2", "Base3", "Base4"}));
    EXPECT_EQ(splitBaseModules(" ,A,,B  C,"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ModulDefTest, AccessBitsGoToTheRootOfTheFirstBases) {
    ModulDef* root = define("Root");
    ModulDef* middle = define("Middle");
    ModulDef* leaf = define("Leaf");
    // Linked directly and only in the first place, as that is the link the access bits follow.
    middle->bases[0] = root;
    leaf->bases[0] = middle;
    // Numbers from 1 to 15 count, and number n sets bit n - 1: 1 gives 0x0001, 3 gives 0x0004 and
    // 15 gives 0x4000, together 0x4005. The numbers 0, 16 and -1 change nothing.
    for (const int16_t number : {0, 16, -1, 1, 15, 3}) {
        leaf->setAccessBit(number);
    }
    EXPECT_EQ(root->getAccessMask(), static_cast<int16_t>(0x4005));
    // A mask read at the leaf or in the middle is the root's mask, so the three agree without
    // being copied.
    EXPECT_EQ(leaf->getAccessMask(), root->getAccessMask());
    EXPECT_EQ(middle->getAccessMask(), root->getAccessMask());
}

TEST_F(ModulDefTest, IterationSkipsUnwrittenInstancesOutsideTheHtmlExports) {
    struct Case {
        uint16_t mode;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {MODE_EXPORT_CTR, {"b"}}, {MODE_EXPORT_HTML, {"a", "b", "c"}}, {MODE_EXPORT_QHTML, {"a", "b", "c"}}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        ModulDef* def = define("D");
        Modul a("a", nullptr);
        Modul b("b", nullptr);
        Modul cc("c", nullptr);
        for (Modul* m : {&a, &b, &cc}) {
            def->registerInstance(m);
        }
        // Only b counts as written. The controller export must therefore skip a before it and c
        // after it.
        def->markInstanceGenerated(&b);
        std::vector<std::string> seen;
        // Not empty, so the first call has to overwrite it. Each step sets it to the name of the
        // instance returned, and the step that finds no more instances clears it.
        std::string name = "start";
        for (Modul* m = def->firstInstance(name); m; m = def->nextInstance(name)) {
            EXPECT_EQ(name, m->getName());
            seen.push_back(name);
        }
        EXPECT_EQ(name, "");
        EXPECT_EQ(seen, c.names) << c.mode;
        // These two do not depend on the mode: b is the first written instance and all three stay
        // registered, even where the iteration skips some.
        EXPECT_EQ(def->getFirstGeneratedInstance(), &b);
        EXPECT_EQ(def->getRegisteredInstanceCount(), 3);
    }
}

TEST_F(ModulDefTest, EntryChecksReportEveryFaultUnderTheEntrysContext) {
    errHandler().setSystemLanguage(1);
    define("System", {":Missing:-1:-2", "Bad_Name:System:0:1", "Ok[2]:System:0:1", "Bad-Name:System:0:1",
                      "2nd:System:0:1", "int[2]:System:0:1", "Int:System:0:1"});
    // Entries are tied to their definitions by ID here, before the check. Without it, the valid ID
    // System would count as not found too.
    modulDefList()->bindSubModulDefinitions();
    // Called on the first entry, the check goes on through all that follow it.
    modulDefList()->getFirstSubModul()->check();
    // The first entry has four faults and gets four messages, so one fault does not hide the next.
    // "Ok" is silent, and so is "Int", because reserved words are compared with their case.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{
                                  "ctx System/|Missing name",
                                  "ctx System/|Submodule-ID Missing not found",
                                  "ctx System/|Missing nodetype",
                                  "ctx System/|Missing size of instance array",
                                  "ctx System/Bad_Name|Invalid character in sub-module name: underscore ('_')",
                                  "ctx System/Bad-Name|Name contains invalid characters: Bad-Name",
                                  // The instance is declared under its name in the generated C.
                                  "ctx System/2nd|Name contains invalid characters: 2nd",
                                  "ctx System/int[2]|int is a reserved elementID",
                              }));
}

// Needs no run fixture, as both functions work on their arguments alone.
TEST(ModulDefNames, InvalidCharactersAndDisplayDefinitionNames) {
    struct NameCase {
        const char* name;
        const char* allowed;
        bool invalid;
    };
    // Blanks at either end do not count as part of the name, but one inside does. The second
    // column lists extra characters to let through, which is how "Pump[1]" passes with "[]". A
    // letter outside ASCII is refused.
    for (const NameCase& c :
         {NameCase{"Pump_1", "", false}, NameCase{"  Pump ", "", false}, NameCase{"Pump 1", "", true},
          NameCase{"Pump[1]", "", true}, NameCase{"Pump[1]", "[]", false}, NameCase{"P\xE4", "", true}}) {
        EXPECT_EQ(hasInvalidNameChar(c.name, c.allowed), c.invalid) << c.name;
    }
    struct VisCase {
        const char* name;
        std::vector<std::string> customFonts;
        const char* searched;
    };
    // A custom font keeps the name as it stands when the name begins with it in the same case:
    // "MyFont" fits "MyFont12", "myfont" does not. The empty font must match nothing, or it would
    // fit every name.
    for (const VisCase& c : {VisCase{"Arial Bold", {}, "VNTextWinFonts"}, VisCase{"VNSlider01", {}, "VNSlider01"},
                             VisCase{"MyFont12", {"", "myfont"}, "VNTextWinFonts"},
                             VisCase{"MyFont12", {"MyFont"}, "MyFont12"}, VisCase{"TAHOMA8", {}, "VNTextWinFonts"}}) {
        EXPECT_EQ(visDefSearchName(c.name, c.customFonts), c.searched) << c.name;
    }
}

TEST_F(ModulDefTest, ElementDefinitionsChainInOrderAndTheFirstOfANameIsFound) {
    ModulDef* def = define("Pump");
    const auto named = [](const std::string& name) {
        auto e = std::make_unique<ElementDef>();
        e->name = name;
        return e;
    };
    def->newElementDef()->name = "Speed";
    // An appended definition brings its followers, and the next one goes after them.
    auto chain = named("Level");
    chain->next = named("Speed");
    // Returns the first definition of the chain handed in, here Level, not the last one added.
    ElementDef* level = def->appendElementDef(std::move(chain));
    // Appending nothing returns null and leaves the chain as it was, as the order below shows.
    EXPECT_EQ(def->appendElementDef(nullptr), nullptr);
    def->newElementDef()->name = "Mode";
    std::vector<std::string> order;
    for (const ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
        order.push_back(e->name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Speed", "Level", "Speed", "Mode"}));
    // The name occurs twice; the earlier one is found.
    EXPECT_EQ(def->findElementDef("Speed"), def->getFirstElementDef());
    EXPECT_EQ(def->findElementDef("Level"), level);
    EXPECT_EQ(def->findElementDef("speed"), nullptr);
    EXPECT_EQ(define("Empty")->findElementDef("Speed"), nullptr);
}

TEST_F(ModulDefTest, ALongChainIsFreedWithItsEntriesAndCountsBackToZero) {
    // Compared with a starting value, so definitions alive outside this test do not disturb the
    // count.
    const int32_t before = ModulDef::liveCount();
    for (int i = 0; i < 5000; ++i) {
        define("D" + std::to_string(i), {"A:D0:0:1"});
    }
    // Long element chains in the definitions go with them.
    for (ModulDef* d = modulDefList(); d; d = d->getNext()) {
        for (int i = 0; i < 20; ++i) {
            d->newElementDef();
        }
    }
    EXPECT_EQ(ModulDef::liveCount(), before + 5000);
    EXPECT_EQ(elementDefState().liveCount, 5000 * 20);
    // Dropping the head has to free all 5000 definitions with their entries and 100000 elements.
    // If each definition destroyed its follower from within its own destruction, the calls would
    // nest as deep as the chain is long.
    modelRoots().definitionList.reset();
    EXPECT_EQ(ModulDef::liveCount(), before);
    EXPECT_EQ(elementDefState().liveCount, 0);
}

// Whatever changed the chain, a lookup answers what a walk of the chain from its start answers.
TEST_F(ModulDefTest, LookupsFollowTheChainThroughRenamesDropsAndAFreedChain) {
    // The plain walk is the measure: it keeps nothing between calls, so a lookup that remembers
    // anything from before a change would differ from it.
    const auto firstByWalk = [](std::string_view name) -> ModulDef* {
        for (ModulDef* d = modulDefList(); d; d = d->getNext()) {
            if (d->getName() == name) {
                return d;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes build on one another, so their order matters. After the two appends and the
    // rename the chain is A C A C B A B A; dropping the first and then the second leaves C C B A B
    // A. The later rows replace the head directly, without newModulDef hearing of it.
    const std::vector<Case> cases{
        {"appended", [] { newModulDef("B", ""); }},
        {"the last renamed", [] { newModulDef("", "")->setAttr("ID", u"A"); }},
        {"a middle one renamed", [] { modulDefList()->getNext()->setAttr("ID", u"C"); }},
        {"the first dropped",
         [] {
             std::unique_ptr<ModulDef>& head = modelRoots().definitionList;
             const std::unique_ptr<ModulDef> dropped = std::move(head);
             // The followers are taken off before the dropped definition is destroyed, or they
             // would go with it.
             head = dropped->takeNext();
         }},
        {"a middle one dropped",
         [] {
             ModulDef* first = modulDefList();
             const std::unique_ptr<ModulDef> dropped = first->takeNext();
             // Joins the remainder to the first definition again, leaving only the one in the
             // middle to be destroyed.
             first->setNext(dropped->takeNext());
         }},
        {"appended after drops", [] { newModulDef("A", ""); }},
        {"the chain freed", [] { modelRoots().definitionList.reset(); }},
        {"appended to a new chain", [] { newModulDef("C", ""); }},
        {"a chain put in its place", [] { modelRoots().definitionList = std::make_unique<ModulDef>("B", u""); }},
        {"appended to that chain", [] { newModulDef("B", ""); }},
    };
    for (const char* name : {"A", "B", "A", "C", "B", "A"}) {
        newModulDef(name, "");
    }
    for (const Case& c : cases) {
        c.apply();
        for (const char* name : {"A", "B", "C", "D", ""}) {
            EXPECT_EQ(findModulDef(name), firstByWalk(name)) << c.change << ": " << name;
        }
        ModulDef* last = modulDefList();
        while (last && last->getNext()) {
            last = last->getNext();
        }
        // Appending is tried after every change, too: the new definition has to land behind the
        // true last one, or become the head when the chain is empty.
        ModulDef* appended = newModulDef("E", "");
        EXPECT_EQ(last ? last->getNext() : modulDefList(), appended) << c.change;
        // Takes the trial definition out again, so the next change starts from the chain that its
        // row expects.
        std::unique_ptr<ModulDef> removed = last ? last->takeNext() : std::move(modelRoots().definitionList);
    }
}

} // namespace
