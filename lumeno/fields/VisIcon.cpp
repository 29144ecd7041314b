/*
 * Shows one module's surface inside another, as a clickable icon, an embedded full view or a
 * signal icon. bindToInstance finds the shown module from its name, bind then checks surfaces and
 * array index, and drawing may switch to another array instance before it hands over to the
 * objects of the shown surface. Shared state is the modul pointer, the busy_ mark that stops an
 * icon from entering itself again, and the view's module, surface and clicked objects. The rest
 * writes the full view's controller record and C line and the icon's Java export, and answers
 * clicks.
 */
#include "lumeno/fields/VisIcon.h"

#include "interfaces/CLang.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/JavaObjectList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/surface/VisState.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int messageModulNotFound = 1;
constexpr int messageElementNotFound = 3;
constexpr int messageIllegalFormatCharacters = 85;
constexpr int messageUnknownFormatToken = 86;
constexpr int messageSurfaceMissing = 98;
constexpr int messageBlankInSurfaceName = 169;
constexpr int messageIndexMissing = 176;
constexpr int messageInModulPointer = 207;

constexpr int32_t runtimeArrayIndexError = 10028;
constexpr int32_t runtimeAccessRefused = 30045;
constexpr int32_t runtimeSurfaceEmpty = 30048;
constexpr int32_t runtimeNoMenuInDebugView = 30053;

constexpr int16_t fatalModulNotFound = 1;
constexpr int16_t modulPointerKind = 3;
constexpr int32_t labelHeight = 11;

struct KindTexts {
    const char* posNameX;
    const char* posNameY;
    const char* offX;
    const char* offY;
};
// The icon's second offset text reads "PossY": the modelling tool's users know the message so.
constexpr KindTexts iconTexts{"VisIcon->PosNameX: only number", "VisIcon->PosNameY: only number",
                              "VisIcon->OffX: only number", "VisIcon->PossY: only number"};
constexpr KindTexts fullTexts{"VisFull->PosNameX: only number", "VisFull->PosNameY: only number",
                              "VisFull->OffX: only number", "VisFull->OffY: only number"};

bool isTreeSearchName(std::string_view name) {
    return name == "~" || name == "$~";
}

// An existing surface is enough here, even one without objects; hasFilledSurface below also wants
// a first object. A null module or one without surfaces answers false in both.
bool hasSurface(Modul* modul, int16_t type, std::string_view name) {
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;
    return surfaces && surfaces->findByTypeAndName(type, name);
}

bool hasFilledSurface(Modul* modul, int16_t type, std::string_view name) {
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;
    return surfaces && surfaces->findFirstVisObj(type, name);
}

