/*
 * Holds a picture's bitmap, for the PC views or for the controller display, or a built-in icon
 * where no file is given. setAttr creates the image object as soon as the file name arrives, and
 * the later steps test that pointer to learn whether there is a file. Marking has to come before
 * emitC and writeIfUnused: the first writes only used bitmaps, the second lists unused controller
 * ones. The chain walks hand the call to the base class, which carries it to the next object.
 */
#include "lumeno/shapes/VisBitmap.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/model/BmpToJpg.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Environment.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <iterator>

namespace {

constexpr int messageBitmapNotFound = 5;
constexpr int messageBitmapTooLarge = 99;
constexpr int messageMissingName = 36;
constexpr int messageOnlyCBitmaps = 213;
constexpr int messageOnlyWBitmaps = 214;

// The modes that show or export the pictures of PC bitmaps and therefore load them.
constexpr uint16_t loadingModes =
    MODE_EXPORT_CTR | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_VISUALIZE | MODE_SIMULATE | MODE_NOEMB;

constexpr int32_t builtinIconSide = 32;

// Whether the name, leading blanks cut, starts with a drive ("C:\").
bool isDrivePath(std::string_view value) {
    // The length test keeps the two characters after the drive letter within the value. The letter
    // itself is not tested, only the colon and backslash behind it.
    const std::size_t start = value.find_first_not_of(' ');
    return start != std::string_view::npos && value.size() >= start + 3 && value.substr(start + 1, 2) == ":\\";
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

// For "img\a.bmp" in the model file "proj/main.txt" the result is "proj/img\a.bmp" with the
// variable set and "bmp\a.bmp" without it.
std::string bitmapFilePath(std::string_view value, std::string& cut) {
    std::string base;
    cut = value;
    if (platform::environmentVariable("KSML_SYS")) {
        base = errHandler().getSourceName().value_or("");
    } else {
        base = "bmp\\";
        const std::size_t last = cut.rfind('\\');
        if (last != std::string::npos) {
            cut = cut.substr(last + 1);
        }
    }
    // A value that names the variable or starts with a drive already says where the file is, so no
    // folder goes in front.
    if (cut.find("KSML_SYS") != std::string::npos || isDrivePath(cut)) {
        return cut;
    }
    // A model file named without a folder puts nothing in front.
    std::size_t folderEnd = base.size();
    // Cuts the base back to just behind its last separator, which drops the model file's own name
    // and leaves "bmp\" as it is.
    while (folderEnd > 0 && !isSeparator(base[folderEnd - 1])) {
        --folderEnd;
    }
    return base.substr(0, folderEnd) + cut;
}

VisBitmap::VisBitmap(int16_t kind) : kind_(kind) {}

VisBitmap::VisBitmap(platform::Point position, platform::Size bitmapSize, int16_t kind, int16_t builtinIcon)
    : pos(position), size(bitmapSize), kind_(kind), builtinIcon_(builtinIcon) {}

VisBitmap::~VisBitmap() = default;

void VisBitmap::setFilename(std::string_view value) {
    std::string cut;
    const std::string path = bitmapFilePath(value, cut);
    if (hasMode(MODE_EXPORT_JPG)) {
        convertBmpToJpg(path, kind_);
    }
    // The image object is made even when nothing is loaded below, because emitC, emitJava and
    // writeIfUnused need its file name and check takes a null pointer for a missing name.
    image_ = std::make_unique<BitmapFile>(path);
    if (!hasMode(loadingModes) || kind_ == controllerKind) {
        return;
    }
    std::string expanded;
    // A non-zero result is a failure. Without an error text the plain message is sent; with one, a
    // file refused for its size gets its own message and other failures pass the text on as
    // detail.
    if (image_->load(expanded) != 0) {
        if (image_->loadError().empty()) {
            errHandler().report(cut, messageBitmapNotFound);
        } else if (image_->refusedForSize()) {
            // The limit is the message's argument; the detail names the file and its size.
            errHandler().reportWithDetail(BitmapFile::sizeLimitText(), messageBitmapTooLarge,
                                          image_->loadError().c_str());
        } else {
            errHandler().reportWithDetail(cut, messageBitmapNotFound, image_->loadError().c_str());
        }
    } else if (autoSize_ != 0) {
        image_->getSize(size.cx, size.cy);
    }
}

void VisBitmap::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "Filename") {
        setFilename(value);
    } else if (name == "PosX") {
        pos.x = readCoordinate(value, "VisBitmap->xpos: only number", controllerForm);
    } else if (name == "PosY") {
        pos.y = readCoordinate(value, "", controllerForm);
    } else if (name == "SizeX") {
        // While automatic sizing is on, a given size is ignored, so the measured one is not
        // overwritten. A size given before "AutoSize" is stored and then replaced once the image
        // is measured.
        if (autoSize_ == 0) {
            size.cx = platform::atoiC(value);
        }
    } else if (name == "SizeY") {
        if (autoSize_ == 0) {
            size.cy = platform::atoiC(value);
        }
    } else if (name == "AutoSize") {
        autoSize_ = platform::atoiC(value) > 0 ? 1 : 0;
        if (autoSize_ != 0 && image_) {
            image_->getSize(size.cx, size.cy);
        }
    }
}

