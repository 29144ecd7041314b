/*
 * Implements the behaviour that the objects of a surface share, each object owning the one behind
 * it through next_. Many operations only forward to next_, so a call on the first object recurses
 * to the end of the chain unless an override stops it; those with empty bodies or fixed answers
 * reach just the object they are called on. evalConditions and getAbsRect walk the chain in a loop
 * instead. The emission helpers let a chain be written from its end, because each C line names the
 * record behind it through the writer's lastVisObjName.
 */
#include "lumeno/surface/VisObj.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/surface/VisState.h"

#include <algorithm>
#include <string>
#include <vector>

VisObj::~VisObj() {
    // A surface holds thousands of objects; freeing the chain one by one keeps the stack flat.
    std::unique_ptr<VisObj> rest = std::move(next_);
    while (rest) {
        // The move empties rest->next_ before the old object is deleted, so that object's own
        // destructor finds no chain to free.
        rest = std::move(rest->next_);
    }
}

// --- Operations that pass the call on ------------------------------------------------------------

VisMNum* VisObj::findMNum() {
    // A search that reaches the end of the chain unanswered gives null, as in the find operations
    // below.
    return next_ ? next_->findMNum() : nullptr;
}

void VisObj::getExtent(int16_t& cx, int16_t& cy) {
    if (next_) {
        next_->getExtent(cx, cy);
    }
}

void VisObj::markUsed() {
    if (next_) {
        next_->markUsed();
    }
}

void VisObj::resetBinDataOffset() {
    // Forgetting the index makes emitRecord write the record of a cached kind again at the next
    // emission.
    binDataOffset_ = noBinData;
    if (next_) {
        next_->resetBinDataOffset();
    }
}

void VisObj::clearConnectionPending() {}

void VisObj::halveCoordinates() {
    if (next_) {
        next_->halveCoordinates();
    }
}

void VisObj::emitC(CodeWriter* writer) {
    if (next_) {
        next_->emitC(writer);
    }
}

void VisObj::emitCTable(CodeWriter* writer) {
    if (next_) {
        next_->emitCTable(writer);
    }
}

void VisObj::addTooltip(ViewState& view, int16_t dx, int16_t dy) {
    if (next_) {
        next_->addTooltip(view, dx, dy);
    }
}

void VisObj::emitJava(JavaExport*) {}
void VisObj::startChart() {}
void VisObj::stopChart() {}
void VisObj::drawStatic(const DrawContext&) {}

void VisObj::bind(Modul* modul) {
    if (next_) {
        next_->bind(modul);
    }
}

void VisObj::drawConnections(const DrawContext& ctx) {
    if (next_) {
        next_->drawConnections(ctx);
    }
}

void VisObj::drawDynamic(const DrawContext&) {}
void VisObj::update(const DrawContext&) {}
void VisObj::drawChart(const DrawContext&) {}

int VisObj::onInput(const DrawContext&, int32_t, int32_t, int32_t) {
    return 0;
}

void VisObj::activate(ViewState&) {}
void VisObj::emitSignalIconCode(SignalCode*) {}
void VisObj::emitTempDecl(SignalCode*, std::string&) {}
void VisObj::emitConnectionCode(SignalCode*, std::string&, int32_t) {}

void VisObj::registerElementUse(Modul* modul) {
    if (next_) {
        next_->registerElementUse(modul);
    }
}

void VisObj::diagram() {
    if (next_) {
        next_->diagram();
    }
}

int VisObj::runEnterActions(Modul* modul) {
    return next_ ? next_->runEnterActions(modul) : 0;
}

void VisObj::runExitActions(Modul* modul) {
    if (next_) {
        next_->runExitActions(modul);
    }
}

Modul* VisObj::getModul() {
    return nullptr;
}

int VisObj::usesModuleName() {
    return next_ ? next_->usesModuleName() : 0;
}

int VisObj::usesSurfaceName() {
    return next_ ? next_->usesSurfaceName() : 0;
}

