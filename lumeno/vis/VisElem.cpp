/*
 * Keeps the number of living element fields, raised by the constructors here and lowered by the
 * destructor. The number lies in a state reached through elemFieldState(), so it belongs to the
 * part bound at the time of the call.
 */
#include "lumeno/vis/VisElem.h"

#include "lumeno/plugin/RunBinding.h"

// (being written)

VisElem::VisElem() {
    ++elemFieldState().count;
}

VisElem::VisElem(std::string_view, VisDef* definition, int32_t x, int32_t y, std::string_view)
    : posX(x), posY(y), definition_(definition) {
    ++elemFieldState().count;
}

// A copy is a field of its own and must count itself, or its destructor would bring the count one
// too low. VisFormat is copied, VisObj starts afresh.
VisElem::VisElem(const VisElem& source) : VisObj(), VisFormat(source) {
    ++elemFieldState().count;
}

// Balances the constructor only if the same state is current as at construction.
VisElem::~VisElem() {
    --elemFieldState().count;
}

int32_t VisElem::count() {
    return elemFieldState().count;
}

void VisElem::setAttr(std::string_view, std::string_view, bool) {}
void VisElem::markUsed() {
    VisObj::markUsed();
}
void VisElem::halveCoordinates() {
    VisObj::halveCoordinates();
}
void VisElem::addTooltip(CWnd* window, CCustomView* view, int16_t dx, int16_t dy) {
    VisObj::addTooltip(window, view, dx, dy);
}
void VisElem::drawStatic(platform::Dc&) {}
void VisElem::bind(Modul* modul) {
    VisObj::bind(modul);
}
void VisElem::drawDynamic(platform::Dc&) {}
void VisElem::update(platform::Dc&) {}
int VisElem::onInput(int32_t, int32_t, int32_t) {
    return 0;
}
void VisElem::activate() {}
void VisElem::registerElementUse(Modul* modul) {
    VisObj::registerElementUse(modul);
}
void VisElem::bindEmbDisplay(EmbDisplay* display) {
    VisObj::bindEmbDisplay(display);
}
void VisElem::check() {
    VisObj::check();
}
void VisElem::markPrintSurface() {
    VisObj::markPrintSurface();
}
int16_t VisElem::countBarFields() {
    return VisObj::countBarFields();
}
platform::Rect VisElem::getRect() {
    return {};
}
int VisElem::isOperable() {
    return 0;
}
void VisElem::resetState() {
    VisObj::resetState();
}
void VisElem::checkSurfaceKind(Surface* surface) {
    VisObj::checkSurfaceKind(surface);
}
int VisElem::testPwdLevel(int16_t) {
    return 0;
}
void VisElem::resetShownValue() {}
int VisElem::hasValueChanged() {
    return 0;
}
void VisElem::calibrate() {}
std::u16string VisElem::toolText() {
    return {};
}

// Answers a reference, so the increments and decrements above change the shared state itself. It
// is looked up anew on each call.
ElemFieldState& elemFieldState() {
    return RunBinding<ElemFieldState>::currentPart();
}
