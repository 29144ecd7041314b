/*
 * Exercises signal connections from attribute reading to generated code. The first tests build
 * single connections from attribute lists and check ends, points, rectangle, copying and lookup,
 * and also look at directions, code text and the order of objects on a surface. The drawing tests
 * paint connections on a canvas and probe single pixels. The last tests build a plant with pumps
 * and virtual gains, whose icons and connections share one surface chain, and compare the emitted
 * signal function as a whole. The order of that chain matters throughout, because it decides the
 * order of the written code.
 */
#include "lumeno/model/Function.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/SignalCode.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/fields/VisSigCon.h"
#include "platform/Codec.h"
#include "tests/support/PlugInRunTest.h"
#include "tests/support/SentMessages.h"
#include "tests/support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using visobjtest::Canvas;

constexpr platform::Color black = 0;
const platform::Color white = platform::rgb(255, 255, 255);

struct Attr {
    const char* name;
    const char* value;
};

// Attributes are set one by one in the order given, through the same setAttr calls for each. Tests
// that look for messages pass their own origin, because the origin is the context that
// messagesWith matches on.
std::unique_ptr<VisSigCon> connection(const std::vector<Attr>& attributes, std::string origin = "SIGCON") {
    auto made = std::make_unique<VisSigCon>();
    for (const Attr& a : attributes) {
        made->setAttr(a.name, a.value);
    }
    made->setOrigin(std::move(origin));
    return made;
}

// The element messages of the run: each "<context>|<text>".
std::vector<std::string> messagesWith(int number, const std::string& argument, const std::string& context) {
    std::vector<std::string> found;
    // The expected text comes from the handler itself, so the tests depend on message number and
    // argument and not on the wording. The whole line is compared, so SIGCON/1 does not also match
    // a line of SIGCON/10.
    const std::string text = errHandler().formatMessage(number, argument);
    for (const std::string& line : sentMessages()) {
        if (line == context + "|" + text) {
            found.push_back(line);
        }
    }
    return found;
}

// --- Attributes, checks and copies ------------------------------------------------------------

class SignalFlow : public RunTest {};

// Positions are stored 30 less than the attribute says: AX 40 becomes 10 and AY 50 becomes 20. PTA
// loses its bracketed part, and names that are not known, such as Other, change none of the
// checked values.
TEST_F(SignalFlow, AttributesFillTheConnection) {
    auto c = connection({{"PTA", "P1.In(input)"},
                         {"PTB", "Level"},
                         {"W", "3"},
                         {"n", "2"},
                         {"AX", "40"},
                         {"AY", "50"},
                         {"BX", "130"},
                         {"BY", "abc"},
                         {"V", "1"},
                         {"AIX", "x"},
                         {"COL", "RED"},
                         {"X0", "70"},
                         {"Y1", "90"},
                         {"X12", "31"},
                         {"Xa", "99"},
                         {"X", "99"},
                         {"Other", "1"}});
    EXPECT_EQ(c->endA, "P1.In");
    EXPECT_EQ(c->endB, "Level");
    EXPECT_EQ(c->width, 3);
    EXPECT_EQ(c->declaredPoints, 2);
    EXPECT_EQ(c->posA, (platform::Point{10, 20}));
    // A position that is no number reads as 0, so it lies 30 units off the surface.
    EXPECT_EQ(c->posB, (platform::Point{100, -30}));
    EXPECT_EQ(c->directed, 1);
    EXPECT_EQ(c->junctionStart, 1);
    EXPECT_EQ(c->colour, colorNameToRgb("RED"));
    struct Point {
        int16_t index;
        int16_t x;
        int16_t y;
    };
    // Each coordinate of a point arrives by itself, and the one not given stays 0. X0 70 alone
    // makes point 0 at (40, 0), and Y1 90 alone makes point 1 at (0, 60). This differs from an
    // unreadable value such as BY "abc", which ends at -30. X12 shows that an index may have two
    // digits: 31 becomes 1.
    for (const Point& p : {Point{0, 40, 0}, Point{1, 0, 60}, Point{12, 1, 0}}) {
        SCOPED_TRACE(p.index);
        const RoutePoint* found = c->findPoint(p.index);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->x, p.x);
        EXPECT_EQ(found->y, p.y);
    }
    // The list is walked directly because findPoint could not show surplus nodes. Three remain,
    // for the indexes 0, 1 and 12; "Xa" and "X" have no number after the letter and add none.
    int count = 0;
    for (const RoutePoint* p = c->points.get(); p; p = p->next.get()) {
        ++count;
    }
    EXPECT_EQ(count, 3);
    // A new connection is pending and has no temporary, which -1 stands for. Code generation
    // starts from this state.
    EXPECT_EQ(c->pending, 1);
    EXPECT_EQ(c->tempIndex, -1);
    EXPECT_EQ(c->getType(), VisType::SigCon);
}

