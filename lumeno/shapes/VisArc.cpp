/*
 * Carries one elliptical arc of a picture from its model attributes to its outputs. The colour
 * stays a name until it is needed: emitC turns it into an index, emitJava into an RGB value and
 * drawStatic into a drawable colour. The outputs work from centre and radii, with y growing
 * upwards.
 */
#include "lumeno/shapes/VisArc.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <cmath>

// The base part is built anew and not copied, so the origin has to be carried across by hand.
VisArc::VisArc(const VisArc& source)
    : VisObj(), cenX(source.cenX), cenY(source.cenY), radX(source.radX), radY(source.radY), staGrad(source.staGrad),
      endGrad(source.endGrad), penSize(source.penSize), fill(source.fill), color(source.color) {
    setOrigin(source.getOrigin());
}

void VisArc::setAttr(std::string_view name, std::string_view value) {
    // Both tables are read with the same index, so a field and its name must stand at the same
    // position.
    int32_t VisArc::*const fields[] = {&VisArc::cenX,    &VisArc::cenY,    &VisArc::radX,   &VisArc::radY,
                                       &VisArc::staGrad, &VisArc::endGrad, &VisArc::penSize};
    constexpr std::string_view names[] = {"CenX", "CenY", "RadX", "RadY", "StaGrad", "EndGrad", "PenSize"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (name == names[i]) {
            this->*fields[i] = platform::atoiC(value);
            return;
        }
    }
    if (name == "Color") {
        color = value;
    }
}

void VisArc::emitC(CodeWriter* writer) {
    // The objects behind this one are written first, because the link below takes the reference
    // they leave in the writer.
    emitNext(writer);
    TargetRecord record(20, 24, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Arc);
    record.putShort(record.at(4, 6), cenX);
    record.putShort(record.at(6, 8), cenY);
    record.putShort(record.at(8, 10), radX);
    record.putShort(record.at(10, 12), radY);
    record.putShort(record.at(12, 14), staGrad);
    record.putShort(record.at(14, 16), endGrad);
    record.putShort(record.at(16, 18), penSize);
    record.putByte(record.at(18, 20), colorNameToIndex(color, 1));
    record.putByte(record.at(19, 21), fill);
    // Arcs live only in pictures, which the controller reaches through the pictures' records.
    emitRecord(writer, record, nullptr, true);
}

void VisArc::emitJava(JavaExport* writer) {
    writer->addArc(cenX + writer->offsetX, cenY + writer->offsetY, javaRgb(colorNameToRgb(color)), radX, radY, staGrad,
                   endGrad);
}

void VisArc::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    const int32_t colour = resolveColor(view, color);
    if (colour == noColour) {
        return;
    }
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    const double start = staGrad * radiansPerDegree;
    const double end = endGrad * radiansPerDegree;
    const platform::Pen previousPen = dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(colour), penSize));
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::null());
    // The arc is given by its bounding box and the points where it starts and ends. With centre
    // (50, 40), radii 20 and 10 and angles 0 to 90, the box spans 30 to 70 and 30 to 50, the start
    // is (70, 40) and the end (50, 50).
    dc.arc(cenX - radX, cenY - radY, cenX + radX, cenY + radY, static_cast<int32_t>(cenX + radX * std::cos(start)),
           static_cast<int32_t>(cenY + radY * std::sin(start)), static_cast<int32_t>(cenX + radX * std::cos(end)),
           static_cast<int32_t>(cenY + radY * std::sin(end)));
    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
}

platform::Rect VisArc::getRect(const ViewState&) {
    return {cenX - radX, cenY + radY, cenX + radX, cenY - radY};
}
