/*
 * Checks how textual references are turned into modules and elements, starting from different
 * places in one tree. The fixture builds that tree with an array, a nested module, a hidden one
 * and a module pointer, and the tests resolve tables of texts against it. The lookups differ in
 * how they treat an index: at build time, at run time, or checked with a report. Links that find
 * nothing wait in the system object until its links are resolved; after that a miss is an error.
 * Reports are read back from the line sink and the message box.
 */
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An element whose current value the test sets.
class ValueElement : public Element {
public:
    // The settable value lets a test steer an index such as [$i] at run time.
    explicit ValueElement(const std::string& name) : Element(name, 2, nullptr) {}
    double getValue() override { return value; }
    double value = 0;
};

// Root (x, i)
//   A, A2, A3: an array of three (v each)
//   B (w, i) with C (deep, x)
//   G: global data, ArraySize 0 (hidden)
//   P: a module pointer (p)
class ModulResolution : public PlugInRunTest {
protected:
    ModulResolution() {
        x = add(root, "x");
        i = static_cast<ValueElement*>(root.appendElement(std::make_unique<ValueElement>("i")));
        // The instances are siblings named A, A2 and A3 with the indexes 0, 1 and 2, so A[1] means
        // the module named A2.
        for (int n = 0; n < 3; ++n) {
            Modul* a = child(root, n == 0 ? "A" : "A" + std::to_string(n + 1));
            a->arraySize = 3;
            a->instanceIndex = static_cast<int16_t>(n);
            v.push_back(add(*a, "v"));
            arrays.push_back(a);
        }
        b = child(root, "B");
        w = add(*b, "w");
        bi = add(*b, "i");
        c = child(*b, "C");
        deep = add(*c, "deep");
        deepX = add(*c, "x");
        Modul* g = child(root, "G");
        g->arraySize = 0;
        hidden = add(*g, "hidden");
        pointer = child(root, "P");
        pointer->smType = 3;
        p = add(*pointer, "p");
    }

    static Element* add(Modul& m, const std::string& name) {
        return m.appendElement(std::make_unique<Element>(name, 2, nullptr));
    }
    static Modul* child(Modul& m, const std::string& name) { return m.appendChild(std::make_unique<Modul>(name, &m)); }
    bool anyLineHas(const std::string& part) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    Modul root{"Root", nullptr};
    std::vector<Modul*> arrays;
    Modul* b = nullptr;
    Modul* c = nullptr;
    Modul* pointer = nullptr;
    Element* x = nullptr;
    ValueElement* i = nullptr;
    std::vector<Element*> v;
    Element* w = nullptr;
    Element* bi = nullptr;
    Element* deep = nullptr;
    Element* deepX = nullptr;
    Element* hidden = nullptr;
    Element* p = nullptr;
};

TEST_F(ModulResolution, ModulePathsFromAnywhere) {
    struct Case {
        Modul* from;
        std::string path;
        Modul* expected;
    };
    // An empty path and "this" mean the start module, "_\" goes up one level, and leading blanks,
    // a "$" and blanks inside brackets are skipped. An index past the array or an unclosed bracket
    // finds nothing, but an index on the plain module B is ignored.
    const Case cases[] = {
        {c, "", c},
        {c, "this", c},
        {c, "Root.A", arrays[0]},
        {c, "Root.B.C", c},
        {c, "  $Root.B", b},
        {c, "_\\C", c},
        {c, "_\\_\\A", arrays[0]},
        {&root, "A", arrays[0]},
        {&root, "A[0]", arrays[0]},
        {&root, "A[1]", arrays[1]},
        {&root, "A[ 2 ]", arrays[2]},
        {&root, "A[3]", nullptr},
        {&root, "A[2", nullptr},
        {&root, "B[2]", b},
        {&root, "Nowhere", nullptr},
        {&root, "B.Nowhere", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from->getName() + " / " + k.path);
        EXPECT_EQ(k.from->findModulByPath(k.path), k.expected);
    }
    // Unlike the path lookup above, this one refuses an index on a module that is no array.
    EXPECT_EQ(root.findArrayInstance("B[2]"), nullptr);
    EXPECT_EQ(root.findArrayInstance("A[1]"), arrays[1]);
}