void VisObj::bindEmbDisplay(EmbDisplay* display) {
    if (next_) {
        next_->bindEmbDisplay(display);
    }
}

void VisObj::setActiveNode(int32_t, int32_t) {}

VisObj* VisObj::findMenuBegin() {
    return next_ ? next_->findMenuBegin() : nullptr;
}

VisObj* VisObj::findFolder() {
    return next_ ? next_->findFolder() : nullptr;
}

VisObj* VisObj::findConnection(std::string_view name) {
    return next_ ? next_->findConnection(name) : nullptr;
}

VisObj* VisObj::findSigIcon(std::string_view name) {
    return next_ ? next_->findSigIcon(name) : nullptr;
}

VisObj* VisObj::findDisplay() {
    return next_ ? next_->findDisplay() : nullptr;
}

int VisObj::hasNoElemField() {
    // The end of the chain answers 1, so a 0 can only come from an override on the way.
    return next_ ? next_->hasNoElemField() : 1;
}

void VisObj::checkCondNesting(int16_t& depth, int16_t& minimum) {
    if (next_) {
        next_->checkCondNesting(depth, minimum);
    }
}

std::string VisObj::getOtherEnd(std::string_view name) {
    return std::string(name);
}

int VisObj::getTempIndex() {
    return -1;
}

std::string VisObj::getTempName() {
    return {};
}

void VisObj::check() {
    if (next_) {
        next_->check();
    }
}

void VisObj::checkCondition() {
    if (next_) {
        next_->checkCondition();
    }
}

void VisObj::setVisible(int visible) {
    // visibilityChanged compares with the state before the latest call, so it has to be asked
    // before setVisible runs again.
    prevVisible_ = visible_;
    visible_ = visible;
    enabled_ = visible;
}

int VisObj::allowsEdit() {
    return 1;
}

void VisObj::writeIfUnused(std::u16string& file) {
    if (next_) {
        next_->writeIfUnused(file);
    }
}

void VisObj::markPrintSurface() {
    if (next_) {
        next_->markPrintSurface();
    }
}

int16_t VisObj::countObjects() {
    int16_t count = 1;
    if (next_) {
        count = static_cast<int16_t>(count + next_->countObjects());
    }
    return count;
}

int16_t VisObj::countBarFields() {
    return next_ ? next_->countBarFields() : int16_t{0};
}

int16_t VisObj::countMenuItems(int16_t inMenu) {
    // Each object without an override adds inMenu and hands it on unchanged: a chain of three
    // answers 3 for 1 and 0 for 0.
    return next_ ? static_cast<int16_t>(inMenu + next_->countMenuItems(inMenu)) : inMenu;
}

int16_t VisObj::maxEditSelLength(Modul* modul) {
    return next_ ? next_->maxEditSelLength(modul) : int16_t{0};
}

void VisObj::emitSignalFlow(SignalCode* code, std::string& text) {
    if (next_) {
        next_->emitSignalFlow(code, text);
    }
}

VisObj* VisObj::findIconDisplay() {
    return next_ ? next_->findIconDisplay() : nullptr;
}

int16_t VisObj::getType() const {
    return 0;
}

void VisObj::fitDiagram(CWnd* window) {
    if (next_) {
        next_->fitDiagram(window);
    }
}

platform::Rect VisObj::getRect(const ViewState&) {
    return {};
}

int VisObj::isOperable() {
    return 0;
}

int VisObj::isClickable() {
    return 0;
}

void VisObj::resetState() {
    if (next_) {
        next_->resetState();
    }
}

void VisObj::checkSurfaceKind(Surface* surface) {
    if (next_) {
        next_->checkSurfaceKind(surface);
    }
}

VisObj::ConditionRole VisObj::refreshCondition(Modul*) {
    return ConditionRole::none;
}

bool VisObj::conditionHolds() const {
    return true;
}

void VisObj::onKeyDown(const DrawContext&, Modul*, int16_t, std::string_view) {}

void VisObj::setDiagramZoom(double) {}

void VisObj::openChart(const DrawContext*) {}

