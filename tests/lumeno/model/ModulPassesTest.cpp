/*
 * Checks which nodes the passes over a module tree reach, in which order, and what they leave
 * behind. For the order, elements and display objects override the hooks that a pass calls and
 * append their names to a vector owned by the test, which is then compared as a whole. The other
 * tree tests set the module kind through smType and arraySize, run a pass from the root or a
 * sub-module, and read marks, names or ids back. The last tests cover comma counting, data sizes
 * and the base counter of element definitions.
 */
#include "lumeno/model/ModulPasses.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Notes the order in which the offset pass reaches the elements.
class OrderedElement : public Element {
public:
    // The vector is held by reference, so it must exist whenever a pass runs. The five hooks write
    // the same bare name: the vector shows the order but not which hook ran, so a test clears it
    // between passes.
    OrderedElement(const std::string& name, std::vector<std::string>& order)
        : Element(name, 2, nullptr), order_(order) {}
    void allocOffset() override { order_.push_back(getName()); }
    void updateShownValue() override { order_.push_back(getName()); }
    void readFromImage() override { order_.push_back(getName()); }
    void evalOutputEquation() override { order_.push_back(getName()); }
    void evalInputEquation() override { order_.push_back(getName()); }

private:
    std::vector<std::string>& order_;
};

// Notes which module's surface a surface pass reached.
class OrderedObject : public VisObj {
public:
    // Entries carry a prefix per hook, so a surface pass that called the wrong hook would show up.
    OrderedObject(std::string owner, std::vector<std::string>& order) : owner_(std::move(owner)), order_(order) {}
    void checkCondition() override { order_.push_back("check " + owner_); }
    void markPrintSurface() override { order_.push_back("print " + owner_); }

private:
    std::string owner_;
    std::vector<std::string>& order_;
};

Modul* child(Modul& m, const std::string& name, int16_t smType = 0, int16_t arraySize = 1, ModulDef* def = nullptr) {
    Modul* sub = m.appendChild(std::make_unique<Modul>(name, u"", u"", &m, def));
    sub->smType = smType;
    sub->arraySize = arraySize;
    return sub;
}

class ModulPasses : public RunTest {
protected:
    Modul root{"Root", u"", u"System", nullptr, nullptr};
};

// The walk takes sub-modules from last to first and a module's own elements after its sub-modules,
// but in list order. So B2 comes before B1, then B's own b1st and b2nd, then A's branch, and the
// root's elements end the list.
TEST_F(ModulPasses, OffsetsGoToLaterSubModulesFirstAndRootLast) {
    std::vector<std::string> order;
    auto add = [&order](Modul& m, const std::string& name) {
        m.appendElement(std::make_unique<OrderedElement>(name, order));
    };
    Modul* a = child(root, "A");
    Modul* b = child(root, "B");
    Modul* a1 = child(*a, "A1");
    Modul* b1 = child(*b, "B1");
    Modul* b2 = child(*b, "B2");
    add(root, "r1");
    add(root, "r2");
    add(*a, "a");
    add(*a1, "a1");
    add(*b, "b1st");
    add(*b, "b2nd");
    add(*b1, "b1");
    add(*b2, "b2");

    root.allocElementOffsets();

    const std::vector<std::string> expected{"b2", "b1", "b1st", "b2nd", "a1", "a", "r1", "r2"};
    EXPECT_EQ(order, expected);
}

// Four passes share one tree: three visit sub-modules before their parent and siblings in list
// order, while the simulation equations start with the parent. The last row shows that
// simEquations = 0 stops that pass altogether.
TEST_F(ModulPasses, RunTimePassesTakeSubModulesFirstAndSimulationOwnFirst) {
    std::vector<std::string> order;
    Modul* a = child(root, "A");
    Modul* a1 = child(*a, "A1");
    Modul* b = child(root, "B");
    for (auto [m, name] : {std::pair{&root, "r"}, {a, "a"}, {a1, "a1"}, {b, "b"}}) {
        m->appendElement(std::make_unique<OrderedElement>(name, order));
    }
    struct Case {
        std::string label;
        void (Modul::*pass)();
        uint8_t simEquations;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"shown values", &Modul::updateShownValues, 1, {"a1", "a", "b", "r"}},
        {"read from image", &Modul::readAllFromImage, 1, {"a1", "a", "b", "r"}},
        {"output equations", &Modul::evalAllOutputEquations, 1, {"a1", "a", "b", "r"}},
        {"simulation equations", &Modul::evalSimEquations, 1, {"r", "a", "a1", "b"}},
        {"simulation equations switched off", &Modul::evalSimEquations, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        order.clear();
        systemSettings().simEquations = c.simEquations;
        (root.*c.pass)();
        EXPECT_EQ(order, c.expected);
    }
}

