/*
 * Manages the model's pictures, each a named and positioned chain of objects that may place
 * further pictures. The list owns the pictures and also links each to the next, so check, decoding
 * and the offset reset start at the head and loop along. Walks that descend through placed
 * pictures hold a PictureEntry, which refuses a picture already being walked, or keep their own
 * record of visited ones. Marking comes before emitC, which skips unmarked pictures, and the
 * offsets must be reset before a new compilation writes its records.
 */
#include "lumeno/shapes/VisPict.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisSize.h"
#include "platform/Dc.h"

#include <algorithm>
#include <array>

namespace {

constexpr int messagePictureNotFound = 2;
constexpr int messageMissingName = 36;
constexpr int messageInvalidName = 38;
constexpr int messageEmptyPicture = 65;
constexpr int messageMultiplePict = 103;

// The pictures the controller program shows by name: they are exported whether or not the model
// places them.
constexpr std::array<std::string_view, 39> builtInPictureNames{
    "PcSchloss", "PcInfo",   "PcBack",    "PcEnter",   "PcHalt",    "PcBlank",      "PcBlack",    "PcWatch",
    "PcSetTim",  "PcSetDat", "PcEditNum", "PcEditBin", "PcEditTim", "PcEditStr",    "PcEditDat",  "PcAchtung2",
    "PcNo",      "PcYes",    "PcFrage2",  "PcKaliAI",  "PcKaliAO",  "PcKali_L",     "PcKali_H",   "PcManuell",
    "PcDiagDI",  "PcDiagDO", "PcDiagAI",  "PcMessAI",  "PcDiagAO",  "PcMessAO",     "PcDiagCnt",  "PcKaliCnt",
    "PcMessCnt", "PcBKali",  "PcAbort",   "PcConti",   "PcFactory", "PcSetFactory", "PcSetRange",
};

// The modes in which the pictures' own objects are shown or exported with surface coordinates.
constexpr uint16_t decodingModes =
    MODE_VISUALIZE | MODE_SIMULATE | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_EXPORT_XML | MODE_EXPORT_JAVA;

// The picture a placed picture shows: the bound one, or the one its name finds, without a message.
VisPict* shownPicture(const VisObj& object) {
    // The cast below is valid only for this type.
    if (object.getType() != VisType::Size) {
        return nullptr;
    }
    const auto& placed = static_cast<const VisSize&>(object);
    return placed.getPicture() ? placed.getPicture() : visPictures().find(placed.id);
}

} // namespace

VisPict::~VisPict() = default;

// --- Entering -----------------------------------------------------------------------------------------

PictureEntry::PictureEntry(VisPict& picture) : picture_(picture), entered_(!picture.entered_) {
    // The initialiser has read the flag before it is set here, so just the entry that found it
    // clear counts as entered.
    picture_.entered_ = true;
}

PictureEntry::~PictureEntry() {
    // A refused entry must leave the flag alone. Clearing it would open the picture again while
    // the outer walk is still inside.
    if (entered_) {
        picture_.entered_ = false;
    }
}

// --- The list ---------------------------------------------------------------------------------------

VisPict* VisPictList::append(std::unique_ptr<VisPict> picture) {
    // The plain pointer is taken before ownership moves into the list. It serves as the link from
    // the picture in front and as the result, and stays valid until clear.
    VisPict* added = picture.get();
    if (!pictures_.empty()) {
        pictures_.back()->setNextPict(added);
    }
    pictures_.push_back(std::move(picture));
    return added;
}

void VisPictList::resetBinDataOffsets() {
    // The first picture passes the reset along the whole list itself, so calling it on each one
    // would repeat the work.
    if (VisPict* first = head()) {
        first->resetBinDataOffset();
    }
}

// The names are compared exactly and in list order, so of two pictures with the same name the
// earlier one is found.
VisPict* VisPictList::find(std::string_view name) const {
    for (const auto& picture : pictures_) {
        if (picture->getName() == name) {
            return picture.get();
        }
    }
    return nullptr;
}

bool VisPictList::noteName(const std::string& name, const std::string& origin) {
    // False means the name was noted before; the origin of its first use is then kept.
    return origins_.emplace(name, origin).second;
}

void VisPictList::writeUnusedBitmaps(std::u16string& file) const {
    if (VisPict* first = head()) {
        first->writeIfUnused(file);
    }
}