// Sub-module names that repeat among siblings: the first in chain order answers a plain name,
// and an array's instance is the first of its name behind the array's first instance.
TEST(ModulPaths, RepeatedSiblingNamesResolveInChainOrder) {
    Modul root("Root", nullptr);
    const auto child = [&root](const std::string& name, int16_t arraySize) {
        Modul* m = root.appendChild(std::make_unique<Modul>(name, &root));
        m->arraySize = arraySize;
        return m;
    };
    // The order of these calls is the point of the test. D[1] looks for D2 behind D and so passes
    // over this earlier module of the same name, while the plain path D2 stops at it. D[2] would
    // need a D3 and finds nothing.
    Modul* plainD2 = child("D2", 1);
    Modul* d = child("D", 2);
    Modul* instanceD2 = child("D2", 2);
    Modul* firstE = child("E", 1);
    child("E", 1);
    struct Case {
        const char* path;
        Modul* expected;
    };
    const Case cases[] = {
        {"D2", plainD2}, {"D", d}, {"D[0]", d}, {"D[1]", instanceD2}, {"D[2]", nullptr}, {"E", firstE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(root.findModulByPath(k.path), k.expected);
    }
}

TEST_F(ModulResolution, ElementReferencesAtBuildAndRunTime) {
    i->value = 1;
    struct Case {
        Modul* from;
        std::string reference;
        Element* built;   // findElementRef
        Element* running; // findElementRefAtRuntime
        Modul* owner;     // of the run-time lookup
    };
    // With i = 1 the index [$i] means the second instance at run time, while the build-time lookup
    // settles for the first. An index that cannot be evaluated, such as [q], still gives the first
    // instance at build time but nothing at run time. The run-time lookup names no owner for a "~"
    // search, even when it finds the element.
    const Case cases[] = {
        {c, "Root.B.w", w, w, b},
        {&root, "A[2].v", v[2], v[2], arrays[2]},
        {&root, "$A[2].v", v[2], v[2], arrays[2]},
        {&root, "A[0].v", v[0], v[0], arrays[0]},
        {&root, "A.v", v[0], v[0], arrays[0]},
        // The "$" inside the brackets belongs to the index: the reference keeps its first character.
        {&root, "A[$i].v", v[0], v[1], arrays[1]},
        {&root, "$A.v", v[0], v[0], arrays[0]},
        {c, "_\\w", w, w, b},
        {c, "$_\\_\\x", x, x, &root},
        {c, "x", deepX, deepX, c},
        // A tree search finds the first element of the name in tree order from "Root".
        {c, "~x", x, x, nullptr},
        {&root, "$~deep", deep, deep, nullptr},
        {&root, "B.C.deep", deep, deep, c},
        {&root, "A[$nothing].v", v[0], nullptr, nullptr},
        {&root, "A[q].v", v[0], nullptr, nullptr},
        {&root, "Nowhere.v", nullptr, nullptr, nullptr},
        {&root, "_\\x", nullptr, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reference);
        EXPECT_EQ(k.from->findElementRef(k.reference), k.built);
        // The lookup also names the module that holds what it found, as a walk of the tree would.
        Modul* holder = &root;
        EXPECT_EQ(k.from->findElementRef(k.reference, &holder), k.built);
        // The holder started out as the root, so null after a miss shows that a failed lookup
        // overwrites it.
        EXPECT_EQ(holder, k.built ? root.findElementOwner(k.built) : nullptr);
        Modul* owner = nullptr;
        EXPECT_EQ(k.from->findElementRefAtRuntime(k.reference, &owner), k.running);
        EXPECT_EQ(owner, k.owner);
    }
    i->value = 2;
    EXPECT_EQ(root.findElementRefAtRuntime("A[$i].v", nullptr), v[2]);
}

TEST_F(ModulResolution, IndexedReferencesAreCheckedForTheCompilation) {
    struct Case {
        std::string reference;
        Element* expected;
        Modul* owner;
        bool reported;
    };
    // A result and a report do not exclude each other: an index that cannot be evaluated yields
    // the first instance and is reported as well. A valid $i gives that instance silently, and 5
    // lies outside the array and yields nothing.
    const Case cases[] = {
        {"A[2].v", v[2], arrays[2], false},       {"A[$i].v", v[0], arrays[0], false},
        {"$A[$i].v", v[0], arrays[0], false},     {"A[5].v", nullptr, nullptr, true},
        {"A[1].nothing", nullptr, nullptr, true}, {"A[$nothing].v", v[0], arrays[0], true},
        {"A[q].v", v[0], arrays[0], true},        {"B.w", w, b, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reference);
        lineSink->toolLines.clear();
        Modul* owner = nullptr;
        EXPECT_EQ(root.findElementRefIndexed(k.reference, &owner, "ctx"), k.expected);
        EXPECT_EQ(owner, k.owner);
        EXPECT_EQ(anyLineHas("Element " + k.reference + " nicht gefunden"), k.reported);
    }
    lineSink->toolLines.clear();
    EXPECT_EQ(root.findElementRefIndexed("A[2.v", nullptr, "ctx"), nullptr);
    EXPECT_TRUE(anyLineHas("Element A[2.v nicht gefunden"));
}

TEST_F(ModulResolution, DeepSearchesAndOwners) {
    int16_t viaPointer = 0;
    // The deep search passes over a module with array size 0 but does enter module pointers, and
    // says so through viaPointer; the tree search below finds the hidden element.
    EXPECT_EQ(root.findElementDeep("hidden", &viaPointer), nullptr);
    EXPECT_EQ(root.findElementInTree("hidden"), hidden);
    EXPECT_EQ(root.findElementDeep("w", &viaPointer), w);
    EXPECT_EQ(viaPointer, 0);
    EXPECT_EQ(root.findElementDeep("p", &viaPointer), p);
    EXPECT_EQ(viaPointer, 1);

    std::string path = "untouched";
    // The path search does not enter module pointers, and a miss leaves the caller's string alone.
    EXPECT_EQ(root.findElementPath("p", &path), nullptr);
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(root.findElementPath("deep", &path), deep);
    EXPECT_EQ(path, "B_C");

    int16_t smType = -1;
    EXPECT_EQ(root.findElementWithSmType("p", &smType), p);
    EXPECT_EQ(smType, 3);
    EXPECT_EQ(root.findElementWithSmType("hidden", &smType), hidden);
    EXPECT_EQ(smType, 0);

    std::string owner;
    EXPECT_EQ(c->findElementOutward("w", &owner), w);
    EXPECT_EQ(owner, "B");
    EXPECT_EQ(c->findElementOutward("nothing", &owner), nullptr);

    struct SmCase {
        Modul* from;
        std::string reference;
        int16_t expected;
    };
    // A reference that finds nothing gives 0, the same as an element in a plain module, so 0 does
    // not prove that the element exists.
    const SmCase smCases[] = {
        {&root, "P.p", 3}, {&root, "$~p", 3}, {c, "_\\_\\P.p", 3}, {&root, "x", 0}, {&root, "P.nothing", 0},
    };
    for (const SmCase& k : smCases) {
        SCOPED_TRACE(k.reference);
        EXPECT_EQ(k.from->getRefOwnerSmType(k.reference), k.expected);
    }

    int16_t inIndependent = 0;
    b->smType = 1;
    EXPECT_EQ(root.findModulByName("C", &inIndependent), c);
    EXPECT_EQ(inIndependent, 1);
    // P stands beside the array and not below it, so the search by name is not limited to the
    // start module's subtree.
    EXPECT_EQ(arrays[0]->findModulByName("P", &inIndependent), pointer);
    EXPECT_EQ(root.findModulByName("Nowhere", &inIndependent), nullptr);
    EXPECT_EQ(c->findModulByName("_\\_\\A2", &inIndependent), arrays[1]);
    EXPECT_EQ(c->findModulByName("_\\_\\" + std::string(40, 'x') + "_\\", &inIndependent), nullptr);
}

TEST_F(ModulResolution, LinksWaitWhileOpenAndEndTheRunOnceClosed) {
    struct Pending {
        Modul* modul;
        std::string reference;
        Element** slot;
    };
    runModel().system = std::make_unique<PlugInSystem>(u"Test");
    // This reference, the lambda and the date element belong to this system object. It is replaced
    // further down, so the later checks go through runModel().system again.
    PlugInSystem& system = *runModel().system;
    // The links the system object keeps, taken out of its chain in order.
    const auto pendingLinks = [&system] {
        std::vector<Pending> links;
        for (HelpElem* link = system.getFirstPendingLink(); link; link = link->getNext()) {
            links.push_back({link->getModul(), link->getReference(), link->getSlot()});
        }
        return links;
    };
    Element* date = &system.getActDate();
    struct Case {
        std::string reference;
        Element* bound;
        bool waits;
    };
    const Case cases[] = {
        {"ActDate", date, false},     {"w", w, false},
        {"C.deep", deep, false},      {"_\\x", x, false},
        {"ghost", nullptr, true},     {"C.ghost", nullptr, true},
        {"Nowhere.x", nullptr, true}, {"_\\ghost", nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reference);
        const std::size_t before = pendingLinks().size();
        // Starting from a bound element shows that a link left waiting sets the slot to null.
        Element* slot = w;
        // The result is 0 for bound and waiting links alike; just the slot and the pending chain
        // tell them apart.
        EXPECT_EQ(b->resolveElementLink(k.reference, "ctx", 7, &slot, 0, true), 0);
        EXPECT_EQ(slot, k.bound);
        const std::vector<Pending> pending = pendingLinks();
        ASSERT_EQ(pending.size(), before + (k.waits ? 1u : 0u));
        if (k.waits) {
            EXPECT_EQ(pending.back().modul, b);
            EXPECT_EQ(pending.back().reference, k.reference);
            // A waiting link keeps the asking module, the unchanged text and the address of the
            // caller's slot.
            EXPECT_EQ(pending.back().slot, &slot);
        }
    }
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
    // Formulas look up without waiting: they report an unbound name themselves.
    const std::size_t waiting = pendingLinks().size();
    EXPECT_EQ(c->findLinkTarget("_\\_\\x"), x);
    EXPECT_EQ(c->findLinkTarget("ActDate"), date);
    EXPECT_EQ(c->findLinkTarget("ghost"), nullptr);
    EXPECT_EQ(pendingLinks().size(), waiting);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);

    Element* slot = nullptr;
    EXPECT_EQ(b->resolveElementLink("ghost", "ctx", 7, &slot, 0, false), 0);
    // With false as the last argument the link still waits but carries no slot.
    EXPECT_EQ(pendingLinks().back().slot, nullptr);
    // The 1 in the fifth place makes the miss fatal at once, although this system object still
    // accepts waiting links: the result is -1 and the quit code 1.
    EXPECT_EQ(b->resolveElementLink("ghost", "ctx", 7, &slot, 1, false), -1);
    EXPECT_EQ(requestedQuitCode(), 1);

    // A system object whose links were all bound: from now on nothing waits.
    runModel().system = std::make_unique<PlugInSystem>(u"Closed");
    ASSERT_TRUE(runModel().system->resolvePendingLinks());
    struct Closed {
        std::string reference;
        std::u16string message;
    };
    // When the module part of a reference fails, the message names that module and not the
    // element.
    const Closed closedCases[] = {
        {"ghost", u"missing Element \"ghost\""},
        {"_\\ghost", u"missing Element \"_\\ghost\""},
        {"Nowhere.x", u"Modul Nowhere wurde nicht gefunden"},
    };
    for (const Closed& k : closedCases) {
        SCOPED_TRACE(k.reference);
        box.shown.clear();
        EXPECT_EQ(b->resolveElementLink(k.reference, "ctx", 7, &slot, 0, true), -1);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(runModel().system->getFirstPendingLink(), nullptr);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0], k.message);
    }
}

