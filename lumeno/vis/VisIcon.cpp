/*
 * Holds the values of module icons, full views and signal icons, which share one set of fields and
 * are told apart by the surface type that their constructors set. Most passes over the model go
 * straight on to VisObj.
 */
#include "lumeno/vis/VisIcon.h"

VisIcon::VisIcon() = default;

// Only the name is cut, at 149 characters; the surface name is taken whole.
VisIcon::VisIcon(std::string_view shownName, platform::Point shownOffset, int32_t shownZoom, int32_t rotation,
                 platform::Point labelPos, int16_t shownType, std::string_view shownSurface)
    : zoom(shownZoom), rot(rotation), offset(shownOffset), name(shownName.substr(0, maxNameLength)), namePos(labelPos),
      surfaceType(shownType), surfaceName(shownSurface) {}

// The index binding is left out of the list and so starts null, as its single owner is the source.
// The module pointer is shared with the source.
VisIcon::VisIcon(const VisIcon& source)
    : VisObj(), tooltipId(source.tooltipId), zoom(source.zoom), rot(source.rot), modul(source.modul),
      offset(source.offset), name(source.name), namePos(source.namePos), sizeX(source.sizeX), sizeY(source.sizeY),
      accessLevel(source.accessLevel), surfaceType(source.surfaceType), surfaceName(source.surfaceName),
      formatString(source.formatString) {
    // The base is default-constructed, so origin and DID are set by hand.
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

VisIcon::~VisIcon() = default;

int VisIcon::setAttr(std::string_view, std::string_view, bool) {
    return 0;
}

VisObj* VisIcon::getSurface() {
    return nullptr;
}

bool VisIcon::hitTest(int16_t, int16_t, VisObj*& object) {
    object = nullptr;
    return false;
}

int VisIcon::checkAccessLevel() {
    return 1;
}

void VisIcon::applyIndexBinding() {}

void VisIcon::markUsed() {
    VisObj::markUsed();
}

void VisIcon::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisIcon::addTooltip(CWnd* window, CCustomView* view, int16_t dx, int16_t dy) {
    VisObj::addTooltip(window, view, dx, dy);
}

void VisIcon::emitJava(JavaExport* writer) {
    VisObj::emitJava(writer);
}

void VisIcon::drawStatic(platform::Dc& dc) {
    VisObj::drawStatic(dc);
}

void VisIcon::bind(Modul* owner) {
    VisObj::bind(owner);
}

void VisIcon::drawDynamic(platform::Dc& dc) {
    VisObj::drawDynamic(dc);
}

void VisIcon::update(platform::Dc& dc) {
    VisObj::update(dc);
}

void VisIcon::activate() {}

Modul* VisIcon::getModul() {
    return modul;
}

void VisIcon::check() {
    VisObj::check();
}

int16_t VisIcon::countObjects() {
    return VisObj::countObjects();
}

int16_t VisIcon::countMenuItems(int16_t inMenu) {
    return VisObj::countMenuItems(inMenu);
}

VisObj* VisIcon::findIconDisplay() {
    return VisObj::findIconDisplay();
}

platform::Rect VisIcon::getRect() {
    return VisObj::getRect();
}

void VisIcon::resetState() {
    // Cleared so that no tooltip number from before the reset stays in the icon.
    tooltipId = 0;
    VisObj::resetState();
}

VisFull::VisFull() {
    // Replaces the 1 that VisIcon sets by default for module icons.
    surfaceType = 0;
}

// The surface type comes along through VisIcon's copy, so it is not set again.
VisFull::VisFull(const VisFull& source) : VisIcon(source), hostSurfaceType(source.hostSurfaceType) {}

void VisFull::addTooltip(CWnd* window, CCustomView* view, int16_t dx, int16_t dy) {
    VisObj::addTooltip(window, view, dx, dy);
}

void VisFull::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisFull::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
}

// Calls VisObj directly and passes over VisIcon::bind; a step added there does not reach full
// views unless it is repeated here. The same holds for addTooltip above.
void VisFull::bind(Modul* owner) {
    VisObj::bind(owner);
}

int16_t VisFull::countBarFields() {
    return VisObj::countBarFields();
}

void VisFull::checkSurfaceKind(Surface* surface) {
    VisObj::checkSurfaceKind(surface);
}

Surface* VisFull::shownSurface() const {
    return nullptr;
}

platform::Point VisFull::shownOffset() const {
    return offset;
}

VisSigIcon::VisSigIcon() {
    surfaceType = 4;
}

// The class has no fields of its own, so VisIcon's copy constructor does the work, origin and DID
// included.
VisSigIcon::VisSigIcon(const VisSigIcon& source) = default;