// The first module of the subtree, `top` included, in tree order that has such a surface.
Modul* findModulWithSurface(Modul* top, int16_t type, std::string_view name) {
    if (!top) {
        return nullptr;
    }
    // A stack of its own keeps deep trees off the call stack. Children are pushed in reverse, so
    // the first child is taken next: with children A and B under the top and C under A, the order
    // is top, A, C, B.
    std::vector<Modul*> pending{top};
    while (!pending.empty()) {
        Modul* modul = pending.back();
        pending.pop_back();
        if (hasSurface(modul, type, name)) {
            return modul;
        }
        std::vector<Modul*> children;
        for (Modul* child = modul->getFirstChild(); child; child = child->getNext()) {
            children.push_back(child);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

platform::Rect moved(platform::Rect rect, platform::Point by) {
    return {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

// The module and surface the view draws, for the time of one drawing call.
class DrawnScope {
public:
    // The old module and surface are saved in the initialiser list, before the body overwrites
    // them. The destructor puts them back on every way out of the block, so scopes nest when a
    // shown surface contains further icons.
    DrawnScope(ViewState& view, Modul* modul, Surface* surface)
        : state_(view), modul_(view.modul), surface_(view.surface) {
        state_.modul = modul;
        state_.surface = surface;
    }
    ~DrawnScope() {
        state_.modul = modul_;
        state_.surface = surface_;
    }
    DrawnScope(const DrawnScope&) = delete;
    DrawnScope& operator=(const DrawnScope&) = delete;
    // The surface of the window being drawn.
    Surface* hostSurface() const { return surface_; }

private:
    ViewState& state_;
    Modul* modul_;
    Surface* surface_;
};

std::string narrow(std::u16string_view text) {
    return platform::utf16ToWindows1252(text);
}

} // namespace

// --- Construction and attributes -------------------------------------------------------------------

VisIcon::VisIcon() = default;

// The name is cut to maxNameLength, the surface name is kept whole. No module is looked up here;
// that is left to bindToInstance.
VisIcon::VisIcon(std::string_view shownName, platform::Point shownOffset, int32_t shownZoom, int32_t rotation,
                 platform::Point labelPos, int16_t shownType, std::string_view shownSurface)
    : zoom(shownZoom), rot(rotation), offset(shownOffset), name(shownName.substr(0, maxNameLength)), namePos(labelPos),
      surfaceType(shownType), surfaceName(shownSurface) {}

// The base part is built fresh and receives just the origin and Did set below. The index binding,
// the busy mark and the reported index errors are not taken over either, so a copied icon gets an
// index binding only when bind runs on it.
VisIcon::VisIcon(const VisIcon& source)
    : VisObj(), tooltipId(source.tooltipId), zoom(source.zoom), rot(source.rot), modul(source.modul),
      offset(source.offset), name(source.name), namePos(source.namePos), sizeX(source.sizeX), sizeY(source.sizeY),
      accessLevel(source.accessLevel), surfaceType(source.surfaceType), surfaceName(source.surfaceName),
      formatString(source.formatString) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

VisIcon::~VisIcon() = default;

// One method serves icons and full views: getType() picks the message texts and decides that SizeX
// and SizeY belong to full views and FormatString to the other kinds. The answer is 0 in every
// case, and an attribute not listed is passed over without a message.
int VisIcon::setAttr(std::string_view attribute, std::string_view value, bool controllerForm) {
    const bool full = getType() == VisType::Full;
    const KindTexts& texts = full ? fullTexts : iconTexts;
    if (attribute == "Name") {
        name = value.substr(0, maxNameLength);
    } else if (attribute == "PosNameX") {
        namePos.x = readPlainCoordinate(value, texts.posNameX);
    } else if (attribute == "PosNameY") {
        namePos.y = readPlainCoordinate(value, texts.posNameY);
    } else if (attribute == "OffX") {
        offset.x = readCoordinate(value, texts.offX, controllerForm);
    } else if (attribute == "OffY") {
        offset.y = readCoordinate(value, texts.offY, controllerForm);
    } else if (full && attribute == "SizeX") {
        sizeX = static_cast<int16_t>(readNumber(value, "VisFull->SizeX: only number"));
    } else if (full && attribute == "SizeY") {
        sizeY = static_cast<int16_t>(readNumber(value, "VisFull->SizeY: only number"));
    } else if (attribute == "SurfaceNr") {
        // The name is looked up as given; the warning tells the modeller why a blank makes it fail.
        surfaceName = value;
        if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
            errHandler().send(ErrHandler::Severity::Warning, {messageBlankInSurfaceName, std::string(value)});
        }
    } else if (attribute == "Rot") {
        rot = platform::atoiC(value);
    } else if (!full && attribute == "FormatString") {
        formatString = value;
        std::size_t at = 0;
        // Splits the text at blanks as VisFormat does, but knows just the PL key. For "PL=+3" the
        // option is five characters long, the number is "+3" and the level 3.
        while ((at = formatString.find_first_not_of(' ', at)) != std::string::npos) {
            const std::size_t end = std::min(formatString.find(' ', at), formatString.size());
            const std::string_view option = std::string_view(formatString).substr(at, end - at);
            const std::string_view key = option.substr(0, 2);
            if (key == "PL") {
                const std::string_view number = option.size() > 3 ? option.substr(3) : std::string_view();
                int32_t level = 0;
                const char* first = number.data();
                const char* last = number.data() + number.size();
                // from_chars does not accept a leading plus sign, so it is stepped over. A missing
                // or overflowing number makes from_chars fail, and the access level keeps its
                // earlier value.
                if (!number.empty() && number.front() == '+') {
                    ++first;
                }
                if (std::from_chars(first, last, level).ec == std::errc()) {
                    accessLevel = static_cast<int16_t>(level);
                }
            } else {
                errHandler().report(key, messageUnknownFormatToken);
            }
            at = end;
        }
    }
    return 0;
}

// --- The shown module and surface ------------------------------------------------------------------

Surface* VisIcon::surfaceOfType(int16_t type) const {
    // The type is a parameter because surfaces of different types share one name: the icon's
    // drawing, the window it opens and the print surface are looked up under the same surfaceName.
    // Null means unbound or not found.
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;
    return surfaces ? surfaces->findByTypeAndName(type, surfaceName) : nullptr;
}

VisObj* VisIcon::chainOfType(int16_t type) const {
    Surface* surface = surfaceOfType(type);
    return surface ? surface->getFirstVisObj() : nullptr;
}

VisObj* VisIcon::getSurface() {
    return chainOfType(Surface::SURFACE_VIS);
}

Modul* VisIcon::getModul() {
    return modul;
}

// Follows the recorded hits inwards: if the object hit in the shown module is itself an icon or
// full view, the question goes on to it, and the innermost bound module is the answer. It relies
// on hitTest having filled clickedObjects. Where nothing was hit, or the icon is already busy, the
// answer is the icon's own module.
Modul* VisIcon::clickedModul(const ViewState& view) {
    const Entry entry(busy_);
    const auto clicked = modul ? view.clickedObjects.find(modul) : view.clickedObjects.end();
    if (entry.entered() && clicked != view.clickedObjects.end() && clicked->second) {
        const int16_t type = clicked->second->getType();
        if (type == VisType::Icon || type == VisType::Full) {
            if (Modul* inner = static_cast<VisIcon*>(clicked->second)->clickedModul(view)) {
                return inner;
            }
        }
    }
    return modul;
}

// --- Binding ---------------------------------------------------------------------------------------

void VisIcon::reportUnbound(Modul* instance, const char* keyword, bool withDefinition) const {
    const CopyContext context(keyword, getDid());
    std::string text = name;
    if (withDefinition) {
        text += " Modul:";
        if (instance && instance->getDefinition()) {
            text += instance->getDefinition()->getName();
        }
    }
    reportFatalError(fatalModulNotFound, text, errHandler().getContextPath(), false);
}

// An empty name stands for the instance itself, otherwise the name is a path from it. Without an
// instance nothing is changed and the answer is true, so that false means a reported failure.
bool VisIcon::bindToInstance(Modul* instance) {
    if (!instance) {
        return true;
    }
    modul = name.empty() ? instance : instance->findModulByPath(name);
    if (!modul) {
        reportUnbound(instance, "ICON", false);
        return false;
    }
    return true;
}

bool VisFull::bindToInstance(Modul* instance) {
    if (!instance) {
        return true;
    }
    modul = name.empty() ? instance : instance->findModulByPath(name);
    // The path is tried first; a tree search name then falls back to the first module at or below
    // the instance that has the wanted surface.
    if (!modul && isTreeSearchName(name)) {
        modul = findModulWithSurface(instance, surfaceType, surfaceName);
    }
    if (!modul) {
        reportUnbound(instance, "FULL", true);
        return false;
    }
    return true;
}

// Unlike the other two kinds, an empty name leaves the module as it is instead of binding to the
// instance.
bool VisSigIcon::bindToInstance(Modul* instance) {
    if (!instance || name.empty()) {
        return true;
    }
    modul = instance->findModulByPath(name);
    if (!modul) {
        reportUnbound(instance, "SIGICON", true);
        return false;
    }
    return true;
}

// Needs a bound module; both callers test that first. A null owner counts as having neither global
// data nor a module pointer above it. The checks just send messages and leave the binding as it
// stands.
void VisIcon::checkPointerBinding(Modul* owner, bool withGlobalCheck) {
    const bool ownerShared = owner && (owner->hasGlobalData() != 0 || owner->isUnderModulPointer() != 0);
    if (withGlobalCheck && (modul->hasGlobalData() != 0 || modul->isUnderModulPointer() != 0) && !ownerShared) {
        errHandler().sendMessage(modul->getDisplayName(), getOrigin(), messageInModulPointer);
    }
    // A shown module behind a pointer needs an index in its name when its owner is not behind one
    // itself: "p[2]" passes, "p" is reported.
    if (modul->isUnderModulPointer() != 0 && !(owner && owner->isUnderModulPointer() != 0)) {
        const std::size_t open = name.find('[');
        const std::size_t close = name.find(']');
        if (open == std::string::npos) {
            errHandler().sendMessage(name, getOrigin(), messageIndexMissing);
        }
        if (close == std::string::npos) {
            errHandler().sendMessage(name, getOrigin(), messageIndexMissing);
        }
        if (open == std::string::npos || close == std::string::npos || close < open) {
            errHandler().sendMessage(name, getOrigin(), messageIndexMissing);
        }
    }
}

// Works out what stands between the brackets and leaves the switch to the chosen instance to
// applyIndexBinding. Names without '[' and module pointers return early with no binding.
void VisIcon::bindArrayIndex(Modul* owner) {
    const std::size_t open = name.find('[');
    Modul* array = owner ? owner->findModulByPath(std::string_view(name).substr(0, open)) : nullptr;
    if (!array || array->smType == modulPointerKind || open == std::string::npos) {
        return;
    }
    const std::size_t close = name.find(']', open);
    if (close == std::string::npos) {
        errHandler().sendMessage(name, getOrigin(), messageModulNotFound);
        return;
    }
    if (!modul) {
        return;
    }
    const std::string_view index = std::string_view(name).substr(open + 1, close - open - 1);
    // "pump[$level]" keeps the element found for "$level", whose value is read when the icon is
    // drawn. What stands before the dollar sign is ignored, and no fixed module is looked up.
    if (const std::size_t dollar = index.find('$'); dollar != std::string_view::npos) {
        Element* element = owner->findElementRef(index.substr(dollar));
        if (!element) {
            errHandler().sendMessage(name, getOrigin(), messageElementNotFound);
            return;
        }
        if (!indexBinding) {
            indexBinding = std::make_unique<IconIndexBinding>();
        }
        indexBinding->indexElement = element;
        return;
    }
    int32_t n = -1;
    // isDigits shuts out a minus sign, which from_chars would take; from_chars in turn catches
    // numbers too big for 32 bits.
    if (!isDigits(index) || std::from_chars(index.data(), index.data() + index.size(), n).ec != std::errc() ||
        n > array->arraySize) {
        errHandler().sendMessage(name, getOrigin(), messageModulNotFound);
        return;
    }
    if (!indexBinding) {
        indexBinding = std::make_unique<IconIndexBinding>();
    }
    // Instance 0 has the bare name, instance n the name followed by n + 1.
    const std::string instance =
        name.substr(0, open) + (n >= 1 ? std::to_string(n + 1) : std::string()) + name.substr(close + 1);
    // "pump[2].motor" looks up "pump3.motor", and "pump[0].motor" looks up "pump.motor". A null
    // result is stored as well; applyIndexBinding then keeps the module that was bound.
    indexBinding->fixedModule = owner->findModulByPath(instance);
}

// Relies on bindToInstance having set the module. Missing surfaces are reported but do not stop
// the work: the array index and the base class are bound in any case. An unbound icon skips the
// surface checks.
void VisIcon::bind(Modul* owner) {
    if (modul) {
        checkPointerBinding(owner, true);
        const std::string text = name + " " + surfaceName;
        if (getType() == VisType::SigIcon) {
            if (!hasFilledSurface(modul, Surface::SIGICON, surfaceName)) {
                errHandler().sendMessage(text, getOrigin(), messageSurfaceMissing);
            }
        } else if (getType() == VisType::Icon) {
            // The icon shows one surface and opens the other: both must be there.
            if (!hasFilledSurface(modul, Surface::SURFACE_ICON, surfaceName) ||
                !hasFilledSurface(modul, Surface::SURFACE_VIS, surfaceName)) {
                errHandler().sendMessage(text, getOrigin(), messageSurfaceMissing);
            }
        }
    }
    bindArrayIndex(owner);
    VisObj::bind(owner);
}

void VisFull::bind(Modul* owner) {
    // The search starts again from the owner and replaces what bindToInstance found, even with
    // null.
    if (isTreeSearchName(name)) {
        modul = findModulWithSurface(owner, surfaceType, surfaceName);
    }
    if (!modul) {
        errHandler().sendMessage(surfaceName, getOrigin(), messageSurfaceMissing);
    } else {
        checkPointerBinding(owner, surfaceType != Surface::SURFACE_CTR);
        // An empty surface is accepted for a full view; icons ask for objects in theirs.
        if (!hasSurface(modul, surfaceType, surfaceName)) {
            errHandler().sendMessage(name + " " + surfaceName, getOrigin(), messageSurfaceMissing);
        }
    }
    bindArrayIndex(owner);
    VisObj::bind(owner);
}

// --- The array index at run time -------------------------------------------------------------------

void VisIcon::applyIndexBinding() {
    if (!indexBinding) {
        return;
    }
    int32_t n = 0;
    Modul* selected = nullptr;
    if (Element* element = indexBinding->indexElement) {
        // Converting a NaN, an infinite or an out-of-range double to an integer is undefined, so
        // such values are sorted out first. They share the lowest integer as their number and are
        // thus reported once together. A fraction is cut off: 2.9 selects instance 2.
        const double value = element->getValue();
        const bool fits = std::isfinite(value) && value > std::numeric_limits<int32_t>::min() &&
                          value < std::numeric_limits<int32_t>::max();
        n = fits ? static_cast<int32_t>(value) : std::numeric_limits<int32_t>::min();
        // Instances are looked up from the module that contains the current one. For
        // "pump[$level]" the value 2 gives "pump3" and 0 gives "pump".
        Modul* from = modul ? modul->getOuter() : nullptr;
        if (fits && from) {
            const std::string base = name.substr(0, name.find('['));
            selected = from->findModulByPath(n == 0 ? base : base + std::to_string(static_cast<int64_t>(n) + 1));
        }
    } else {
        selected = indexBinding->fixedModule;
    }
    if (!selected) {
        // A value from the controller or a recording may select no instance; the operator's
        // program goes on showing the instance it had, and hears of each bad value once.
        if (reportedIndexErrors_.insert(n).second) {
            const std::string text = "VisIcon(" + name + "): Array-Index-Error (" + std::to_string(n) + ")!!";
            showRuntimeMessageText(runtimeArrayIndexError, text);
            errHandler().send(ErrHandler::Severity::Log, text + "\r\n");
        }
        return;
    }
    modul = selected;
}

// --- Drawing ---------------------------------------------------------------------------------------

void VisIcon::drawShown(const DrawContext& ctx, const std::function<void(VisObj* first, Surface* host)>& work) {
    platform::Dc& dc = ctx.dc;
    // Without this mark, a surface that contains its own icon would draw itself without end. The
    // mark is given up when entry leaves scope.
    const Entry entry(busy_);
    if (!entry.entered()) {
        return;
    }
    // Comes before the surface is looked up, because it may replace the module.
    applyIndexBinding();
    if (!modul) {
        return;
    }
    Surface* shown = surfaceOfType(surfaceType);
    // beginDraw and endDraw must stay paired, so the early returns lie before this line. The inner
    // block ends first and gives the view its own module back before the drawing is closed.
    beginDraw(dc, offset.x, offset.y, zoom);
    {
        // Texts and element fields of the shown surface resolve against the shown module.
        const DrawnScope drawn(ctx.view, modul, shown);
        VisObj* first = shown ? shown->getFirstVisObj() : nullptr;
        if (first) {
            // Conditions are evaluated inside the new scope and before work runs, since work goes
            // by the objects' visibility.
            first->evalConditions(ctx.view);
        }
        work(first, drawn.hostSurface());
    }
    endDraw(dc);
}

void VisIcon::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    drawShown(ctx, [&](VisObj* first, Surface*) {
        if (first) {
            // The first object is drawn whatever its condition says.
            first->drawStatic(ctx);
            for (VisObj* object = first->nextVisible(); object; object = object->nextVisible()) {
                object->drawStatic(ctx);
            }
        }
        dc.setBkMode(platform::BkMode::Transparent);
        const platform::Color previous = dc.setTextColor(static_cast<platform::Color>(resolveColor(view, "GLOBAL")));
        // Position 0,0 means no label. The text is drawn labelHeight further along y, so 40
        // becomes 51. The module cannot be null here, as drawShown returns before the work in that
        // case.
        if (namePos.x != 0 || namePos.y != 0) {
            drawText(dc, namePos.x, namePos.y + labelHeight, modul->getDesc(), faceArial, labelHeight, 0);
        }
        dc.setTextColor(previous);
    });
}

void VisIcon::update(const DrawContext& ctx) {
    drawShown(ctx, [&](VisObj* first, Surface* host) {
        // Goes through hidden objects too, since one that has just been hidden must still be
        // noticed. A newly shown object is first drawn whole and then updated in the same pass; a
        // hidden one is not updated.
        for (VisObj* object = first; object; object = object->getNext()) {
            if (object->visibilityChanged() != 0) {
                if (object->getVisible() != 0) {
                    object->drawStatic(ctx);
                } else {
                    // A hidden object is erased with the whole window.
                    lumenoHost().invalidateSurface(host);
                }
            }
            if (object->getVisible() != 0) {
                object->update(ctx);
            }
        }
    });
}

void VisIcon::drawDynamic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    // The instance is switched before this method marks the icon busy: drawStatic takes the same
    // mark in drawShown and would return at once if it were already set. After a switch the static
    // parts of the old instance have to be replaced.
    if (indexBinding) {
        Modul* before = modul;
        applyIndexBinding();
        if (modul != before) {
            drawStatic(ctx);
        }
    }
    const Entry entry(busy_);
    if (!entry.entered() || !modul) {
        return;
    }
    // The print surface is drawn here, not the one of surfaceType. Where it is missing the label
    // is still drawn.
    Surface* print = surfaceOfType(Surface::SURFACE_PRINT);
    beginDraw(dc, offset.x, offset.y, zoom);
    {
        const DrawnScope drawn(view, modul, view.surface);
        dc.setBkMode(platform::BkMode::Transparent);
        if (namePos.x != 0 || namePos.y != 0) {
            drawText(dc, namePos.x, namePos.y + labelHeight, modul->getDesc(), faceArial, labelHeight, 0);
        }
        if (VisObj* first = print ? print->getFirstVisObj() : nullptr) {
            first->evalConditions(view);
            first->drawDynamic(ctx);
            for (VisObj* object = first->nextVisible(); object; object = object->nextVisible()) {
                object->drawDynamic(ctx);
            }
        }
    }
    endDraw(dc);
}

platform::Rect VisIcon::getRect(const ViewState& view) {
    const Entry entry(busy_);
    // An icon with no module or nothing to show has an empty rectangle at its offset: with offset
    // 10,20 it is left 10, top 20, right 10, bottom 20.
    if (!modul) {
        errHandler().send(ErrHandler::Severity::Log, "Kein Modul in VisIcon\n");
        return moved({}, offset);
    }
    VisObj* first = chainOfType(surfaceType);
    if (!first) {
        errHandler().send(ErrHandler::Severity::Log,
                          "Kein oder leere Surface_Icon in Modul " + modul->getDisplayName() + " \r\n");
        return moved({}, offset);
    }
    // An icon met again inside the surface it shows adds nothing more.
    return moved(entry.entered() ? first->getAbsRect(view) : platform::Rect{}, offset);
}

// x and y must be in the shown surface's own coordinates, as the offset is not subtracted. The
// first clickable object in chain order whose rectangle holds the point wins, edges included. y
// grows upwards, so bottom is the smaller value.
bool VisIcon::hitTest(ViewState& view, int16_t x, int16_t y, VisObj*& object) {
    object = nullptr;
    const Entry entry(busy_);
    if (!entry.entered()) {
        return false;
    }
    VisObj* first = chainOfType(surfaceType);
    for (VisObj* candidate = first; candidate && !object; candidate = candidate->nextVisible()) {
        const platform::Rect rect = candidate->getRect(view);
        if (rect.left <= x && x <= rect.right && rect.bottom <= y && y <= rect.top && candidate->isClickable() == 1) {
            object = candidate;
        }
    }
    if (modul) {
        // A miss is recorded as well, as null, so that clickedModul does not follow a hit from an
        // earlier click.
        view.clickedObjects[modul] = object;
    }
    return object != nullptr;
}

int VisIcon::checkAccessLevel() {
    // An equal level is enough. A refusal shows its own message, so callers need just return.
    if (elementState().accessLevel >= accessLevel) {
        return 1;
    }
    showRuntimeMessageNr(runtimeAccessRefused);
    return 0;
}

// --- Tool tips -------------------------------------------------------------------------------------

std::u16string VisIcon::toolText() {
    std::u16string info = modul ? modul->getInfo() : std::u16string();
    // A module without an information text is named by its description, else by its name, so
    // that the tip says what the icon opens.
    if (info.empty() && modul) {
        info = modul->getDesc();
    }
    if (info.empty() && modul) {
        info = platform::windows1252ToUtf16(modul->getDisplayName());
    }
    std::u16string text = dlgTexts().getText("Oeffne") + u" " + info;
    if (text.size() > maxToolText) {
        text.resize(maxToolText);
    }
    return text;
}

void VisIcon::addTooltip(ViewState& view, int16_t dx, int16_t dy) {
    if (modul) {
        const platform::Rect shown = getRect(view);
        // Turns the surface's upward y into the downward y of the tool tip: with dy 100, a top of
        // 50 and a bottom of 20 become 50 and 80.
        const platform::Rect rect{shown.left + dx, dy - shown.top, shown.right + dx, dy - shown.bottom};
        const std::u16string text = toolText();
        // Element fields and icons share the ids of a view's tools.
        if (tooltipId == 0) {
            // Zero means not yet registered; from now on the same id is updated, until resetState
            // clears it.
            tooltipId = ++elemFieldState().nextToolId;
            view.toolTips.add(tooltipId, rect, text);
        } else {
            view.toolTips.update(tooltipId, rect, text);
        }
    }
    VisObj::addTooltip(view, dx, dy);
}

// A full view adds no tool of its own but passes the shift on to the shown objects. The y offset
// is subtracted because the two axes run opposite ways: dy 100 with offset 30 gives 70.
void VisFull::addTooltip(ViewState& view, int16_t dx, int16_t dy) {
    withShownChain(surfaceType, [&](VisObj& first) {
        first.addTooltip(view, static_cast<int16_t>(dx + offset.x), static_cast<int16_t>(dy - offset.y));
    });
    VisObj::addTooltip(view, dx, dy);
}

void VisIcon::resetState() {
    tooltipId = 0;
    VisObj::resetState();
}

// --- Checks, marks and counts ----------------------------------------------------------------------

void VisIcon::markUsed() {
    if (surfaceType == Surface::SURFACE_CTR) {
        withShownChain(surfaceType, [](VisObj& first) { first.markUsed(); });
    }
    VisObj::markUsed();
}

void VisIcon::halveCoordinates() {
    // Converts the offset alone; the label position and the size stay as they are.
    offset.x = decodeX(offset.x);
    offset.y = decodeY(offset.y);
    VisObj::halveCoordinates();
}

void VisIcon::activate(ViewState& view) {
    if (IconViewHost* host = view.iconViews; host && modul) {
        host->showModulInfo(modul);
    }
}

void VisIcon::check() {
    if (formatString.find_first_of("(){}+*/") != std::string::npos) {
        errHandler().sendMessage("VisIcon", getOrigin(), messageIllegalFormatCharacters);
    }
    VisObj::check();
}

// The result covers this icon, the objects of its controller surface and what follows in the
// chain, because the icon adds the count of its successor. The sum is kept in 32 bits and narrowed
// at the end.
int16_t VisIcon::countObjects() {
    int32_t count = 1;
    withShownChain(Surface::SURFACE_CTR, [&](VisObj& shown) { count += shown.countObjects(); });
    if (VisObj* next = getNext()) {
        count += next->countObjects();
    }
    return static_cast<int16_t>(count);
}

// Counts like countObjects, but the icon itself adds nothing and the argument is ignored: both
// nested calls are given 0.
int16_t VisIcon::countMenuItems(int16_t) {
    int32_t count = 0;
    withShownChain(Surface::SURFACE_CTR, [&](VisObj& shown) { count += shown.countMenuItems(0); });
    if (VisObj* next = getNext()) {
        count += next->countMenuItems(0);
    }
    return static_cast<int16_t>(count);
}

int16_t VisFull::countBarFields() {
    int32_t count = 0;
    withShownChain(surfaceType, [&](VisObj& shown) { count += shown.countBarFields(); });
    if (VisObj* next = getNext()) {
        count += next->countBarFields();
    }
    return static_cast<int16_t>(count);
}

VisObj* VisIcon::findIconDisplay() {
    if (!modul) {
        return nullptr;
    }
    // The shown surface is asked first and the base search is the fallback; an unbound icon has
    // been answered with null before either.
    VisObj* display = nullptr;
    withShownChain(surfaceType, [&](VisObj& shown) { display = shown.findDisplay(); });
    return display ? display : VisObj::findIconDisplay();
}

void VisFull::checkSurfaceKind(Surface* surface) {
    // A "~" search starts at the owner itself, so a view standing on a surface with the wanted
    // name could find that very surface. Just the names are compared, not the types.
    if (surface && name == "~" && surface->getName() == surfaceName) {
        errHandler().sendMessage("FULL: full recursion (" + surfaceName + ") ", getOrigin(), ErrHandler::freeText);
    }
    VisObj::checkSurfaceKind(surface);
}

Surface* VisFull::shownSurface() const {
    return surfaceOfType(surfaceType);
}

platform::Point VisFull::shownOffset() const {
    return offset;
}

// --- The full view's target record -----------------------------------------------------------------

namespace {

// The value by which the controller finds the module the view shows.
std::string shownModulExpression(CodeWriter& writer, Modul* modul, const std::string& name,
                                 const std::string& context) {
    if (!modul) {
        return "&";
    }
    const std::size_t open = name.find('[');
    const std::size_t close = name.find(']', open == std::string::npos ? 0 : open);
    if (modul->isUnderModulPointer() != 0) {
        // Packs the address from the top: access number, table number, then the index in the low
        // 16 bits. Access 2, table 5 and "[3]" give 0x02050003, and bank 1 makes it 0x12050003.
        uint32_t word = ((static_cast<uint32_t>(static_cast<uint16_t>(modul->getAccessNr())) << 8 |
                          static_cast<uint32_t>(static_cast<uint8_t>(modul->elementTableNumber)))
                         << 16);
        if (open != std::string::npos && close != std::string::npos) {
            word |= static_cast<uint32_t>(platform::atoiC(std::string_view(name).substr(open + 1)));
        }
        const SystemSettings* settings = systemSettingsIfAny();
        const uint8_t bank = settings ? settings->arrayBitMask : arrayBitMaskUnset;
        // The bank is laid over the top four bits, which the access number also reaches from 16
        // on. A bank outside 1 to 15 sets those four bits.
        word |= bank >= 1 && bank <= 15 ? static_cast<uint32_t>(bank) << 28 : 0xF0000000U;
        return platform::formatC("0x%x", word);
    }
    std::string expression = "&" + modul->getCName();
    // An indexed name takes the access text that the current module forms for it; if that is
    // empty, the plain address stands.
    if (open != std::string::npos && writer.getCurrentModul()) {
        std::string access = writer.getCurrentModul()->getElemAccessText(name, context, false);
        if (!access.empty()) {
            expression = std::move(access);
        }
    }
    return expression;
}

int addShownModulCase(CodeWriter& writer, const std::string& expression) {
    Modul* current = writer.getCurrentModul();
    // Without a current module no case is added and the number is 0.
    return current ? current->addValueCase("\t\t(long)" + expression + ",", -1) : 0;
}

} // namespace

void VisFull::emitC(CodeWriter* writer) {
    // Following objects are emitted first, since this view's C line points at the last name
    // written.
    emitNext(writer);
    TargetRecord record(22, 32, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Full);
    record.putShort(record.at(6, 12), namePos.x);
    record.putShort(record.at(8, 14), namePos.y);
    record.putShort(record.at(10, 16), offset.x);
    record.putShort(record.at(12, 18), offset.y);
    record.putShort(record.at(14, 20), surfaceType);
    record.putShort(record.at(16, 22), sizeX);
    record.putShort(record.at(18, 24), sizeY);
    // Written at every emission: the record holds no text or block of its own to share.
    emitRecord(writer, record, nullptr, false);
    // Comes after emitRecord, as the line quotes the block number read back with getBinDataOffset.
    emitCLine(*writer, record);
}

void VisFull::emitCLine(CodeWriter& writer, const TargetRecord& record) {
    const int32_t block = getBinDataOffset();
    const std::string expression = shownModulExpression(writer, modul, name, getOrigin());
    // Inside a picture being emitted only the record is written.
    if (writer.getDataRefDepth() != 0) {
        // Returning here leaves the value case, the object number and the pools untouched.
        return;
    }
    const int valueCase = addShownModulCase(writer, expression);
    const int32_t number = writer.nextVisObjNumber();
    std::string pools;
    if (modul) {
        // Without a surface nothing is reserved and the places stay empty.
        Surface* shown = surfaceOfType(surfaceType);
        const auto reserve = [&](bool proportional) {
            return shown ? writer.varPool().allocateObject(shown->countVarPoolBytes(proportional), proportional)
                         : std::string();
        };
        // Space is reserved in both pools whatever the target; the proportional one enters the
        // compiled line just where QL_PROPFONT is defined.
        pools = reserve(false) + "\r\n#ifdef QL_PROPFONT\r\n\t\t\t\t\t\t, " + reserve(true) +
                "\r\n#endif // QL_PROPFONT\r\n\t\t\t\t";
    }
    const std::string path = writer.getModulPath();
    // A link of 0 in the record means that nothing came before, and the C line has to agree with
    // it by naming NULL.
    const std::string previous = record.getLink() != 0 ? writer.lastVisObjName : std::string("NULL");
    // A target that limits its data sections gets the line in a section of its own.
    constexpr int32_t lineBytes = 18;
    DataSegmenter* segmenter = writer.dataSegmenter(true);
    if (segmenter) {
        writer.addVisCode(segmenter->segmentText(DataSegmenter::begin, lineBytes));
    }
    // The surface name is written without quotes, so it has to be something the C compiler can
    // read in that place, such as a number.
    writer.addVisCode(platform::formatC("CVisFull QL_MRAM %s_%d = {{VTYPE_FULL, (CVisObj QL_MROM*)%s}, "
                                        "KSML_BIN_DATA(DVisFull, %d), %d, %s, NULL, %s};\r\n",
                                        path.c_str(), number, previous.c_str(), block, valueCase, surfaceName.c_str(),
                                        pools.c_str()));
    if (segmenter) {
        writer.addVisCode(segmenter->segmentText(DataSegmenter::end, 0));
    }
    writer.lastVisObjName = "&" + path + "_" + std::to_string(number);
}

void VisFull::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
    // The results are dropped: the calls draw a data reference, a value case and an object number
    // in the order in which emitC draws them, which advances the same counters without writing the
    // line.
    writer->takeDataRef();
    addShownModulCase(*writer, shownModulExpression(*writer, modul, name, getOrigin()));
    writer->nextVisObjNumber();
}