void VisPictList::clear() {
    // The names go together with the pictures, or the next model's pictures would be taken for
    // duplicates of these.
    pictures_.clear();
    origins_.clear();
}

VisPictList& visPictures() {
    return *runModel().pictures;
}

VisPict* findVisPict(std::string_view name, std::string_view context) {
    if (VisPict* picture = visPictures().find(name)) {
        return picture;
    }
    errHandler().sendMessage(name, context, messagePictureNotFound);
    return nullptr;
}

// Gives the offset of the picture's record for the object that places it, having emitC write the
// record if this has not happened yet. Zero stands for no picture.
int32_t pictureReference(CodeWriter* writer, VisPict* picture) {
    if (!picture) {
        return 0;
    }
    if (writer->pictureEmitDepth == 0) {
        // A reference left by a picture written before belongs to no one here.
        writer->clearNextDataRef();
    }
    // The raised depth tells emitC that the picture is placed by another object and does not stand
    // alone. The surrounding reference is set aside meanwhile, and both steps are undone in
    // reverse order.
    ++writer->pictureEmitDepth;
    writer->pushDataRef();
    picture->emitC(writer);
    const int32_t reference = writer->takeDataRef();
    writer->popDataRef();
    --writer->pictureEmitDepth;
    return reference;
}

// --- The picture's operations ------------------------------------------------------------------------

VisPict::VisPict(std::string_view name, platform::Point position, int32_t colour)
    : position_(position), bkColour_(colour), name_(name.substr(0, maxNameLength)) {}

void VisPict::setAttr(std::string_view name, std::string_view value) {
    if (name == "ID") {
        name_ = value.substr(0, maxNameLength);
        // The shortened name is compared, so two long names that differ only behind the limit
        // count as the same. The origin must be set before the name arrives, since it is noted
        // here too.
        if (!visPictures().noteName(name_, getOrigin())) {
            errHandler().report(name_, messageMultiplePict);
        }
    } else if (name == "OffX") {
        position_.x = readPlainCoordinate(value, "VisPict->OffX: only number");
    } else if (name == "OffY") {
        position_.y = readPlainCoordinate(value, "VisPict->OffY: only number");
    } else if (name == "BkColor") {
        bkColour_ = colorNameToRgb(value);
    }
}

// Each object owns its successor and the picture owns the first, while chainEnd_ only points at
// the last so that appending needs no walk. An old successor of the new object is dropped.
void VisPict::appendObject(std::unique_ptr<VisObj> object) {
    VisObj* added = object.get();
    object->setNext(nullptr);
    if (chainEnd_) {
        chainEnd_->setNext(std::move(object));
    } else {
        chain_ = std::move(object);
    }
    chainEnd_ = added;
}

// Marks this picture and those reachable through placements, but not the objects inside them. With
// A placing B and B placing A, both are marked once and the walk ends.
void VisPict::markDeep() {
    // Pictures to mark, each taken once: pictures that show each other end the walk too.
    std::vector<VisPict*> pending{this};
    std::vector<VisPict*> seen{this};
    while (!pending.empty()) {
        VisPict* picture = pending.back();
        pending.pop_back();
        picture->used_ = 1;
        for (VisObj* object = picture->chain_.get(); object; object = object->getNext()) {
            if (object->getType() != VisType::Size) {
                continue;
            }
            // The lookup goes by name and reports a picture that does not exist, with the placing
            // object's origin.
            VisPict* shown = findVisPict(static_cast<VisSize*>(object)->id, object->getOrigin());
            if (shown && std::find(seen.begin(), seen.end(), shown) == seen.end()) {
                seen.push_back(shown);
                pending.push_back(shown);
            }
        }
    }
}

// Marks the reachable pictures first and then the objects of this one. A placed picture may lead
// back here, which the entry stops.
void VisPict::markUsed() {
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    markDeep();
    if (chain_) {
        chain_->markUsed();
    }
    VisObj::markUsed();
}

void VisPict::resetBinDataOffset() {
    // Along the list in a loop: a model holds many pictures.
    for (VisPict* picture = this; picture; picture = picture->nextPict_) {
        // Named with its class to reach the base version; a virtual call would start this loop
        // anew for each picture.
        picture->VisObj::resetBinDataOffset();
        if (picture->chain_) {
            picture->chain_->resetBinDataOffset();
        }
    }
}

