/*
 * Holds typed, named surfaces as an owned linked list, each with an owned chain of drawing
 * objects. Attributes from the model fill a surface, copying duplicates it for a module instance,
 * and the list can then be checked, measured for the controller's display resources and written
 * out as C. Work on the list loops over the surfaces, while work on objects is mostly handed to
 * the first object of a chain. Appending and moving objects must keep the first and last object
 * pointers in step. Emission goes through a sink and passes the reference to the previous surface
 * along.
 */
#include "lumeno/surface/Surface.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SettingValue.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/VisState.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// Indexed by the Surface::Type values 0 to 5, so the order here has to follow that enum:
// SURFACE_CTR is 2 and finds the third text.
constexpr std::array<const char*, 6> typeNames{"SURFACE_VIS",   "SURFACE_ICON", "SURFACE_CTR",
                                               "SURFACE_PRINT", "SIGICON",      "SIGNAL"};

constexpr int messageMissingVisualizer = 53;
constexpr int messageMenuAndFolder = 90;
constexpr int messageMissingEndif = 95;
constexpr int messageMissingIf = 96;
constexpr int messageIfNesting = 97;
constexpr int messageDuplicateSurface = 134;
constexpr int messageCtrNumberNotNumeric = 161;
constexpr int messageBlanksAroundName = 169;

constexpr int16_t bigEndianOrder = 2;

// Variable-pool bytes of the objects that keep state in the controller.
constexpr int32_t elementFieldBytes = 4;
constexpr int32_t conditionBytes = 1;
constexpr int32_t menuBytes = 16;

struct SurfaceNumber {
    int32_t value = 0;
    // Nothing but the number: optional leading blanks, a sign and at least one digit.
    bool numeric = false;
};

// Reads the value and, separately, whether the text is a plain number. " 12" and "-7" are numeric;
// "12 ", "12a", "+" and the empty name are not, since there must be digits and they must reach the
// end of the text.
SurfaceNumber readSurfaceNumber(std::string_view name) {
    std::size_t i = 0;
    // The cast matters for accented Windows-1252 characters: where char is signed they are
    // negative, and isspace is undefined for such values.
    while (i < name.size() && std::isspace(static_cast<unsigned char>(name[i]))) {
        ++i;
    }
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) {
        ++i;
    }
    const std::size_t digits = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
        ++i;
    }
    return {platform::atolC(name), i > digits && i == name.size()};
}

bool hasSurroundingWhiteSpace(std::string_view text) {
    return !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                             std::isspace(static_cast<unsigned char>(text.back())));
}

void reportSurface(const Surface& surface, int number) {
    errHandler().sendMessage("Surface", surface.getContext(), number);
}

int32_t targetAlignment() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getAlignment() : 2;
}

// An alignment of 0 or below asks for nothing, and must not divide.
int32_t alignedUp(int32_t bytes, int32_t alignment) {
    if (alignment <= 1) {
        return bytes;
    }
    // Rounds up by integer division: 5 bytes at alignment 4 give (5 + 3) / 4 * 4 = 8, while 8
    // stays 8.
    return (bytes + alignment - 1) / alignment * alignment;
}

} // namespace

Surface::Surface(int16_t type) : type_(type) {}

