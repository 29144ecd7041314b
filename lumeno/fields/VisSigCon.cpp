/*
 * Models a line that connects two named signal ends on a surface, from reading its attributes
 * through drawing it to writing the C code that carries the signal across. Attributes fill the end
 * names, the end positions and a list of bends keyed by index; drawing, checking and copying all
 * work on that list. For code, a connection is carried either by a numbered temporary or by a
 * direct assignment. The two temporary emitters set the shared temporary index, and the signal
 * flow step writes no assignment once that index is zero or more, so they have to run before it.
 */
#include "lumeno/fields/VisSigCon.h"

#include "lumeno/model/Function.h"
#include "lumeno/elements/Device.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/SignalCode.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The model's positions are 30 units off the surface's.
constexpr int32_t modelOffset = 30;

constexpr const char* kindName = "VisSigCon";

// Converts an attribute's text to a surface position: "50" becomes 20.
int16_t modelPosition(std::string_view value) {
    return static_cast<int16_t>(platform::atoiC(value) - modelOffset);
}

// The end's element name without its parenthesised parts; a "(" that is never closed ends it.
std::string withoutParenthesised(std::string_view value) {
    // Each pass removes one pair and searches again from the start, so "A(1).B(2)" becomes "A.B"
    // and "A(1" becomes "A".
    std::string text(value);
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(')) {
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos) {
            text.erase(open);
        } else {
            text.erase(open, close - open + 1);
        }
    }
    return text;
}

// Gives -1 both for a missing definition and for one without a device, so two such ends compare as
// the same type.
int16_t dataTypeOf(const ElementDef* def) {
    const Device* device = def ? def->getDevice() : nullptr;
    return device ? device->getType() : int16_t{-1};
}

// The module of a signal icon whose definition is virtual; null otherwise.
Modul* virtualModulOf(VisObj* icon) {
    Modul* modul = icon ? icon->getModul() : nullptr;
    const ModulDef* def = modul ? modul->getDefinition() : nullptr;
    return def && def->getVirtualFlag() != 0 ? modul : nullptr;
}

// An end's element definition, looked up in the definition of the module that holds the icon's
// module.
ElementDef* elementDefAround(Modul* modul, std::string_view end) {
    Modul* outer = modul ? modul->getOuter() : nullptr;
    ModulDef* def = outer ? outer->getDefinition() : nullptr;
    return def ? def->findElementDef(end) : nullptr;
}

// Whichever object the walk meets first decides; if neither is on the chain the answer is false.
bool precedes(VisObj* head, const VisObj* first, const VisObj* second) {
    for (VisObj* object = head; object; object = object->getNext()) {
        if (object == first) {
            return true;
        }
        if (object == second) {
            return false;
        }
    }
    return false;
}

} // namespace

// For the parameter, system, status and analogue in/out types the direction flips when the end's
// name has a dot: type 18 is a source as a plain name and a sink as a dotted one. The other types
// ignore the dot, and an unlisted type has no direction.
int16_t signalDirection(int16_t assignType, bool dotted) {
    switch (assignType) {
    case 1:  // APar
    case 17: // ASys
    case 18: // AIn
    case 22: // AStat
        return dotted ? signalSink : signalSource;
    case 19: // AOut
        return dotted ? signalSource : signalSink;
    case 6:  // ADin
    case 8:  // AAin
    case 10: // ACnt
        return signalSource;
    case 7: // ADout
    case 9: // AAout
        return signalSink;
    case 16: // AFlag
    case 20: // AIo
    case 21: // ATim
    case 31: // ARtc
        return signalEither;
    default:
        return signalNone;
    }
}

// Unlinks the tail one point at a time. Left to the default, each point's destructor would call
// the next one's, and a long line would use stack depth in proportion to its bends.
RoutePoint::~RoutePoint() {
    for (std::unique_ptr<RoutePoint> rest = std::move(next); rest;) {
        rest = std::move(rest->next);
    }
}

// The base is built fresh rather than copied, so the copy does not take over the source's place in
// an object chain; only the origin is carried over by hand. The bends are cloned in list order,
// each into a point of its own, because the list owns its points.
VisSigCon::VisSigCon(const VisSigCon& source)
    : VisObj(), declaredPoints(source.declaredPoints), posA(source.posA), posB(source.posB), width(source.width),
      colour(source.colour), endA(source.endA), endB(source.endB), directed(source.directed),
      junctionStart(source.junctionStart), pending(source.pending), tempIndex(source.tempIndex) {
    setOrigin(source.getOrigin());
    RoutePoint* last = nullptr;
    for (const RoutePoint* point = source.points.get(); point; point = point->next.get()) {
        auto copy = std::make_unique<RoutePoint>();
        copy->index = point->index;
        copy->x = point->x;
        copy->y = point->y;
        RoutePoint* added = copy.get();
        if (last) {
            last->next = std::move(copy);
        } else {
            points = std::move(copy);
        }
        last = added;
    }
}