void VisPict::halveOwn() {
    position_.x = decodeX(position_.x);
    position_.y = decodeY(position_.y);
    // The picture's own position is decoded in every mode, its objects only in the modes listed
    // above.
    if (chain_ && hasMode(decodingModes)) {
        chain_->halveCoordinates();
    }
}

void VisPict::halveCoordinates() {
    for (VisPict* picture = this; picture; picture = picture->nextPict_) {
        picture->halveOwn();
    }
}

// Writes the objects first, then the picture's record that refers to them. The used mark is tested
// before anything else, so markUsed or check must have run.
void VisPict::emitC(CodeWriter* writer) {
    if (used_ == 0) {
        return;
    }
    if (getBinDataOffset() >= 0) {
        // Written before in this compilation: the placing object links to that record.
        writer->setNextDataRef(getBinDataOffset());
        return;
    }
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    // At depth 0 the list itself is being written, not a placement, so a reference left in the
    // writer does not concern this picture.
    const bool outermost = writer->pictureEmitDepth == 0;
    if (outermost) {
        writer->clearNextDataRef();
    }
    int32_t chainRef = 0;
    if (chain_) {
        // The chain gets a reference level of its own, so the references its objects leave do not
        // replace the one meant for this picture's link.
        writer->pushDataRef();
        chain_->emitC(writer);
        chainRef = writer->takeDataRef();
        writer->popDataRef();
    }
    int32_t link = writer->takeDataRef();
    if (outermost) {
        // A picture of the list stands alone: it is nobody's successor.
        link = 0;
    }
    TargetRecord record(10, 16, TargetLayout::ofRun());
    record.setLink(link);
    record.setType(VisType::Pict);
    // The reference to the chain is wider in the second layout: it takes offsets 4 to 5 in one and
    // 8 to 11 in the other, which moves the position fields from 6 and 8 to 12 and 14.
    record.putLinkWide(record.at(4, 8), chainRef);
    record.putShort(record.at(6, 12), position_.x);
    record.putShort(record.at(8, 14), position_.y);
    // Storing the offset turns later calls into a plain link to this record.
    setBinDataOffset(writer->writeCtrBinData(record.bytes()));
    writer->writeDocBinData(record.bytes());
    const std::list<EmbDisplay>& displays = embDisplayList();
    if (!displays.empty() && displays.front().expBmp > 0) {
        // A picture named Foo written at offset 120 gives PICT_Foo with the value 120.
        writer->writeProjectIo("#define PICT_" + name_ + "\t" + std::to_string(getBinDataOffset()) + "\r\n");
    }
}

void VisPict::emitJava(JavaExport* writer) {
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    // The saved offsets live in the picture itself. That works because the entry above refuses a
    // nested call, which would overwrite them.
    javaOffset_ = {writer->offsetX, writer->offsetY};
    writer->offsetX -= position_.x;
    writer->offsetY -= position_.y;
    // Each picture's parts and placed pictures form lists of their own: continuing the ones
    // around it would draw their objects again inside this picture, and a picture placed in this
    // one would stand on the surface instead. The picture entry holds both; the lists around it go
    // on afterwards.
    const std::string outerObjects = writer->getObjectChain();
    const std::string outerParts = writer->getPartChain();
    // The image this picture links to belongs to its own entry, not to the pictures placed in it.
    const std::string image = writer->getImageText();
    writer->resetObjectChain();
    writer->setPartChain("null");
    writer->setImageText("null");
    writer->setLastObject("null");
    for (VisObj* object = chain_.get(); object; object = object->getNext()) {
        object->emitJava(writer);
    }
    // Must be read before the outer chain is put back, which replaces it.
    const std::string placedInside = writer->getObjectChain();
    writer->setObjectChain(outerObjects);
    writer->setImageText(image);
    // The writer names the picture's entry itself.
    writer->addPicture("", placedInside);
    // The parts go back only after addPicture, which still needs the ones collected for this
    // picture.
    writer->setPartChain(outerParts);
    writer->offsetX = javaOffset_.x;
    writer->offsetY = javaOffset_.y;
}

void VisPict::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    beginDraw(dc, position_.x, position_.y, 100);
    // Chain order is drawing order: later objects cover earlier ones, and a flood fill sees only
    // what stands before it.
    for (VisObj* object = chain_.get(); object; object = object->getNext()) {
        object->drawStatic(ctx);
    }
    endDraw(dc);
}

void VisPict::drawDynamic(const DrawContext& ctx) {
    drawStatic(ctx);
}

