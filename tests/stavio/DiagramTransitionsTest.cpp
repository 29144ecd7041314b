#include "DiagramFixture.h"

#include "stavio/diagram/Geometry.h"

#include <cmath>

namespace {

using platform::Rect;

class DiagramTransitions : public DiagramTest {
protected:
    // The transition of the diagram described `desc`.
    TransitionNode& link(int handle, std::u16string_view desc) {
        for (const auto& each : root(handle).links) {
            if (each->desc == desc) {
                return *each;
            }
        }
        ADD_FAILURE() << "no transition " << std::string(desc.begin(), desc.end());
        return *root(handle).links.front();
    }

    std::int32_t lineHeight() {
        const platform::Font previous = dc().selectFont(run_.library().smallFont);
        const std::int32_t height = dc().textExtent(u"x").cy;
        dc().selectFont(previous);
        return height;
    }
};

TEST_F(DiagramTransitions, BendPointsRunUpToTheFirstMissingX) {
    const int handle = build(parse(R"(<STATEMACHINE><STATE Name="A">
        <TRANSITION Desc="one" X1="3" Y1="4" X2="" Y2="9"/>
        <TRANSITION Desc="none" X2="5" Y2="6"/>
        <TRANSITION Desc="noY" X1="5" X2="8" Y2="12px"/>
        </STATE></STATEMACHINE>)"));
    using Points = std::vector<platform::Point>;
    EXPECT_EQ(link(handle, u"one").bendPoints, (Points{{3, 4}}));
    EXPECT_EQ(link(handle, u"none").bendPoints, Points{});
    EXPECT_EQ(link(handle, u"noY").bendPoints, (Points{{5, 0}, {8, 12}}));
}

TEST_F(DiagramTransitions, TheConditionIsShownUnlessShowCIsZero) {
    const int handle = build(parse(R"(<STATEMACHINE><STATE Name="A">
        <TRANSITION Desc="missing" Cond="c"/>
        <TRANSITION Desc="empty" Cond="c" ShowC=""/>
        <TRANSITION Desc="zero" Cond="c" ShowC="0"/>
        <TRANSITION Desc="two" Cond="c" ShowC="2"/>
        <TRANSITION Desc="none" ShowC="1"/>
        </STATE></STATEMACHINE>)"));
    EXPECT_EQ(link(handle, u"missing").labelText(), u"missing\r\n[c]");
    EXPECT_EQ(link(handle, u"empty").labelText(), u"empty\r\n[c]");
    EXPECT_EQ(link(handle, u"zero").labelText(), u"zero");
    EXPECT_EQ(link(handle, u"two").labelText(), u"two\r\n[c]");
    EXPECT_EQ(link(handle, u"none").labelText(), u"none");
}

TEST_F(DiagramTransitions, ParallelTransitionsRunBesideTheLineAndTheirLabelsStepDown) {
    const int handle = build(fixture("transitions.xml"));
    draw(handle);
    const TransitionNode& first = link(handle, u"first");
    const TransitionNode& second = link(handle, u"second");
    const TransitionNode& up = link(handle, u"up");
    // A over B, docked at (176, 80) and (184, 320): down runs 10 pixels to the right, and both
    // coincide; up runs 10 pixels to the left.
    EXPECT_EQ(first.originX, 190);
    EXPECT_EQ(second.originX, 190);
    EXPECT_EQ(up.originX, 170);
    EXPECT_EQ(first.originY, 200);
    // Labels without a usable stored place sit below the middle by the pair's offset: 12 for the
    // first of A to B, 24 for the second; B to A is a pair of its own, upwards.
    EXPECT_EQ(first.rect.top, 212);
    EXPECT_EQ(second.rect.top, 224);
    EXPECT_EQ(up.rect.top, 188);
    EXPECT_EQ(up.rect.height(), 2 * lineHeight()); // "up" and "[done]"
}

TEST_F(DiagramTransitions, ALabelWithoutStoredPlaceSitsOneUpAndLeftOfTheMiddle) {
    const int handle = build(fixture("transitions.xml"));
    draw(handle);
    for (const std::u16string_view desc : {u"when", u"bent"}) {
        const TransitionNode& each = link(handle, desc);
        EXPECT_EQ(each.rect.left, each.originX - 1) << std::string(desc.begin(), desc.end());
        EXPECT_EQ(each.rect.top, each.originY - 1) << std::string(desc.begin(), desc.end());
    }
    EXPECT_EQ(link(handle, u"when").rect.height(), lineHeight()); // its condition is hidden
    // A over C, docked on the bottom of A and the top of C, both moved 10 pixels right.
    EXPECT_EQ(link(handle, u"when").originX, 435);
    EXPECT_EQ(link(handle, u"when").originY, 200);
}

TEST_F(DiagramTransitions, AnActiveTransitionIsDrawnRedAndThreeWide) {
    const DomElement& machine = fixture("transitions.xml");
    const int handle = build(machine);
    setActVisNode(handle, &childAt(machine, {0, 2}), 1); // A to C, bent
    setActVisNode(handle, &childAt(machine, {0, 0}), 1); // A to B, first
    draw(handle);
    // The second A to B runs on the first, black and one wide over the red: at y = 200 the line
    // from (186, 80) to (194, 320) passes x = 190.
    EXPECT_EQ(pixel(189, 200), red);
    EXPECT_EQ(pixel(190, 200), black);
    EXPECT_EQ(pixel(191, 200), red);
    // The bent one runs from A's right edge to its bend point at (500, 40), three pixels high.
    for (int x = 300; x <= 480; x += 60) {
        int reds = 0;
        for (int y = 30; y < 60; ++y) {
            reds += pixel(x, y) == red;
        }
        EXPECT_EQ(reds, 3) << x;
    }
}

TEST_F(DiagramTransitions, ATransitionIntoASubMachinesPointEndsAtACircleOnItsBorder) {
    const int handle = build(fixture("sub-machine.xml"));
    draw(handle);
    // A (300, 30, 450, 80) over Sub (300, 220, 450, 244): "go" ends on the circle of In, "back"
    // leaves from the crossed circle of Out; both stand on Sub's top edge, which faces A, apart
    // and beside Sub's name.
    const Rect sub = named(handle, u"Sub")->rect;
    const Rect in = named(handle, u"Sub.In")->rect;
    const Rect out = named(handle, u"Sub.Out")->rect;
    const auto onCircle = [](platform::Point p, const Rect& circle) {
        const platform::Point centre = centreOf(circle);
        return std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - 7.0) <= 1.5;
    };
    for (const Rect& circle : {in, out}) {
        EXPECT_EQ(circle.width(), 14);
        EXPECT_EQ(circle.top + 7, sub.top);
        EXPECT_EQ(pixel(circle.left, circle.top + 7), black);
        EXPECT_EQ(pixel(circle.right - 1, circle.top + 7), black);
    }
    EXPECT_TRUE(in.right <= out.left || out.right <= in.left);
    const Rect name = static_cast<SubMachineNode*>(named(handle, u"Sub"))->nameRect;
    EXPECT_TRUE(in.right <= name.left || name.right <= in.left);
    EXPECT_TRUE(out.right <= name.left || name.right <= out.left);
    // The cross of the exit point.
    EXPECT_EQ(pixel(out.left + 7, out.top + 7), black);
    EXPECT_EQ(pixel(in.left + 7, in.top + 7), white);
    EXPECT_TRUE(onCircle(link(handle, u"go").drawnPath.back(), in));
    EXPECT_TRUE(onCircle(link(handle, u"back").drawnPath.front(), out));
    EXPECT_EQ(link(handle, u"go").target, named(handle, u"Sub.In"));
    EXPECT_EQ(link(handle, u"back").source, named(handle, u"Sub.Out"));
}

TEST_F(DiagramTransitions, ALoopStandsOnTheTopEdgeOfItsState) {
    const int handle = build(fixture("transitions.xml"));
    draw(handle);
    // A is (100, 20, 250, 80): the loop's box is (165, -5, 185, 20).
    EXPECT_EQ(pixel(165, 8), black);
    EXPECT_EQ(pixel(184, 8), black);
    EXPECT_EQ(pixel(175, 8), white);
    const TransitionNode& again = link(handle, u"again");
    EXPECT_EQ(again.originX, 165);
    EXPECT_EQ(again.originY, -5);
    EXPECT_EQ(again.rect.left, 164);
    EXPECT_EQ(again.rect.top, -6);
}

} // namespace