void VisBitmap::markUsed() {
    used_ = 1;
    VisObj::markUsed();
}

void VisBitmap::halveCoordinates() {
    pos.x = decodeX(pos.x);
    pos.y = decodeY(pos.y);
    VisObj::halveCoordinates();
}

void VisBitmap::emitC(CodeWriter* writer) {
    // The successors come first even when this bitmap is unused. Their reference then stays in the
    // writer for the object in front, and the bitmap drops out of the written chain.
    emitNext(writer);
    if (used_ != 1) {
        return;
    }
    // A bitmap written before is not written again: the object in front links to the existing
    // record.
    if (getBinDataOffset() >= 0) {
        writer->setNextDataRef(getBinDataOffset());
        return;
    }
    TargetRecord record(12, 16, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Bitmap);
    record.putShort(record.at(4, 6), pos.x);
    record.putShort(record.at(6, 8), pos.y);
    // The offset stays 0 unless the first display exports bitmaps and this is a controller bitmap
    // with a file.
    int32_t dataOffset = 0;
    const std::list<EmbDisplay>& displays = embDisplayList();
    if (!displays.empty() && displays.front().expBmp > 0 && kind_ == controllerKind && image_) {
        // Problems with the file are reported where the bitmap was read.
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        dataOffset = writer->appendBitmap(image_->getFileName());
    }
    record.putLong(record.at(8, 12), dataOffset);
    // The stored offset is what makes a second call return early above.
    setBinDataOffset(writer->writeCtrBinData(record.bytes()));
    writer->writeDocBinData(record.bytes());
}

void VisBitmap::emitJava(JavaExport* writer) {
    // The shift lasts for this bitmap only, so the writer's offsets are saved here and put back
    // below. With offsets (100, 80) and position (10, 5) the part stands at (90, 75).
    javaOffset_ = {writer->offsetX, writer->offsetY};
    writer->offsetX -= pos.x;
    writer->offsetY -= pos.y;
    if (image_) {
        writer->addBitmapPart(image_->getFileName(), writer->offsetX, writer->offsetY);
    }
    writer->offsetX = javaOffset_.x;
    writer->offsetY = javaOffset_.y;
}

void VisBitmap::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    if (image_) {
        image_->draw(ctx, pos.x, pos.y, size.cx, size.cy);
        return;
    }
    // Loaded at the first drawing and kept. The range test protects the table access, and a
    // negative number means no icon. If loading fails the picture stays empty, so the next drawing
    // tries again.
    if (icon_.isEmpty() && builtinIcon_ >= 0 && builtinIcon_ < static_cast<int16_t>(std::size(builtinIconFiles))) {
        const platform::ResolvedPath file =
            platform::resolveIn(platform::toOsPath(FDgetenv("KSML_SYS")), builtinIconFiles[builtinIcon_], false);
        if (!file.path.empty()) {
            icon_ = platform::Bitmap::load(file.path).bitmap;
        }
    }
    if (icon_.isEmpty()) {
        return;
    }
    platform::Dc source(icon_);
    // The icon is scaled to the fixed side whatever its own size. The height is negative because y
    // grows upwards and the icon extends down from the origin.
    dc.stretchBlt(0, 0, builtinIconSide, -builtinIconSide, source, 0, 0, icon_.width(), icon_.height());
}

void VisBitmap::check() {
    if (!image_) {
        errHandler().sendMessage("VisBitmap", getOrigin(), messageMissingName);
    }
    VisObj::check();
}

void VisBitmap::writeIfUnused(std::u16string& file) {
    if (kind_ == controllerKind && used_ == 0 && image_) {
        file += platform::windows1252ToUtf16(image_->getFileName());
        file += u"\r\n";
    }
    VisObj::writeIfUnused(file);
}

platform::Rect VisBitmap::getRect(const ViewState&) {
    // The position is the top left corner: (10, 50) with size 30 by 20 gives left 10, top 50,
    // right 40, bottom 30.
    return {pos.x, pos.y, pos.x + size.cx, pos.y - size.cy};
}

void VisBitmap::checkSurfaceKind(Surface* surface) {
    // Without a surface there is nothing to compare with, but the call still goes on to the base
    // class.
    if (surface) {
        const bool onController = surface->getType() == Surface::SURFACE_CTR;
        if (onController && kind_ != controllerKind) {
            errHandler().report("no CBITMAP", messageOnlyCBitmaps);
        } else if (!onController && kind_ == controllerKind) {
            errHandler().report("no WBITMAP", messageOnlyWBitmaps);
        }
    }
    VisObj::checkSurfaceKind(surface);
}