VisSigCon::~VisSigCon() = default;

void VisSigCon::setAttr(std::string_view name, std::string_view value) {
    if (name == "PTA") {
        // Ends are stored without their parentheses, so every later comparison or lookup has to
        // use the stripped name.
        endA = withoutParenthesised(value);
    } else if (name == "PTB") {
        endB = withoutParenthesised(value);
    } else if (name == "W") {
        width = platform::atoiC(value);
    } else if (name == "n") {
        declaredPoints = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "AX") {
        posA.x = modelPosition(value);
    } else if (name == "AY") {
        posA.y = modelPosition(value);
    } else if (name == "BX") {
        posB.x = modelPosition(value);
    } else if (name == "BY") {
        posB.y = modelPosition(value);
    } else if (name == "V") {
        directed = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "AIX") {
        junctionStart = value == "x" ? 1 : 0;
    } else if (name == "COL") {
        colour = colorNameToRgb(value);
    } else if (!name.empty() && (name.front() == 'X' || name.front() == 'Y')) {
        int16_t index = 0;
        // The number parser gives 0 for text that is no number, so index 0 is accepted only when a
        // "0" really follows the letter. "X0" sets bend 0, while "X" alone or "Xabc" is ignored.
        if (name.size() < 2 || name[1] != '0') {
            index = static_cast<int16_t>(platform::atoiC(name.substr(1)));
            if (index == 0) {
                return;
            }
        }
        // X and Y of one bend arrive as separate attributes in either order; the first creates the
        // point and the second finds it again.
        RoutePoint& point = pointAt(index);
        (name.front() == 'X' ? point.x : point.y) = modelPosition(value);
    }
}

RoutePoint* VisSigCon::findPoint(int16_t index) const {
    for (RoutePoint* point = points.get(); point; point = point->next.get()) {
        if (point->index == index) {
            return point;
        }
    }
    return nullptr;
}

// New points go to the front, so the list order says nothing about the order along the line. Code
// that follows the line has to ask for indexes 0, 1, 2 and so on through findPoint.
RoutePoint& VisSigCon::pointAt(int16_t index) {
    if (RoutePoint* point = findPoint(index)) {
        return *point;
    }
    auto point = std::make_unique<RoutePoint>();
    point->index = index;
    point->next = std::move(points);
    points = std::move(point);
    return *points;
}

void VisSigCon::removePoint(int16_t index) {
    // Walks the owning links instead of the points, so the first point needs no special case. The
    // successor is moved out of the removed point before that point is destroyed, otherwise the
    // rest of the list would go with it.
    for (std::unique_ptr<RoutePoint>* link = &points; *link; link = &(*link)->next) {
        if ((*link)->index == index) {
            std::unique_ptr<RoutePoint> removed = std::move(*link);
            *link = std::move(removed->next);
            return;
        }
    }
}

void VisSigCon::drawConnections(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    const auto penColour = static_cast<platform::Color>(colour);
    const platform::Pen previousPen = dc.selectPen(platform::Pen::solid(penColour, width));
    beginDraw(dc, 0, 0, 100);
    dc.moveTo(posA.x, -posA.y);
    platform::Point current = posA;
    if (points) {
        int16_t i = 0;
        // A line that starts at a junction begins at bend 0 with a filled dot, and the stretch
        // from the A end to that bend is not drawn. Without a bend 0 it is drawn like an ordinary
        // line.
        if (junctionStart != 0) {
            if (const RoutePoint* start = findPoint(0)) {
                dc.moveTo(start->x, -start->y);
                const platform::Brush previousBrush = dc.selectBrush(platform::Brush::solid(penColour));
                dc.ellipse(start->x - 3, -start->y + 3, start->x + 4, -start->y - 4);
                dc.selectBrush(previousBrush);
                i = 1;
            }
        }
        // Stops at the first missing index: with bends 0, 1 and 3, bend 3 is not drawn.
        for (const RoutePoint* point = findPoint(i); point; point = findPoint(++i)) {
            dc.lineTo(point->x, -point->y);
            current = {point->x, point->y};
        }
    }
    dc.lineTo(posB.x, -posB.y);
    if (directed > 0) {
        // Has to come before the old pen is restored, since the head sets only a brush and relies
        // on the line's pen still being selected.
        drawArrowHead(dc, current);
    }
    dc.selectPen(previousPen);
    endDraw(dc);
    VisObj::drawConnections(ctx);
}

