/*
 * Takes a straight line from its attributes to the controller record and the screen. Both ends are
 * read as coordinates that may be encoded, and halveCoordinates has to decode them before drawing
 * and getRect use them. drawStatic works relative to the start point, so the view's rotation turns
 * the line about that point. The line type selects dashes or a grey shadow when drawing and
 * travels with the pen size in the record.
 */
#include "lumeno/shapes/VisLine.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

// The three colour parts are equal, so their order in the value does not matter.
constexpr platform::Color shadowGrey = 0x808080;

} // namespace

VisLine::VisLine(const VisLine& source)
    : VisObj(), staX(source.staX), staY(source.staY), endX(source.endX), endY(source.endY), penSize(source.penSize),
      color(source.color), lineType(source.lineType) {
    setOrigin(source.getOrigin());
}

void VisLine::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "StaX") {
        staX = readCoordinate(value, "VisLine->StaX: only number", controllerForm);
    } else if (name == "StaY") {
        staY = readCoordinate(value, "VisLine->StaY: only number", controllerForm);
    } else if (name == "EndX") {
        endX = readCoordinate(value, "VisLine->EndX: only number", controllerForm);
    } else if (name == "EndY") {
        endY = readCoordinate(value, "VisLine->EndY: only number", controllerForm);
    } else if (name == "PenSize") {
        penSize = readNumber(value, "VisLine->PenSize: only number");
    } else if (name == "Color") {
        color = value;
    } else if (name == "Type") {
        // Values other than 1 and 2 are kept as they are and drawn as a solid line.
        lineType = static_cast<int16_t>(platform::atoiC(value));
    }
}

void VisLine::halveCoordinates() {
    // The end point follows the start point, so a relative end is relative to the start.
    staX = decodeX(staX);
    staY = decodeY(staY);
    endX = decodeX(endX);
    endY = decodeY(endY);
    // The rest of the chain follows only after both ends of this line are decoded.
    VisObj::halveCoordinates();
}

void VisLine::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisLine QL_MROM %s_%d = {{VTYPE_LINE, (CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisLine, %d)};\r\n",
        "QL_CONST CVisLine QL_MROM %s_%d = {{VTYPE_LINE, (CVisObj QL_MROM*)NULL}, KSML_BIN_DATA(DVisLine, %d)};\r\n"};
    emitNext(writer);
    TargetRecord record(16, 20, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Line);
    record.putShort(record.at(4, 6), staX);
    record.putShort(record.at(6, 8), staY);
    record.putShort(record.at(8, 10), endX);
    record.putShort(record.at(10, 12), endY);
    // Line type and pen size share one short: type 2 with pen size 3 gives 515. The pen size must
    // stay within 0 to 255 to leave the type bits alone.
    record.putShort(record.at(12, 14), (static_cast<int32_t>(lineType) << 8) | penSize);
    record.putByte(record.at(14, 16), colorNameToIndex(color, 1));
    emitRecord(writer, record, &lines, false);
}

void VisLine::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    const int32_t colour = resolveColor(view, color);
    if (colour == noColour) {
        return;
    }
    beginDraw(dc, staX, staY, 100);
    // Read once up front, because a shadowed line selects two pens and the first must not be
    // mistaken for the caller's.
    const platform::Pen previousPen = dc.pen();
    const platform::Point end = rotatePoint({endX - staX, endY - staY}, ctx.view.drawingAngle);
    // The shadow is drawn first so that the line itself lies on top where they overlap. It is
    // shifted by the pen size, to the left for a vertical line and upwards for others. Without
    // rotation and with pen size 3, a line from (10, 10) to (50, 10) gets a shadow from (0, 3) to
    // (40, 3), counted from its start.
    if (lineType == 2) {
        const platform::Point offset = endX == staX ? platform::Point{penSize, 0} : platform::Point{0, penSize};
        dc.selectPen(platform::Pen{platform::PenStyle::Solid, penSize, shadowGrey, true});
        dc.moveTo(-offset.x, offset.y);
        const platform::Point shadowEnd =
            rotatePoint({endX - staX - offset.x, endY - staY + offset.y}, ctx.view.drawingAngle);
        dc.lineTo(shadowEnd.x, shadowEnd.y);
    }
    const platform::PenStyle style = lineType == 1 ? platform::PenStyle::Dash : platform::PenStyle::Solid;
    dc.selectPen(platform::Pen{style, penSize, static_cast<platform::Color>(colour), true});
    const platform::Point start = rotatePoint({0, 0}, ctx.view.drawingAngle);
    dc.moveTo(start.x, start.y);
    dc.lineTo(end.x, end.y);
    dc.selectPen(previousPen);
    endDraw(dc);
}

void VisLine::drawDynamic(const DrawContext& ctx) {
    drawStatic(ctx);
}

platform::Rect VisLine::getRect(const ViewState&) {
    // The ends may come in either order: a line from (50, 10) to (20, 40) gives left 20, top 40,
    // right 50, bottom 10.
    return {std::min(staX, endX), std::max(staY, endY), std::max(staX, endX), std::min(staY, endY)};
}