// The objects go first, then the following surfaces are freed in a loop. Left to the members' own
// destructors, next_ would destroy its own next_ and so on, which costs stack depth for a long
// list.
Surface::~Surface() {
    firstObject_.reset();
    std::unique_ptr<Surface> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

// --- Attributes ------------------------------------------------------------------------------------

void Surface::setAttr(std::string_view attribute, std::u16string_view value) {
    // The code-page text serves the numbers, the name and the type text; the description keeps the
    // UTF-16 value as it came.
    const std::string narrow = platform::utf16ToWindows1252(value);
    if (attribute == "Nr") {
        name_ = narrow;
        // The name is kept as written: a controller surface's number still reads through the
        // blanks, and a view refers to the name as the model gives it.
        if (hasSurroundingWhiteSpace(name_)) {
            errHandler().send(ErrHandler::Severity::Warning, {messageBlanksAroundName, name_});
        }
    } else if (attribute == "Desc") {
        description_ = value;
        if (description_.find(u"$DS") != std::u16string::npos) {
            errHandler().report("$DS within surface description not allowed", ErrHandler::freeText);
        }
    } else if (attribute == "BKCOL") {
        backgroundColour = static_cast<int32_t>(getSettingHex(narrow));
    } else if (attribute == "FGCOL") {
        foregroundColour = static_cast<int32_t>(getSettingHex(narrow));
    } else if (attribute == "PosX") {
        posX = getSettingInt(narrow);
    } else if (attribute == "PosY") {
        posY = getSettingInt(narrow);
    } else if (attribute == "SizeX") {
        sizeX = getSettingInt(narrow);
    } else if (attribute == "SizeY") {
        sizeY = getSettingInt(narrow);
    } else if (attribute == "Topmost") {
        topmost = getSettingInt(narrow) != 0;
    } else if (attribute == "AutoOpen") {
        autoOpen = getSettingInt(narrow) != 0;
    } else if (attribute == "Sizeable") {
        // The attribute asks for a window of fixed size.
        sizeable = getSettingInt(narrow) == 0;
    } else if (attribute == "TYP") {
        typText_ = narrow;
    }
}

std::string Surface::getTypeName() const {
    return surfaceTypeName(type_);
}

// --- The list and the objects ------------------------------------------------------------------------

void Surface::appendVisObj(std::unique_ptr<VisObj> object) {
    if (!object) {
        return;
    }
    // Finds the end of the incoming objects, which may be a chain themselves. The walk covers the
    // new objects alone, because lastObject_ already marks where this chain ends.
    VisObj* end = object.get();
    while (end->getNext()) {
        end = end->getNext();
    }
    if (lastObject_) {
        lastObject_->setNext(std::move(object));
    } else {
        firstObject_ = std::move(object);
    }
    lastObject_ = end;
}

// Unlinks the object and relinks it behind the anchor, keeping firstObject_ and lastObject_ right.
// From A, B, C, moving A behind C makes B the first object, gives C the successor A and sets
// lastObject_ to A.
void Surface::moveVisObjBehind(VisObj& object, VisObj& anchor) {
    if (&object == &anchor) {
        return;
    }
    std::unique_ptr<VisObj> taken;
    if (firstObject_.get() == &object) {
        taken = std::move(firstObject_);
        firstObject_ = taken->takeNext();
    } else {
        VisObj* before = firstObject_.get();
        while (before && before->getNext() != &object) {
            before = before->getNext();
        }
        if (!before) {
            return;
        }
        taken = before->takeNext();
        before->setNext(taken->takeNext());
        // The predecessor may be the anchor itself; the last test of the method then sets
        // lastObject_ back to the object.
        if (lastObject_ == &object) {
            lastObject_ = before;
        }
    }
    // The anchor's followers must be taken before the anchor gets its new successor, otherwise the
    // chain would lose them.
    taken->setNext(anchor.takeNext());
    anchor.setNext(std::move(taken));
    if (lastObject_ == &anchor) {
        lastObject_ = &object;
    }
}

Surface* Surface::findByType(int16_t type) {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ == type) {
            return s;
        }
    }
    return nullptr;
}

Surface* Surface::findByTypeAndName(int16_t type, std::string_view name) {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ == type && s->name_ == name) {
            return s;
        }
    }
    return nullptr;
}

VisObj* Surface::findFirstVisObj(int16_t type, std::string_view name) {
    const Surface* surface = findByTypeAndName(type, name);
    return surface ? surface->firstObject_.get() : nullptr;
}

// --- Copies ------------------------------------------------------------------------------------------

void Surface::copyFrom(const Surface& source) {
    // The copying functions receive a null module here, which leaves the objects unbound, and
    // element fields are kept.
    copyContent(source, nullptr, false);
}

void Surface::copyListFrom(const Surface& source, Modul* modul, bool withoutElementFields) {
    // The surfaces after this one are copied first, the last one first: so their copies report in
    // the order the original list was copied in, without a recursion as deep as the list.
    std::vector<const Surface*> following;
    for (const Surface* s = source.next_.get(); s; s = s->next_.get()) {
        following.push_back(s);
    }
    std::unique_ptr<Surface> rest;
    for (auto s = following.rbegin(); s != following.rend(); ++s) {
        auto copy = std::make_unique<Surface>((*s)->type_);
        copy->copyContent(**s, modul, withoutElementFields);
        // Working from the back, a finished copy becomes the owner of those made before it: for
        // sources B, C, D the list grows as D, then C-D, then B-C-D.
        copy->next_ = std::move(rest);
        rest = std::move(copy);
    }
    next_ = std::move(rest);
    copyContent(source, modul, withoutElementFields);
}

