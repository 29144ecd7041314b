/*
 * Tests the handle-based interface of the diagrams: building and rebuilding, marking active
 * elements, lookups, hit tests, cleanup and the text listing. A test gets a handle from a build,
 * passes it to free functions and then inspects the tree through root and named. State machines
 * and activities sit in separate lists, and the top bit of a handle tells them apart. Marks and
 * lookups go by an element's identity, so a test must pass elements of the tree it built from. Hit
 * tests on nodes need a draw first, because the layout gives the nodes their rectangles.
 */
#include "DiagramFixture.h"

#include "stavio/DiagramListing.h"

namespace {

using platform::Rect;

class DiagramRegistry : public DiagramTest {
protected:
    const DomElement& machine() { return fixture("states.xml"); }
    const DomElement& activity() { return fixture("activity.xml"); }
};

// The bits below the top one count from 1 within each kind, so the activity built in between takes
// no number from the state machines.
TEST_F(DiagramRegistry, StateMachinesAndActivitiesAreNumberedEachOnTheirOwn) {
    EXPECT_EQ(build(machine()), 1);
    EXPECT_EQ(build(activity()), static_cast<int>(0x80000001u));
    EXPECT_EQ(build(machine()), 2);
    EXPECT_EQ(build(activity()), static_cast<int>(0x80000002u));
}

TEST_F(DiagramRegistry, AHandleBeyondItsListOrOfNoEntryIsRefusedAndLeftAsItWas) {
    build(machine());
    build(machine());
    build(activity());
    struct Case {
        std::uint32_t number;
        bool activity;
    };
    // With two state machines and one activity, 3 and 0x80000002 lie one past their lists, and
    // 0x80000000 carries the activity bit with number 0. 0x80000001 names an existing activity but
    // comes with a state machine's element, so it is refused too.
    for (const Case c : {Case{3, false}, Case{0x80000001u, false}, Case{0xFFFFFFFFu, false}, Case{0x80000002u, true},
                         Case{0x80000000u, true}, Case{5, true}}) {
        int number = static_cast<int>(c.number);
        EXPECT_EQ(generateVisSM(&number, c.activity ? &activity() : &machine(), 0), -1) << std::hex << c.number;
        EXPECT_EQ(number, static_cast<int>(c.number));
    }
    EXPECT_EQ(run_.library().stateMachines.size(), 2u);
    EXPECT_EQ(run_.library().activities.size(), 1u);
    int number = 0;
    EXPECT_EQ(generateVisSM(&number, nullptr, 0), -1);
    EXPECT_EQ(number, 0);
}

// The element's kind picks the list, not the top bit: 1 together with an activity selects activity
// 1, and the number comes back as 0x80000001.
TEST_F(DiagramRegistry, AStateMachinesHandleWithAnActivityRebuildsThatActivity) {
    const int first = build(activity());
    int number = 1;
    EXPECT_EQ(generateVisSM(&number, &activity(), 0), 0);
    EXPECT_EQ(number, first);
    EXPECT_EQ(run_.library().activities.size(), 1u);
}

TEST_F(DiagramRegistry, ARebuildReadsAfreshButKeepsTheMarks) {
    const DomElement& element = machine();
    int handle = build(element);
    const DomElement& idle = childAt(element, {0});
    const DomElement& run = childAt(element, {1});
    setActVisNode(handle, &idle, 1);
    setActVisNode2(handle, &run);
    EXPECT_EQ(generateVisSM(&handle, &element, 0), 0);
    EXPECT_EQ(handle, 1);
    const DiagramRoot& rebuilt = root(handle);
    EXPECT_TRUE(rebuilt.isActive(&idle));
    EXPECT_EQ(rebuilt.activeNode, &idle);
    EXPECT_EQ(rebuilt.activeNode2, &run);
    EXPECT_EQ(named(handle, u"Idle")->nodeId, 2); // numbered anew from 2, the root being 0
    EXPECT_EQ(rebuilt.nodeId, 0);
}

TEST_F(DiagramRegistry, TheActiveSetHoldsAnElementOnce) {
    const DomElement& element = machine();
    const int handle = build(element);
    const DomElement& idle = childAt(element, {0});
    const DomElement& next = childAt(element, {2});
    setActVisNode(handle, &idle, 1);
    setActVisNode(handle, &idle, 1);
    EXPECT_EQ(root(handle).activeSet, (std::vector<const DomElement*>{&idle}));
    // A flag of 0 takes the element out of the set, yet the call still makes it the active node.
    setActVisNode(handle, &next, 0); // not in the set: only the active node changes
    EXPECT_EQ(root(handle).activeSet, (std::vector<const DomElement*>{&idle}));
    EXPECT_EQ(root(handle).activeNode, &next);
    EXPECT_TRUE(root(handle).isActive(&idle));
    // This empties the set but makes idle the active node again, in place of next. isActive
    // accepts either membership or being the active node.
    setActVisNode(handle, &idle, 0);
    EXPECT_TRUE(root(handle).activeSet.empty());
    EXPECT_TRUE(root(handle).isActive(&idle)); // still the active node
}

TEST_F(DiagramRegistry, LookupsFindNodesTransitionsAndTheRootByElement) {
    const DomElement& element = fixture("transitions.xml");
    const int handle = build(element);
    draw(handle);
    EXPECT_EQ(findTracker(handle, &childAt(element, {1})), named(handle, u"B"));
    // Links keep reading order, and five of them come before the first transition of B.
    EXPECT_EQ(findTracker(handle, &childAt(element, {1, 0})), root(handle).links[5].get());
    EXPECT_EQ(findTracker(handle, &element), &root(handle));
    const DiagramXmlElement& stranger = parse("<STATE/>");
    EXPECT_EQ(findTracker(handle, &stranger), nullptr);
}

TEST_F(DiagramRegistry, ALabelIsHitOnItsEdgesAndANodeOnlyInside) {
    const int handle = build(fixture("transitions.xml"));
    draw(handle);
    const TransitionNode& first = *root(handle).links[0];
    const Rect label = first.rect;
    // The label's right and bottom edges belong to it, so the first miss is at right + 1. A node's
    // right edge is already outside: A spans 100 to 250, so x = 100 hits and x = 250 misses.
    EXPECT_EQ(transHitTest2(handle, label.right, label.bottom), &first);
    EXPECT_EQ(transHitTest2(handle, label.left, label.top), &first);
    EXPECT_EQ(transHitTest2(handle, label.right + 1, label.bottom), nullptr);
    const C_Tracker* a = named(handle, u"A");
    EXPECT_EQ(stateHitTest2(handle, {a->rect.left, a->rect.top}), a);
    EXPECT_EQ(stateHitTest2(handle, {a->rect.right, a->rect.top}), nullptr);
}

TEST_F(DiagramRegistry, HandleZeroAndHandlesNeverGivenOutDoNothing) {
    const DomElement& element = machine();
    const int handle = build(element);
    // As an int, -5 has the top bit set, so it is looked up as a very high activity number.
    for (const int refused : {0, 7, -5, static_cast<int>(0x80000000u), static_cast<int>(0x80000009u)}) {
        // The odd start value reveals any write to the size by a refused draw.
        std::array<int, 2> size{-7, -7};
        drawVisSM(refused, &dc(), size.data(), 1);
        EXPECT_EQ(size, (std::array<int, 2>{-7, -7})) << refused;
        setActVisNode(refused, &element, 1);
        setActVisNode2(refused, &element);
        EXPECT_EQ(stateHitTest2(refused, {10, 30}), nullptr);
        EXPECT_EQ(findTracker(refused, &element), nullptr);
        EXPECT_EQ(transHitTest2(refused, 10, 30), nullptr);
    }
    // The one real diagram must stay unmarked, which shows that a refused handle does not fall
    // back to it.
    EXPECT_TRUE(root(handle).activeSet.empty());
    EXPECT_EQ(root(handle).activeNode2, nullptr);
    EXPECT_EQ(getStateRect(1, 2), (Rect{}));
    EXPECT_EQ(stateHitTest(), -1);
    SetZoomFactor(2.0);
    Get_dXY0(nullptr);
}

TEST_F(DiagramRegistry, AfterCleanupEveryHandleIsRefusedAndNothingIsFreedTwice) {
    const DomElement& element = machine();
    int handle = build(element);
    int activityHandle = build(activity());
    SMCleanup();
    EXPECT_EQ(diagramOf(handle), nullptr);
    std::array<int, 2> size{-7, -7};
    drawVisSM(handle, &dc(), size.data(), 1);
    EXPECT_EQ(size, (std::array<int, 2>{-7, -7}));
    EXPECT_EQ(stateHitTest2(handle, {10, 30}), nullptr);
    EXPECT_EQ(generateVisSM(&handle, &element, 0), -1);
    EXPECT_EQ(generateVisSM(&activityHandle, &activity(), 0), -1);
    SMCleanup();
    // Numbering continues across a cleanup: 1 was given out before, so the new diagram gets 2 and
    // a stale handle cannot reach it.
    EXPECT_EQ(build(element), 2); // a new diagram still gets a handle of its own
}

TEST_F(DiagramRegistry, AnUnknownRootIsReadAsAStateMachine) {
    const int handle = build(parse(R"(<MACHINE Name="M"><STATE Name="X"/><FOO/><TRANSITION NewState="X"/></MACHINE>)"));
    EXPECT_EQ(handle, 1);
    EXPECT_NE(named(handle, u"X"), nullptr);
    EXPECT_EQ(root(handle).links.size(), 1u);
    // The transition stands directly under the root, not inside a state, so it has no source.
    EXPECT_EQ(root(handle).links[0]->source, nullptr);
}

TEST_F(DiagramRegistry, TheListingShowsNodesLinksAndWhatAPointHits) {
    const int handle = build(fixture("unit-states.xml"));
    draw(handle);
    std::ostringstream out;
    EXPECT_TRUE(printDiagram(out, handle, platform::Point{80, 90}));
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), "DIAGRAM Plant handle=1 size=" + std::to_string(root(handle).maxX) +
                                                   "x" + std::to_string(root(handle).maxY));
    // Nesting shows as two spaces per level, and ids follow the tree downwards: Three is 2, its
    // first region 3, and Deep, inside the second region, 5.
    EXPECT_NE(text.find("\nUNITSTATE Three id=2 rect=0,20,180,366\n  CONCURREGION R1 id=3 rect=0,41,60,366\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n    STATE Deep id=5 rect=65,64,110,119\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTRANSITION from=Texts to=Three label="), std::string::npos) << text;
    EXPECT_NE(text.find(" desc=leave\nHIT STATE Deep\n"), std::string::npos) << text;
    std::ostringstream missed;
    printDiagram(missed, handle, platform::Point{990, 990});
    EXPECT_NE(missed.str().find("\nHIT -\n"), std::string::npos);
    std::ostringstream none;
    EXPECT_FALSE(printDiagram(none, 5));
    EXPECT_TRUE(none.str().empty());
    const int activityHandle = build(activity());
    std::ostringstream listed;
    printDiagram(listed, activityHandle);
    // The 32 characters end at the first letter of "size". An activity's handle is printed in
    // hexadecimal, a state machine's in decimal.
    EXPECT_EQ(listed.str().substr(0, 32), "DIAGRAM Fill handle=0x80000001 s");
}

} // namespace
