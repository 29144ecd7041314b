/*
 * Checks what the base class of visual objects does for a whole chain: freeing, counting, finding,
 * visibility, joined rectangles, and whether a call travels on to the next object or stops. Each
 * test builds a chain of small object kinds, calls an operation on one object, mostly the first,
 * and looks at the answer or at what arrived further back. An object owns the one behind it, so
 * the helper that builds a chain owns the first object and keeps plain pointers to the rest. The
 * last group collects the objects a surface shows, following full views into other surfaces and
 * adding up their offsets.
 */
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisFolder.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "support/TestView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using platform::Point;
using platform::Rect;

// Builds a chain the way a surface does: appending at the end only.
class Chain {
public:
    // Appends an object and returns a reference to it. The reference is taken before the pointer
    // is moved away, and it stays valid until the chain is released or destroyed, because each
    // object lives on the heap.
    template <class Kind, class... Args> Kind& add(Args&&... args) {
        auto object = std::make_unique<Kind>(std::forward<Args>(args)...);
        Kind& added = *object;
        // With a tail present, ownership goes to the last object; the very first object is held by
        // head_ itself.
        if (tail_) {
            tail_->setNext(std::move(object));
        } else {
            head_ = std::move(object);
        }
        tail_ = &added;
        objects.push_back(&added);
        return added;
    }
    VisObj* first() const { return head_.get(); }
    // Frees the whole chain through its first object.
    void release() {
        // Once the head is gone, tail_ and the listed pointers refer to freed objects. Clearing
        // both lets a later add() start a new chain at head_.
        head_.reset();
        tail_ = nullptr;
        objects.clear();
    }

    // Every object in chain order, not owned. The tests use the positions in this list as expected
    // answers.
    std::vector<VisObj*> objects;

private:
    // Owns the whole chain, since each object owns its successor. It also makes Chain movable but
    // not copyable, which is how probes() can return one; the plain pointers stay right after a
    // move because the objects themselves do not move.
    std::unique_ptr<VisObj> head_;
    VisObj* tail_ = nullptr;
};

// An object of any type number, with a rectangle; it answers the find operation of its type
// itself, the named ones only for its own name.
class Probe : public VisObj {
public:
    explicit Probe(int16_t type = VisType::Line, std::string name = {}, Rect rect = {})
        : type_(type), name_(std::move(name)), rect_(rect) {}

    int16_t getType() const override { return type_; }
    Rect getRect(const ViewState&) override { return rect_; }

    VisObj* findMenuBegin() override { return type_ == VisType::MenuBegin ? this : VisObj::findMenuBegin(); }
    VisObj* findFolder() override { return type_ == VisType::Folder ? this : VisObj::findFolder(); }
    VisObj* findDisplay() override { return type_ == VisType::Display ? this : VisObj::findDisplay(); }
    VisObj* findIconDisplay() override { return type_ == VisType::Icon ? this : VisObj::findIconDisplay(); }
    // A connection with another name does not end the search: the base class then asks the objects
    // behind it.
    VisObj* findConnection(std::string_view name) override {
        return type_ == VisType::SigCon && name == name_ ? this : VisObj::findConnection(name);
    }
    VisObj* findSigIcon(std::string_view name) override {
        return type_ == VisType::SigIcon && name == name_ ? this : VisObj::findSigIcon(name);
    }
    // An element field answers 0 at once. Other types take the base answer, which is that of the
    // rest of the chain and 1 at its end.
    int hasNoElemField() override { return type_ == VisType::Elem ? 0 : VisObj::hasNoElemField(); }

private:
    int16_t type_;
    std::string name_;
    Rect rect_;
};

// What the objects of a chain saw of their own destruction.
struct Destructions {
    // One counter per object, so an object freed twice and another one missed cannot cancel out in
    // a total.
    explicit Destructions(size_t objects) : count(objects, 0) {}
    std::vector<int> count; // per object
    // The stack addresses at which destructors ran: their spread shows how deeply they nested.
    std::uintptr_t lowest = UINTPTR_MAX;
    // Starting at the opposite extremes lets the first destructor set both bounds.
    std::uintptr_t highest = 0;
};

class Counted : public VisObj {
public:
    // Keeps a reference, so the Destructions must outlive the chain; the test declares it first.
    Counted(Destructions& seen, size_t index) : seen_(seen), index_(index) {}
    ~Counted() override {
        ++seen_.count[index_];
        // The address of a local variable tells how deep the stack is while this destructor runs.
        const int onStack = 0;
        const auto address = reinterpret_cast<std::uintptr_t>(&onStack);
        seen_.lowest = std::min(seen_.lowest, address);
        seen_.highest = std::max(seen_.highest, address);
    }

private:
    Destructions& seen_;
    size_t index_;
};

class MenuBegin : public VisObj {
public:
    int16_t getType() const override { return VisType::MenuBegin; }
    // Ignores the argument and restarts the count behind itself with 1, meaning inside a menu. A
    // menu begin with no object behind it counts 0.
    int16_t countMenuItems(int16_t) override { return getNext() ? getNext()->countMenuItems(1) : int16_t{0}; }
};