// Takes over the fields first, then passes the objects one by one through the copying function
// found for their type. next_ is left alone, so copyListFrom can link the list itself.
void Surface::copyContent(const Surface& source, Modul* modul, bool withoutElementFields) {
    type_ = source.type_;
    name_ = source.name_;
    description_ = source.description_;
    descriptionShown = source.descriptionShown;
    code_ = source.code_;
    typText_ = source.typText_;
    context_ = source.context_;
    tableContext = source.tableContext;
    docTableHandle = source.docTableHandle;
    backgroundColour = source.backgroundColour;
    foregroundColour = source.foregroundColour;
    posX = source.posX;
    posY = source.posY;
    sizeX = source.sizeX;
    sizeY = source.sizeY;
    topmost = source.topmost;
    sizeable = source.sizeable;
    autoOpen = source.autoOpen;

    ErrHandler& handler = errHandler();
    // A card's copy may copy surfaces of its own; the outer copy goes on in the edit context.
    const bool wasEditing = handler.isEditContext();
    handler.setEditContext();
    // The surface's type and number frame what the object copies report; the two pops after the
    // loop undo these two pushes.
    handler.pushContext(source.getTypeName());
    handler.pushAttributeStr("Nr", source.name_);
    const VisObjCopies& copies = visObjCopies();
    bool reported = false;
    for (const VisObj* object = source.firstObject_.get(); object; object = object->getNext()) {
        const int16_t type = object->getType();
        if (withoutElementFields && type == VisType::Elem) {
            continue;
        }
        const VisObjCopy copy = copies.find(type);
        if (!copy) {
            // Only this object is missing from the copy; the objects after it still belong to it.
            if (!reported) {
                errHandler().send(ErrHandler::Severity::Warning,
                                  platform::formatC("VisObj(%d) cannot be copied", type));
                reported = true;
            }
            continue;
        }
        // An element field names an element: what its copy reports stands under the field.
        const bool elementField = type == VisType::Elem;
        if (elementField) {
            handler.pushContext(handler.getElementReferenceContext());
            handler.pushContext("DID " + object->getDid());
        }
        // A copy that could not be bound has said why; an unbound one must not stay.
        appendVisObj(copy(*object, modul));
        if (elementField) {
            handler.popContext();
            handler.popContext();
        }
    }
    handler.popContext();
    handler.popContext();
    if (!wasEditing) {
        handler.clearEditContext();
    }
}

// --- Checks and binding --------------------------------------------------------------------------

void Surface::check(ModulDef* def) {
    for (Surface* s = this; s; s = s->next_.get()) {
        s->checkOne(def);
    }
}

void Surface::checkOne(ModulDef* def) {
    const SurfaceNumber number = readSurfaceNumber(name_);
    checkRtxt(description_, context_);
    // A name that is no plain number is reported for a controller surface alone; the other kinds
    // may carry words as names.
    if (type_ == SURFACE_CTR && !number.numeric) {
        reportSurface(*this, messageCtrNumberNotNumeric);
    }
    // The kind does not matter here: a print surface named "5000" is handed over too, whereas
    // "4999" and "5000a" are not.
    if (number.numeric && number.value >= firstGlobalKeyNumber) {
        globalKeySink().addGlobalKeySurface(this, def);
    }
    if (firstObject_) {
        // Global key objects take their definition and surface from the check.
        GlobalKeySink& keys = globalKeySink();
        keys.setCheckedSurface(this, def);
        firstObject_->check();
        keys.setCheckedSurface(nullptr, nullptr);
        if (firstObject_->findMenuBegin() && firstObject_->findFolder()) {
            reportSurface(*this, messageMenuAndFolder);
        }
        // depth is the balance left after the whole chain and lowest the smallest balance on the
        // way. An end standing before its beginning gives depth 0 but lowest -1, so the nesting
        // message catches what the balance misses; a lone end gives -1 for both and is reported
        // under both messages.
        int16_t depth = 0;
        int16_t lowest = 0;
        firstObject_->checkCondNesting(depth, lowest);
        if (depth > 0) {
            reportSurface(*this, messageMissingEndif);
        } else if (depth < 0) {
            reportSurface(*this, messageMissingIf);
        }
        if (lowest < 0) {
            reportSurface(*this, messageIfNesting);
        }
    } else {
        reportSurface(*this, messageMissingVisualizer);
    }
    // Y positions and heights count downwards from the top, as negative numbers.
    if (posY > 0 || sizeY > 0) {
        errHandler().sendMessage("Pos-Y/Size-Y >0 !", context_, ErrHandler::freeText);
    }
    if (firstObject_) {
        firstObject_->checkSurfaceKind(this);
    }
}

