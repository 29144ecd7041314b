/*
 * Takes a circle or ellipse from its model attributes to the controller record, the Java export
 * and the screen. The centre may arrive in encoded form, so halveCoordinates must have decoded it
 * before drawStatic or getRect can use it as a surface position. Radii, pen size and fill mode are
 * plain numbers throughout, and the colour stays a name until an output resolves it.
 */
#include "lumeno/shapes/VisCirc.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

VisCirc::VisCirc(const VisCirc& source)
    : VisObj(), cenX(source.cenX), cenY(source.cenY), radX(source.radX), radY(source.radY), penSize(source.penSize),
      fillMode(source.fillMode), color(source.color) {
    // The base part is new in the copy; without this line messages about the copy would lack its
    // place in the model.
    setOrigin(source.getOrigin());
}

void VisCirc::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "CenX") {
        cenX = readCoordinate(value, "", controllerForm);
    } else if (name == "CenY") {
        cenY = readCoordinate(value, "", controllerForm);
    } else if (name == "RadX") {
        radX = platform::atoiC(value);
    } else if (name == "RadY") {
        radY = platform::atoiC(value);
    } else if (name == "PenSize") {
        penSize = platform::atoiC(value);
    } else if (name == "FillMode") {
        fillMode = platform::atoiC(value);
    } else if (name == "Color") {
        color = value;
    }
}

void VisCirc::halveCoordinates() {
    cenX = decodeX(cenX);
    cenY = decodeY(cenY);
    VisObj::halveCoordinates();
}

void VisCirc::emitC(CodeWriter* writer) {
    // The two forms differ in the link: the first names the successor, the second closes the chain
    // with NULL.
    static constexpr CLines lines{
        "QL_CONST CVisCirc QL_MROM %s_%d = {{VTYPE_CIRC, (CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisCirc, %d)};\r\n",
        "QL_CONST CVisCirc QL_MROM %s_%d = {{VTYPE_CIRC, (CVisObj QL_MROM*)NULL}, KSML_BIN_DATA(DVisCirc, %d)};\r\n"};
    emitNext(writer);
    TargetRecord record(16, 20, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Circ);
    record.putShort(record.at(4, 6), cenX);
    record.putShort(record.at(6, 8), cenY);
    record.putShort(record.at(8, 10), radX);
    record.putShort(record.at(10, 12), radY);
    // Fill mode and pen size share one short: fill mode 1 with pen size 3 gives 259. The pen size
    // must stay within 0 to 255, or it would change the fill mode bits.
    record.putShort(record.at(12, 14), (fillMode << 8) | penSize);
    record.putByte(record.at(14, 16), colorNameToIndex(color, 1));
    emitRecord(writer, record, &lines, true);
}

void VisCirc::emitJava(JavaExport* writer) {
    // A full turn from 0 to 360 degrees describes the closed outline.
    writer->addCircle(cenX + writer->offsetX, cenY + writer->offsetY, javaRgb(colorNameToRgb(color)), radX, radY, 0,
                      360);
}

void VisCirc::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    const int32_t colour = resolveColor(view, color);
    if (colour == noColour) {
        return;
    }
    // From here on coordinates count from the centre, until endDraw. The colour test stands before
    // it so that no return leaves the drawing open.
    beginDraw(dc, cenX, cenY, 100);
    const auto ink = static_cast<platform::Color>(colour);
    const platform::Pen previousPen = dc.selectPen(platform::Pen::solid(ink, penSize));
    const platform::Brush previousBrush =
        dc.selectBrush(fillMode != 0 ? platform::Brush::solid(ink) : platform::Brush::null());
    // The corners of the bounding box are turned about the centre. At a quarter turn, radii 20 and
    // 10 become 10 and 20.
    const platform::Point first = rotatePoint({-radX, -radY}, ctx.view.drawingAngle);
    const platform::Point second = rotatePoint({radX, radY}, ctx.view.drawingAngle);
    dc.ellipse(first.x, first.y, second.x, second.y);
    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
    endDraw(dc);
}

platform::Rect VisCirc::getRect(const ViewState&) {
    return {cenX - radX, cenY + radY, cenX + radX, cenY - radY};
}