TEST_F(ModulResolution, CodeTextsFlagTheElementsTheyName) {
    struct Case {
        Modul* from;
        std::string text;
        std::vector<Element*> flagged;
        std::string message;
    };
    // An index that is no plain number flags the element in all three instances, and a "]" inside
    // quotes does not end the index. A missing index on an array, or [0] on a plain module, flags
    // an element but also gives a message; B[1].w flags nothing. Text behind the reference, such
    // as "+1", is not part of the name.
    const Case cases[] = {
        {&root, "$B.w = 1", {w}, ""},
        {&root, "$#*A[1].v", {v[1]}, ""},
        {&root, "A[0].v", {v[0]}, ""},
        {&root, "$~deep+1", {deep}, ""},
        {c, "$_\\_\\x", {x}, ""},
        {&root, "A[$i].v", {v[1], v[2], v[0]}, ""},
        {&root, "A[\"]\"].v", {v[1], v[2], v[0]}, ""},
        {&root, "A.v", {v[0]}, "Bitte geben Sie einen Index für das Array A an"},
        {&root, "B[0].w", {w}, "B ist kein Array"},
        {&root, "B[1].w", {}, ""},
        {&root, "x[3]", {x}, ""},
        {&root, "ghost", {}, ""},
        {&root, "Nowhere.x", {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        lineSink->toolLines.clear();
        // Flags left from the row before would spoil the comparison with exactly 0x10.
        for (Element* e : {x, static_cast<Element*>(i), w, deep, v[0], v[1], v[2]}) {
            e->clearUseFlags();
        }
        EXPECT_EQ(k.from->flagElementsInText(k.text, 0x10, "ctx"), static_cast<int>(k.flagged.size()));
        for (Element* e : k.flagged) {
            EXPECT_EQ(e->getUseFlags(), 0x10) << e->getName();
        }
        if (!k.message.empty()) {
            // The sink's lines hold Windows-1252 text, so the UTF-8 message with its umlaut has to
            // be converted before the search.
            EXPECT_TRUE(anyLineHas(platform::utf8ToWindows1252(k.message)));
        }
    }
    // The filter turns the element down, and an element turned down is not counted.
    EXPECT_EQ(root.flagElementsInText("B.w", 0x10, "ctx", [](Element*) { return false; }), 0);
}

} // namespace