// A module is followed by its next sibling with everything below it, and its own sub-modules come
// after that. B and B1 therefore precede A1, although A1 hangs under the earlier module A.
TEST_F(ModulPasses, SurfacePassesTakeSiblingsBeforeSubModules) {
    std::vector<std::string> order;
    Modul* a = child(root, "A");
    Modul* a1 = child(*a, "A1");
    Modul* b = child(root, "B");
    Modul* b1 = child(*b, "B1");
    for (Modul* m : {&root, a, a1, b, b1}) {
        auto surface = std::make_unique<Surface>(Surface::SURFACE_PRINT);
        surface->appendVisObj(std::make_unique<OrderedObject>(m->getName(), order));
        m->appendSurface(std::move(surface));
    }
    struct Case {
        void (Modul::*pass)();
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&Modul::checkSurfaceConditions, {"check Root", "check A", "check B", "check B1", "check A1"}},
        {&Modul::markPrintSurfaces, {"print Root", "print A", "print B", "print B1", "print A1"}},
    };
    for (const Case& c : cases) {
        order.clear();
        (root.*c.pass)();
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(ModulPasses, GlobalDataNamesFollowTheOuterStructure) {
    // Root / G (global data) / { Sub / Deep, Ptr (module pointer) / InPtr }, I (independent) / Own,
    // Arr (array instance), Named (already "__Global").
    Modul* g = child(root, "G", 0, 0);
    Modul* sub = child(*g, "Sub");
    Modul* deep = child(*sub, "Deep");
    Modul* ptr = child(*g, "Ptr", 3, 0);
    Modul* inPtr = child(*ptr, "InPtr");
    Modul* ind = child(root, "I", 1, 1);
    Modul* own = child(*ind, "Own");
    Modul* arr = child(root, "Arr", 0, 2);
    Modul* named = child(root, "N__Global", 10, 1);
    // Long enough for the whole name: the C names are cut to this length.
    systemSettings().nameLength = 20;

    root.assignGlobalDataNames(0, 1, "");

    struct Case {
        Modul* modul;
        int16_t globalData;
        int16_t globalIndex;
        std::string owner;
    };
    const Case cases[] = {
        {&root, 0, 0, "Root"}, {g, 1, 0, "G__Global"},     {sub, 1, 0, "G__Global"}, {deep, 1, 0, "G__Global"},
        {ptr, 0, 0, "G_Ptr"},  {inPtr, 0, 0, ""},          {ind, 0, 0, "I__Global"}, {own, 0, 0, "I_Own"},
        {arr, 0, 0, "Arr"},    {named, 0, 0, "N__Global"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul->getName());
        EXPECT_EQ(c.modul->hasGlobalData(), c.globalData);
        EXPECT_EQ(c.modul->globalIndex, c.globalIndex);
        EXPECT_EQ(c.modul->dataOwnerName, c.owner);
    }
}

TEST_F(ModulPasses, MarksCoverTheSubTreesOfIndependentModulesAndPointers) {
    Modul* ind = child(root, "I", 1);
    Modul* inInd = child(*ind, "In");
    Modul* ptrInInd = child(*inInd, "P", 3);
    Modul* belowPtr = child(*ptrInInd, "Below");
    Modul* ten = child(root, "T", 10);
    Modul* inTen = child(*ten, "InT");
    Modul* plain = child(root, "Plain");

    root.markUnderIndependent(0);
    root.markUnderModulPointer(0);

    struct Case {
        Modul* modul;
        int16_t underIndependent;
        int16_t underPointer;
        bool inIndependent;
    };
    // Both marks include the module that causes them, not just its contents. The kinds 1 and 10
    // differ: T and InT answer true to isInIndependent, yet isUnderIndependent stays 0 for them.
    const Case cases[] = {
        {&root, 0, 0, false},   {ind, 1, 0, true}, {inInd, 1, 0, true}, {ptrInInd, 1, 1, true},
        {belowPtr, 1, 1, true}, {ten, 0, 0, true}, {inTen, 0, 0, true}, {plain, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul->getName());
        EXPECT_EQ(c.modul->isUnderIndependent(), c.underIndependent);
        EXPECT_EQ(c.modul->isUnderModulPointer(), c.underPointer);
        EXPECT_EQ(c.modul->isInIndependent(), c.inIndependent);
    }

    // The marks are only ever set: a second walk after the SmType changed back keeps them.
    ind->smType = 0;
    root.markUnderIndependent(0);
    EXPECT_EQ(inInd->isUnderIndependent(), 1);
}

TEST_F(ModulPasses, DefinitionInstancesLeaveOutIndependentModulesAndPointerContents) {
    ModulDef plainDef("Plain", u""), indDef("Ind", u""), ptrDef("Ptr", u""), inPtrDef("InPtr", u""), tenDef("Ten", u""),
        shared("Shared", u"");
    Modul* plain = child(root, "Plain", 0, 1, &plainDef);
    Modul* ind = child(root, "Ind", 1, 1, &indDef);
    child(*ind, "InInd", 0, 1, &shared);
    Modul* ptr = child(root, "Ptr", 3, 1, &ptrDef);
    Modul* inPtr = child(*ptr, "InPtr", 0, 1, &inPtrDef);
    Modul* ten = child(root, "Ten", 10, 1, &tenDef);
    child(root, "Later", 0, 1, &shared);

    // Sets the pointer marks before the instances are collected; InPtr is an ordinary module and
    // is to be left out merely because it lies below Ptr.
    root.markUnderModulPointer(0);
    root.addToDefinitionInstances();

    struct Case {
        ModulDef* def;
        Modul* firstListed;
    };
    // Kinds 1 and 3 are not listed for their own definitions, while kind 10 is. Being inside an
    // independent module does not exclude a plain one: InInd is even the first entry of the shared
    // definition.
    const Case cases[] = {
        {&plainDef, plain},
        {&indDef, nullptr},
        {&ptrDef, nullptr},
        {&inPtrDef, nullptr},
        {&tenDef, ten},
        // Pre-order: the module inside the independent one comes before the later sibling.
        {&shared, ind->getFirstChild()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.def->getName());
        std::string name;
        EXPECT_EQ(c.def->getFirstListedInstance(name), c.firstListed);
    }
    (void)inPtr;
}

TEST_F(ModulPasses, ControllerIdsReachOnlyModulesInIndependentOnes) {
    Modul* target = child(root, "Target", 1);
    Modul* a = child(*target, "A");
    Modul* nested = child(*target, "Nested", 2);
    Modul* afterNested = child(*target, "After");
    Modul* inNested = child(*nested, "InNested");
    Modul* outside = child(root, "Outside");

    target->setCtrIDInIndependent("C7", "O7");
    // Root is not in an independent module, so this call changes nothing, not even in Target below
    // it: C7 and O7 stay.
    root.setCtrIDInIndependent("X", "Y");

    struct Case {
        Modul* modul;
        std::string ctrId;
        std::string ownCtrId;
    };
    // The ids reach Target, A, Nested and what lies inside Nested. After, the sibling behind
    // Nested, stays empty, so the order of the children matters here.
    const Case cases[] = {
        {&root, "", ""},        {target, "C7", "O7"},  {a, "C7", "O7"},   {nested, "C7", "O7"},
        {inNested, "C7", "O7"}, {afterNested, "", ""}, {outside, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul->getName());
        EXPECT_EQ(c.modul->ctrId, c.ctrId);
        EXPECT_EQ(c.modul->ownCtrId, c.ownCtrId);
    }
}

TEST_F(ModulPasses, GlobalAccessNamesPointIntoTheIndependentStructure) {
    Modul* plain = child(root, "Plain");
    Modul* ind = child(root, "Ind", 1);
    Modul* sub = child(*ind, "Sub");
    Modul* arr2 = child(root, "Arr2", 1, 2);
    arr2->instanceIndex = 1;
    Modul* inArr = child(*arr2, "X");

    struct Case {
        Modul* modul;
        std::string name;
    };
    // The names end in a dot or an underscore, ready for an element name to follow. Arr2 has
    // instance index 1 and appears as Arr__Global[1], so its trailing digit gives way to the
    // index.
    const Case cases[] = {
        {plain, "Plain"},          {ind, "Ind__Global[0]."},     {sub, "Ind__Global[0].Sub_"},
        {arr2, "Arr__Global[1]."}, {inArr, "Arr__Global[1].X_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modul->getName());
        EXPECT_EQ(c.modul->getGlobalAccessName(), c.name);
    }
}

TEST_F(ModulPasses, IndexNamesCarryTheModulePrefix) {
    Modul* a = child(root, "A");
    Element* own = root.appendElement(std::make_unique<Element>("r", 2, nullptr));
    Element* inA = a->appendElement(std::make_unique<Element>("x", 2, nullptr));

    root.setElementIndexNames();

    // The expectation is built from the prefix method itself: the test fixes how prefix and name
    // are joined, with no leading underscore for an empty prefix, and not what the prefix is.
    EXPECT_EQ(own->getIndexName(), root.getIndexNamePrefix().empty() ? "r" : root.getIndexNamePrefix() + "_r");
    EXPECT_EQ(inA->getIndexName(), a->getIndexNamePrefix() + "_x");
}

TEST(HasMinCommaCount, CountsCommasAgainstTheMinimum) {
    struct Case {
        const char* text;
        int count;
        int expected;
    };
    // The count is a minimum, so "1,2,3,4" passes for 2. A null text behaves like an empty one for
    // the minimum 0, and semicolons do not count.
    const Case cases[] = {
        {"", 0, 1},    {nullptr, 0, 1}, {"abc", 0, 1},     {"", 1, 0},      {"a,b", 1, 1},
        {"a,b", 2, 0}, {",,,", 3, 1},   {"1,2,3,4", 2, 1}, {"1;2;3", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(hasMinCommaCount(c.text, c.count), c.expected);
    }
}

class SumDataSize : public RunTest {
protected:
    // The fixture owns the definitions, so they outlive the holder modules built in the loop. The
    // vector stores pointers, so earlier results stay valid while it grows.
    ElementDef* def(int16_t assignType, int16_t size, int16_t notInBase = 0) {
        auto d = std::make_unique<ElementDef>();
        d->name = "e" + std::to_string(defs.size());
        d->assignType = assignType;
        d->setByteSize(size);
        d->notInBaseCount = notInBase;
        defs.push_back(std::move(d));
        return defs.back().get();
    }
    std::vector<std::unique_ptr<ElementDef>> defs;
};

TEST_F(SumDataSize, CountsAssignedOwnElementsAligned) {
    struct Case {
        std::string label;
        int16_t alignment;
        std::vector<ElementDef*> chain;
        int16_t offset;
        int16_t expected;
    };
    // An element starts at a multiple of its size, capped by the target's alignment. A word and a
    // long from offset 1 with alignment 4: 1 rises to 2, plus 2 is 4, plus 4 is 8. With alignment
    // 2, a byte and a long from 0: 1 rises to 2, plus 4 is 6. Assign type 0 and a non-zero
    // notInBaseCount add nothing.
    const std::vector<Case> cases = {
        {"all of assign type 0", 4, {def(0, 4), def(0, 2)}, 3, 3},
        {"byte then word aligned to 2", 2, {def(1, 1), def(1, 2)}, 0, 4},
        {"word then long aligned to 4", 4, {def(1, 2), def(1, 4)}, 1, 8},
        {"long aligned only to the target's 2", 2, {def(1, 1), def(1, 4)}, 0, 6},
        {"inherited element not counted", 4, {def(1, 4, 1), def(1, 1)}, 0, 1},
        {"byte never aligns", 4, {def(1, 1)}, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        languageSettings()->setAlignment(c.alignment);
        Modul holder("H", nullptr);
        for (ElementDef* d : c.chain) {
            holder.appendElement(std::make_unique<Element>(d, nullptr));
        }
        EXPECT_EQ(holder.getFirstElement()->sumDataSize(c.offset), c.expected);
    }
}

TEST_F(ModulPasses, NotInBaseCountRisesOverTheRestOfTheListAndFallsForOne) {
    ElementDef first;
    first.next = std::make_unique<ElementDef>();
    first.next->next = std::make_unique<ElementDef>();

    // Raising from the second definition gives 0, 1, 1; lowering touches that one alone, 0, 0, 1;
    // raising from the first then gives 1, 1, 2.
    first.next->incNotInBaseCount();
    first.next->decNotInBaseCount();
    first.incNotInBaseCount();

    EXPECT_EQ(first.notInBaseCount, 1);
    EXPECT_EQ(first.next->notInBaseCount, 1);
    EXPECT_EQ(first.next->next->notInBaseCount, 2);
}

} // namespace