void Surface::bind(Modul* modul) {
    for (Surface* s = this; s; s = s->next_.get()) {
        // Searches from the head of the list rather than from s, so both surfaces of a pair are
        // reported. The break limits this to one message per surface: three alike give three
        // messages, not six.
        for (const Surface* other = this; other; other = other->next_.get()) {
            if (other != s && other->type_ == s->type_ && other->name_ == s->name_) {
                // The translation works on a copy, so the surface keeps its text key.
                std::u16string description = s->description_;
                if (LanguageTexts* texts = languageTexts()) {
                    texts->translate(description);
                }
                errHandler().reportWide(description, s->context_, messageDuplicateSurface);
                break;
            }
        }
        if (s->firstObject_) {
            s->firstObject_->bind(modul);
        }
    }
}

void Surface::checkConditions() {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->firstObject_) {
            s->firstObject_->checkCondition();
        }
    }
}

void Surface::applyLanguage(const std::map<std::string, SurfaceView*>& views) {
    for (Surface* s = this; s; s = s->next_.get()) {
        s->addTooltips(views, 0, 0);
    }
}

void Surface::addTooltips(const std::map<std::string, SurfaceView*>& views, int16_t dx, int16_t dy) {
    const auto view = views.find(name_);
    // The table may lack the name, when no view is open, or hold a null pointer; both cases are
    // passed over.
    if (type_ == SURFACE_VIS && firstObject_ && view != views.end() && view->second) {
        firstObject_->addTooltip(view->second->viewState(), dx, dy);
    }
}

void Surface::bindEmbDisplays(EmbDisplay* display) {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->firstObject_) {
            s->firstObject_->bindEmbDisplay(display);
        }
    }
}

VisObj* Surface::findIconDisplay() {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->firstObject_) {
            if (VisObj* display = s->firstObject_->findIconDisplay()) {
                return display;
            }
        }
    }
    return nullptr;
}

void Surface::markPrintSurface() {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ == SURFACE_PRINT && s->firstObject_) {
            s->firstObject_->markPrintSurface();
        }
    }
}

void Surface::prepareObjects() {
    VisState& state = visState();
    for (Surface* s = this; s; s = s->next_.get()) {
        // The last position is shared state that relative coordinates build on. Without the reset,
        // the first relative object of a surface would count on from where the surface before it
        // ended.
        state.lastX = 0;
        state.lastY = 0;
        if (s->type_ != SURFACE_CTR && s->firstObject_) {
            s->firstObject_->halveCoordinates();
        }
    }
}

void Surface::resetBinDataOffsets() {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->firstObject_) {
            s->firstObject_->resetBinDataOffset();
        }
    }
}

void Surface::markUsed() {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ == SURFACE_CTR && s->firstObject_) {
            s->firstObject_->markUsed();
        }
    }
}

// --- The controller's display resources ----------------------------------------------------------

namespace {

// The largest answer of `count` over the controller surfaces with objects from `first` on; at
// least 0.
template <typename Count> int16_t largestOverCtrSurfaces(Surface* first, Count count) {
    int16_t largest = 0;
    for (Surface* s = first; s; s = s->getNext()) {
        if (s->getType() == Surface::SURFACE_CTR && s->getFirstVisObj()) {
            // Keeps the maximum, not the sum: surfaces with 3, 7 and 5 give 7. std::max needs both
            // arguments of one type, so count has to answer an int16_t.
            largest = std::max(largest, count(*s->getFirstVisObj()));
        }
    }
    return largest;
}

} // namespace

int16_t Surface::maxCtrObjectCount() {
    return largestOverCtrSurfaces(this, [](VisObj& first) { return first.countObjects(); });
}