// --- The base's own ------------------------------------------------------------------------------

int VisObj::visibilityChanged() {
    // A new object has visible_ 1 and prevVisible_ 0, so the first question answers 1 even without
    // a call of setVisible.
    if (visible_ == prevVisible_) {
        return 0;
    }
    prevVisible_ = visible_;
    return 1;
}

VisObj* VisObj::nextVisible() const {
    for (VisObj* object = next_.get(); object; object = object->next_.get()) {
        if (object->visible_ != 0) {
            return object;
        }
    }
    return nullptr;
}

// One pass in chain order. hiddenAt remembers which bracket hid the objects, so brackets inside a
// hidden branch only move depth. Example: a false opening gives depth 1 and hiddenAt 1; a nested
// opening raises depth to 2, its else and closing leave shown at 0, and the outer else, back at
// depth 1, shows the objects again.
void VisObj::evalConditions(const ViewState& view) {
    Modul* modul = view.modul;
    int shown = 1;
    int depth = 0;
    // The depth of the bracket whose false branch is being walked; 0 outside one.
    int hiddenAt = 0;
    for (VisObj* object = this; object; object = object->next_.get()) {
        switch (object->refreshCondition(modul)) {
        case ConditionRole::opening:
            // Counted in a hidden branch too, or the closing of a nested bracket would be taken
            // for that of the outer one.
            ++depth;
            if (hiddenAt == 0) {
                shown = object->conditionHolds() ? 1 : 0;
                hiddenAt = shown != 0 ? 0 : depth;
            }
            break;
        case ConditionRole::elseBranch:
            // Either the first branch was shown and ends here, or this very bracket hid it; an
            // else nested deeper in a hidden branch matches neither.
            if (hiddenAt == 0 || hiddenAt == depth) {
                shown = shown != 0 ? 0 : 1;
                hiddenAt = shown != 0 ? 0 : depth;
            }
            break;
        case ConditionRole::closing:
            if (hiddenAt == depth) {
                shown = 1;
                hiddenAt = 0;
            }
            // Lowered after the comparison, which needs the depth of the bracket being closed.
            --depth;
            break;
        case ConditionRole::none:
            break;
        }
        // Brackets get a state as well: the one that holds just behind them, since shown is
        // changed first.
        object->setVisible(shown);
    }
}

