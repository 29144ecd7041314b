/*
 * Places a shared picture definition at a position and passes drawing, export and checks on to it.
 * The picture is looked up by name in check or checkSurfaceKind and kept as a plain pointer that
 * this class does not own. Until then markUsed and the drawing and export methods leave the
 * picture out, so binding has to come first. Each pass into the picture sets up an offset, a
 * transform or a reference level and puts the former state back afterwards.
 */
#include "lumeno/shapes/VisSize.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr double piForRotation = 3.1415927;

} // namespace

// The copy shares the bound picture, so it needs no lookup of its own. Rotation and origin live in
// the base, which is built afresh here, and are therefore set by hand.
VisSize::VisSize(const VisSize& source)
    : VisObj(), id(source.id), xPos(source.xPos), yPos(source.yPos), rawX(source.rawX), rawY(source.rawY),
      zoom(source.zoom), picture_(source.picture_) {
    setOrigin(source.getOrigin());
    setRotation(source.getRotation());
}

void VisSize::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "ID") {
        // Set the ID before the picture is bound: bindPicture keeps a picture it has found and
        // does not look at the name again.
        id = value.substr(0, maxIdLength);
    } else if (name == "XPos") {
        rawX = platform::atoiC(value);
        xPos = readCoordinate(value, "VisSize->xpos: only number", controllerForm);
    } else if (name == "YPos") {
        rawY = platform::atoiC(value);
        yPos = readCoordinate(value, "VisSize->ypos: only number", controllerForm);
    } else if (name == "Zoom") {
        zoom = platform::atoiC(value);
    } else if (name == "Rot") {
        setRotation(static_cast<int16_t>(platform::atoiC(value)));
    }
}

VisPict* VisSize::bindPicture() {
    // A failed lookup leaves the pointer null, so the next call searches, and reports, once more.
    if (!picture_) {
        picture_ = findVisPict(id, getOrigin());
    }
    return picture_;
}

void VisSize::markUsed() {
    if (picture_) {
        picture_->markUsed();
    }
    VisObj::markUsed();
}

void VisSize::halveCoordinates() {
    xPos = decodeX(xPos);
    yPos = decodeY(yPos);
    VisObj::halveCoordinates();
}

void VisSize::emitC(CodeWriter* writer) {
    static constexpr CLines lines{
        "QL_CONST CVisSize QL_MROM %s_%d = {{VTYPE_SIZE, (CVisObj QL_MROM*)%s},KSML_BIN_DATA(DVisSize, %d)};\r\n",
        "QL_CONST CVisSize QL_MROM %s_%d = {{VTYPE_SIZE, (CVisObj QL_MROM*)NULL},KSML_BIN_DATA(DVisSize, %d)};\r\n"};
    emitNext(writer);
    // Stays 0 in the record when no picture is bound.
    int32_t pictureRef = 0;
    if (picture_) {
        if (writer->pictureEmitDepth == 0) {
            // A reference left by a picture written before belongs to no one here.
            writer->clearNextDataRef();
        }
        ++writer->pictureEmitDepth;
        // The picture writes its records on a separate reference level. Its reference must be
        // taken before popDataRef; the takeDataRef after the pop then reads this object's own
        // level again for the link.
        writer->pushDataRef();
        picture_->emitC(writer);
        pictureRef = writer->takeDataRef();
        writer->popDataRef();
        --writer->pictureEmitDepth;
    }
    TargetRecord record(10, 16, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Size);
    // The picture reference takes 2 bytes with short links and 4 with long ones, so the position
    // behind it moves from offset 6 to 12.
    record.putLinkWide(record.at(4, 8), pictureRef);
    record.putShort(record.at(6, 12), xPos);
    record.putShort(record.at(8, 14), yPos);
    emitRecord(writer, record, &lines, false);
}

void VisSize::emitJava(JavaExport* writer) {
    if (!picture_) {
        return;
    }
    // The writer's offsets are shared by all objects being exported, so they are saved here and
    // put back once the picture is done.
    javaOffset_ = {writer->offsetX, writer->offsetY};
    writer->offsetX -= xPos;
    writer->offsetY -= yPos;
    // Reset first, so that a picture which adds no object is recorded as "null" and not as
    // whatever object was added before it.
    writer->setLastObject("null");
    picture_->emitJava(writer);
    const std::string last = writer->getLastObject();
    writer->addSizeObject("v_" + std::to_string(writer->nextObjectNumber()), last);
    writer->offsetX = javaOffset_.x;
    writer->offsetY = javaOffset_.y;
}

void VisSize::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    if (!picture_) {
        return;
    }
    beginDraw(dc, xPos, yPos, zoom);
    const platform::XForm transform = dc.worldTransform();
    const platform::GraphicsMode mode = dc.graphicsMode();
    if (getRotation() != 0) {
        // Degrees to radians: a rotation of 90 gives a cosine of about 0 and a sine of 1, hence
        // the matrix 0, 1, -1, 0.
        const double angle = getRotation() * piForRotation / 180.0;
        // A world transform can be set only in the advanced mode, so the mode is switched first.
        dc.setGraphicsMode(platform::GraphicsMode::Advanced);
        dc.setWorldTransform({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0.0, 0.0});
    }
    picture_->drawStatic(ctx);
    // The transform has to go back while the mode is still advanced; only then may the mode itself
    // be restored. The test also holds when the caller was in advanced mode already, where
    // restoring changes nothing that matters.
    if (dc.graphicsMode() == platform::GraphicsMode::Advanced) {
        dc.setWorldTransform(transform);
    }
    dc.setGraphicsMode(mode);
    endDraw(dc);
}

void VisSize::drawDynamic(const DrawContext& ctx) {
    drawStatic(ctx);
}

void VisSize::update(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    if (!picture_) {
        return;
    }
    beginDraw(dc, xPos, yPos, zoom);
    picture_->update(ctx);
    endDraw(dc);
}

void VisSize::check() {
    bindPicture();
    // A zoom read from the model lasts only until this point; after the check the picture is drawn
    // at 100.
    zoom = 100;
    VisObj::check();
}

platform::Rect VisSize::getRect(const ViewState& view) {
    if (!picture_) {
        return {xPos, yPos, xPos, yPos};
    }
    // The picture's rectangle is shifted by the position and nothing else: left 5 with xPos 100
    // gives 105.
    const platform::Rect rect = picture_->getAbsRect(view);
    return {rect.left + xPos, rect.top + yPos, rect.right + xPos, rect.bottom + yPos};
}

void VisSize::checkSurfaceKind(Surface* surface) {
    // Without a surface not even the binding is attempted.
    if (!surface) {
        return;
    }
    if (bindPicture()) {
        // An object made without a model place reports where the check stands.
        std::optional<ErrHandler::PlaceScope> place;
        if (!getOrigin().empty()) {
            place.emplace(errHandler(), getOrigin());
        }
        picture_->checkSurfaceKind(surface);
    }
    VisObj::checkSurfaceKind(surface);
}