// --- Java ------------------------------------------------------------------------------------------

void VisIcon::emitJava(JavaExport* writer) {
    // Taken before the icon marks itself busy, which would leave the shown surface out. The
    // export is drawn for no view: no module or surface names its texts.
    const ViewState view;
    const platform::Rect rect = getRect(view);
    const Entry entry(busy_);
    if (!entry.entered()) {
        return;
    }
    javaOffset_ = {writer->offsetX, writer->offsetY};
    writer->offsetX -= offset.x;
    writer->offsetY -= offset.y;
    // Read before the nested lists are written, because their objects may raise the counter. At 0
    // there is no previous object and the argument is null.
    const int16_t counter = writer->currentObjectNumber();
    const std::string previous = counter >= 1 ? "v_" + std::to_string(counter) : std::string("null");
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;

    // Each surface is a list of its own, named by its last object: linked into the list around
    // the icon, a walk of the icon's objects would run on into the surface the icon stands on.
    writer->setLastObject("null");
    std::string iconName = "null";
    if (Surface* icon = surfaces ? surfaces->findByTypeAndName(Surface::SURFACE_ICON, "0") : nullptr) {
        iconName = emitJavaObjectList(*writer, icon->getFirstVisObj());
    }

    writer->setLastObject("null");
    std::string visName = "null";
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    if (Surface* vis = surfaces ? surfaces->findByTypeAndName(Surface::SURFACE_VIS, "0") : nullptr) {
        VisObj* first = vis->getFirstVisObj();
        const platform::Rect extent = first ? first->getAbsRect(view) : platform::Rect{};
        // A right edge of 300 and a bottom of -200 give a window of 320 by 250, as y runs upwards;
        // with no objects it is 20 by 50.
        windowWidth = extent.right + 20;
        windowHeight = 50 - extent.bottom;
        // The window's objects stand in a window of their own, not at the icon's place.
        const platform::Point moved{writer->offsetX, writer->offsetY};
        writer->offsetX = javaOffset_.x;
        writer->offsetY = javaOffset_.y;
        visName = emitJavaObjectList(*writer, first);
        writer->offsetX = moved.x;
        writer->offsetY = moved.y;
    }

    // Drawn after both nested lists, so that it does not take a number out of the middle of
    // theirs.
    const std::string own = "v_" + std::to_string(writer->nextObjectNumber());
    // A literal, so that a comma or quote in the text keeps the arguments' fields apart.
    const std::string info = javaStringLiteral(modul ? narrow(modul->getInfo()) : std::string());
    // Java's y runs downwards: a rectangle with left 10, top 60, right 90 and bottom 20 is written
    // as 10, -60, 80, 40. offsetX and offsetY still contain the icon's shift here and are put back
    // right after.
    writer->addIcon(own,
                    platform::formatC("%s, %s, %s, %d, %d, %d, %d, %s, %d, %d, %s, %d, %d", own.c_str(),
                                      previous.c_str(), iconName.c_str(), rect.left, -rect.top, rect.right - rect.left,
                                      rect.top - rect.bottom, visName.c_str(), windowWidth, windowHeight, info.c_str(),
                                      namePos.x - writer->offsetX, writer->offsetY - namePos.y - labelHeight));
    writer->offsetX = javaOffset_.x;
    writer->offsetY = javaOffset_.y;
}