class MenuEnd : public VisObj {
public:
    int16_t getType() const override { return VisType::MenuEnd; }
    // Answers without asking the next object, so whatever follows the menu is not counted.
    int16_t countMenuItems(int16_t) override { return 0; }
};

// Stands for a module that the chain only passes on and never looks into.
alignas(std::max_align_t) char standInStorage[1];
// Tests compare this pointer by address to see that the module they passed in is the one that
// arrives.
Modul* standInModul() {
    return reinterpret_cast<Modul*>(standInStorage);
}

// An enter-action object: runs its actions, then lets the rest of the chain run theirs.
class EnterActions : public VisObj {
public:
    int16_t getType() const override { return VisType::ActionEnter; }
    // Notes the module first, then passes the call on. The answer of the rest is dropped: one
    // object with enter actions is enough for a 1, even if none follows.
    int runEnterActions(Modul* modul) override {
        runModules.push_back(modul);
        VisObj::runEnterActions(modul);
        return 1;
    }
    std::vector<Modul*> runModules;
};

// '(' opens a condition, ')' closes one, 'e' is an else.
class Condition : public VisObj {
public:
    explicit Condition(char kind) : kind_(kind) {}
    int16_t getType() const override { return VisType::Cond; }
    // Changes the depth, then lowers the minimum, then passes both on, so the objects behind
    // continue from this state. For ")(" the depth goes to -1 and back to 0 while the minimum
    // stays at -1, which shows a closing without an opening. An else changes neither value.
    void checkCondNesting(int16_t& depth, int16_t& minimum) override {
        if (kind_ == '(') {
            ++depth;
        } else if (kind_ == ')') {
            --depth;
        }
        minimum = std::min(minimum, depth);
        VisObj::checkCondNesting(depth, minimum);
    }

private:
    char kind_;
};

// Has two bases: VisObj makes it part of a chain, FullViewSource tells which surface it shows and
// where. A Probe of the type Full has the first only, which one of the cases below uses.
class FullView : public VisObj, public FullViewSource {
public:
    FullView(Surface* shown, Point offset) : shown_(shown), offset_(offset) {}
    int16_t getType() const override { return VisType::Full; }
    Surface* shownSurface() const override { return shown_; }
    Point shownOffset() const override { return offset_; }

private:
    // Not owned; null means that the view is not bound to a surface.
    Surface* shown_;
    Point offset_;
};