int16_t Surface::maxBarFieldCount() {
    return largestOverCtrSurfaces(this, [](VisObj& first) { return first.countBarFields(); });
}

int16_t Surface::countBarFields() {
    if (type_ != SURFACE_CTR || !firstObject_) {
        return 0;
    }
    return firstObject_->countBarFields();
}

int16_t Surface::maxEditSelLength(Modul* modul) {
    return largestOverCtrSurfaces(this, [modul](VisObj& first) { return first.maxEditSelLength(modul); });
}

int16_t Surface::maxMenuItemCount() {
    return largestOverCtrSurfaces(this, [](VisObj& first) { return first.countMenuItems(0); });
}

int32_t Surface::countVarPoolBytes(bool elementFieldsOnly) {
    return countVarPoolBytes(elementFieldsOnly, nullptr);
}

// Adds up the sizes of the chain's objects, rounding after each one. With an alignment of 4, an
// element field, a condition and another element field make 4, then 5 rounded to 8, then 12; with
// elementFieldsOnly set they make 8.
int32_t Surface::countVarPoolBytes(bool elementFieldsOnly, const CountingPath* outer) {
    // This link lives on the stack of the current call and points to the caller's link, so the
    // path holds while nested counts run and must not be kept beyond them.
    const CountingPath path{this, outer};
    const int32_t alignment = targetAlignment();
    int32_t bytes = 0;
    for (VisObj* object = firstObject_.get(); object; object = object->getNext()) {
        switch (object->getType()) {
        case VisType::Elem:
            bytes += elementFieldBytes;
            break;
        case VisType::Cond:
        case VisType::ActionCondition:
            bytes += elementFieldsOnly ? 0 : conditionBytes;
            break;
        case VisType::MenuBegin:
            bytes += elementFieldsOnly ? 0 : menuBytes;
            break;
        case VisType::Full: {
            const auto* view = dynamic_cast<const FullViewSource*>(object);
            Surface* shown = view && object->getModul() ? view->shownSurface() : nullptr;
            // A view that shows a surface it is itself shown on would count without end: the
            // surface's objects are counted once, where the path entered it.
            bool onPath = false;
            // Looks at the enclosing surfaces, not at those already counted: two views side by
            // side showing the same surface add its bytes twice.
            for (const CountingPath* p = &path; p; p = p->outer) {
                onPath = onPath || p->surface == shown;
            }
            if (shown && !onPath) {
                bytes += shown->countVarPoolBytes(elementFieldsOnly, &path);
            }
            break;
        }
        default:
            break;
        }
        // Rounding inside the loop lets the next object start at an aligned offset; rounding just
        // the final sum could give too few bytes.
        bytes = alignedUp(bytes, alignment);
    }
    return bytes;
}

// --- Generated C -----------------------------------------------------------------------------------

void Surface::emitC(SurfaceCodeSink& sink, std::string& previous) {
    const SystemSettings* settings = systemSettingsIfAny();
    const bool longForm = settings && settings->ulong4Offsets != 0;
    const bool bigEndian = settings && settings->byteOrder == bigEndianOrder;
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ != SURFACE_CTR || !s->firstObject_) {
            continue;
        }
        const std::string firstObject = sink.emitObjects(*s->firstObject_);
        // The binary record holds the name as a number, while the C identifier built further down
        // uses the name as written.
        const auto number = static_cast<int16_t>(platform::atoiC(s->name_));
        const std::u16string& description = s->description_;
        // The controller holds the text only where an object shows it; the documentation always.
        const uint32_t ctrText = !description.empty() && s->descriptionShown == 1 ? sink.addCtrText(description) : 0;
        const int32_t record = sink.writeCtrBinData(dSurfaceRecord(number, ctrText, longForm, bigEndian));
        const uint32_t docText = description.empty() ? 0 : sink.addDocText(description);
        // The documentation record keeps little-endian order whatever the controller uses, and it
        // is written even without a description, then with text index 0.
        sink.writeDocBinData(dSurfaceRecord(number, docText, longForm, false));
        const CSurfaceCode code = cSurfaceCode(sink.getModulPath(), s->name_, previous, firstObject, record);
        sink.addVisCode(code.definition);
        // The next surface points back to this one, so the structures form a chain from last to
        // first: with surfaces 1 and 2, the structure of 2 holds the address of that of 1.
        previous = code.reference;
        sink.writeProjectIoHmi(code.declaration);
    }
}