void VisSigCon::drawArrowHead(platform::Dc& dc, platform::Point from) const {
    const double a = from.x;
    const double b = -from.y;
    const double c = posB.x;
    const double d = -posB.y;
    const double dx = c - a;
    const double dy = d - b;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A last segment of no length has no direction to point in.
    if (length == 0.0) {
        return;
    }
    // The angle is measured from the downward direction of the drawing, 0 to 180 degrees, and made
    // negative when the line runs to the left, because the arc cosine alone cannot tell left from
    // right.
    double angle = std::acos(dy / length) * 180.0 / 3.14159;
    if (c < a) {
        angle = -angle;
    }
    const double theta = angle * 3.1415927 / 180.0;
    // Turns a corner of an upright, downward-pointing head around the tip. For a line running
    // right into (100, -50) the angle is 90 degrees, and the two rear corners land at (93, -47)
    // and (93, -53).
    const auto turned = [&](double px, double py) {
        const double u = px - c;
        const double v = py - d;
        return platform::Point{static_cast<int32_t>(c + u * std::cos(theta) + v * std::sin(theta) + 0.5),
                               static_cast<int32_t>(d - u * std::sin(theta) + v * std::cos(theta) - 0.5)};
    };
    const std::array<platform::Point, 3> head{platform::Point{static_cast<int32_t>(c), static_cast<int32_t>(d)},
                                              turned(c - 3, d - 7), turned(c + 3, d - 7)};
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::solid(static_cast<platform::Color>(colour)));
    dc.polygon(head);
    dc.selectBrush(previousBrush);
}

void VisSigCon::update(const DrawContext& ctx) {
    // The line is drawn underneath the objects; there is no value to refresh.
    drawStatic(ctx);
}

// Applies only when both ends sit on icons of virtual modules. The number is taken before the
// definitions are looked up, so the direct assignment is suppressed even if no declaration can be
// written. An array end of 4 elements with temporary number 3 is declared as "temp3[4]" after its
// C type.
void VisSigCon::emitTempDecl(SignalCode* code, std::string& text) {
    VisObj* head = code ? code->chainHead() : nullptr;
    if (!head) {
        return;
    }
    VisObj* iconA = head->findSigIcon(endA);
    VisObj* iconB = head->findSigIcon(endB);
    Modul* modulA = virtualModulOf(iconA);
    Modul* modulB = virtualModulOf(iconB);
    if (!modulA || !modulB) {
        return;
    }
    tempIndex = code->takeTempNumber();
    const ElementDef* defA = elementDefAround(modulA, endA);
    const ElementDef* defB = elementDefAround(modulB, endB);
    // Without the element there is no type to declare the temporary with.
    if (defB) {
        text = defB->getCType() + " temp" + std::to_string(tempIndex);
        if (defB->arraySize > 1) {
            text += "[" + std::to_string(defB->arraySize) + "]";
        }
        text += ";\r\n";
    }
    // The sending module's code has to run before the receiving module's.
    if (defA && defB && defA->assignType != 18 && defB->assignType != 19 && precedes(head, iconB, iconA)) {
        code->surface->moveVisObjBehind(*iconB, *iconA);
    }
}

// Handles a line between an output of the definition itself, type 7 or 9, and a virtual module's
// icon. It declares the temporary and keeps the left-hand side of the assignment to that output in
// tempAssign. A connection that is alone on the chain has no icon to pair with and returns at
// once.
void VisSigCon::emitConnectionCode(SignalCode* code, std::string& text, int32_t) {
    VisObj* head = code ? code->chainHead() : nullptr;
    if (!head || !code->definition || (head == this && !getNext())) {
        return;
    }
    for (const std::string* end : {&endA, &endB}) {
        const ElementDef* def = code->definition->findElementDef(*end);
        if (!def || (def->assignType != 7 && def->assignType != 9)) {
            continue;
        }
        if (!virtualModulOf(head->findSigIcon(getOtherEnd(*end)))) {
            continue;
        }
        tempIndex = code->takeTempNumber();
        text = def->getCType() + " temp" + std::to_string(tempIndex) + ";\r\n";
        tempAssign = "$" + *end + " = ";
    }
}

VisObj* VisSigCon::findConnection(std::string_view name) {
    if (endA == name || endB == name) {
        return this;
    }
    return VisObj::findConnection(name);
}

// A name that is neither end comes back unchanged, so the caller cannot tell from the result alone
// that nothing matched.
std::string VisSigCon::getOtherEnd(std::string_view name) {
    if (name == endA) {
        return endB;
    }
    if (name == endB) {
        return endA;
    }
    return std::string(name);
}

