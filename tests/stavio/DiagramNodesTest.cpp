#include "DiagramFixture.h"

namespace {

using platform::Rect;

class DiagramNodes : public DiagramTest {};

TEST_F(DiagramNodes, AnXWithoutYCountsAsAStoredPositionWithTopMinusOne) {
    const int handle =
        build(parse(R"(<STATEMACHINE><STATE Name="S" x="10"/><STATE Name="T" x="12px" y=""/></STATEMACHINE>)"));
    Rect position;
    named(handle, u"S")->readPosition(position);
    EXPECT_EQ(position, (Rect{10, -1, -1, -1}));
    named(handle, u"T")->readPosition(position);
    EXPECT_EQ(position, (Rect{12, -1, -1, -1}));
    const Rect fresh = named(handle, u"S")->rect;
    EXPECT_EQ(fresh, (Rect{-1, -1, -1, -1}));
    EXPECT_EQ(stateHitTest2(handle, {-1, -1}), nullptr); // nothing drawn yet
}

TEST_F(DiagramNodes, StatesTakeTheirTextsHeightAndStackWithoutAStoredPlace) {
    const int handle = build(fixture("states.xml"));
    // The extent holds the last node's red frame, which reaches 2 pixels beyond its rectangle.
    EXPECT_EQ(draw(handle), (std::array<int, 2>{527, 386}));
    // Two entry texts and an exit text: (3 + 2) x 18 + 10; the title leaves 20 pixels at the top.
    EXPECT_EQ(named(handle, u"Idle")->rect, (Rect{0, 20, 150, 120}));
    // A stored height of 30 grows to show its one line: (1 + 2) x 18 + 10.
    EXPECT_EQ(named(handle, u"Run")->rect, (Rect{200, 320, 350, 384}));
    // The next unplaced node starts below the first.
    EXPECT_EQ(named(handle, u"Next")->rect, (Rect{0, 120, 150, 166}));
    const auto& ends = static_cast<StateMachineDiagram&>(root(handle)).endStates;
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0]->rect, (Rect{0, 166, 25, 191}));
    EXPECT_EQ(ends[1]->rect, (Rect{500, 30, 525, 55}));
    // Stacked: 100 + 46 + 25, and 25 for the end state placed without a size.
    EXPECT_EQ(run_.library().layoutCursor.y, 196);
}

TEST_F(DiagramNodes, TwoEndStatesBothAnswerToEndpointAndTheLastIsRegistered) {
    const DomElement& machine = fixture("states.xml");
    const int handle = build(machine);
    const auto& ends = static_cast<StateMachineDiagram&>(root(handle)).endStates;
    EXPECT_EQ(ends[0]->name, u"Endpoint");
    EXPECT_EQ(ends[1]->name, u"Endpoint");
    EXPECT_EQ(named(handle, u"Endpoint"), ends[1].get());
    EXPECT_EQ(findTracker(handle, &childAt(machine, {3})), ends[0].get());
}

TEST_F(DiagramNodes, TheFillTheDescriptionLineAndTheRuleAboveTheTexts) {
    const int handle = build(fixture("states.xml"));
    draw(handle);
    EXPECT_EQ(pixel(145, 100), platform::rgb(255, 0, 0)); // BkCol LRED
    EXPECT_EQ(pixel(300, 360), white);                    // no colour: the diagram's background
    // With a description the rule comes a line lower: name, "(waiting)", rule.
    EXPECT_EQ(pixel(140, 20 + 18 + 18 + 3), black);
    EXPECT_NE(pixel(140, 20 + 18 + 3), black);
    EXPECT_EQ(pixel(340, 320 + 18 + 3), black);
    // A state without texts has no rule.
    for (int y = 125; y < 165; ++y) {
        EXPECT_NE(pixel(140, y), black) << y;
    }
}