void Surface::emitCTables(SurfaceCodeSink& sink, std::string& previous) {
    for (Surface* s = this; s; s = s->next_.get()) {
        if (s->type_ != SURFACE_CTR || !s->firstObject_) {
            continue;
        }
        sink.emitObjectTables(*s->firstObject_);
        // Has to match the identifier that cSurfaceCode builds. It is stored without the ampersand
        // that emitC's reference carries, so the two results are not interchangeable.
        previous = "Sur_" + sink.getModulPath() + "_" + s->name_;
    }
}

std::string CodeWriterSink::getModulPath() {
    return writer_.getModulPath();
}

std::string CodeWriterSink::emitObjects(VisObj& first) {
    // The leading :: selects the free function; inside the class the plain name would mean this
    // method. The answer is kept in a local because the pool is closed before returning.
    std::string last = ::emitObjects(writer_, first);
    // The next surface reuses the pool's shared part.
    writer_.varPool().closeSurface();
    return last;
}

void CodeWriterSink::emitObjectTables(VisObj& first) {
    ::emitObjectTables(writer_, first);
}

int32_t CodeWriterSink::writeCtrBinData(const std::string& record) {
    return writer_.writeCtrBinData(record);
}

int32_t CodeWriterSink::writeDocBinData(const std::string& record) {
    return writer_.writeDocBinData(record);
}

uint32_t CodeWriterSink::addCtrText(std::u16string_view text) {
    return writer_.addCtrTextW(text);
}

uint32_t CodeWriterSink::addDocText(std::u16string_view text) {
    return writer_.addDocTextW(text);
}

void CodeWriterSink::addVisCode(std::string_view code) {
    writer_.addVisCode(code);
}

void CodeWriterSink::writeProjectIoHmi(std::string_view line) {
    writer_.writeProjectIo(line);
}

GlobalKeySink& globalKeySink() {
    return RunBinding<GlobalKeySink>::current();
}

// The constructor takes its type unchecked, so other numbers can arrive here. Outside 0 to 5 the
// answer is empty instead of a read beyond the table.
std::string surfaceTypeName(int16_t type) {
    if (type < 0 || static_cast<std::size_t>(type) >= typeNames.size()) {
        return {};
    }
    return typeNames[static_cast<std::size_t>(type)];
}

std::string dSurfaceRecord(int16_t number, uint32_t textIndex, bool longForm, bool bigEndian) {
    std::string record;
    // The type of the value sets how many bytes are appended, so the integer types and casts used
    // below are part of the record format.
    const auto append = [&record, bigEndian](auto value) {
        if (bigEndian) {
            platform::appendBigEndian(record, value);
        } else {
            platform::appendLittleEndian(record, value);
        }
    };
    append(number);
    // Number 5 with text index 3 in little-endian order gives the bytes 05 00 03 00 in the short
    // form and 05 00 00 00 03 00 00 00 in the long form.
    if (longForm) {
        append(uint16_t{0});
        append(textIndex);
    } else {
        append(static_cast<uint16_t>(textIndex));
    }
    return record;
}

CSurfaceCode cSurfaceCode(std::string_view modulPath, std::string_view surfaceName, std::string_view previous,
                          std::string_view firstObject, int32_t recordIndex) {
    // Definition, declaration and reference share this identifier, so they cannot drift apart:
    // module path "m1" and surface "10" give Sur_m1_10.
    const std::string name = "Sur_" + std::string(modulPath) + "_" + std::string(surfaceName);
    CSurfaceCode code;
    // With previous "&Sur_m1_5", first object "V3" and record 7, the initialiser reads {(CSurface
    // QL_MROM *)&Sur_m1_5 ,(CVisObj QL_MROM*)V3, KSML_BIN_DATA(DSurface, 7)}. Both names are
    // inserted as given, so the caller supplies a complete C expression.
    code.definition = "QL_CONST CSurface QL_MROM " + name + " = {(CSurface QL_MROM *)" + std::string(previous) +
                      " ,(CVisObj QL_MROM*)" + std::string(firstObject) + ", KSML_BIN_DATA(DSurface, " +
                      std::to_string(recordIndex) + ")};\r\n";
    code.declaration = "extern QL_CONST CSurface QL_MROM " + name + ";\r\n";
    code.reference = "&" + name;
    return code;
}