// --- Full views and signal icons -------------------------------------------------------------------

VisFull::VisFull() {
    surfaceType = Surface::SURFACE_VIS;
}

VisFull::VisFull(const VisFull& source) : VisIcon(source), hostSurfaceType(source.hostSurfaceType) {}

VisSigIcon::VisSigIcon() {
    surfaceType = Surface::SIGICON;
}

VisSigIcon::VisSigIcon(const VisSigIcon& source) = default;

// --- Clicks ----------------------------------------------------------------------------------------

int clickModulIcon(ViewState& view, VisIcon& icon, Modul* owner, IconClick button, platform::Point atIcon,
                   platform::Point atView, IconViewHost& host) {
    // The surface is tested before the access level, so an operator without the level still gets
    // the message about an empty surface. Every path of this function answers 1, the refused ones
    // too.
    if (button == IconClick::Left) {
        Modul* modul = icon.modul;
        if (!modul || !hasFilledSurface(modul, Surface::SURFACE_VIS, icon.surfaceName)) {
            showRuntimeMessageNr(runtimeSurfaceEmpty);
            return 1;
        }
        if (icon.checkAccessLevel() == 0) {
            return 1;
        }
        host.openModulSurface(modul, icon.surfaceName);
        return 1;
    }
    VisObj* object = nullptr;
    // hitTest has to run before clickedModul, which reads the hit it records. A hit opens the
    // element menu even in a debug view; the debug test applies to the module menu.
    if (icon.hitTest(view, static_cast<int16_t>(atIcon.x), static_cast<int16_t>(atIcon.y), object)) {
        host.showElementMenu(object, atView);
    } else if (owner && owner->isDebugView != 0) {
        showRuntimeMessageNr(runtimeNoMenuInDebugView);
    } else {
        host.showModulMenu(icon.clickedModul(view), atView);
    }
    return 1;
}

int clickFullView(ViewState& view, VisIcon& full, IconClick button, platform::Point atView, IconViewHost& host) {
    // Other buttons answer 0, unhandled. No hitTest runs here, so clickedModul works on the hits
    // recorded earlier.
    if (button != IconClick::Right) {
        return 0;
    }
    host.showModulMenu(full.clickedModul(view), atView);
    return 1;
}

void VisFull::onKeyDown(const DrawContext& ctx, Modul* modul, int16_t virtualKey, std::string_view surface) {
    // The parameter modul hides the member, so the shown module comes from getModul(). A view that
    // shows the very module passed in is left out, since that module would otherwise be given the
    // same key again.
    if (Modul* shown = getModul(); shown && shown != modul) {
        shown->handleKeyDown(ctx, virtualKey, surface);
    }
}

void VisFull::openChart(const DrawContext* ctx) {
    Surface* shown = modul ? shownSurface() : nullptr;
    // Walks hidden objects as well and passes the call on to each MNum object.
    for (VisObj* object = shown ? shown->getFirstVisObj() : nullptr; object; object = object->getNext()) {
        if (object->getType() == VisType::MNum) {
            object->openChart(ctx);
        }
    }
}