// Each bracketed part is cut out wherever it stands, and an opening bracket that is never closed
// drops the rest of the text. "(a)P1(b).In(c)" gives "P1.In", while a lone "(" leaves an empty
// end. Both ends follow the same rule.
TEST_F(SignalFlow, ParenthesisedPartsOfAnEndAreLeftOut) {
    struct Case {
        const char* value;
        const char* end;
    };
    const Case cases[] = {
        {"Level", "Level"},          {"P1.In(input)", "P1.In"},
        {"(a)P1(b).In(c)", "P1.In"}, {"P1.In(never closed", "P1.In"},
        {"P1(x).In(open", "P1.In"},  {"(", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto made = connection({{"PTA", c.value}, {"PTB", c.value}});
        EXPECT_EQ(made->endA, c.end);
        EXPECT_EQ(made->endB, c.end);
    }
}

// A trailing point is dropped when it has the same position as end B, going back from the last
// point of the unbroken index run that starts at 0. With BX 80 and BY 90 the end is (50, 60), so
// points 1 and 2 go, and point 0 at (10, 10) stops the search.
TEST_F(SignalFlow, CheckReportsMissingEndsAndDropsTrailingPointsAtTheEnd) {
    struct Case {
        std::vector<Attr> attributes;
        int missingEnds;
        std::vector<int16_t> pointsLeft;
    };
    const Case cases[] = {
        {{{"PTA", "a"}, {"PTB", "b"}}, 0, {}},
        {{{"PTB", "b"}}, 1, {}},
        {{}, 2, {}},
        // Points 1 and 2 lie where the line ends; 4 is beyond a gap and is not looked at.
        {{{"PTA", "a"},
          {"PTB", "b"},
          {"BX", "80"},
          {"BY", "90"},
          {"X0", "40"},
          {"Y0", "40"},
          {"X1", "80"},
          {"Y1", "90"},
          {"X2", "80"},
          {"Y2", "90"},
          {"X4", "80"},
          {"Y4", "90"}},
         0,
         {0, 4}},
        // A point at the end with one before it elsewhere: only the last ones go.
        {{{"PTA", "a"}, {"PTB", "b"}, {"BX", "80"}, {"BY", "90"}, {"X0", "80"}, {"Y0", "90"}, {"X1", "10"}}, 0, {0, 1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const CaseRun caseRun(lineSink);
        // Each case has its own origin, so a message sent in one case is not mistaken for that of
        // another.
        auto made = connection(cases[i].attributes, "SIGCON/" + std::to_string(i));
        made->check();
        // The handler sends a line once, so two missing ends show as one.
        EXPECT_EQ(messagesWith(78, "VisSigCon", "SIGCON/" + std::to_string(i)).size(),
                  cases[i].missingEnds > 0 ? 1U : 0U);
        std::vector<int16_t> left;
        // The indexes are probed up to 9 and not just until the first miss, as point 4 has to be
        // found behind the gap.
        for (int16_t index = 0; index < 10; ++index) {
            if (made->findPoint(index)) {
                left.push_back(index);
            }
        }
        EXPECT_EQ(left, cases[i].pointsLeft);
    }
}

// The rectangle has its y values negated: AY 50 is stored as 20 and gives top -20. Left and top
// come from the ends, while points can only push right and bottom outwards. In the second case X0
// 200 moves right to 170, but the point's y of 10 leaves top at -20. In the third case Y0 150
// moves bottom to -120.
TEST_F(SignalFlow, RectangleSpansBothEndsAndTheFarthestPoints) {
    struct Case {
        std::vector<Attr> attributes;
        platform::Rect rect;
    };
    const Case cases[] = {
        {{{"AX", "40"}, {"AY", "50"}, {"BX", "130"}, {"BY", "80"}}, {10, -20, 100, -50}},
        {{{"AX", "40"}, {"AY", "50"}, {"BX", "130"}, {"BY", "80"}, {"X0", "200"}, {"Y0", "40"}}, {10, -20, 170, -50}},
        {{{"AX", "40"}, {"AY", "50"}, {"BX", "130"}, {"BY", "80"}, {"X0", "50"}, {"Y0", "150"}}, {10, -20, 100, -120}},
        // The farthest values start at 0, so an end left of or above 0 gives way to 0.
        {{{"AX", "0"}, {"AY", "0"}, {"BX", "0"}, {"BY", "0"}, {"X0", "10"}, {"Y0", "10"}}, {-30, 30, 0, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto made = connection(cases[i].attributes);
        const platform::Rect rect = made->getRect(testView.state);
        EXPECT_EQ(rect.left, cases[i].rect.left);
        EXPECT_EQ(rect.top, cases[i].rect.top);
        EXPECT_EQ(rect.right, cases[i].rect.right);
        EXPECT_EQ(rect.bottom, cases[i].rect.bottom);
    }
}

TEST_F(SignalFlow, CopyTakesEverythingButTheTemporaryAssignment) {
    auto source = connection({{"PTA", "G1.y"},
                              {"PTB", "Outp"},
                              {"W", "2"},
                              {"n", "3"},
                              {"AX", "40"},
                              {"BX", "90"},
                              {"V", "1"},
                              {"AIX", "x"},
                              {"COL", "RED"},
                              {"X0", "50"},
                              {"X1", "60"},
                              {"Y1", "70"}},
                             "SIGCON/7");
    // These values differ from those of a new connection (pending 1, tempIndex -1), so the checks
    // below can tell a copied value from a default one.
    source->pending = 0;
    source->tempIndex = 4;
    source->tempAssign = "$Outp = ";
    source->setDid("12");

    const std::unique_ptr<VisObj> made = cloneVisObj(*source, nullptr);
    ASSERT_NE(made, nullptr);
    auto* copy = dynamic_cast<VisSigCon*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->endA, "G1.y");
    EXPECT_EQ(copy->endB, "Outp");
    EXPECT_EQ(copy->width, 2);
    EXPECT_EQ(copy->declaredPoints, 3);
    EXPECT_EQ(copy->posA, source->posA);
    EXPECT_EQ(copy->posB, source->posB);
    EXPECT_EQ(copy->directed, 1);
    EXPECT_EQ(copy->junctionStart, 1);
    EXPECT_EQ(copy->colour, source->colour);
    EXPECT_EQ(copy->pending, 0);
    EXPECT_EQ(copy->tempIndex, 4);
    EXPECT_EQ(copy->getOrigin(), "SIGCON/7");
    EXPECT_EQ(copy->tempAssign, "");
    EXPECT_EQ(copy->getDid(), "");
    // The points are the copy's own.
    ASSERT_NE(copy->findPoint(1), nullptr);
    EXPECT_NE(copy->findPoint(1), source->findPoint(1));
    EXPECT_EQ(copy->findPoint(1)->x, 30);
    EXPECT_EQ(copy->findPoint(1)->y, 40);
    EXPECT_EQ(copy->findPoint(0)->x, 20);
    // With the source gone, the copy must still reach its points. A copy that shared the list
    // would read freed memory here.
    source.reset();
    EXPECT_EQ(copy->findPoint(0)->x, 20);
}

// A lookup by end name runs along the chain and returns the first match, so "G1.y", which both
// connections have, yields the first. getOtherEnd looks at its own connection only and hands back
// a name it does not know unchanged.
TEST_F(SignalFlow, EndsAnswerForTheirConnection) {
    auto first = connection({{"PTA", "G1.y"}, {"PTB", "P1.In"}});
    auto second = connection({{"PTA", "G1.y"}, {"PTB", "P2.In"}});
    // The raw pointer is taken before setNext moves ownership into the first connection, and it
    // stays valid as long as that connection lives.
    VisSigCon* secondRaw = second.get();
    first->setNext(std::move(second));
    EXPECT_EQ(first->findConnection("G1.y"), first.get());
    EXPECT_EQ(first->findConnection("P2.In"), secondRaw);
    EXPECT_EQ(first->findConnection("Missing"), nullptr);
    EXPECT_EQ(first->getOtherEnd("G1.y"), "P1.In");
    EXPECT_EQ(first->getOtherEnd("P1.In"), "G1.y");
    EXPECT_EQ(first->getOtherEnd("Else"), "Else");
    first->tempAssign = "$Outp = ";
    first->tempIndex = 3;
    EXPECT_EQ(first->getTempName(), "$Outp = ");
    EXPECT_EQ(first->getTempIndex(), 3);
    // Clearing acts on this one object and is not passed down the chain; the second stays pending
    // and would still be written.
    first->clearConnectionPending();
    EXPECT_EQ(first->pending, 0);
    EXPECT_EQ(secondRaw->pending, 1);
}

// In the plant further down, 2 belongs to the end that gives a value and 1 to the end that takes
// it. Setp has type 1 and no dot, so it yields 2, and P1.Aux has type 18 and a dot, so it yields
// 1. The dot reverses types 1, 17, 18, 22 and 19 only. The neighbours of the listed types, and
// negative ones, yield 0.
TEST_F(SignalFlow, DirectionsFollowTheAssignTypeAndTheDot) {
    struct Case {
        int16_t assignType;
        int16_t plain;
        int16_t dotted;
    };
    const Case cases[] = {
        {1, 2, 1}, {17, 2, 1}, {18, 2, 1}, {22, 2, 1}, {19, 1, 2}, {6, 2, 2},  {8, 2, 2},  {10, 2, 2},
        {7, 1, 1}, {9, 1, 1},  {16, 3, 3}, {20, 3, 3}, {21, 3, 3}, {31, 3, 3}, {0, 0, 0},  {2, 0, 0},
        {5, 0, 0}, {11, 0, 0}, {15, 0, 0}, {23, 0, 0}, {30, 0, 0}, {32, 0, 0}, {-1, 0, 0}, {-100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignType);
        EXPECT_EQ(signalDirection(c.assignType, false), c.plain);
        EXPECT_EQ(signalDirection(c.assignType, true), c.dotted);
    }
}

// Both "\n" and "\r\n" end a line and come out as "\r\n". The tabs go before each line, even an
// empty one, but no tabs follow the last line end, and empty text stays empty.
TEST_F(SignalFlow, CodeIsIndentedLineByLine) {
    struct Case {
        int16_t indent;
        const char* text;
        const char* code;
    };
    const Case cases[] = {
        {0, "a\nb\r\n", "a\r\nb\r\n"},
        {1, "a\nb\r\n", "\ta\r\n\tb\r\n"},
        {2, "\r\n\r\n", "\t\t\r\n\t\t\r\n"},
        {1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Function function;
        function.setIndent(c.indent);
        function.appendCode(c.text);
        EXPECT_EQ(function.getCode(), c.code);
    }
}

// A queued text loses its outer braces and its line ends, so a "//" comment has to become a block
// comment; otherwise it would swallow the statements that follow it on the same line. Blanks
// straight after a closing "@@@" marker are dropped as well.
TEST_F(SignalFlow, QueuedTextIsWrittenAsOneStatementLine) {
    struct Case {
        const char* queued;
        const char* written;
    };
    const Case cases[] = {
        {"\r\n{ a = 1; // one\r\n  b = 2; }\r\n", " a = 1; /* one*/  b = 2; \r\n\r\n"},
        {"a = b; // to the end", "a = b; /* to the end*/\r\n\r\n"},
        {"x@@@m@@@ \t y;", "x@@@m@@@y;\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        Function method;
        method.typ = "SIGNAL";
        method.addLocalVariable(c.queued);
        Function target;
        method.addSignalIconCode(target, "Title", "Description", "SIGICON/1");
        const std::string& code = target.getCode();
        // The banner ends with the context marker, and what follows its last occurrence is the
        // queued text. The 12 is the length of "SIGICON/1@@@" and must change if the context does.
        EXPECT_EQ(code.substr(code.rfind("SIGICON/1@@@") + 12), c.written);
        EXPECT_NE(code.find(" * Signalicon (virtual): Title\r\n * Description\r\n"), std::string::npos);
        // Writing takes the text out of the queue, so a second call would not write it again.
        EXPECT_EQ(method.queuedCount(), 0U);
    }
    // Only a SIGNAL method writes, and only while a text is queued.
    Function other;
    other.addLocalVariable("a;");
    Function target;
    other.addSignalIconCode(target, "t", "d", "c");
    Function empty;
    empty.typ = "SIGNAL";
    empty.addSignalIconCode(target, "t", "d", "c");
    EXPECT_EQ(target.getCode(), "");
    // A call that writes nothing leaves the text in the queue.
    EXPECT_EQ(other.queuedCount(), 1U);
}

// The cases move the first, a middle and the last object, as each touches a different part of the
// chain: its head, the inner links and its end. Moving "d" behind "a" makes "c" the last one.
TEST_F(SignalFlow, MovedObjectKeepsTheSurfaceChainWhole) {
    struct Case {
        const char* name;
        int moved;
        int anchor;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"first behind the middle", 0, 1, {"b", "a", "c", "d"}},
        {"first behind the last", 0, 3, {"b", "c", "d", "a"}},
        {"middle behind the last", 1, 3, {"a", "c", "d", "b"}},
        {"last behind the first", 3, 0, {"a", "d", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface(Surface::SIGNAL);
        std::vector<VisObj*> objects;
        for (const char* origin : {"a", "b", "c", "d"}) {
            auto made = std::make_unique<VisSigCon>();
            made->setOrigin(origin);
            // The surface takes ownership on the next line, so the pointer has to be saved first.
            // It stays good through the move because the objects are relinked and not created
            // anew.
            objects.push_back(made.get());
            surface.appendVisObj(std::move(made));
        }
        surface.moveVisObjBehind(*objects[static_cast<std::size_t>(c.moved)],
                                 *objects[static_cast<std::size_t>(c.anchor)]);
        // What is appended afterwards comes last.
        auto appended = std::make_unique<VisSigCon>();
        appended->setOrigin("e");
        surface.appendVisObj(std::move(appended));
        std::vector<std::string> order;
        for (VisObj* o = surface.getFirstVisObj(); o; o = o->getNext()) {
            order.push_back(o->getOrigin());
        }
        std::vector<std::string> expected = c.order;
        expected.push_back("e");
        EXPECT_EQ(order, expected);
    }
}

// --- Drawing ----------------------------------------------------------------------------------

// The rows of column x (or the columns of row y) where the picture is black, within [from, to].
std::vector<int> blackInColumn(const Canvas& canvas, int x, int from, int to) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y) {
        if (canvas.at(x, y) == black) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Both helpers collect in rising order, so the columns of one picture can be compared directly
// with the rows of another.
std::vector<int> blackInRow(const Canvas& canvas, int y, int from, int to) {
    std::vector<int> columns;
    for (int x = from; x <= to; ++x) {
        if (canvas.at(x, y) == black) {
            columns.push_back(x);
        }
    }
    return columns;
}

// Model positions are 30 units off: a model position of 130 is the canvas's 100.
std::unique_ptr<VisSigCon> line(int ax, int ay, int bx, int by, std::initializer_list<Attr> more = {}) {
    // The 30 units are added here so that the callers can think in canvas pixels; extra attributes
    // in "more" are passed as they are and need the 30 added by the caller.
    auto made = std::make_unique<VisSigCon>();
    made->setAttr("AX", std::to_string(ax + 30));
    made->setAttr("AY", std::to_string(ay + 30));
    made->setAttr("BX", std::to_string(bx + 30));
    made->setAttr("BY", std::to_string(by + 30));
    for (const Attr& a : more) {
        made->setAttr(a.name, a.value);
    }
    return made;
}

// The head has its tip at end B and widens backwards along the line. It is 3 pixels to each side
// at 7 units behind the tip, so at 5 units it reaches 5 * 3 / 7, about 2, which is where the wing
// pixels lie.
TEST_F(SignalFlow, ArrowHeadSitsAtTheSecondEndAndPointsAlongTheLastSegment) {
    struct Case {
        const char* name;
        platform::Point a;
        platform::Point b;
        // A pixel just behind the tip, inside the triangle, and one beside the tip that is not.
        platform::Point inside;
        platform::Point beside;
        // Two pixels 5 units behind the tip across the line: the triangle is 6 wide there.
        platform::Point wingA;
        platform::Point wingB;
    };
    const Case cases[] = {
        {"right", {20, 100}, {200, 100}, {195, 100}, {200, 96}, {195, 98}, {195, 102}},
        {"up", {100, 200}, {100, 20}, {100, 25}, {104, 20}, {98, 25}, {102, 25}},
        {"down", {100, 20}, {100, 200}, {100, 195}, {104, 200}, {98, 195}, {102, 195}},
        {"left", {200, 100}, {20, 100}, {25, 100}, {20, 96}, {25, 98}, {25, 102}},
        {"diagonal", {20, 200}, {200, 20}, {196, 24}, {203, 23}, {195, 23}, {197, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        auto arrow = line(c.a.x, c.a.y, c.b.x, c.b.y, {{"V", "1"}});
        arrow->drawConnections(testView.on(canvas.dc));
        // The same line without "V" is the control: its wing pixels must stay white, so the black
        // ones can only come from the head.
        Canvas plain;
        line(c.a.x, c.a.y, c.b.x, c.b.y)->drawConnections(testView.on(plain.dc));

        EXPECT_TRUE(canvas.near(c.b.x, c.b.y, black, 1));
        EXPECT_EQ(canvas.at(c.inside.x, c.inside.y), black);
        EXPECT_EQ(canvas.at(c.wingA.x, c.wingA.y), black);
        EXPECT_EQ(canvas.at(c.wingB.x, c.wingB.y), black);
        EXPECT_EQ(plain.at(c.wingA.x, c.wingA.y), white);
        EXPECT_EQ(plain.at(c.wingB.x, c.wingB.y), white);
        EXPECT_EQ(canvas.at(c.beside.x, c.beside.y), white);
    }
}

TEST_F(SignalFlow, ArrowHeadIsTheSameTriangleUpwardsAndToTheRight) {
    Canvas up;
    line(100, 200, 100, 20, {{"V", "1"}})->drawConnections(testView.on(up.dc));
    Canvas right;
    line(20, 100, 200, 100, {{"V", "1"}})->drawConnections(testView.on(right.dc));
    // Seven rows behind the tip the triangle's base is 7 pixels wide (corners at -3 and +3).
    for (int back = 1; back <= 7; ++back) {
        SCOPED_TRACE(back);
        // One picture is the other turned by a quarter. Row 20 + back of the upward line and
        // column 200 - back of the rightward one lie equally far behind their tips, and both lines
        // are centred on 100, so the two lists must be equal.
        EXPECT_EQ(blackInRow(up, 20 + back, 90, 110), blackInColumn(right, 200 - back, 90, 110)) << back;
    }
    EXPECT_EQ(blackInRow(up, 27, 90, 110), (std::vector<int>{97, 98, 99, 100, 101, 102, 103}));
    // Two rows behind the base only the one pixel wide line is left, so the head does not reach
    // further than it should.
    EXPECT_TRUE(blackInRow(up, 29, 90, 110) == std::vector<int>{100});
}

TEST_F(SignalFlow, LineRunsThroughTheRoutingPointsInIndexOrder) {
    Canvas canvas;
    // Given in reverse: the list holds them newest first, the line follows the indexes.
    auto routed = line(20, 20, 200, 200,
                       {{"X1", std::to_string(200 + 30).c_str()},
                        {"Y1", std::to_string(20 + 30).c_str()},
                        {"X0", std::to_string(20 + 30).c_str()},
                        {"Y0", std::to_string(200 + 30).c_str()}});
    routed->drawConnections(testView.on(canvas.dc));
    EXPECT_EQ(canvas.at(20, 110), black);  // posA to point 0
    EXPECT_EQ(canvas.at(110, 110), black); // point 0 to point 1 is the diagonal back up
    EXPECT_EQ(canvas.at(200, 110), black); // point 1 down to posB
    // This pixel lies halfway between posA and point 1. It would be black if the line took the
    // points in the order they were given.
    EXPECT_EQ(canvas.at(110, 20), white);
}

TEST_F(SignalFlow, JunctionDotMarksPointZeroWhereTheLineStarts) {
    Canvas withDot;
    // The 70s are raw attribute values, so point 0 lies at (40, 40) on the canvas.
    line(20, 20, 200, 40, {{"AIX", "x"}, {"X0", "70"}, {"Y0", "70"}})->drawConnections(testView.on(withDot.dc));
    Canvas without;
    line(20, 20, 200, 40, {{"X0", "70"}, {"Y0", "70"}})->drawConnections(testView.on(without.dc));

    // The dot: a filled disc around (40, 40).
    for (const platform::Point p : {platform::Point{40, 40}, {38, 40}, {42, 40}, {40, 38}, {40, 42}}) {
        EXPECT_EQ(withDot.at(p.x, p.y), black) << p.x << "," << p.y;
    }
    // Just off the line, so white without the dot; the line itself does not account for a disc.
    EXPECT_EQ(without.at(42, 38), white);
    // With the dot the line starts there and not at posA; without, posA leads to point 0.
    EXPECT_EQ(withDot.at(30, 30), white);
    EXPECT_EQ(without.at(30, 30), black);
    EXPECT_EQ(withDot.at(120, 40), black);
}

TEST_F(SignalFlow, ZeroLengthLastSegmentDrawsNoArrowHead) {
    Canvas canvas;
    // The last routing point lies where the line ends: there is no direction for the head.
    auto stub = line(20, 100, 150, 100, {{"V", "1"}, {"X0", "180"}, {"Y0", "130"}});
    stub->drawConnections(testView.on(canvas.dc));
    EXPECT_EQ(canvas.at(100, 100), black);
    EXPECT_EQ(canvas.at(145, 98), white);
    EXPECT_EQ(canvas.at(145, 102), white);
    EXPECT_EQ(canvas.at(150, 107), white);
    EXPECT_EQ(canvas.at(150, 93), white);
}

// The second connection has no colour or width of its own, so it must come out black and not in
// the red pen of the first. The pen of the drawing context is the same after the call as before
// it. Row 21 is red because a width of 3 covers one row on each side of row 20.
TEST_F(SignalFlow, DrawingPassesOnAndRestoresThePen) {
    Canvas canvas;
    auto first = line(20, 20, 100, 20, {{"COL", "RED"}, {"W", "3"}});
    first->setNext(line(20, 60, 100, 60));
    const platform::Pen before = canvas.dc.pen();
    first->drawConnections(testView.on(canvas.dc));
    EXPECT_EQ(canvas.dc.pen(), before);
    EXPECT_EQ(canvas.at(60, 20), static_cast<platform::Color>(colorNameToRgb("RED")));
    EXPECT_EQ(canvas.at(60, 21), static_cast<platform::Color>(colorNameToRgb("RED")));
    EXPECT_EQ(canvas.at(60, 60), black);
}

// --- The signal function ------------------------------------------------------------------------

// Plant: own Setp, Arr[4], Lamp1, Lamp2, Outp; the pumps P1 and P2 (In, Aux, Buf[4]; a SIGNAL
// method Run and a signal surface of their own) and the virtual gains G1, G2, G3 (x in, y out;
// one method "$y = $x * 2;").
class SignalFlowModel : public RunTest {
protected:
    // The order of construction matters: definitions come first, then the modules made from them,
    // then the icons and connections that refer to both. The raw pointers kept in the members
    // point into objects owned by the plant or by the definitions.
    SignalFlowModel() {
        DNum* type = newDNum();
        type->setAttr("ID", u"T");

        pumpDef = newModulDef("Pump", "pump");
        element(*pumpDef, "In", 18);
        element(*pumpDef, "Aux", 18);
        element(*pumpDef, "Buf", 18, 4);
        auto pumpGroup = std::make_unique<FunctionList>();
        pumpGroup->lang = "C";
        // Four methods, of which only Run and Machine are to be called from the signal function.
        // Init has another typ, and Local is a local state machine.
        method(*pumpGroup, "Init", "INIT", Function::cFunction, "");
        method(*pumpGroup, "Run", "SIGNAL", Function::cFunction, "");
        method(*pumpGroup, "Machine", "SIGNAL", Function::stateMachine, "");
        method(*pumpGroup, "Local", "SIGNAL", Function::localStateMachine, "");
        pumpDef->addFunctionList(std::move(pumpGroup));

        gainDef = newModulDef("Gain", "gain");
        // This makes the gain virtual: its method text is inlined at each icon, whereas the pumps
        // are called.
        gainDef->setAttr("VIRT", u"1");
        element(*gainDef, "x", 18);
        element(*gainDef, "y", 19);
        auto gainGroup = std::make_unique<FunctionList>();
        gainGroup->lang = "C";
        // The three gains share this one method, so their texts queue up in the same Function. The
        // trailing "//" comment is there to check that it is turned into a block comment when
        // inlined.
        gainMethod = method(*gainGroup, "Calc", "SIGNAL", Function::cFunction, "$y = $x * 2; // gain\r\n");
        gainDef->addFunctionList(std::move(gainGroup));

        plantDef = newModulDef("Plant", "plant");
        element(*plantDef, "Setp", 1);
        element(*plantDef, "Arr", 1, 4);
        element(*plantDef, "Lamp1", 7);
        element(*plantDef, "Lamp2", 7);
        element(*plantDef, "Outp", 7);
        for (const auto& [name, def] : {std::pair{"P1", "Pump"}, std::pair{"P2", "Pump"}, std::pair{"G1", "Gain"},
                                        std::pair{"G2", "Gain"}, std::pair{"G3", "Gain"}}) {
            SubModulDef* entry = plantDef->newSubModulEntry();
            entry->setAttr("Name", platform::windows1252ToUtf16(name));
            entry->setAttr("ID", platform::windows1252ToUtf16(def));
        }
        plantDef->bindSubModulDefinitions();

        plant = std::make_unique<Modul>("Plant", u"", u"", nullptr, plantDef);
        for (const auto& [name, def] : {std::pair{"P1", pumpDef}, std::pair{"P2", pumpDef}, std::pair{"G1", gainDef},
                                        std::pair{"G2", gainDef}, std::pair{"G3", gainDef}}) {
            modules[name] = plant->appendChild(std::make_unique<Modul>(name, u"", u"", plant.get(), def));
        }
        for (const char* pump : {"P1", "P2"}) {
            // This surface has a number and a type, and so it gives each pump its executeSignal1
            // call. The bare second one appended after it must add no call.
            auto own = std::make_unique<Surface>(Surface::SIGNAL);
            own->setAttr("Nr", u"1");
            own->setAttr("TYP", u"SIGNAL");
            modules[pump]->appendSurface(std::move(own));
            modules[pump]->appendSurface(std::make_unique<Surface>(Surface::SIGNAL));
        }

        auto flow = std::make_unique<Surface>(Surface::SIGNAL);
        // The number becomes the end of the function name, executeSignal0.
        flow->setAttr("Nr", u"0");
        surface = plant->appendSurface(std::move(flow));
        // G3 stands before G2, which feeds it: the first pass puts it behind G2.
        for (const char* name : {"P1", "P2", "G3", "G2", "G1"}) {
            auto made = std::make_unique<VisSigIcon>();
            made->modul = modules[name];
            made->setOrigin(std::string("SIGICON/") + name);
            icons[name] = made.get();
            surface->appendVisObj(std::move(made));
        }
        // The first connection is drawn against the flow and may be turned round; the second is
        // too, but "V" fixes its direction. Lamp1 and Lamp2 both only take values. Arr to P2.Buf
        // joins two arrays, G1.y feeds two inputs, and Ghost names no element. G2.x is left
        // without a connection on purpose.
        const std::vector<std::vector<Attr>> connections = {
            {{"PTA", "P1.Aux"}, {"PTB", "Setp"}}, {{"PTA", "P2.Aux(reserve)"}, {"PTB", "Setp"}, {"V", "1"}},
            {{"PTA", "Lamp1"}, {"PTB", "Lamp2"}}, {{"PTA", "Arr"}, {"PTB", "P2.Buf"}},
            {{"PTA", "Setp"}, {"PTB", "G1.x"}},   {{"PTA", "G1.y"}, {"PTB", "P1.In"}},
            {{"PTA", "G1.y"}, {"PTB", "P2.In"}},  {{"PTA", "G2.y"}, {"PTB", "G3.x"}},
            {{"PTA", "G3.y"}, {"PTB", "Outp"}},   {{"PTA", "Ghost"}, {"PTB", "Setp"}},
        };
        for (std::size_t i = 0; i < connections.size(); ++i) {
            // The origin counts from 1 and the index in links from 0, so links[7] is SIGCON/8.
            auto made = connection(connections[i], "SIGCON/" + std::to_string(i + 1));
            links.push_back(made.get());
            surface->appendVisObj(std::move(made));
        }
    }

    static ElementDef* element(ModulDef& def, const char* name, int16_t assignType, int16_t arraySize = 1) {
        ElementDef* made = def.newElementDef();
        made->name = name;
        made->deviceName = "T";
        made->assignType = assignType;
        made->arraySize = arraySize;
        // The size in bytes of one array item; the four items of Arr therefore give the 8 in the
        // expected memcpy.
        made->byteSize = 2;
        return made;
    }

    static Function* method(FunctionList& group, const char* name, const char* typ, int16_t kind,
                            const std::string& code) {
        auto made = std::make_unique<Function>();
        made->name = name;
        made->typ = typ;
        made->setKind(kind);
        made->appendCodeRaw(code);
        // The group owns the function, and the pointer stays valid when the group itself is moved
        // into a definition.
        return group.addFunction(std::move(made));
    }

    std::vector<std::string> chainOrigins() const {
        std::vector<std::string> origins;
        for (VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
            origins.push_back(o->getOrigin());
        }
        return origins;
    }

    // The plant's definition has no function group of its own, so this returns null until the
    // signal functions have been emitted, and the emitted one is the first.
    Function* signalFunction() const {
        FunctionList* group = plantDef->getFirstFunctionList();
        return group ? group->getFirstFunction() : nullptr;
    }

    ModulDef* pumpDef = nullptr;
    ModulDef* gainDef = nullptr;
    ModulDef* plantDef = nullptr;
    Function* gainMethod = nullptr;
    std::unique_ptr<Modul> plant;
    std::map<std::string, Modul*> modules;
    std::map<std::string, VisSigIcon*> icons;
    std::vector<VisSigCon*> links;
    Surface* surface = nullptr;
};

// The name is split at the dot: the module must belong to an icon and the element must exist in
// its definition. "P1.Missing" fails on the element, "G4.x" on the module, and "Setp" has no
// module part. An icon without a module finds nothing and must not follow its null pointer.
TEST_F(SignalFlowModel, SignalIconsAnswerForTheirModulesElements) {
    VisObj* head = surface->getFirstVisObj();
    EXPECT_EQ(head->findSigIcon("G2.y"), icons["G2"]);
    EXPECT_EQ(head->findSigIcon("P1.Buf"), icons["P1"]);
    EXPECT_EQ(head->findSigIcon("P1.Missing"), nullptr);
    EXPECT_EQ(head->findSigIcon("Setp"), nullptr);
    EXPECT_EQ(head->findSigIcon("G4.x"), nullptr);
    VisSigIcon unbound;
    EXPECT_EQ(unbound.findSigIcon("P1.In"), nullptr);
}

TEST_F(SignalFlowModel, ExecuteSignalFunctionIsWritten) {
    plantDef->emitSignalFunctions();

    // The sending gain now comes before the one it feeds.
    EXPECT_EQ(chainOrigins()[2], "SIGICON/G2");
    EXPECT_EQ(chainOrigins()[3], "SIGICON/G3");
    // A gain that feeds another object through a temporary gets its number in the new chain order:
    // G2's output is temp1 and G3's is temp2. G3's result has to go on to Outp, so its connection
    // also keeps the start of that assignment, to which the name of the temporary is added later.
    EXPECT_EQ(links[7]->tempIndex, 1);
    EXPECT_EQ(links[8]->tempIndex, 2);
    EXPECT_EQ(links[8]->tempAssign, "$Outp = ");
    // The declarations are kept as the surface's own code and reach the function body right after
    // the opening brace.
    EXPECT_EQ(surface->getCode(), "short temp1;\r\nshort temp2;\r\n");
    // Taken over by the inlined gains.
    for (int taken : {4, 5, 6}) {
        EXPECT_EQ(links[taken]->pending, 0) << taken;
    }
    // Drawn against the flow without a fixed direction: the ends are exchanged for good.
    EXPECT_EQ(links[0]->endA, "Setp");
    EXPECT_EQ(links[0]->endB, "P1.Aux");
    EXPECT_EQ(links[1]->endA, "P2.Aux");

    Function* function = signalFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(plantDef->getFirstFunctionList()->lang, "C");
    EXPECT_EQ(function->name, "executeSignal0");
    EXPECT_EQ(function->getKind(), Function::signalFunction);
    EXPECT_EQ(function->args, "(void)");
    EXPECT_EQ(function->ret, "void");
    EXPECT_EQ(function->typ, "PERM");
    EXPECT_EQ(function->context, "SIGICON/P1");
    EXPECT_EQ(function->headerComment, "\r\n\r\n\r\n/********************************************************\r\n *  "
                                       "Signalfunction module: Plant\r\n *\r\n * plant\r\n "
                                       "********************************************************/");

    // The function indents its code by one tab, so the banner lines carry it here, and the blank
    // lines between blocks appear as "\t\r\n".
    const std::string banner = "\t/********************************************************\r\n";
    const std::string bannerEnd = "\t ********************************************************/\r\n";
    // Icons come first in chain order, then the connections still pending. SIGCON/3 has no block
    // since neither lamp gives a value, and connections 5 to 9 have none because the inlined gains
    // have already used them. Ghost is reported but its assignment is still written.
    const std::string expected = "\r\n{@@@SIGICON/P1@@@\r\n"
                                 "\tshort temp1;\r\n\tshort temp2;\r\n"
                                 // P1 and P2: their signal methods and signal surfaces are called.
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Signalicon: P1\r\n\t * pump\r\n" + bannerEnd +
                                 "@@@SIGICON/P1@@@"
                                 "\t$P1.Run();\r\n\t$P1.Machine();\r\n\t$P1.executeSignal1();\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Signalicon: P2\r\n\t * pump\r\n" + bannerEnd +
                                 "@@@SIGICON/P2@@@"
                                 "\t$P2.Run();\r\n\t$P2.Machine();\r\n\t$P2.executeSignal1();\r\n"
                                 // G2, G3, G1 inlined in chain order; G2's x is connected to nothing and stays.
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Signalicon (virtual): G2\r\n\t * gain\r\n" + bannerEnd +
                                 "@@@SIGICON/G2@@@"
                                 "\ttemp1 = $x * 2; /* gain*/\t\r\n\t\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Signalicon (virtual): G3\r\n\t * gain\r\n" + bannerEnd +
                                 "@@@SIGICON/G3@@@"
                                 "\ttemp2 = temp1 * 2; /* gain*/\t$Outp = temp2;\t\r\n\t\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Signalicon (virtual): G1\r\n\t * gain\r\n" + bannerEnd +
                                 "@@@SIGICON/G1@@@"
                                 // The output feeds two inputs: one chained assignment, the second input first.
                                 "\t$P2.In = $P1.In = $Setp * 2; /* gain*/\t\r\n\t\r\n"
                                 // Connections in chain order.
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Connection\r\n\t * from Setp to P1.Aux\r\n" + bannerEnd +
                                 "@@@SIGCON/1@@@\t$P1.Aux = $Setp;\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Connection\r\n\t * from P2.Aux to Setp\r\n" + bannerEnd +
                                 "@@@SIGCON/2@@@\t$Setp = $P2.Aux;\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Connection\r\n\t * from Arr to P2.Buf\r\n" + bannerEnd +
                                 "@@@SIGCON/4@@@\tmemcpy($P2.Buf, $Arr, 8);\r\n"
                                 "\t\r\n\t\r\n" +
                                 banner + "\t * Connection\r\n\t * from Ghost to Setp\r\n" + bannerEnd +
                                 "@@@SIGCON/10@@@\t$Setp = $Ghost;\r\n"
                                 "}\r\n";
    EXPECT_EQ(function->getCode(), expected);

    EXPECT_EQ(messagesWith(160, "VisSigCon", "SIGCON/2").size(), 1U);
    EXPECT_EQ(messagesWith(79, "VisSigCon", "SIGCON/3").size(), 1U);
    EXPECT_EQ(messagesWith(84, "G2.x", "SIGICON/G2").size(), 1U);
    EXPECT_EQ(messagesWith(3, "Ghost", "SIGCON/10").size(), 1U);
    EXPECT_EQ(messagesWith(80, "Setp", "SIGCON/10").size(), 1U);
    // The total guards against further messages that the single checks above would not notice.
    EXPECT_EQ(sentMessages().size(), 5U) << ::testing::PrintToString(sentMessages());
    // Each inlined text was written once.
    EXPECT_EQ(gainMethod->queuedCount(), 0U);
}

// Here the icons are asked directly, without emitSignalFunctions, so neither the reordering nor
// the temporaries take place. The chain still runs G3, G2, G1, and the queue gives the texts back
// in that order, first in, first out.
TEST_F(SignalFlowModel, InlinedMethodBecomesOneQueuedTextPerIcon) {
    SignalCode code;
    code.definition = plantDef;
    code.surface = surface;
    for (VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
        o->emitSignalIconCode(&code);
    }
    ASSERT_EQ(gainMethod->queuedCount(), 3U);
    // Without temporaries every connected reference is replaced by the other end; G2's input is
    // connected to nothing and stays.
    std::vector<std::string> written;
    for (int i = 0; i < 3; ++i) {
        Function one;
        // Each call takes one text off the queue, so a fresh Function per call keeps the three
        // apart.
        gainMethod->addSignalIconCode(one, "t", "d", "c");
        const std::string& text = one.getCode();
        written.push_back(text.substr(text.rfind("@@@") + 3));
    }
    EXPECT_EQ(written,
              (std::vector<std::string>{"$Outp = $G2.y * 2; /* gain*/\t\r\n\r\n", "$G3.x = $x * 2; /* gain*/\t\r\n\r\n",
                                        "$P2.In = $P1.In = $Setp * 2; /* gain*/\t\r\n\r\n"}));
    // The method's own code gained its leading line end.
    EXPECT_EQ(gainMethod->getCode(), "\r\n$y = $x * 2; // gain\r\n");
}

// The same G3.y to Outp connection gets temp2 in the full plant. On a surface where it is the only
// object no number is given out, tempIndex stays -1 and no text is added.
TEST_F(SignalFlowModel, LoneConnectionGetsNoOutputTemporary) {
    // Output temporaries are made only beside other objects; a lone connection gets none.
    Surface lone(Surface::SIGNAL);
    auto only = connection({{"PTA", "G3.y"}, {"PTB", "Outp"}});
    VisSigCon* raw = only.get();
    lone.appendVisObj(std::move(only));
    SignalCode code;
    code.definition = plantDef;
    code.surface = &lone;
    std::string text;
    raw->emitConnectionCode(&code, text, 0);
    EXPECT_EQ(raw->tempIndex, -1);
    EXPECT_EQ(text, "");
}

} // namespace