TEST_F(DiagramNodes, TheStateKindMarkerSitsOutsideTheTopLeftCorner) {
    const int handle = build(parse(R"(<STATEMACHINE>
        <STATE Name="K0" x="100" y="100" xe="250" ye="200"/>
        <STATE Name="K1" x="300" y="100" xe="450" ye="200" Type="1"/>
        <STATE Name="K2" x="500" y="100" xe="650" ye="200" Type="2"/>
        <STATE Name="K3" x="700" y="100" xe="850" ye="200" Type="3"/></STATEMACHINE>)"));
    draw(handle);
    struct Case {
        int left;
        bool disc;
        bool letters;
    };
    for (const Case c :
         {Case{100, false, false}, Case{300, true, false}, Case{500, true, true}, Case{700, true, true}}) {
        int blacks = 0;
        int whites = 0;
        for (int y = 120 - 11; y < 120 - 4; ++y) {
            for (int x = c.left - 11; x < c.left - 4; ++x) {
                blacks += pixel(x, y) == black;
                whites += pixel(x, y) == white;
            }
        }
        EXPECT_EQ(blacks > 0, c.disc) << c.left;
        EXPECT_EQ(whites > 0, c.letters || !c.disc) << c.left;
    }
}

TEST_F(DiagramNodes, UnitStatesShareTheirWidthAmongRegionsAndStretchForTheirTexts) {
    const int handle = build(fixture("unit-states.xml"));
    draw(handle);
    const auto& machine = static_cast<StateMachineDiagram&>(root(handle));
    ASSERT_EQ(machine.unitStates.size(), 3u);
    const UnitStateNode& three = *machine.unitStates[0];
    EXPECT_EQ(three.rect, (Rect{0, 20, 180, 366}));
    ASSERT_EQ(three.regions.size(), 3u);
    // Each region starts below the name's line and the rule, 60 pixels wide; the last keeps the
    // top that its name moved down, having no separator.
    EXPECT_EQ(three.regions[0]->rect, (Rect{0, 41, 60, 366}));
    EXPECT_EQ(three.regions[1]->rect, (Rect{60, 41, 120, 366}));
    EXPECT_EQ(three.regions[2]->rect, (Rect{120, 59, 180, 366}));
    // A region's children are placed below its name.
    EXPECT_EQ(named(handle, u"Deep")->rect, (Rect{65, 64, 110, 119}));

    const UnitStateNode& wide = *machine.unitStates[1];
    ASSERT_EQ(wide.regions.size(), 2u);
    EXPECT_EQ(wide.regions[0]->rect, (Rect{300, 41, 400, 366})); // its x only says that it is placed
    EXPECT_EQ(wide.regions[1]->rect, (Rect{400, 59, 490, 366}));
    EXPECT_EQ(wide.rect, (Rect{300, 20, 490, 366})); // widened to hold its regions

    const UnitStateNode& texts = *machine.unitStates[2];
    EXPECT_EQ(texts.rect, (Rect{600, 20, 780, 138})); // four texts: (4 + 2) x 18 + 10
}

TEST_F(DiagramNodes, RegionsAreSeparatedByDottedLinesButNotTheLast) {
    const int handle = build(fixture("unit-states.xml"));
    draw(handle);
    const auto dots = [this](int x) {
        int blacks = 0;
        for (int y = 200; y < 300; ++y) {
            blacks += pixel(x, y) == black;
        }
        return blacks;
    };
    EXPECT_GT(dots(60), 20);
    EXPECT_LT(dots(60), 80);
    EXPECT_GT(dots(120), 20);
    EXPECT_EQ(dots(178), 0); // no separator inside the right border
    EXPECT_GT(dots(400), 20);
    EXPECT_EQ(dots(485), 0);
}

TEST_F(DiagramNodes, TransitionsOfUnitStatesAreReadButNotThoseOfRegions) {
    const int handle = build(fixture("unit-states.xml"));
    const DiagramRoot& diagram = root(handle);
    ASSERT_EQ(diagram.links.size(), 1u);
    EXPECT_EQ(diagram.links[0]->desc, u"leave");
    EXPECT_EQ(diagram.links[0]->source, named(handle, u"Texts"));
    EXPECT_EQ(diagram.links[0]->target, named(handle, u"Three"));
}

TEST_F(DiagramNodes, AHitFindsTheDeepestNodeAndContainersAnswerForTheirOwnArea) {
    const int handle = build(fixture("unit-states.xml"));
    draw(handle);
    const auto& three = *static_cast<StateMachineDiagram&>(root(handle)).unitStates[0];
    EXPECT_EQ(stateHitTest2(handle, {80, 90}), named(handle, u"Deep"));
    EXPECT_EQ(stateHitTest2(handle, {30, 200}), three.regions[0].get());
    EXPECT_EQ(stateHitTest2(handle, {30, 30}), &three);
    EXPECT_EQ(stateHitTest2(handle, {180, 30}), nullptr); // the right edge is outside
    EXPECT_EQ(stateHitTest2(handle, {950, 950}), nullptr);
}

TEST_F(DiagramNodes, EntryAndExitPointsOfASubMachineAreRegisteredUnderItsName) {
    const int handle = build(fixture("sub-machine.xml"));
    ASSERT_NE(named(handle, u"Sub.In"), nullptr);
    EXPECT_EQ(named(handle, u"Sub.In")->smNodeType(), smEntryPoint);
    EXPECT_EQ(static_cast<ConnectionPointNode*>(named(handle, u"Sub.In"))->name, u"In");
    EXPECT_EQ(named(handle, u"In"), nullptr);
    EXPECT_EQ(named(handle, u"Sub.Out")->smNodeType(), smExitPoint);
}

TEST_F(DiagramNodes, PointsArePlacedByTheirStoredPlaceTheirOwnCornerOrTheNodeTheyName) {
    const int handle = build(fixture("sub-machine.xml"));
    draw(handle);
    // Without a stored place at the top: a fixed place, whatever the origin.
    EXPECT_EQ(named(handle, u"Top")->rect, (Rect{100, 10, 114, 24}));
    // A stored place without a size: a 14-pixel circle there, 46 pixels on the layout cursor.
    EXPECT_EQ(named(handle, u"Stop")->rect, (Rect{20, 50, 34, 64}));
    // Named after state A (300, 30, 450, 80): centred on its corner, or kept beside it.
    EXPECT_EQ(named(handle, u"A.side")->rect, (Rect{293, 23, 307, 37}));
    EXPECT_EQ(named(handle, u"A.far")->rect, (Rect{450, 30, 464, 76}));
    // Named after no node: placed as a point without a stored place.
    EXPECT_EQ(named(handle, u"Ghost.side")->rect, (Rect{100, 10, 114, 24}));
    // Each point with a stored place but no size pushed the cursor: Stop, A.far, Ghost.side.
    EXPECT_EQ(run_.library().layoutCursor.y, 3 * 46);
    // A sub-machine's own points sit on its border, 14-pixel circles.
    const Rect in = named(handle, u"Sub.In")->rect;
    EXPECT_EQ(in.width(), 14);
    EXPECT_EQ(in.top + 7, named(handle, u"Sub")->rect.top);
}

} // namespace
