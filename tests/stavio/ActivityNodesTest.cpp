/*
 * Builds activity diagrams from XML and checks the node rectangles, code lines, colours, flows and
 * red frames that result. A test gets a handle from build and finds nodes by name or by their
 * index in the diagram's lists. Names and flow ends can be checked straight after build, while the
 * tests of places, flow origins and pixels call draw first. The run holds the stacking cursor,
 * which is read after a drawing.
 */
#include "DiagramFixture.h"

namespace {

using platform::Rect;

class ActivityNodes : public DiagramTest {
protected:
    // The cast is unchecked, so the handle must come from an ACTIVITY element; with a state
    // machine's handle the behaviour would be undefined.
    ActivityDiagram& activity(int handle) { return static_cast<ActivityDiagram&>(root(handle)); }
};

TEST_F(ActivityNodes, AnActionIsAsHighAsItsCodeAndStacksWithoutAStoredPlace) {
    const int handle = build(parse(R"(<ACTIVITY Name="A">
        <ACTION Name="Three"><CODE Desc="a"/><CODE Desc="b"/><CODE Desc="c"/></ACTION>
        <ACTION Name="Placed" x="300" y="100"/>
        <ACTION Name="Sized" x="500" y="100" xe="600" ye="130"/></ACTIVITY>)"));
    draw(handle);
    // Without x and y the action lands at the cursor's start. Its top is 20 because nodes lie 20
    // below their stored y, as 100 becomes 120 for the next two. Three code lines make it 100
    // high; an action without code gets 46.
    EXPECT_EQ(named(handle, u"Three")->rect, (Rect{0, 20, 150, 120}));
    EXPECT_EQ(named(handle, u"Placed")->rect, (Rect{300, 120, 450, 166}));
    EXPECT_EQ(named(handle, u"Sized")->rect, (Rect{500, 120, 600, 150})); // no minimum height
    // Placed counts although its x and y are stored, because its size is not; Sized, with both
    // corners stored, leaves the cursor alone.
    EXPECT_EQ(run_.library().layoutCursor.y, 100 + 46);
}

TEST_F(ActivityNodes, TheReadersTakeTheirTextsCodeAndFlows) {
    const int handle = build(fixture("activity.xml"));
    ActivityDiagram& diagram = activity(handle);
    // This has to stop the test on failure, since the indexing below would run out of bounds.
    ASSERT_EQ(diagram.actions.size(), 2u);
    const ActionNode& open = *diagram.actions[0];
    EXPECT_EQ(open.desc, u"valve");
    EXPECT_EQ(open.actionKind, 1);
    EXPECT_EQ(open.fillColour, 0x00FF00u);
    EXPECT_EQ(open.codeLines, (std::vector<std::u16string>{u"valve = 1;", u"timer = 0;", u"count++;"}));
    EXPECT_EQ(diagram.actions[1]->fillColour, diagram.bkColour);
    // The flow that START holds comes first, as the model holds it.
    std::vector<std::u16string> flows;
    for (const auto& flow : diagram.links) {
        flows.push_back(flow->desc);
        EXPECT_EQ(flow->actNodeType(), actFlow);
    }
    EXPECT_EQ(flows, (std::vector<std::u16string>{u"", u"down", u"up", u"test", u"yes"}));
    EXPECT_EQ(diagram.links[0]->source, named(handle, u"Start"));
    EXPECT_EQ(diagram.links[0]->target, named(handle, u"Open"));
    EXPECT_EQ(diagram.links[4]->source, named(handle, u"Full"));
}

TEST_F(ActivityNodes, FlowsReachTheLastEndAndStartAndEndHaveFixedNames) {
    const int handle = build(fixture("activity.xml"));
    ActivityDiagram& diagram = activity(handle);
    ASSERT_EQ(diagram.ends.size(), 2u);
    // Of the two ends the name leads to the later one, and the last flow points at that same node.
    EXPECT_EQ(named(handle, u"End"), diagram.ends[1].get());
    EXPECT_EQ(named(handle, u"Start"), diagram.starts[0].get());
    EXPECT_EQ(diagram.links[4]->target, diagram.ends[1].get());
}

// The model names an end by its Name when it has one, and reads the flows of starts and ends.
TEST_F(ActivityNodes, AnEndWithANameIsReachedByItAndTheFlowsOfStartsAndEndsAreRead) {
    const int handle = build(parse(R"(<ACTIVITY Name="A">
        <START><FLOW NewState="Work"/></START>
        <ACTION Name="Work"><FLOW NewState="Stopped"/><FLOW NewState="End"/></ACTION>
        <END Name="Stopped"><FLOW NewState="Work" Desc="again"/></END>
        <END/></ACTIVITY>)"));
    ActivityDiagram& diagram = activity(handle);
    ASSERT_EQ(diagram.ends.size(), 2u);
    EXPECT_EQ(named(handle, u"Stopped"), diagram.ends[0].get());
    EXPECT_EQ(named(handle, u"End"), diagram.ends[1].get());
    // The flows come in document order: Start to Work, Work to Stopped, Work to End, Stopped to
    // Work.
    ASSERT_EQ(diagram.links.size(), 4u);
    EXPECT_EQ(diagram.links[0]->source, diagram.starts[0].get());
    EXPECT_EQ(diagram.links[1]->target, diagram.ends[0].get());
    EXPECT_EQ(diagram.links[2]->target, diagram.ends[1].get());
    EXPECT_EQ(diagram.links[3]->source, diagram.ends[0].get());
    EXPECT_EQ(diagram.links[3]->target, named(handle, u"Work"));
}

TEST_F(ActivityNodes, FlowsBetweenTwoActionsRun20PixelsApartAndEndAtABranchsCorner) {
    const int handle = build(fixture("activity.xml"));
    draw(handle);
    ActivityDiagram& diagram = activity(handle);
    // Open (100, 80, 250, 180) over Check (110, 320, 260, 366): down 10 right, up 10 left.
    EXPECT_EQ(diagram.links[1]->originX - diagram.links[2]->originX, 20);
    // Check to the branch Full (400, 320, 440, 360): the flow ends at the diamond's left corner
    // (400, 340) unshifted, and starts 10 pixels down on Check's right edge (260, 352).
    EXPECT_EQ(diagram.links[3]->originX, (260 + 400) / 2);
    // The origin is the midpoint between the flow's two ends, here (330, 346).
    EXPECT_EQ(diagram.links[3]->originY, (352 + 340) / 2);
}

TEST_F(ActivityNodes, AllNodesStackInTheOrderTheyAreDrawn) {
    const int handle = build(fixture("activity.xml"));
    draw(handle);
    // Placed without a size: the actions (100 and 46), the branch (40), the connector, the start
    // and the two ends (25 each).
    EXPECT_EQ(run_.library().layoutCursor.y, 100 + 46 + 40 + 25 + 25 + 25 + 25);
    EXPECT_EQ(named(handle, u"Full")->rect, (Rect{400, 320, 440, 360}));
    EXPECT_EQ(named(handle, u"L1")->rect, (Rect{600, 320, 625, 345}));
}

TEST_F(ActivityNodes, AnActiveEndIsFramedLikeEveryOtherNode) {
    // One parsed tree serves both build and childAt, because the node to mark is given by the
    // address of its element; a second fixture call would yield other elements.
    const DomElement& element = fixture("activity.xml");
    const int handle = build(element);
    setActVisNode(handle, &childAt(element, {6}), 1); // the second END
    draw(handle);
    const Rect end = activity(handle).ends[1]->rect;
    // 12 is about half of the 25 pixel symbol, so the two probes hit the middle of the left and of
    // the top border.
    EXPECT_EQ(pixel(end.left, end.top + 12), red);
    EXPECT_EQ(pixel(end.left + 12, end.top), red);
}

} // namespace