// Stands at the end of a chain: tells which operations reached it and answers 7 to every question.
class Recorder : public VisObj {
public:
    void getExtent(int16_t& cx, int16_t&) override { log("getExtent " + std::to_string(cx)); }
    void markUsed() override { log("markUsed"); }
    void resetBinDataOffset() override { log("resetBinDataOffset"); }
    void clearConnectionPending() override { log("clearConnectionPending"); }
    void halveCoordinates() override { log("halveCoordinates"); }
    void emitC(CodeWriter*) override { log("emitC"); }
    void emitCTable(CodeWriter*) override { log("emitCTable"); }
    void addTooltip(ViewState&, int16_t dx, int16_t dy) override {
        log("addTooltip " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void emitJava(JavaExport*) override { log("emitJava"); }
    void startChart() override { log("startChart"); }
    void stopChart() override { log("stopChart"); }
    void drawStatic(const DrawContext&) override { log("drawStatic"); }
    void bind(Modul*) override { log("bind"); }
    void drawConnections(const DrawContext&) override { log("drawConnections"); }
    void drawDynamic(const DrawContext&) override { log("drawDynamic"); }
    void update(const DrawContext&) override { log("update"); }
    void drawChart(const DrawContext&) override { log("drawChart"); }
    void activate(ViewState&) override { log("activate"); }
    void emitSignalIconCode(SignalCode*) override { log("emitSignalIconCode"); }
    void emitTempDecl(SignalCode*, std::string& text) override { log("emitTempDecl " + text); }
    void emitConnectionCode(SignalCode*, std::string& text, int32_t part) override {
        log("emitConnectionCode " + text + " " + std::to_string(part));
    }
    void registerElementUse(Modul*) override { log("registerElementUse"); }
    void diagram() override { log("diagram"); }
    void runExitActions(Modul* modul) override {
        // Logs whether the pointer is the expected one instead of its address, which would differ
        // from run to run.
        log(std::string("runExitActions ") + (modul == standInModul() ? "module" : "other"));
    }
    void bindEmbDisplay(EmbDisplay*) override { log("bindEmbDisplay"); }
    void setActiveNode(int32_t node, int32_t state) override {
        log("setActiveNode " + std::to_string(node) + " " + std::to_string(state));
    }
    void checkCondNesting(int16_t& depth, int16_t& minimum) override {
        log("checkCondNesting " + std::to_string(depth) + " " + std::to_string(minimum));
    }
    void check() override { log("check"); }
    void checkCondition() override { log("checkCondition"); }
    void setVisible(int visible) override { log("setVisible " + std::to_string(visible)); }
    void writeIfUnused(std::u16string& file) override { log("writeIfUnused " + platform::utf16ToUtf8(file)); }
    void markPrintSurface() override { log("markPrintSurface"); }
    void emitSignalFlow(SignalCode*, std::string& text) override { log("emitSignalFlow " + text); }
    void fitDiagram(CWnd*) override { log("fitDiagram"); }
    void resetState() override { log("resetState"); }
    void checkSurfaceKind(Surface*) override { log("checkSurfaceKind"); }

    // No base answer in the tests below is 7 (they are 0, 1 and -1), so a 7 proves that the
    // question came through to this object.
    int runEnterActions(Modul*) override { return 7; }
    int usesModuleName() override { return 7; }
    int usesSurfaceName() override { return 7; }
    int hasNoElemField() override { return 7; }
    int16_t countBarFields() override { return 7; }
    int16_t maxEditSelLength(Modul*) override { return 7; }
    int onInput(const DrawContext&, int32_t, int32_t, int32_t) override { return 7; }
    int getTempIndex() override { return 7; }
    int allowsEdit() override { return 7; }
    int isOperable() override { return 7; }
    int isClickable() override { return 7; }
    int16_t getType() const override { return 7; }

    std::vector<std::string> calls;

private:
    void log(std::string call) { calls.push_back(std::move(call)); }
};

// Builds a chain with one Probe per type number, in the given order. An empty list gives a chain
// whose first() is null.
Chain probes(const std::vector<int16_t>& types) {
    Chain chain;
    for (const int16_t type : types) {
        chain.add<Probe>(type);
    }
    return chain;
}

// Turns an answer into a position so that a failed comparison prints a readable number. A null
// pointer or an object of another chain gives -1.
int indexIn(const Chain& chain, const void* object) {
    for (size_t i = 0; i < chain.objects.size(); ++i) {
        if (chain.objects[i] == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// --- Construction and deletion --------------------------------------------------------------------

TEST(VisChainLifetime, NewObjectsStartShownAndOperableWithNothingWritten) {
    TestView testView;
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(std::make_unique<VisObj>());
    objects.push_back(std::make_unique<VisFolderEnd>());
    // Runs parallel to the objects above: the expected type of each, in the same order.
    const int16_t types[] = {0, VisType::FolderEnd};
    for (size_t i = 0; i < objects.size(); ++i) {
        VisObj& object = *objects[i];
        SCOPED_TRACE(types[i]);
        EXPECT_EQ(object.getType(), types[i]);
        EXPECT_EQ(object.getNext(), nullptr);
        EXPECT_EQ(object.getRotation(), 0);
        EXPECT_EQ(object.getOrigin(), "");
        EXPECT_EQ(object.getDid(), "");
        EXPECT_EQ(object.getVisible(), 1);
        EXPECT_EQ(object.getEnabled(), 1);
        EXPECT_EQ(object.getBinDataOffset(), -100);
        EXPECT_EQ(object.getRect(testView.state), Rect{});
        // The last visible flag starts at 0, so the first look sees a change.
        EXPECT_EQ(object.visibilityChanged(), 1);
    }
}

TEST(VisChainLifetime, DeletingTheFirstObjectFreesEveryObjectOnce) {
    // The longest chain makes nesting visible: at only 16 bytes of stack per object, 200,000
    // nested destructors would spread over 3.2 MB, far above the limit of 65536 bytes checked
    // below.
    for (const size_t length : {size_t{1}, size_t{3}, size_t{200'000}}) {
        SCOPED_TRACE(length);
        Destructions seen(length);
        Chain chain;
        for (size_t i = 0; i < length; ++i) {
            chain.add<Counted>(seen, i);
        }
        chain.release();
        // Counts the entries that are exactly 1, so an object that was missed or freed twice makes
        // the number fall short of the length.
        EXPECT_EQ(std::count(seen.count.begin(), seen.count.end(), 1), static_cast<std::ptrdiff_t>(length));
        // Freed one after another: the stack does not grow with the chain.
        EXPECT_LT(seen.highest - seen.lowest, 65536u);
    }
}

// --- Counts ----------------------------------------------------------------------------------------

TEST(VisChainCount, CountObjectsCountsFromTheAskedObjectToTheEnd) {
    // The lengths stay within the range of the int16_t that countObjects() returns.
    for (const size_t length : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
        SCOPED_TRACE(length);
        Chain chain = probes(std::vector<int16_t>(length, VisType::Text));
        EXPECT_EQ(chain.first()->countObjects(), static_cast<int16_t>(length));
        // The asked object counts itself, so the last one answers 1 and not 0.
        EXPECT_EQ(chain.objects.back()->countObjects(), 1);
    }
}

TEST(VisChainCount, CountMenuItemsCountsTheObjectsOfTheFirstMenu) {
    // 'B' menu begin, 'E' menu end, 'o' any other object.
    struct Case {
        const char* chain;
        int16_t inMenu;
        int16_t expected;
    };
    // In "oBoEoBooooE" asked with 0, the first object is outside a menu and adds nothing, the menu
    // begin starts the count, one object follows and the menu end stops it: 1. Asked with 1, the
    // first object counts too, which makes 2. The second menu is not reached in either case.
    const Case cases[] = {
        {"o", 0, 0},       {"ooo", 0, 0},   {"ooo", 1, 3},         {"BoooE", 0, 3},
        {"oBooEoo", 0, 2}, {"BEooo", 0, 0}, {"oBoEoBooooE", 0, 1}, {"oBoEoBooooE", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chain) + " asked with " + std::to_string(c.inMenu));
        Chain chain;
        for (const char* kind = c.chain; *kind; ++kind) {
            if (*kind == 'B') {
                chain.add<MenuBegin>();
            } else if (*kind == 'E') {
                chain.add<MenuEnd>();
            } else {
                chain.add<Probe>(VisType::Text);
            }
        }
        EXPECT_EQ(chain.first()->countMenuItems(c.inMenu), c.expected);
    }
}

// --- Look-ups --------------------------------------------------------------------------------------

struct FindCase {
    const char* operation;
    int16_t kind;
    // Returns a plain address, which lets look-ups with different result types share one table and
    // be compared by indexIn().
    std::function<const void*(VisObj&)> find;
};

// One entry per look-up that Probe can answer, with the type number it answers for. The two
// look-ups by name ask for "wanted".
std::vector<FindCase> findCases() {
    return {
        {"findMenuBegin", VisType::MenuBegin, [](VisObj& o) { return o.findMenuBegin(); }},
        {"findFolder", VisType::Folder, [](VisObj& o) { return o.findFolder(); }},
        {"findDisplay", VisType::Display, [](VisObj& o) { return o.findDisplay(); }},
        {"findIconDisplay", VisType::Icon, [](VisObj& o) { return o.findIconDisplay(); }},
        {"findConnection", VisType::SigCon, [](VisObj& o) { return o.findConnection("wanted"); }},
        {"findSigIcon", VisType::SigIcon, [](VisObj& o) { return o.findSigIcon("wanted"); }},
    };
}

TEST(VisChainFind, FindsNothingOnAChainWithoutTheKind) {
    Chain chain = probes({VisType::Line, VisType::Text, VisType::Elem, VisType::Rect, VisType::Card});
    for (const FindCase& c : findCases()) {
        EXPECT_EQ(c.find(*chain.first()), nullptr) << c.operation;
    }
    // Asked on its own because Probe does not override findMNum(), so the operation has no place
    // in the table.
    EXPECT_EQ(chain.first()->findMNum(), nullptr);
}

TEST(VisChainFind, FindsTheFirstMatchingObjectBehindTheAskedOne) {
    for (const FindCase& c : findCases()) {
        SCOPED_TRACE(c.operation);
        // Tells the look-ups by name from the rest: they must pass over the object called "other"
        // at index 1.
        const bool named = c.kind == VisType::SigCon || c.kind == VisType::SigIcon;
        Chain chain;
        chain.add<Probe>(VisType::Line);
        chain.add<Probe>(c.kind, "other");
        chain.add<Probe>(VisType::Text);
        chain.add<Probe>(c.kind, "wanted");
        chain.add<Probe>(c.kind, "wanted");
        // Starting from index 0, a named look-up gives 3, the first "wanted", and the others give
        // 1, the first of the kind. The duplicate at index 4 must not win in either case.
        EXPECT_EQ(indexIn(chain, c.find(*chain.first())), named ? 3 : 1);
        EXPECT_EQ(indexIn(chain, c.find(*chain.objects[2])), 3);
        // The search includes the asked object: index 4 finds itself although no object follows
        // it.
        EXPECT_EQ(indexIn(chain, c.find(*chain.objects[4])), 4);
    }
}

TEST(VisChainFind, HasNoElemFieldUntilAnElementFieldFollows) {
    struct Case {
        std::vector<int16_t> types;
        int expected;
    };
    // The last case has its element field in front: the asked object answers for itself before the
    // chain behind it matters.
    const Case cases[] = {
        {{VisType::Text}, 1},
        {{VisType::Text, VisType::Line, VisType::MNum}, 1},
        {{VisType::Elem}, 0},
        {{VisType::Text, VisType::Line, VisType::Elem}, 0},
        {{VisType::Elem, VisType::Text}, 0},
    };
    for (const Case& c : cases) {
        Chain chain = probes(c.types);
        EXPECT_EQ(chain.first()->hasNoElemField(), c.expected) << c.types.size();
    }
}

// --- Visibility ------------------------------------------------------------------------------------

TEST(VisChainVisibility, VisibilityChangedAnswersOnceAfterAChange) {
    struct Case {
        const char* name;
        bool lookedAtBefore; // the flags were brought in step before the changes
        std::vector<int> setTo;
        std::vector<int> answers;
    };
    // The object compares its state with the one before the latest setVisible(), not with the one
    // last looked at. So "hidden and shown" ends up visible as it began, yet answers 1, because
    // the state before the second call was hidden.
    const Case cases[] = {
        {"new object", false, {}, {1, 0}},
        {"nothing changed", true, {}, {0}},
        {"hidden", true, {0}, {1, 0}},
        {"shown again while shown", true, {1}, {0}},
        {"hidden and shown", true, {0, 1}, {1, 0}},
        // The second call takes the hidden state as the previous one.
        {"hidden twice", true, {0, 0}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisObj object;
        if (c.lookedAtBefore) {
            // The answer is not needed; the call brings the two flags in step, so that a new
            // object's first change does not show up in the answers below.
            object.visibilityChanged();
        }
        for (const int visible : c.setTo) {
            object.setVisible(visible);
            EXPECT_EQ(object.getVisible(), visible);
            // setVisible() also switches whether the object is enabled, to the same value.
            EXPECT_EQ(object.getEnabled(), visible);
        }
        // Asking uses the change up: where the first answer is 1, the second is 0.
        for (const int answer : c.answers) {
            EXPECT_EQ(object.visibilityChanged(), answer);
        }
    }
}

TEST(VisChainVisibility, SetVisibleConcernsTheAskedObjectOnly) {
    Chain chain = probes({VisType::Text, VisType::Text});
    // Unlike many operations on a chain, this one is not passed on, so the second object keeps
    // both of its flags.
    chain.first()->setVisible(0);
    EXPECT_EQ(chain.objects[1]->getVisible(), 1);
    EXPECT_EQ(chain.objects[1]->getEnabled(), 1);
}

TEST(VisChainVisibility, NextVisibleSkipsHiddenObjectsBehindTheAskedOne) {
    struct Case {
        const char* visible; // one digit per object
        int expected;        // index of the answer, -1 for none
    };
    // The asked object is left out of the search: "1" gives no answer although the object is
    // visible, and "0100" gives 1 although the asked object is hidden.
    const Case cases[] = {{"1", -1}, {"11", 1}, {"1001", 3}, {"1000", -1}, {"0011", 2}, {"0100", 1}};
    for (const Case& c : cases) {
        Chain chain;
        for (const char* v = c.visible; *v; ++v) {
            chain.add<Probe>(VisType::Text).setVisible(*v - '0');
        }
        EXPECT_EQ(indexIn(chain, chain.first()->nextVisible()), c.expected) << c.visible;
    }
}

// --- Chain-wide state and results ------------------------------------------------------------------

TEST(VisChainOperations, ResetBinDataOffsetClearsTheAskedObjectAndTheRest) {
    Chain chain = probes({VisType::Text, VisType::Line, VisType::Elem, VisType::Rect});
    for (size_t i = 0; i < chain.objects.size(); ++i) {
        // Each object gets a different offset, 5 to 8, so a value that survives the reset can be
        // traced to its object.
        chain.objects[i]->setBinDataOffset(static_cast<int32_t>(5 + i));
    }
    // Starts at the second object to show that the reset runs towards the end and not back: the
    // first one keeps its 5.
    chain.objects[1]->resetBinDataOffset();
    EXPECT_EQ(chain.objects[0]->getBinDataOffset(), 5);
    for (size_t i = 1; i < chain.objects.size(); ++i) {
        EXPECT_EQ(chain.objects[i]->getBinDataOffset(), VisObj::noBinData) << i;
    }
}

TEST(VisChainOperations, AbsRectJoinsTheRectanglesOfTheChain) {
    TestView testView;
    struct Case {
        const char* name;
        std::vector<Rect> rects; // left, top, right, bottom with top the larger y
        Rect expected;
    };
    // A rectangle without width and height counts as a point and drops out of the join. In "points
    // add nothing" two real ones remain: the smaller left is 5, the larger top 50, the larger
    // right 30 and the smaller bottom -10. If there are points only, the last one is the result.
    // In "joined from the end", joining the first two first would give the point {3, 0, 3, 0},
    // which would drop out and leave {10, 20, 12, 15}.
    const Case cases[] = {
        {"one object", {{0, 10, 20, 0}}, {0, 10, 20, 0}},
        {"only points", {{3, 3, 3, 3}}, {3, 3, 3, 3}},
        {"the last point", {{0, 0, 0, 0}, {5, 5, 5, 5}}, {5, 5, 5, 5}},
        {"points add nothing",
         {{0, 0, 0, 0}, {10, 50, 30, 20}, {0, 0, 0, 0}, {5, 40, 15, -10}, {7, 7, 7, 7}},
         {5, 50, 30, -10}},
        // From the end: the last two join first, so the swapped first two never meet as a point.
        {"joined from the end", {{5, 0, 3, 0}, {3, 0, 2, 0}, {10, 20, 12, 15}}, {3, 20, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        for (const Rect& rect : c.rects) {
            chain.add<Probe>(VisType::Rect, "", rect);
        }
        EXPECT_EQ(chain.first()->getAbsRect(testView.state), c.expected);
    }
}

TEST(VisChainOperations, EnterActionsRunAlongTheChainAndAnswerWhetherAnyRan) {
    struct Case {
        const char* chain; // 'a' enter actions, 'o' another object
        int expected;
    };
    // "oaoa" starts with an object that has no actions and holds two that have: both must run, and
    // the answer must come back through the first.
    const Case cases[] = {{"o", 0}, {"ooo", 0}, {"a", 1}, {"oaoa", 1}, {"aoo", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        Chain chain;
        std::vector<EnterActions*> enters;
        for (const char* kind = c.chain; *kind; ++kind) {
            if (*kind == 'a') {
                enters.push_back(&chain.add<EnterActions>());
            } else {
                chain.add<Probe>(VisType::Text);
            }
        }
        EXPECT_EQ(chain.first()->runEnterActions(standInModul()), c.expected);
        for (const EnterActions* enter : enters) {
            // Comparing with a list of one element checks the number of runs as well as the
            // module.
            EXPECT_EQ(enter->runModules, std::vector<Modul*>{standInModul()});
        }
    }
}

TEST(VisChainOperations, CondNestingCountsOpeningsAndClosingsAndKeepsTheLowestDepth) {
    struct Case {
        const char* conditions; // '(' IF, ')' ENDIF, 'e' ELSE, 'o' another object
        int16_t depth;
        int16_t minimum;
    };
    // In "(()))((" the depth goes 1, 2, 1, 0, -1, 0, 1, so it ends at 1 with a minimum of -1. In
    // "((o)" it never falls below the starting 0, so the minimum stays 0 and the depth of 1 shows
    // the missing closing.
    const Case cases[] = {
        {"o", 0, 0}, {"o(o)", 0, 0}, {"((o)", 1, 0}, {")(", 0, -1}, {"(e)", 0, 0}, {"())", -1, -1}, {"(()))((", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditions);
        Chain chain;
        // The asked object is a plain one, so the base class has to pass both values on before any
        // condition is seen.
        chain.add<Probe>(VisType::Text);
        for (const char* kind = c.conditions; *kind; ++kind) {
            if (*kind == 'o') {
                chain.add<Probe>(VisType::Text);
            } else {
                chain.add<Condition>(*kind);
            }
        }
        // The caller supplies both starting values; the chain only continues from them.
        int16_t depth = 0;
        int16_t minimum = 0;
        chain.first()->checkCondNesting(depth, minimum);
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(minimum, c.minimum);
    }
}

TEST(VisChainOperations, QuestionsPassOnOrGiveTheBaseAnswer) {
    TestView testView;
    struct Case {
        const char* operation;
        std::function<int(VisObj&)> ask;
        // True if a plain object hands the question to the next one, false if it answers for
        // itself.
        bool forwards;
        int baseAnswer;
    };
    // Base answers are not all 0: a chain without element fields says 1 to hasNoElemField(), an
    // object without a temporary says -1 to getTempIndex(), and editing is allowed unless a kind
    // objects.
    const Case cases[] = {
        {"runEnterActions", [](VisObj& o) { return o.runEnterActions(nullptr); }, true, 0},
        {"usesModuleName", [](VisObj& o) { return o.usesModuleName(); }, true, 0},
        {"usesSurfaceName", [](VisObj& o) { return o.usesSurfaceName(); }, true, 0},
        {"hasNoElemField", [](VisObj& o) { return o.hasNoElemField(); }, true, 1},
        {"countBarFields", [](VisObj& o) { return o.countBarFields(); }, true, 0},
        {"maxEditSelLength", [](VisObj& o) { return o.maxEditSelLength(0); }, true, 0},
        {"onInput", [&](VisObj& o) { return o.onInput(testView.input(), 1, 2, 1); }, false, 0},
        {"getTempIndex", [](VisObj& o) { return o.getTempIndex(); }, false, -1},
        {"allowsEdit", [](VisObj& o) { return o.allowsEdit(); }, false, 1},
        {"isOperable", [](VisObj& o) { return o.isOperable(); }, false, 0},
        {"isClickable", [](VisObj& o) { return o.isClickable(); }, false, 0},
        {"getType", [](VisObj& o) { return int{o.getType()}; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        VisObj alone;
        // An object with nothing behind it has to give the base answer for forwarded questions
        // too.
        EXPECT_EQ(c.ask(alone), c.baseAnswer);
        Chain chain;
        // Two plain objects stand before the Recorder, so a question must be passed on twice to
        // reach it.
        chain.add<VisObj>();
        chain.add<VisObj>();
        chain.add<Recorder>();
        EXPECT_EQ(c.ask(*chain.first()), c.forwards ? 7 : c.baseAnswer);
    }
}

TEST(VisChainOperations, TextAndObjectQuestionsGiveTheBaseAnswer) {
    TestView testView;
    Chain chain;
    chain.add<VisObj>();
    chain.add<Recorder>();
    VisObj& first = *chain.first();
    // Without an object that knows the other end, the name that was handed in comes back.
    EXPECT_EQ(first.getOtherEnd("Pump.out"), "Pump.out");
    EXPECT_EQ(first.getTempName(), "");
    EXPECT_EQ(first.getModul(), nullptr);
    EXPECT_EQ(first.getRect(testView.state), Rect{});
}

TEST(VisChainOperations, ActionsPassOnOrStopAtTheAskedObject) {
    TestView testView;
    // The drawing calls need a device context to be made at all. The bitmap is declared before the
    // context that draws on it, so it is destroyed after it.
    platform::Bitmap bitmap = platform::Bitmap::create(4, 4).bitmap;
    platform::Dc dc(bitmap);
    // Handed over by reference in the calls below; the "t" turns up in the record if the text
    // arrives unchanged.
    std::string text = "t";
    std::u16string wideText = u"t";
    struct Case {
        std::function<void(VisObj&)> call;
        std::string reached; // what the end of the chain records; empty when the call stops
    };
    // An empty second member marks an operation that a plain object keeps to itself. Null pointers
    // will do as arguments for many entries, because the plain objects and the Recorder do not
    // look into them.
    const Case cases[] = {
        {[](VisObj& o) {
             int16_t cx = 4, cy = 5;
             o.getExtent(cx, cy);
         },
         "getExtent 4"},
        {[](VisObj& o) { o.markUsed(); }, "markUsed"},
        {[](VisObj& o) { o.resetBinDataOffset(); }, "resetBinDataOffset"},
        {[](VisObj& o) { o.clearConnectionPending(); }, ""},
        {[](VisObj& o) { o.halveCoordinates(); }, "halveCoordinates"},
        {[](VisObj& o) { o.emitC(nullptr); }, "emitC"},
        {[](VisObj& o) { o.emitCTable(nullptr); }, "emitCTable"},
        {[&](VisObj& o) { o.addTooltip(testView.state, 3, -4); }, "addTooltip 3 -4"},
        {[](VisObj& o) { o.emitJava(nullptr); }, ""},
        {[](VisObj& o) { o.startChart(); }, ""},
        {[](VisObj& o) { o.stopChart(); }, ""},
        {[&](VisObj& o) { o.drawStatic(testView.on(dc)); }, ""},
        {[](VisObj& o) { o.bind(nullptr); }, "bind"},
        {[&](VisObj& o) { o.drawConnections(testView.on(dc)); }, "drawConnections"},
        {[&](VisObj& o) { o.drawDynamic(testView.on(dc)); }, ""},
        {[&](VisObj& o) { o.update(testView.on(dc)); }, ""},
        {[&](VisObj& o) { o.drawChart(testView.on(dc)); }, ""},
        {[&](VisObj& o) { o.activate(testView.state); }, ""},
        {[](VisObj& o) { o.emitSignalIconCode(nullptr); }, ""},
        {[&](VisObj& o) { o.emitTempDecl(nullptr, text); }, ""},
        {[&](VisObj& o) { o.emitConnectionCode(nullptr, text, 2); }, ""},
        {[](VisObj& o) { o.registerElementUse(nullptr); }, "registerElementUse"},
        {[](VisObj& o) { o.diagram(); }, "diagram"},
        {[](VisObj& o) { o.runExitActions(standInModul()); }, "runExitActions module"},
        {[](VisObj& o) { o.bindEmbDisplay(nullptr); }, "bindEmbDisplay"},
        {[](VisObj& o) { o.setActiveNode(1, 2); }, ""},
        {[](VisObj& o) {
             // Values other than the usual 0 show that plain objects pass on depth and minimum as
             // they received them.
             int16_t depth = 2, minimum = -1;
             o.checkCondNesting(depth, minimum);
         },
         "checkCondNesting 2 -1"},
        {[](VisObj& o) { o.check(); }, "check"},
        {[](VisObj& o) { o.checkCondition(); }, "checkCondition"},
        {[](VisObj& o) { o.setVisible(0); }, ""},
        {[&](VisObj& o) { o.writeIfUnused(wideText); }, "writeIfUnused t"},
        {[](VisObj& o) { o.markPrintSurface(); }, "markPrintSurface"},
        {[&](VisObj& o) { o.emitSignalFlow(nullptr, text); }, "emitSignalFlow t"},
        {[](VisObj& o) { o.fitDiagram(nullptr); }, "fitDiagram"},
        {[](VisObj& o) { o.resetState(); }, "resetState"},
        {[](VisObj& o) { o.checkSurfaceKind(nullptr); }, "checkSurfaceKind"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The entries have no names, so a failure is traced by the position of its entry in the
        // table.
        SCOPED_TRACE(i);
        Chain chain;
        chain.add<VisObj>();
        chain.add<VisObj>();
        Recorder& end = chain.add<Recorder>();
        cases[i].call(*chain.first());
        // A call that stops must leave an empty list, not a list that holds one empty string.
        const std::vector<std::string> expected =
            cases[i].reached.empty() ? std::vector<std::string>{} : std::vector<std::string>{cases[i].reached};
        // Comparing the whole list also notices a call that arrives twice or sets off another
        // operation.
        EXPECT_EQ(end.calls, expected);
    }
}

// --- The objects a view shows ----------------------------------------------------------------------

// Surfaces with their chains, and the first-object look-up that the collection asks.
struct Surfaces {
    Surface& add() {
        // Surfaces are held by pointer, so a reference from add() stays valid when the vector
        // grows. The map below relies on this too, as its keys are the surfaces' addresses.
        surfaces.push_back(std::make_unique<Surface>(Surface::SURFACE_VIS));
        return *surfaces.back();
    }
    // Creates an empty chain the first time a surface is asked for. References to map entries
    // survive later insertions, so a test can hold several chains at once.
    Chain& chainOf(const Surface& surface) { return chains[&surface]; }
    // The returned function refers to this object and must not be used after it is gone. A surface
    // without a chain gives null, as does one whose chain is still empty.
    FirstVisObjOf firstObjectOf() {
        return [this](const Surface& surface) {
            // Uses find() because operator[] would add a chain for each surface that is merely
            // looked up.
            const auto it = chains.find(&surface);
            return it == chains.end() ? nullptr : it->second.first();
        };
    }

    std::vector<std::unique_ptr<Surface>> surfaces;
    std::map<const Surface*, Chain> chains;
};

using Entry = std::tuple<const VisObj*, int32_t, int32_t>;

// Turns the entries into tuples, which can be compared as a whole list with ==.
std::vector<Entry> entriesOf(const std::vector<VisObjOfSurface>& list) {
    std::vector<Entry> entries;
    for (const VisObjOfSurface& entry : list) {
        entries.emplace_back(entry.object, entry.offsetX, entry.offsetY);
    }
    return entries;
}

TEST(VisChainView, NestedFullViewsGiveTheirObjectsWithTheSummedOffsets) {
    Surfaces s;
    Surface& outer = s.add();
    Surface& middle = s.add();
    Surface& inner = s.add();
    Chain& outerChain = s.chainOf(outer);
    Chain& middleChain = s.chainOf(middle);
    Chain& innerChain = s.chainOf(inner);
    VisObj& a = outerChain.add<Probe>(VisType::Line);
    // The view sits between two plain objects, so the expected order shows that the shown
    // surface's objects take its place in the list.
    outerChain.add<FullView>(&middle, Point{10, 20});
    VisObj& b = outerChain.add<Probe>(VisType::Text);
    VisObj& c = middleChain.add<Probe>(VisType::Rect);
    middleChain.add<FullView>(&inner, Point{100, -200});
    VisObj& d = middleChain.add<Probe>(VisType::Elem);
    VisObj& e = innerChain.add<Probe>(VisType::Circ);
    VisObj& f = innerChain.add<Probe>(VisType::Text);

    std::vector<VisObjOfSurface> list;
    collectVisObjsOfSurface(outer, s.firstObjectOf(), list);

    // The inner objects carry both offsets: 10 + 100 = 110 and 20 - 200 = -180. After the nested
    // view the offset falls back to that of the middle surface for d, and to 0 for b. The views
    // themselves have no entry.
    const std::vector<Entry> expected = {
        {&a, 0, 0}, {&c, 10, 20}, {&e, 110, -180}, {&f, 110, -180}, {&d, 10, 20}, {&b, 0, 0},
    };
    EXPECT_EQ(entriesOf(list), expected);
}

TEST(VisChainView, FullViewsThatShowNothingAddNothing) {
    struct Case {
        const char* name;
        // Adds to the outer surface's chain, between two plain objects, a full view that shows nothing.
        std::function<void(Surfaces&, Surface& outer)> addFullView;
    };
    const Case cases[] = {
        {"no full-view source", [](Surfaces& s, Surface& outer) { s.chainOf(outer).add<Probe>(VisType::Full); }},
        {"not bound",
         [](Surfaces& s, Surface& outer) {
             s.chainOf(outer).add<FullView>(nullptr, Point{5, 5});
         }},
        {"empty surface",
         [](Surfaces& s, Surface& outer) {
             // The new surface gets no chain, so the look-up answers null for it.
             s.chainOf(outer).add<FullView>(&s.add(), Point{5, 5});
         }},
        {"its own surface",
         [](Surfaces& s, Surface& outer) {
             // Following this view would lead back into the chain being collected, without end.
             s.chainOf(outer).add<FullView>(&outer, Point{5, 5});
         }},
        {"a surface that shows this one",
         [](Surfaces& s, Surface& outer) {
             // Here the way back takes two steps, from outer to other and to outer again, so
             // comparing a view with its own surface alone would not stop it. The other surface
             // holds nothing but that view and thus adds no entry.
             Surface& other = s.add();
             s.chainOf(other).add<FullView>(&outer, Point{1, 1});
             s.chainOf(outer).add<FullView>(&other, Point{5, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surfaces s;
        Surface& outer = s.add();
        VisObj& before = s.chainOf(outer).add<Probe>(VisType::Line);
        c.addFullView(s, outer);
        // Added behind the view, so its entry proves that collecting goes on after a view that
        // shows nothing, and that its offset of 5 or 1 is not kept.
        VisObj& after = s.chainOf(outer).add<Probe>(VisType::Text);

        std::vector<VisObjOfSurface> list;
        collectVisObjsOfSurface(outer, s.firstObjectOf(), list);
        EXPECT_EQ(entriesOf(list), (std::vector<Entry>{{&before, 0, 0}, {&after, 0, 0}}));
    }
}

TEST(VisChainView, EntriesGoBehindThoseAlreadyListed) {
    Surfaces s;
    Surface& empty = s.add();
    Surface& shown = s.add();
    VisObj& object = s.chainOf(shown).add<Probe>(VisType::Text);
    VisObj listed;

    // The list starts with an entry of its own, offsets included, which both calls must leave in
    // front and unchanged.
    std::vector<VisObjOfSurface> list{{&listed, 1, 2}};
    // A surface without a chain neither adds to the list nor clears it.
    collectVisObjsOfSurface(empty, s.firstObjectOf(), list);
    collectVisObjsOfSurface(shown, s.firstObjectOf(), list);
    EXPECT_EQ(entriesOf(list), (std::vector<Entry>{{&listed, 1, 2}, {&object, 0, 0}}));
}

} // namespace