void VisPict::update(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    const platform::Point origin = dc.windowOrg();
    // Lowering the window origin moves the objects by the picture's position. With origin (0, 0)
    // and position (10, 5) it becomes (-10, -5), and an object at (0, 0) appears where (10, 5)
    // was.
    dc.setWindowOrg(origin.x - position_.x, origin.y - position_.y);
    for (VisObj* object = chain_.get(); object; object = object->getNext()) {
        object->update(ctx);
    }
    dc.setWindowOrg(origin.x, origin.y);
}

// Returns the first object of this picture whose placement leads back to it, directly or through
// others, or null. Each placement is searched separately so that the message can name the one at
// fault. If A places B and B places A, asking A gives its placement of B.
VisObj* VisPict::selfPlacement() const {
    for (VisObj* object = chain_.get(); object; object = object->getNext()) {
        VisPict* start = shownPicture(*object);
        if (!start) {
            continue;
        }
        // Every picture reachable from this placement, each once.
        std::vector<VisPict*> pending{start};
        std::vector<VisPict*> seen{start};
        while (!pending.empty()) {
            VisPict* picture = pending.back();
            pending.pop_back();
            // Tested when a picture is taken out, so a direct placement of itself is found in the
            // first round.
            if (picture == this) {
                return object;
            }
            for (VisObj* inner = picture->chain_.get(); inner; inner = inner->getNext()) {
                VisPict* shown = shownPicture(*inner);
                if (shown && std::find(seen.begin(), seen.end(), shown) == seen.end()) {
                    seen.push_back(shown);
                    pending.push_back(shown);
                }
            }
        }
    }
    return nullptr;
}

void VisPict::checkOwn() {
    ErrHandler& handler = errHandler();
    // Nothing in the model need place these pictures, so they and their bitmaps are marked here.
    // Without that, emitC would skip them and their controller files would be listed as unused.
    if (std::find(builtInPictureNames.begin(), builtInPictureNames.end(), name_) != builtInPictureNames.end()) {
        markDeep();
        for (VisObj* object = chain_.get(); object; object = object->getNext()) {
            if (object->getType() == VisType::Bitmap) {
                // The loop visits each object itself, so the mark that is not passed on is enough.
                static_cast<VisBitmap*>(object)->setUsed();
            }
        }
    }
    if (name_.empty()) {
        handler.sendMessage("VisPict", getOrigin(), messageMissingName);
    }
    if (hasInvalidNameChar(name_, "")) {
        handler.sendMessage("VisPict", getOrigin(), messageInvalidName);
    }
    if (chain_) {
        chain_->check();
    } else {
        handler.sendMessage("VisPict", getOrigin(), messageEmptyPicture);
    }
    // Drawing, emitting and the other walks skip the repeated picture; the model is told here.
    if (const VisObj* placement = selfPlacement()) {
        handler.sendMessage("Picture " + name_ + " places itself", placement->getOrigin(), ErrHandler::freeText);
    }
}

void VisPict::check() {
    for (VisPict* picture = this; picture; picture = picture->nextPict_) {
        picture->checkOwn();
    }
}

platform::Rect VisPict::getRect(const ViewState& view) {
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return {};
    }
    if (!chain_) {
        errHandler().send(ErrHandler::Severity::Log, "Picture " + name_ + " ist leer\r\n");
        return {0, 0, 0, 0};
    }
    // The objects' common rectangle counts from the picture, so its position is added: top 20 and
    // bottom 0 at position y 5 give 25 and 5.
    const platform::Rect rect = chain_->getAbsRect(view);
    return {rect.left + position_.x, rect.top + position_.y, rect.right + position_.x, rect.bottom + position_.y};
}

// Covers the whole list from this picture on, and is therefore called on the head.
void VisPict::writeIfUnused(std::u16string& file) {
    for (VisPict* picture = this; picture; picture = picture->nextPict_) {
        if (picture->chain_) {
            picture->chain_->writeIfUnused(file);
        }
    }
}

void VisPict::checkSurfaceKind(Surface* surface) {
    if (!surface) {
        return;
    }
    // A picture placed in its own content would bring the check back here without end.
    const PictureEntry entry(*this);
    if (!entry.entered()) {
        return;
    }
    if (chain_) {
        chain_->checkSurfaceKind(surface);
    }
    VisObj::checkSurfaceKind(surface);
}
