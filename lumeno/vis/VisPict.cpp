/*
 * Keeps the pictures of the current run in a list that owns them, finds them by name, and lets
 * each picture own a chain of objects. PictureEntry marks a picture as entered for the length of a
 * scope, so that nested entries can be told from the first.
 */
#include "lumeno/vis/VisPict.h"

#include "lumeno/import/RunModel.h"
#include "lumeno/plugin/ErrHandler.h"

namespace {

constexpr int messagePictureNotFound = 2;

} // namespace

VisPict::~VisPict() = default;

// --- Entering -----------------------------------------------------------------------------------------

PictureEntry::PictureEntry(VisPict& picture) : picture_(picture), entered_(!picture.entered_) {
    // entered_ has taken the old state before this line sets the mark, so only the first entry
    // counts as the one that entered.
    picture_.entered_ = true;
}

PictureEntry::~PictureEntry() {
    // A nested entry leaves the mark alone; otherwise the picture would seem free while the outer
    // entry still runs.
    if (entered_) {
        picture_.entered_ = false;
    }
}

// --- The list ---------------------------------------------------------------------------------------

VisPict* VisPictList::append(std::unique_ptr<VisPict> picture) {
    VisPict* added = picture.get();
    // The link is set while back() is still the previous picture; after the push it would be the
    // new one, linked to itself.
    if (!pictures_.empty()) {
        pictures_.back()->setNextPict(added);
    }
    pictures_.push_back(std::move(picture));
    return added;
}

VisPict* VisPictList::find(std::string_view name) const {
    // With equal names the picture appended first is found.
    for (const auto& picture : pictures_) {
        if (picture->getName() == name) {
            return picture.get();
        }
    }
    return nullptr;
}

void VisPictList::clear() {
    // Destroys the pictures, so pointers handed out by append and find must not be used
    // afterwards.
    pictures_.clear();
}

VisPictList& visPictures() {
    return runModel().pictures;
}

VisPict* findVisPict(std::string_view name, std::string_view context) {
    if (VisPict* picture = visPictures().find(name)) {
        return picture;
    }
    errHandler().sendMessage(name, context, messagePictureNotFound);
    return nullptr;
}

// --- The picture's operations (to be completed) --------------------------------------------------------

VisPict::VisPict(std::string_view name, platform::Point position, int32_t colour)
    : position_(position), bkColour_(colour), name_(name.substr(0, maxNameLength)) {}

void VisPict::setAttr(std::string_view, std::string_view) {}

void VisPict::appendObject(std::unique_ptr<VisObj> object) {
    // The plain pointer is taken before ownership moves into the chain; chainEnd_ needs it to
    // append the next object without walking the chain.
    VisObj* added = object.get();
    object->setNext(nullptr);
    if (chainEnd_) {
        chainEnd_->setNext(std::move(object));
    } else {
        chain_ = std::move(object);
    }
    chainEnd_ = added;
}

void VisPict::markUsed() {
    used_ = 1;
}

void VisPict::resetBinDataOffset() {
    VisObj::resetBinDataOffset();
}

void VisPict::halveCoordinates() {}

void VisPict::emitC(CodeWriter*) {}

void VisPict::emitJava(JavaExport*) {}

void VisPict::drawStatic(platform::Dc&) {}

void VisPict::drawDynamic(platform::Dc& dc) {
    drawStatic(dc);
}

void VisPict::update(platform::Dc&) {}

void VisPict::check() {}

platform::Rect VisPict::getRect() {
    return {};
}

void VisPict::checkSurfaceKind(Surface*) {}
