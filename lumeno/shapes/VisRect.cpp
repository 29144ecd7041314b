/*
 * Reads a rectangle's attributes, draws it and writes it for the C and Java targets. setAttr fills
 * the public fields and halveCoordinates decodes the position; drawing, export and getRect then
 * work from those same fields. drawStatic may rewrite position and size, so an export that runs
 * after it sees the normalised values. The bits of fillMode choose fill and border for the
 * drawing, and its value also decides the margin of the bounding rectangle.
 */
#include "lumeno/shapes/VisRect.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/Colours.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int32_t filledBit = 0x01;
constexpr int32_t frameBits = 0x0E;
constexpr int32_t outlineFrame = 0;
// The frame styles and the toolkit's frame drawn for each.
struct FrameStyle {
    int32_t bits;
    int toolkitStyle;
};
// Frame values 8 to 14 match no row and are not outlineFrame either, so such a rectangle gets no
// border at all.
constexpr FrameStyle frameStyles[] = {{2, 0}, {4, 1}, {6, 2}};
constexpr int32_t frameInset = 2;

} // namespace

VisRect::VisRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pen, int32_t fill, std::string colour)
    : posX(x), posY(y), sizeX(width), sizeY(height), penSize(pen), fillMode(fill), color(std::move(colour)) {}

// The base is built afresh instead of copied; of its state the copy takes over the origin alone.
VisRect::VisRect(const VisRect& source)
    : VisObj(), posX(source.posX), posY(source.posY), sizeX(source.sizeX), sizeY(source.sizeY), penSize(source.penSize),
      fillMode(source.fillMode), color(source.color) {
    setOrigin(source.getOrigin());
}

void VisRect::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "PosX") {
        posX = readCoordinate(value, "VisRect->PosX: only number", controllerForm);
    } else if (name == "PosY") {
        posY = readCoordinate(value, "VisRect->PosY: only number", controllerForm);
    } else if (name == "SizeX") {
        // Sizes are read as plain numbers whatever controllerForm says, while positions may arrive
        // encoded. That is why halveCoordinates decodes posX and posY and leaves the sizes alone.
        sizeX = readPlainCoordinate(value, "VisRect->SizeX: only number");
    } else if (name == "SizeY") {
        sizeY = readPlainCoordinate(value, "VisRect->SizeY: only number");
    } else if (name == "PenSize") {
        penSize = readNumber(value, "VisRect->PenSize: only number");
    } else if (name == "FillMode") {
        fillMode = platform::atoiC(value);
    } else if (name == "Color") {
        color = value;
    }
}

void VisRect::halveCoordinates() {
    posX = decodeX(posX);
    posY = decodeY(posY);
    VisObj::halveCoordinates();
}

void VisRect::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisRect QL_MROM %s_%d = {{VTYPE_RECT, (CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisRect, %d)};\r\n",
        "QL_CONST CVisRect QL_MROM %s_%d = {{VTYPE_RECT, (CVisObj QL_MROM*)NULL}, KSML_BIN_DATA(DVisRect, %d)};\r\n"};
    // Has to run before takeDataRef below, which fetches the reference that becomes this record's
    // link.
    emitNext(writer);
    // In each pair the first number is the size or offset for short links, the second the one for
    // long links.
    TargetRecord record(16, 20, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Rect);
    record.putShort(record.at(4, 6), posX);
    record.putShort(record.at(6, 8), posY);
    record.putShort(record.at(8, 10), sizeX);
    record.putShort(record.at(10, 12), sizeY);
    record.putByte(record.at(12, 14), penSize);
    record.putByte(record.at(13, 15), fillMode);
    record.putByte(record.at(14, 16), colorNameToIndex(color, 1));
    emitRecord(writer, record, &lines, true);
}

void VisRect::emitJava(JavaExport* writer) {
    writer->addRect(posX + writer->offsetX, posY + writer->offsetY, javaRgb(colorNameToRgb(color)), sizeX, sizeY,
                    fillMode);
}

void VisRect::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    // Kept normalised: later drawings and the bounding rectangle see the same area.
    if (sizeY < 0) {
        posY += sizeY;
        sizeY = -sizeY;
    }
    if (sizeX < 0) {
        posX += sizeX;
        sizeX = -sizeX;
    }
    // Without a colour nothing is drawn, and the return comes before the device context is
    // touched, so there is nothing to restore. The normalising above has happened by then.
    const int32_t colour = resolveColor(view, color);
    if (colour == noColour) {
        return;
    }
    // Moves the origin to the rectangle's corner, so the drawing below starts at 0,0.
    beginDraw(dc, posX, posY, 100);
    const platform::Pen previousPen = dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(colour), penSize));
    const platform::Brush previousBrush = dc.brush();
    const int32_t frame = fillMode & frameBits;
    if ((fillMode & filledBit) != 0) {
        const platform::Brush brush = platform::Brush::solid(static_cast<platform::Color>(colour));
        // Example: fillMode 3 with a size of 50 by 50 has frame value 2, so the fill runs from 2
        // to 48 and the loop below draws toolkit style 0 at 2,2 with a width and height of 46.
        if (frame != outlineFrame) {
            dc.fillRect({frameInset, frameInset, sizeX - frameInset, sizeY - frameInset}, brush);
        } else {
            dc.fillRect({0, 0, sizeX, sizeY}, brush);
        }
    }
    if (frame == outlineFrame) {
        // The null brush keeps rectangle() from painting over the inside, whether filled above or
        // not.
        dc.selectBrush(platform::Brush::null());
        dc.rectangle(0, 0, sizeX, sizeY);
    }
    for (const FrameStyle& style : frameStyles) {
        if (style.bits == frame) {
            draw3DFrame(dc, frameInset, frameInset, sizeX - 2 * frameInset, sizeY - 2 * frameInset, style.toolkitStyle);
        }
    }
    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
    endDraw(dc);
}

void VisRect::drawDynamic(const DrawContext& ctx) {
    drawStatic(ctx);
}

platform::Rect VisRect::getRect(const ViewState&) {
    // The larger y is the top: posY 10 with sizeY 30 gives top 40 and bottom 10. Taking min and
    // max makes this hold for negative sizes too, before any drawing has normalised them.
    platform::Rect rect{std::min(posX, posX + sizeX), std::max(posY, posY + sizeY), std::max(posX, posX + sizeX),
                        std::min(posY, posY + sizeY)};
    // Any mode above plain fill widens the rectangle outwards, the example above to top 42 and
    // bottom 8.
    if (fillMode > 1) {
        rect = {rect.left - frameInset, rect.top + frameInset, rect.right + frameInset, rect.bottom - frameInset};
    }
    return rect;
}
