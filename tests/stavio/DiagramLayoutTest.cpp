// The layout that makes a diagram readable: stored places stretched until every node's drawing
// fits, the graph layout for diagrams without stored places (unit states around their children),
// and the extent of a drawing, which holds every node drawn at any depth.

#include "DiagramFixture.h"

#include "platform/Codec.h"
#include "stavio/diagram/Geometry.h"

#include <cmath>

#include <string>
#include <vector>

namespace {

using platform::Rect;

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class DiagramLayout : public DiagramTest {
protected:
    Rect rectOf(int handle, const std::u16string& name) {
        C_Tracker* node = named(handle, name);
        EXPECT_NE(node, nullptr);
        return node ? node->rect : Rect{};
    }
};

// Stored boxes smaller than what the actions draw: the places are stretched, the order kept, the
// symbols keep their size, and nothing overlaps.
TEST_F(DiagramLayout, StoredPlacesAreStretchedUntilEveryNodeFits) {
    const int handle = build(parse(R"(<ACTIVITY Name="Drain">
        <START x="20" y="10" xe="40" ye="30"><FLOW NewState="Check"/></START>
        <ACTION Name="Check" Desc="Noch nichts abgelassen" x="10" y="50" xe="90" ye="80">
          <CODE Desc="a"/><CODE Desc="b"/><FLOW NewState="Open"/></ACTION>
        <ACTION Name="Open" x="10" y="100" xe="90" ye="130"><FLOW NewState="End"/></ACTION>
        <END x="40" y="150" xe="60" ye="170"/></ACTIVITY>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    const auto size = draw(handle);
    const Rect check = rectOf(handle, u"Check");
    const Rect open = rectOf(handle, u"Open");
    const Rect end = rectOf(handle, u"End");
    const Rect start = rectOf(handle, u"Start");
    EXPECT_GE(check.height(), textBlockHeight(2));
    EXPECT_GE(check.width(), 150);
    EXPECT_GE(open.height(), textBlockHeight(0));
    EXPECT_EQ(end.width(), 25);
    EXPECT_EQ(end.height(), 25);
    EXPECT_LT(start.bottom, check.top);
    EXPECT_LT(check.bottom, open.top);
    EXPECT_LT(open.bottom, end.top);
    for (const Rect& r : {check, open, end, start}) {
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 20);
        EXPECT_LE(r.right, size[0]);
        EXPECT_LE(r.bottom, size[1]);
    }
}

// A unit state whose stored box leaves a stored child outside grows around it.
TEST_F(DiagramLayout, AUnitStateGrowsAroundItsStoredChildren) {
    const int handle = build(parse(R"(<MACHINE Name="Run">
        <UNITSTATE Name="Outer" x="20" y="20" xe="200" ye="120">
          <STATE Name="Below" x="10" y="300" xe="160" ye="346"/></UNITSTATE>
        <STATE Name="Beside" x="400" y="20" xe="550" ye="66"/></MACHINE>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    const auto size = draw(handle);
    const Rect outer = rectOf(handle, u"Outer");
    const Rect below = rectOf(handle, u"Below");
    EXPECT_TRUE(inside(below, outer));
    EXPECT_FALSE(overlap(outer, rectOf(handle, u"Beside")));
    EXPECT_LE(outer.bottom + 2, size[1]);
}

// Without stored places the machine is ranked along its transitions, its unit state holds its
// children below its texts, and no two nodes nor a label and a state lie on one another.
TEST_F(DiagramLayout, AMachineWithoutPlacesIsRankedAlongItsTransitionsWithUnitStatesAroundTheirChildren) {
    const int handle = build(parse(R"(<MACHINE Name="Run">
        <TRANSITION NewState="Idle" Desc="Anfang"/>
        <STATE Name="Idle"><ENTER Desc="x = 0"/><TRANSITION NewState="Work" Desc="Los" Cond="go"/></STATE>
        <UNITSTATE Name="Work" Desc="arbeitet"><ENTER Desc="n++"/>
          <STATE Name="Slow"><TRANSITION NewState="Fast"/><TRANSITION NewState="Slow" Desc="nochmal"/></STATE>
          <STATE Name="Fast"/>
          <TRANSITION NewState="Done" Desc="fertig"/></UNITSTATE>
        <STATE Name="Done"/></MACHINE>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    const auto size = draw(handle);
    const Rect idle = rectOf(handle, u"Idle");
    const Rect work = rectOf(handle, u"Work");
    const Rect slow = rectOf(handle, u"Slow");
    const Rect fast = rectOf(handle, u"Fast");
    const Rect done = rectOf(handle, u"Done");
    EXPECT_LT(idle.bottom, work.top);
    EXPECT_LT(work.bottom, done.top);
    EXPECT_LT(slow.bottom, fast.top);
    // Below the unit state's name, description, rule and text line.
    EXPECT_GE(slow.top, work.top + 18 + 18 + 6 + 18 + 3);
    EXPECT_TRUE(inside(slow, work));
    EXPECT_TRUE(inside(fast, work));
    for (const Rect& r : {idle, work, done}) {
        EXPECT_LE(r.right + 2, size[0]);
        EXPECT_LE(r.bottom + 2, size[1]);
    }
    EXPECT_FALSE(overlap(idle, work));
    EXPECT_FALSE(overlap(done, work));
    EXPECT_FALSE(overlap(slow, fast));
    for (const auto& link : root(handle).links) {
        for (const Rect& state : {idle, slow, fast, done}) {
            EXPECT_FALSE(overlap(link->rect, state)) << platform::utf16ToUtf8(link->desc);
        }
        EXPECT_LE(link->rect.right, size[0]);
        EXPECT_LE(link->rect.bottom, size[1]);
        // Nothing stands on the title tag.
        EXPECT_GE(link->rect.top, 30) << platform::utf16ToUtf8(link->desc);
    }
}

// The concurrent regions of a unit state lie side by side below its texts, each around its own
// children, all inside the unit state.
TEST_F(DiagramLayout, RegionsLieSideBySideInsideTheirUnitStateAroundTheirChildren) {
    const int handle = build(parse(R"(<MACHINE Name="P">
        <UNITSTATE Name="Par" Desc="beide">
          <CONCURREGION Name="Left"><STATE Name="L1"><TRANSITION NewState="L2"/></STATE><STATE Name="L2"/></CONCURREGION>
          <CONCURREGION Name="Right"><STATE Name="R1" Desc="ein recht langer Text"/></CONCURREGION></UNITSTATE>
        <STATE Name="Out"/></MACHINE>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    draw(handle);
    auto& machine = static_cast<StateMachineDiagram&>(root(handle));
    ASSERT_EQ(machine.unitStates.size(), 1u);
    const UnitStateNode& unit = *machine.unitStates[0];
    ASSERT_EQ(unit.regions.size(), 2u);
    const Rect left = unit.regions[0]->rect;
    const Rect right = unit.regions[1]->rect;
    const Rect par = rectOf(handle, u"Par");
    EXPECT_LE(left.right, right.left);
    EXPECT_GE(left.top, par.top + 18 + 18 + 3);
    for (const Rect& region : {left, right}) {
        EXPECT_TRUE(inside(region, par));
    }
    const Rect l1 = rectOf(handle, u"L1");
    const Rect l2 = rectOf(handle, u"L2");
    const Rect r1 = rectOf(handle, u"R1");
    EXPECT_TRUE(inside(l1, left));
    EXPECT_TRUE(inside(l2, left));
    EXPECT_TRUE(inside(r1, right));
    EXPECT_LT(l1.bottom, l2.top);
    EXPECT_FALSE(overlap(par, rectOf(handle, u"Out")));
}

// Without a layout the drawing follows the stored places; the extent still holds a child that
// its unit state's stored box leaves outside, and the red frame of an active one.
TEST_F(DiagramLayout, TheExtentHoldsEveryNodeDrawnAtAnyDepthAndItsFrame) {
    const DomElement& machine = parse(R"(<MACHINE Name="Run">
        <UNITSTATE Name="Outer" x="0" y="0" xe="180" ye="100">
          <STATE Name="Below" x="10" y="300" xe="160" ye="346"/></UNITSTATE></MACHINE>)");
    const int handle = build(machine);
    setActVisNode(handle, &childAt(machine, {0, 0}), 1);
    const auto size = draw(handle);
    const Rect below = rectOf(handle, u"Below");
    EXPECT_GT(below.bottom, rectOf(handle, u"Outer").bottom);
    EXPECT_EQ(size[1], below.bottom + 2);
    EXPECT_EQ(pixel(below.left + 20, below.bottom), red);
}

// A sub-machine with entry points met from above and from beside, an unused one, and exit points
// leading up and down, next to a choice whose guard is "else": each point is a circle centred on
// the top or bottom border, off the sub-machine's name, its own name outside the box; no point, no
// point's name and no label lies on another or on a state; every arrow into a point ends on its
// circle and no arrow ends on a label.
TEST_F(DiagramLayout, SubMachinePointsLieApartOnTheBorderOffTheNameAndTheLabels) {
    const int handle = build(parse(R"(<MACHINE Name="Run">
        <STATE Name="Idle"><TRANSITION NewState="Check" Desc="Start angefordert" Cond="$Mode &gt; 0"/></STATE>
        <CHOICE Name="Check" Desc="prüfen">
          <TRANSITION NewState="Work" Cond="$Faults == 0"/><TRANSITION NewState="Fault.In" Cond="else"/>
          <TRANSITION NewState="Fault.Again" Cond="retry"/></CHOICE>
        <STATE Name="Work"><TRANSITION NewState="Fault.Late" Desc="zu spät"/></STATE>
        <SUBMACHINE Name="Fault">
          <ENTRYPT Name="In"/><ENTRYPT Name="Again"/><ENTRYPT Name="Late"/><ENTRYPT Name="Unused"/>
          <EXITPT Name="Out"><TRANSITION NewState="Idle" Cond="1"/></EXITPT>
          <EXITPT Name="Done"><TRANSITION NewState="Finished" Desc="fertig"/></EXITPT></SUBMACHINE>
        <STATE Name="Finished"/></MACHINE>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    draw(handle);
    auto& machine = static_cast<StateMachineDiagram&>(root(handle));
    ASSERT_EQ(machine.subMachines.size(), 1u);
    const SubMachineNode& fault = *machine.subMachines[0];
    ASSERT_GT(fault.nameRect.width(), 0);

    struct Mark {
        std::string what;
        Rect rect;
    };
    std::vector<Mark> marks;
    for (const C_Tracker* node : listNodes(fault.entryPoints, fault.exitPoints)) {
        const auto& point = static_cast<const ConnectionPointNode&>(*node);
        const std::string name = platform::utf16ToUtf8(point.name);
        EXPECT_EQ(point.rect.width(), 14) << name;
        EXPECT_EQ(point.rect.height(), 14) << name;
        const int across = (point.rect.top + point.rect.bottom) / 2;
        EXPECT_TRUE(across == fault.rect.top || across == fault.rect.bottom) << name;
        EXPECT_TRUE(point.rect.left >= fault.rect.left && point.rect.right <= fault.rect.right) << name;
        EXPECT_FALSE(overlap(point.rect, fault.nameRect)) << name;
        EXPECT_GT(point.nameRect.width(), 0) << name;
        EXPECT_FALSE(overlap(point.nameRect, fault.rect)) << name;
        marks.push_back({name + " point", point.rect});
        marks.push_back({name + " name", point.nameRect});
    }
    for (const auto& link : machine.links) {
        const std::string what = platform::utf16ToUtf8(link->labelText());
        ASSERT_GE(link->drawnPath.size(), 2u) << what;
        if (link->target->smNodeType() == smEntryPoint) {
            const platform::Point end = link->drawnPath.back();
            const platform::Point centre = centreOf(link->target->rect);
            EXPECT_NEAR(std::hypot(end.x - centre.x, end.y - centre.y), 7.0, 1.5) << what;
        }
        if (link->rect.width() > 0) {
            marks.push_back({"label " + what, link->rect});
        }
    }
    for (const auto& link : machine.links) {
        const platform::Point end = link->drawnPath.back();
        for (const auto& other : machine.links) {
            const Rect& r = other->rect;
            EXPECT_FALSE(end.x > r.left && end.x < r.right && end.y > r.top && end.y < r.bottom)
                << platform::utf16ToUtf8(link->labelText()) << " ends on the label "
                << platform::utf16ToUtf8(other->labelText());
        }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            EXPECT_FALSE(overlap(marks[i].rect, marks[j].rect)) << marks[i].what << " on " << marks[j].what;
        }
        for (const std::u16string state : {u"Idle", u"Check", u"Work", u"Finished"}) {
            EXPECT_FALSE(overlap(marks[i].rect, rectOf(handle, state)))
                << marks[i].what << " on " << platform::utf16ToUtf8(state);
        }
    }
}

} // namespace