namespace {

// Such a rectangle counts as none in the union; one with a single side of zero, such as a level
// line, still takes part.
bool isPoint(const platform::Rect& r) {
    return r.left == r.right && r.top == r.bottom;
}

// Top is the larger y: surfaces count y upwards.
platform::Rect joined(const platform::Rect& a, const platform::Rect& b) {
    if (isPoint(a)) {
        return b;
    }
    if (isPoint(b)) {
        return a;
    }
    // For example {0, 10, 5, 0} and {3, 20, 8, 5} join to {0, 20, 8, 0}.
    return {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

platform::Rect VisObj::getAbsRect(const ViewState& view) {
    // Each object joins its own rectangle with the union of those behind it, so the chain is joined
    // from its end; the point rule makes that order matter for rectangles with swapped sides. A
    // loop keeps the stack flat on long chains.
    std::vector<platform::Rect> rects;
    for (VisObj* object = this; object; object = object->next_.get()) {
        rects.push_back(object->getRect(view));
    }
    // The loop above has pushed at least this object's own rectangle, so back() is valid; for a
    // single object it is already the answer.
    platform::Rect rect = rects.back();
    for (auto it = rects.rbegin() + 1; it != rects.rend(); ++it) {
        rect = joined(*it, rect);
    }
    return rect;
}

// --- The objects a view shows --------------------------------------------------------------------

namespace {

// Recursion goes only as deep as full views nest. path holds the surfaces from the starting one
// down to the one being walked, and offset sums the steps on the way: a view at (100, 50) whose
// surface holds another at (10, -5) gives the objects of the inner one (110, 45).
void collectChain(VisObj* first, platform::Point offset, const FirstVisObjOf& firstObjectOf,
                  std::vector<const Surface*>& path, std::vector<VisObjOfSurface>& list) {
    for (VisObj* object = first; object; object = object->getNext()) {
        if (object->getType() != VisType::Full) {
            list.push_back({object, offset.x, offset.y});
            continue;
        }
        // The cast goes across to a separate interface; an object of type Full that does not
        // implement it gives null and is passed over.
        const auto* full = dynamic_cast<const FullViewSource*>(object);
        const Surface* shown = full ? full->shownSurface() : nullptr;
        // Full views that lead back into a surface being collected would repeat it without end;
        // the model check only catches a view of its own surface.
        if (!shown || std::find(path.begin(), path.end(), shown) != path.end()) {
            continue;
        }
        const platform::Point step = full->shownOffset();
        path.push_back(shown);
        collectChain(firstObjectOf(*shown), {offset.x + step.x, offset.y + step.y}, firstObjectOf, path, list);
        // Taken off again so that a second full view of the same surface beside this one is still
        // collected; path is about nesting, not about surfaces seen before.
        path.pop_back();
    }
}

} // namespace

void collectVisObjsOfSurface(const Surface& surface, const FirstVisObjOf& firstObjectOf,
                             std::vector<VisObjOfSurface>& list) {
    std::vector<const Surface*> path{&surface};
    collectChain(firstObjectOf(surface), {}, firstObjectOf, path, list);
}

// --- Target records --------------------------------------------------------------------------------

namespace {

// The template with each "%s" and "%d" taken by the next argument.
std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string> arguments) {
    std::string out;
    auto argument = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The letter makes no difference, as the arguments are already text. Once they run out, a
        // further placeholder is copied as it stands.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
            argument != arguments.end()) {
            out += *argument++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

void VisObj::emitNext(CodeWriter* writer) {
    if (next_) {
        next_->emitC(writer);
    }
}

void VisObj::emitRecord(CodeWriter* writer, TargetRecord& record, const CLines* lines, bool cached,
                        const std::function<void(TargetRecord&)>& docFields) {
    // An index below 1, such as noBinData, means that no record is written yet; a kind that is not
    // cached writes one on every call.
    if (!cached || binDataOffset_ < 1) {
        const int32_t block = writer->writeCtrBinData(record.bytes());
        if (docFields) {
            // docFields changes a copy, so the link read from record further down is still the
            // controller's.
            TargetRecord copy = record;
            docFields(copy);
            writer->writeDocBinData(copy.bytes());
        } else {
            writer->writeDocBinData(record.bytes());
        }
        binDataOffset_ = block;
    }
    // Returning here also leaves the object number unused and lastVisObjName as it was.
    if (writer->getDataRefDepth() != 0 || !lines) {
        return;
    }
    const std::string path = writer->getModulPath();
    const std::string number = std::to_string(writer->nextVisObjNumber());
    const std::string block = std::to_string(binDataOffset_);
    // A link of 0 marks the last object, whose template has no place for a next name; the
    // arguments must match the template chosen.
    const std::string line = record.getLink() != 0
                                 ? fillTemplate(lines->withNext, {path, number, writer->lastVisObjName, block})
                                 : fillTemplate(lines->atEnd, {path, number, block});
    writer->addVisCode(line);
    // Set after the line has used the previous name. The object in front will link to this one:
    // path M and number 3 give &M_3.
    writer->lastVisObjName = "&" + path + "_" + number;
}

// --- Generated C of a surface's chain --------------------------------------------------------------

std::string emitObjects(CodeWriter& writer, VisObj& first) {
    writer.beginObjectChain();
    first.emitC(&writer);
    // A kind that calls emitNext before writing its own line leaves the first object to write
    // last, so this is the name of the chain's start.
    return writer.lastVisObjName;
}

void emitObjectTables(CodeWriter& writer, VisObj& first) {
    // Names and brackets left in the writer by an earlier emission must not carry over into this
    // pass.
    writer.lastVisObjName = "NULL";
    writer.condBrackets.clear();
    first.emitCTable(&writer);
}