void VisSigCon::check() {
    if (endA.empty()) {
        errHandler().sendMessage(kindName, getOrigin(), 78);
    }
    if (endB.empty()) {
        errHandler().sendMessage(kindName, getOrigin(), 78);
    }
    // Counts the unbroken run of bends from 0, so each lookup in the loop below finds its point.
    // Given bends (10,10), (40,20), (40,20) and a B end at (40,20), bends 2 and 1 are removed and
    // bend 0 stays.
    int16_t count = 0;
    while (findPoint(count)) {
        ++count;
    }
    // A last bend where the line ends anyway is no bend.
    for (; count > 0; --count) {
        const RoutePoint* last = findPoint(static_cast<int16_t>(count - 1));
        if (last->x != posB.x || last->y != posB.y) {
            break;
        }
        removePoint(static_cast<int16_t>(count - 1));
    }
    VisObj::check();
}

void VisSigCon::emitSignalFlow(SignalCode* code, std::string& text) {
    if (code && code->definition && code->function && !endA.empty() && !endB.empty()) {
        writeAssignment(*code);
    }
    VisObj::emitSignalFlow(code, text);
}

// Reports problems first and writes code last, so a connection that needs no assignment is still
// checked.
void VisSigCon::writeAssignment(SignalCode& code) {
    const std::string& origin = getOrigin();
    const ElementDef* defA = code.definition->findElementDef(endA);
    if (!defA) {
        errHandler().sendMessage(endA, origin, 3);
    }
    const ElementDef* defB = code.definition->findElementDef(endB);
    if (!defB) {
        errHandler().sendMessage(endB, origin, 3);
    }
    // If just one end was not found, its type counts as -1, so this message can follow the one for
    // the missing element.
    if (dataTypeOf(defA) != dataTypeOf(defB)) {
        errHandler().sendMessage(endB, origin, 80);
    }
    if (defA && defB) {
        const int16_t directionA = signalDirection(defA->assignType, endA.find('.') != std::string::npos);
        const int16_t directionB = signalDirection(defB->assignType, endB.find('.') != std::string::npos);
        // Two sources, two sinks or two ends of the same undecided kind give no direction to copy
        // in, so nothing is written.
        if (directionA == directionB) {
            errHandler().sendMessage(kindName, origin, 79);
            return;
        }
        if (directionA == signalSink || directionB == signalSource) {
            if (directed == 0) {
                // An undirected line may be drawn from sink to source; swapping makes endA the
                // source for the code below. The names stay swapped in the object, but the
                // positions do not move. The definitions must swap along with them, since defA
                // decides the size of the copy.
                std::swap(endA, endB);
                std::swap(defA, defB);
            } else {
                errHandler().sendMessage(kindName, origin, 160);
            }
        }
    }
    // A connection carried by a temporary gets no direct assignment.
    if (pending == 0 || tempIndex >= 0) {
        return;
    }
    Function& function = *code.function;
    function.appendCode("\r\n\r\n");
    function.appendCode("/********************************************************\r\n");
    function.appendCode(" * Connection\r\n");
    function.appendCode(" * from ");
    function.appendCodeRaw(endA);
    function.appendCodeRaw(" to ");
    function.appendCodeRaw(endB);
    function.appendCodeRaw("\r\n");
    function.appendCode(" ********************************************************/\r\n");
    function.appendCodeRaw("@@@");
    function.appendCodeRaw(origin);
    function.appendCodeRaw("@@@");
    if (!defA || defA->arraySize < 2) {
        function.appendCode("$" + endB + " = $" + endA + ";\r\n");
    } else {
        // C cannot assign arrays, so they are copied by size in bytes: 10 elements of 4 bytes give
        // 40.
        const int32_t size = static_cast<int32_t>(defA->arraySize) * defA->getByteSize();
        function.appendCode("memcpy($" + endB + ", $" + endA + ", " + std::to_string(size) + ");\r\n");
    }
}

// Spans from the A end to the B end with y negated as in drawing, then widened by the largest
// bend. A at (10,20), B at (50,40) and a bend at (80,30) give 10, -20, 80, -40. The edges are not
// sorted, so left can be greater than right when A lies to the right of B.
platform::Rect VisSigCon::getRect(const ViewState&) {
    int32_t largestX = 0;
    int32_t largestY = 0;
    for (const RoutePoint* point = points.get(); point; point = point->next.get()) {
        largestX = std::max<int32_t>(largestX, point->x);
        largestY = std::max<int32_t>(largestY, point->y);
    }
    platform::Rect rect{posA.x, -posA.y, posB.x, -posB.y};
    if (largestX > posB.x) {
        rect.right = largestX;
    }
    if (largestY > posB.y) {
        rect.bottom = -largestY;
    }
    return rect;
}
