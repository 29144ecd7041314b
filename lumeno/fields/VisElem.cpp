/*
 * Ties a picture field to one element of the model, draws that element's value through a display
 * definition, and turns mouse and key events into writes to the element. Attributes are read
 * first, bind then looks the element up by name, and drawing, input and access tests work on the
 * pointers this leaves. drawStatic paints the whole field, forgets what was shown and calls
 * update, which redraws the value when hasValueChanged finds a difference. isOperable decides from
 * assign type, access level and run mode whether the user may change the value, and both drawing
 * and input ask it. Counters and key queues shared by the fields live in the current run's
 * ElemFieldState.
 */
#include "lumeno/fields/VisElem.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EAct.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int messageElementNotFound = 3;
constexpr int messageDefinitionNotFound = 4;
constexpr int messageNoDirection = 75;
constexpr int messageBadFormatChars = 85;
constexpr int messageIoInIndistinct = 206;
constexpr int messageIndistinctModule = 207;
constexpr int messageFontOnVis = 222;
constexpr int32_t messageSystemVariable = 30031;

constexpr std::size_t nameLimit = VisElem::nameSize - 1;
// The spin button takes the last pixels of a numeric field's value.
constexpr int32_t spinWidth = 10;
constexpr int32_t spinHeight = 18;

// The definition kinds the field asks about.
constexpr int kindBar = 1;
constexpr int kindText = 2;
constexpr int kindRotation = 3;
constexpr int kindLinePicture = 36;
constexpr int kindRotPicture = 37;

// Assign types.
constexpr int16_t assignLocal = 0;
constexpr int16_t assignEvent = 2;
constexpr int16_t assignKey = 23;

// A field with one of these names may have a null element_: bind reports no missing element for it
// and the drawing calls let it through.
bool isPcName(std::string_view name) {
    return name == "PC_SYSTIME" || name == "PC_SYSDATE" || name == "PC_RECTIME" || name == "PC_RECDATE";
}

// Types 6 to 10 and 21 count as I/O. bind asks this for fields on a SURFACE_CTR surface.
bool isIoAssign(int16_t type) {
    return (type >= 6 && type <= 10) || type == 21;
}

// A name of 200 characters keeps its first 149; a shorter one is returned whole.
std::string cutName(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), nameLimit)));
}

// Without settings the force mode counts as off.
bool forceModeOn() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->forceMode != 0;
}

// No connection at all counts as offline, as does a state below 1.
bool hostOnline() {
    CConnection* connection = getHostConnection();
    return connection && connection->getOnlineState() >= 1;
}

// Call it only for an element that has an assign. The number in the assign string is narrowed to
// 16 bits.
int16_t keyCodeOf(const Element& element) {
    return static_cast<int16_t>(platform::atoiC(element.getAssign()->getAssignString()));
}

} // namespace

// Each constructor adds one to the current run's count and the destructor takes one away, so a
// field must be made and destroyed under the same run for the count to balance.
VisElem::VisElem() {
    ++elemFieldState().count;
}

// The definition is handed in directly, so definitionName_ stays empty. element_ is still null
// afterwards: bind or setElement has to follow before an element's value can be drawn.
VisElem::VisElem(std::string_view name, VisDef* definition, int32_t x, int32_t y, std::string_view option)
    : posX(x), posY(y), definition_(definition), elementName_(cutName(name)), targetName_(cutName(name)),
      nameText_(name), optionText_(option) {
    parse(option, " ");
    ++elemFieldState().count;
}

// The base VisObj is built fresh, which is why origin, DID and rotation are set by hand in the
// body. Laid-out sizes, the spin button and the last shown values are not taken over: the copy
// starts with an operability of -1, which isOperable never returns, so its first comparison finds
// a change.
VisElem::VisElem(const VisElem& source)
    : VisObj(), VisFormat(source), valueRect(source.valueRect), zoom(source.zoom), posX(source.posX), posY(source.posY),
      textColor(source.textColor), bkColor(source.bkColor), subTextD(source.subTextD), subTextV(source.subTextV),
      subTextU(source.subTextU), displayNumber(source.displayNumber), toolId(source.toolId), element_(source.element_),
      definition_(source.definition_), surface_(source.surface_), elementName_(source.targetName_),
      targetName_(source.targetName_), nameText_(source.nameText_), optionText_(source.optionText_),
      definitionName_(source.definitionName_), selector_(source.selector_) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
    setRotation(source.getRotation());
    ++elemFieldState().count;
}

VisElem::~VisElem() {
    --elemFieldState().count;
}

int32_t VisElem::count() {
    return elemFieldState().count;
}

void VisElem::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "Name") {
        // "Level[3]->minRange" gives the reference "Level[3]" and the selector minRange. Without
        // an arrow the whole text is the reference and selector_ keeps the value it had.
        std::string_view reference = value;
        if (const auto arrow = value.find("->"); arrow != std::string_view::npos) {
            reference = value.substr(0, arrow);
            const std::string_view part = value.substr(arrow + 2);
            // The three tests run one after the other on the text behind the arrow, so if it holds
            // several of the words the last match wins.
            if (part.find("setup") != std::string_view::npos) {
                selector_ = setup;
            }
            if (part.find("minRange") != std::string_view::npos) {
                selector_ = minRange;
            }
            if (part.find("maxRange") != std::string_view::npos) {
                selector_ = maxRange;
            }
        }
        // The two lookup names are cut to the limit, while nameText_ keeps the full reference
        // without its selector.
        elementName_ = cutName(reference);
        targetName_ = elementName_;
        nameText_ = std::string(reference);
    } else if (name == "Darstellungsart") {
        definitionName_ = std::string(value);
        // The definition is looked up at once, so it must be known before the field's attributes
        // are read. A null result is kept and reported later by check.
        definition_ = findVisDef(value);
    } else if (name == "xpos") {
        posX = readCoordinate(value, "VisElem->xpos: only number", controllerForm);
    } else if (name == "ypos") {
        posY = readCoordinate(value, "VisElem->ypos: only number", controllerForm);
    } else if (name == "Option") {
        // The text is cut before it is parsed, so the options in force and the kept optionText_
        // come from the same characters. The origin goes in as context and should already be set.
        const std::string_view option = value.substr(0, std::min(value.size(), maxOptionLength));
        parse(option, getOrigin());
        optionText_ = std::string(option);
    } else if (name == "DID") {
        setDid(std::string(value));
    } else if (name == "Color") {
        textColor = std::string(value);
    } else if (name == "ColorBk") {
        bkColor = std::string(value);
    } else if (name == "SubTxtNo") {
        // A leading number is the D number, and a letter then overrides or adds: "12V3U4" gives D
        // 12, V 3 and U 4. A missing V or U leaves that number as it was.
        subTextD = static_cast<int16_t>(platform::atoiC(value));
        const auto numberAfter = [&](char upper, char lower, int16_t& target) {
            const auto at = value.find_first_of(std::string{upper, lower});
            if (at != std::string_view::npos) {
                target = static_cast<int16_t>(platform::atoiC(value.substr(at + 1)));
            }
        };
        numberAfter('D', 'd', subTextD);
        numberAfter('V', 'v', subTextV);
        numberAfter('U', 'u', subTextU);
    } else if (name == "Rot") {
        setRotation(static_cast<int16_t>(platform::atoiC(value)));
    }
}

// Null both for a field without a definition and for a definition of another class, so callers
// test the result before they use it.
VisElemDef* VisElem::elemDef() const {
    return dynamic_cast<VisElemDef*>(definition_);
}

// bind, drawStatic and getRect share this test, so that the room for the button and the button
// itself go together.
bool VisElem::isNumericWithSpin() const {
    return editMode == 2 && dynamic_cast<ENum*>(element_) != nullptr;
}

// A definition counts as used only through a field whose element is itself in use. The element
// must therefore be bound and its use flags set before this runs.
void VisElem::markUsed() {
    if (element_ && definition_ && element_->getUseFlags() != 0) {
        definition_->markUsed();
    }
    VisObj::markUsed();
}

void VisElem::halveCoordinates() {
    // Must run once per field: a second call would decode coordinates that are already decoded and
    // take another 3 off a text field's posY.
    posX = decodeX(posX);
    posY = decodeY(posY);
    if (VisElemDef* def = elemDef(); def && def->getKind() == kindText) {
        posY -= 3;
    }
    VisObj::halveCoordinates();
}

// --- Binding and checks --------------------------------------------------------------------------

void VisElem::bind(Modul* modul) {
    // Without a module the lookup and its checks are skipped, but the chain below is still served.
    if (modul) {
        Modul* owner = nullptr;
        element_ = modul->findElementRefIndexed(targetName_, &owner, getOrigin());
        const std::string& modulName = modul->getName();
        // Fields in these two modules may name elements of the module around them. The inner
        // module is searched first, so its own element wins over an outer one of the same name.
        if (!element_ && (modulName == "AboutBox_" || modulName == "VDMBox_") && modul->getOuter()) {
            element_ = modul->getOuter()->findElementRefIndexed(targetName_, &owner, getOrigin());
        }
        // The PC's clock, date, module name and files are the run's own elements, which a field
        // names as an equation does.
        if (PlugInSystem* system = plugInSystem(); !element_ && system) {
            element_ = system->findSystemElement(targetName_);
        }
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        // Needs surface_ to be set beforehand; without it neither test is made. On a SURFACE_CTR
        // surface an I/O element of a module with global data or under a module pointer is
        // reported. On other surfaces the report comes when an ordinary module's field reaches
        // into such a module.
        if (element_ && owner && surface_ && (owner->hasGlobalData() || owner->isUnderModulPointer())) {
            if (surface_->getType() == Surface::SURFACE_CTR) {
                if (isIoAssign(element_->getAssignType())) {
                    errHandler().report(element_->getName(), messageIoInIndistinct);
                }
            } else if (!modul->hasGlobalData() && !modul->isUnderModulPointer()) {
                errHandler().report(owner->getName(), messageIndistinctModule);
            }
        }
        // PC_PWDLEVEL may stay unresolved without a message, but it is not among the names
        // isPcName accepts, so the drawing calls still need an element for it.
        if (!element_ && !isPcName(targetName_) && targetName_ != "PC_PWDLEVEL") {
            errHandler().report(targetName_, messageElementNotFound);
        }
        // Comes after the lookup because the test looks at the element's class. It moves the unit
        // aside by the button's width before the definition checks the field below.
        if (isNumericWithSpin()) {
            unitX += spinWidth;
        }
        if (VisElemDef* def = elemDef()) {
            def->checkElemField(this);
        }
    }
    VisObj::bind(modul);
}

// The tests are independent and only report: nothing is corrected and none stops the others, so
// one field can give several messages. The inner block ends the place scope before VisObj::check
// runs.
void VisElem::check() {
    {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        if (definition_) {
            definition_->check();
            if (VisElemDef* def = elemDef(); def && def->getKind() == kindBar && direction < 0) {
                errHandler().report(targetName_, messageNoDirection);
            }
        } else {
            errHandler().report(targetName_, messageDefinitionNotFound);
        }
        if (optionText_.find_first_of("(){}+*\\/") != std::string::npos) {
            errHandler().report("VisElem", messageBadFormatChars);
        }
        // setAttr stores any number given, so this is where a rotation such as 45 or -90 is
        // noticed.
        const int16_t rotation = getRotation();
        if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) {
            errHandler().report("Rotation:zulaessig sind nur 90, 180 und 270", ErrHandler::freeText);
        }
    }
    VisObj::check();
}

void VisElem::checkSurfaceKind(Surface* surface) {
    // A null surface ends the call before the base is reached, and surface_ keeps its earlier
    // value.
    if (!surface) {
        return;
    }
    if (definition_ && definition_->name == "VNTextWinFonts" && surface->getType() != Surface::SURFACE_CTR) {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        errHandler().report("", messageFontOnVis);
    }
    {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        // Pictures in a definition are optional, so null ones are skipped here rather than at each
        // call.
        const auto pass = [surface](VisPict* picture) {
            if (picture) {
                picture->checkSurfaceKind(surface);
            }
        };
        if (auto* icons = dynamic_cast<VisBinDefIcon*>(definition_)) {
            pass(icons->bkImage);
            pass(icons->delImage);
            std::for_each(icons->images.begin(), icons->images.end(), pass);
        } else if (auto* line = dynamic_cast<VisDefLine*>(definition_)) {
            pass(line->bkImage);
            pass(line->movingImage);
        }
    }
    // bind reads this pointer for its ownership tests, so the surface must be known before bind
    // runs for them to take effect.
    surface_ = surface;
    VisObj::checkSurfaceKind(surface);
}

// --- Drawing -------------------------------------------------------------------------------------

void VisElem::resolveAtRuntime(const ViewState& view) {
    // A name with an index is looked up again on every draw and update, so element_ may be another
    // element, or null, after this call. A plain name keeps the element that bind found.
    Modul* modul = view.modul;
    if (modul && targetName_.find('[') != std::string::npos) {
        Modul* owner = nullptr;
        element_ = modul->findElementRefAtRuntime(targetName_, &owner);
    }
}

void VisElem::placeSpinControl(const ViewState& view) {
    ElemFieldHost* host = view.elemFields;
    if (!host) {
        return;
    }
    // The host's rectangles have y growing downward, so the signs of the stored coordinates are
    // dropped.
    const int32_t x = std::abs(posX);
    const int32_t y = std::abs(posY);
    if (!spin_ || !spin_->exists()) {
        spin_ = host->makeSpinControl({x + valueWidth, y - spinHeight, x + valueWidth + spinWidth, y});
        if (spin_) {
            spin_->setRange(element_->getLow(), element_->getHigh());
            spin_->setPosition(element_->getValue());
        }
        return;
    }
    // The button sits in the view's client area while the field has picture coordinates, so the
    // scroll position is taken off. With x 100, valueWidth 60 and scroll.x 30 it runs from 120 to
    // 130, the last 10 pixels of the value.
    const platform::Point scroll = host->scrollPosition();
    spin_->moveTo(
        {x + valueWidth - spinWidth - scroll.x, y - spinHeight - scroll.y, x + valueWidth - scroll.x, y - scroll.y});
}

void VisElem::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    resolveAtRuntime(ctx.view);
    VisElemDef* def = elemDef();
    // Leaves before beginDraw, so that each beginDraw is matched by an endDraw.
    if (!def || (!element_ && !isPcName(targetName_))) {
        return;
    }
    beginDraw(dc, posX, posY, zoom);
    const int operable = isOperable();
    def->drawStatic(ctx, this, operable);
    // The rectangle itself is not used. The call is made for the layout it leaves in the field,
    // which must be there before the spin button is placed.
    def->getRect(view, this);
    if (isNumericWithSpin() && operable) {
        placeSpinControl(ctx.view);
    }
    endDraw(dc);
    // The picture under the field was drawn anew: what was kept of it is out of date.
    ctx.view.valueBackdrops.erase(this);
    // Makes the update below draw the value even if it has not changed. That update opens its own
    // beginDraw and endDraw pair, so the pair above has to be closed first.
    resetShownValue();
    update(ctx);
}

void VisElem::prepareValueBackdrop(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    // Backdrops are kept in the view state under the field's address, so the same field shown in
    // two views has one in each.
    auto& backdrops = ctx.view.valueBackdrops;
    const platform::Bitmap* picture = dc.bitmap();
    auto kept = backdrops.find(this);
    // Pixels taken from another bitmap do not belong to this one and must not be copied into it.
    // When the context has no bitmap, picture is null and an entry taken from a bitmap is dropped
    // too.
    if (kept != backdrops.end() && kept->second.source != picture) {
        backdrops.erase(kept);
        kept = backdrops.end();
    }
    platform::Rect rect;
    if (kept != backdrops.end()) {
        // Every text drawn so far lay inside the kept pixels: once they are back, the picture
        // around them holds no text either.
        ViewState::Backdrop& backdrop = kept->second;
        platform::Dc source(backdrop.pixels);
        // Copied through the context, in device pixels, so that the window learns what changed.
        const int saved = dc.saveDc();
        dc.setMapMode(platform::MapMode::Text);
        dc.setWindowOrg(0, 0);
        dc.setViewportOrg(0, 0);
        dc.bitBlt(backdrop.rect.left, backdrop.rect.top, backdrop.pixels.width(), backdrop.pixels.height(), source, 0,
                  0);
        dc.restoreDc(saved);
        // The new area is joined to the old one, so the kept area does not shrink when a long text
        // gives way to a short one, apart from clipping to the picture.
        rect = backdrop.rect;
    }
    VisElemDef* def = elemDef();
    // No area means that nothing has to be kept for the next value. An old text has already been
    // wiped above by then.
    const std::optional<platform::Rect> area = def && picture ? def->bareValueArea(ctx, *this) : std::nullopt;
    if (!area) {
        backdrops.erase(this);
        return;
    }
    // The mapping may turn the axes round, so the corners are sorted after conversion. Corners
    // (40, 90) and (100, 70) give the rectangle 39, 69, 101, 91 with the extra pixel on each side.
    const platform::Point a = dc.lpToDp({area->left, area->top});
    const platform::Point b = dc.lpToDp({area->right, area->bottom});
    // A pixel more on each side: the glyphs' smoothed edges reach past the measured box.
    rect = platform::unite(rect, {std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1,
                                  std::max(a.y, b.y) + 1});
    // The row copy below does no bounds test of its own and relies on this clipping.
    rect = platform::intersect(rect, {0, 0, picture->width(), picture->height()});
    if (rect.isEmpty()) {
        backdrops.erase(this);
        return;
    }
    // If no bitmap can be made the value is still drawn, but the next one finds no backdrop to put
    // back.
    platform::BitmapResult made = platform::Bitmap::create(rect.right - rect.left, rect.bottom - rect.top);
    if (!made.ok()) {
        backdrops.erase(this);
        return;
    }
    // Must happen after the old pixels are back and before the new text is drawn; otherwise a text
    // would become part of the backdrop and stay in the picture.
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        std::copy_n(picture->row(y) + rect.left, rect.right - rect.left, made.bitmap.row(y - rect.top));
    }
    backdrops[this] = ViewState::Backdrop{picture, rect, std::move(made.bitmap)};
}

void VisElem::drawDynamic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    resolveAtRuntime(ctx.view);
    VisElemDef* def = elemDef();
    if (!def || (!element_ && !isPcName(targetName_))) {
        return;
    }
    beginDraw(dc, posX, posY, zoom);
    // Repeats only the definition's static part. Unlike VisElem::drawStatic it neither places the
    // spin button nor resets the shown value, so the value is not forced to be drawn again.
    def->drawStatic(ctx, this, isOperable());
    endDraw(dc);
}

void VisElem::update(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    resolveAtRuntime(ctx.view);
    if (element_) {
        // Comes before the comparison, so a change it makes to the element is seen in this same
        // update.
        element_->checkPulseTimeout();
    }
    VisElemDef* def = elemDef();
    if (!def || (!element_ && !isPcName(targetName_))) {
        return;
    }
    // The test also stores the new value as shown, so a call without drawing afterwards would
    // swallow the change. The backdrop is prepared between beginDraw and drawValue because it
    // needs the field's mapping and the picture without the new text.
    if (hasValueChanged()) {
        beginDraw(dc, posX, posY, zoom);
        prepareValueBackdrop(ctx);
        def->drawValue(ctx, this, lastOperability_);
        endDraw(dc);
    }
    if (spin_ && spin_->exists()) {
        // A button made while the field was operable must not outlive the right to use it.
        spin_->enable(lastOperability_ != 0);
        spin_->redrawNow();
    }
}

void VisElem::resetShownValue() {
    // Stands for nothing shown yet. Value and state are both set, so an element whose value really
    // is -2.0 is still drawn unless its state is -2 as well. The operability is left alone.
    lastShownValue_ = -2.0;
    lastShownState_ = -2;
}

int VisElem::hasValueChanged() {
    double value = 0.0;
    int32_t state = 0;
    if (element_) {
        state = element_->getState();
        // Clock and module name elements are compared by their change counter instead of a value.
        // For the clock, checkChanged has to run before the counter is read.
        if (auto* clock = dynamic_cast<ActualClockElement*>(element_)) {
            clock->checkChanged();
            value = static_cast<double>(clock->changeCount());
        } else if (auto* modulName = dynamic_cast<EActModName*>(element_)) {
            value = static_cast<double>(modulName->changeCount());
        } else {
            value = shownValue();
        }
    } else if (targetName_ == "PC_SYSTIME") {
        const platform::LocalTime now = platform::clock().localTime();
        // Seconds since midnight: 13:05:09 becomes 47109. Several updates within one second
        // therefore draw once.
        value = now.hour * 3600.0 + now.minute * 60.0 + now.second;
    } else if (targetName_ == "PC_RECTIME") {
        std::string text;
        // Only the number is compared; the text is thrown away.
        value = getActDBTime(text);
    } else if (targetName_ == "PC_RECDATE") {
        std::string text;
        value = getActDBDate(text);
    }
    const int16_t operability = static_cast<int16_t>(isOperable());
    // The values are compared exactly, without a tolerance, and a NaN would count as changed each
    // time. Operability takes part because the definition draws with it: a new access level
    // redraws the field even when the value stands still.
    if (value != lastShownValue_ || state != lastShownState_ || operability != lastOperability_) {
        lastShownValue_ = value;
        lastShownState_ = state;
        lastOperability_ = operability;
        return 1;
    }
    return 0;
}

ENum* VisElem::selectedNumber() const {
    // A selector on an element that is not numeric has no effect, and the field shows the
    // element's own value.
    return selector_ != value ? dynamic_cast<ENum*>(element_) : nullptr;
}

double VisElem::shownValue() {
    if (ENum* number = selectedNumber()) {
        switch (selector_) {
        case setup:
            return number->getStdValue();
        case minRange:
            return number->getLow();
        // Covers maxRange and also any other number given to setSelector.
        default:
            return number->getHigh();
        }
    }
    return element_ ? element_->getShownValue() : 0.0;
}

double VisElem::shownValueClamped() {
    if (ENum* number = selectedNumber()) {
        const double x = shownValue();
        const double low = number->getLow();
        // A value that stands for no value passes through unchanged, so that it can still be
        // recognised. std::clamp requires the lower bound not to exceed the upper one, hence the
        // std::max: with Low 10 and High 5 the range becomes 10 to 10 and a 7 is shown as 10.
        return number->isNoValue(x) ? x : std::clamp(x, low, std::max(low, number->getHigh()));
    }
    return element_ ? element_->getShownValueClamped() : 0.0;
}

// 1 is the answer for no alarm, given also when there is no element.
int VisElem::limitState() {
    // A limit or the standard value is what the element is judged by, never an alarm itself.
    if (!element_ || selectedNumber()) {
        return 1;
    }
    return element_->getLimitState();
}

std::u16string VisElem::shownValueText(int leadingZeros) {
    // The element's text functions would give its own value, so a selected limit or standard value
    // is passed to the number's formatter instead.
    if (ENum* number = selectedNumber()) {
        const double x = shownValue();
        return hexadecimal != 0 ? number->formatHex(x, leadingZeros) : number->formatValue(x, 0, leadingZeros, 0);
    }
    if (!element_) {
        return {};
    }
    return hexadecimal != 0 ? element_->getShownValueHexText(leadingZeros) : element_->getShownValueText(leadingZeros);
}

platform::Rect VisElem::getRect(const ViewState& view) {
    VisElemDef* def = elemDef();
    // The definition's rectangle is relative to the field. One from 0 to 50 at posX 100 becomes
    // 100 to 150, or 100 to 160 with a spin button. Without a definition it is an empty rectangle
    // moved to the field's position.
    platform::Rect rect = def ? def->getRect(view, this) : platform::Rect{};
    rect.left += posX;
    rect.right += posX;
    rect.top += posY;
    rect.bottom += posY;
    if (isNumericWithSpin()) {
        rect.right += spinWidth;
    }
    return rect;
}

// --- Operation -----------------------------------------------------------------------------------

int VisElem::isOperable() {
    // The tests go from refusals that hold for all fields to the rules of single assign types, and
    // the first that decides ends the call. Moving one changes who may operate what.
    if (!element_ || !element_->getAssign()) {
        return 0;
    }
    const int16_t type = element_->getAssignType();
    // In burst mode only local and event assigns remain operable, in run mode 2 only local ones.
    // Key elements are refused in both, because their own test comes later.
    if (const PlugInSystem* system = plugInSystem()) {
        if (system->isBurstMode() && type != assignLocal && type != assignEvent) {
            return 0;
        }
        if (system->getRunMode() == 2 && type != assignLocal) {
            return 0;
        }
    }
    // Keys need neither an access level nor an edit mode.
    if (type == assignKey) {
        return 1;
    }
    const int16_t level = elementState().accessLevel;
    // For a field without an edit mode only level 10 counts, exactly; assign type and mode flags
    // play no part.
    if (editMode == 0) {
        return level == 10 ? 1 : 0;
    }
    int32_t runMode = modeFlags() & (MODE_VISUALIZE | MODE_SIMULATE | MODE_NOEMB);
    // Visualize and simulate set together become simulate alone. The test below then demands that
    // exactly one of the three bits is left.
    if (runMode > 1) {
        runMode ^= MODE_VISUALIZE;
    }
    if (runMode != MODE_VISUALIZE && runMode != MODE_SIMULATE && runMode != MODE_NOEMB) {
        return 0;
    }
    const bool byLevel = level >= accessLevel;
    const Assign& assign = *element_->getAssign();
    switch (type) {
    case 0:
    case 1:
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
    case 24:
    case 31:
        // Level 5 is enough even where the field asks for more: with accessLevel 8 a user at level
        // 6 may operate it, and with accessLevel 2 so may one at level 3.
        return byLevel || level >= 5 ? 1 : 0;
    case assignEvent:
        return 1;
    case 6:
    case 8:
        // Operable under simulation only and with equation kind 0. Type 10 below follows the same
        // rule without the need to be writable.
        return runMode == MODE_SIMULATE && assign.getEquationKind() == 0 && assign.isWritable() ? 1 : 0;
    case 10:
        return runMode == MODE_SIMULATE && assign.getEquationKind() == 0 ? 1 : 0;
    case 7:
    case 9:
        // Forcing an output needs the force mode, and the output's own leave: the diagnosis element
        // or the simulation's diagnosis mode.
        if (runMode == MODE_VISUALIZE && !hostOnline()) {
            return 0;
        }
        return forceModeOn() && assign.isWritable() ? 1 : 0;
    // As above, but the level that overrides the field's own demand is 10 instead of 5.
    case 17:
        return byLevel || level >= 10 ? 1 : 0;
    case 29:
        return level >= 5 ? 1 : 0;
    default:
        return 0;
    }
}

int VisElem::testPwdLevel(int16_t mode) {
    // Without an element access is refused, so a field showing a PC value cannot be edited. Input
    // asks with mode 0, calibration with mode 1.
    return element_ ? element_->testPwdLevel(mode) : 0;
}

int VisElem::onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) {
    if (!element_) {
        return 0;
    }
    // Remembers that a key element took the event, so that the refusals further down do not answer
    // 0 for it.
    int acted = 0;
    // Key handling comes before the access tests, so a key reacts even where the field is not
    // operable. Event 1 queues the code and sets the element to 1, event 3 sets it back to 0 and
    // releases the key, and event 4 only queues the code again.
    if (element_->getAssignType() == assignKey) {
        DisplayKeyQueue* keys = elemFieldState().keys;
        const int16_t code = keyCodeOf(*element_);
        if ((event == 1 || event == 4) && keys) {
            keys->putKeyInQueue(displayNumber, code);
        }
        if (event == 1) {
            element_->setValue(1.0);
            if (auto* bin = dynamic_cast<EBin*>(element_)) {
                bin->sendKeyCode();
            }
        } else if (event == 3) {
            element_->setValue(0.0);
            if (keys) {
                keys->releaseKey(displayNumber);
            }
        }
        acted = event == 1 || event == 3 || event == 4 ? 1 : 0;
    }
    if (!isOperable() || !testPwdLevel(0)) {
        return acted;
    }
    // While the panel plays back, the field shows a recorded value: nothing is offered as the
    // current one nor written, and the press says why.
    if (element_->getAssignType() > 0 && playingBack()) {
        if (event != 1) {
            return acted;
        }
        refuseWriteWhilePlayingBack(this);
        return 1;
    }
    VisElemDef* def = elemDef();
    const int kind = def ? def->getKind() : 0;
    // Only the low byte of editMode selects the way of operating.
    const int lowMode = editMode & 0xFF;
    if (lowMode == 2 || kind == kindRotation || (lowMode == 4 && (kind == kindLinePicture || kind == kindRotPicture))) {
        if (event == 1 && def) {
            // The definition gets the click relative to the field: x 130 on a field at posX 100
            // arrives as 30.
            def->onClick(ctx.view, this, x - posX, y - posY, event, bitMask);
            return 1;
        }
        return acted;
    }
    // A push button: the element is 1 from the press and goes to 0 on release, so this mode needs
    // event 3 as well.
    if (lowMode == 3) {
        if (event == 1 || event == 3) {
            element_->putValue(event == 1 ? 1.0 : 0.0);
            return 1;
        }
        return acted;
    }
    // From here on a press opens an editor or a dialog, and other events must not open it a second
    // time.
    if (event != 1) {
        return acted;
    }
    Element* e = element_;
    if (dynamic_cast<ENum*>(e) || dynamic_cast<EStr*>(e) || dynamic_cast<ETim*>(e) || dynamic_cast<EDat*>(e)) {
        // The editor covers the value in client coordinates. With posY -80, valueHeight 16 and
        // scroll.y 20 it reaches from 44 to 60. Without a host the scroll position counts as zero.
        const platform::Point scroll = ctx.view.elemFields ? ctx.view.elemFields->scrollPosition() : platform::Point{};
        const int32_t top = std::abs(posY);
        e->openValueEditor(bitMask, 0, posX - scroll.x, top - valueHeight - scroll.y, posX + valueWidth - scroll.x,
                           top - scroll.y);
        return 1;
    }
    if (dynamic_cast<EBin*>(e)) {
        e->openBinDialog(bitMask);
        return 1;
    }
    return acted;
}

int VisElem::onSpinChange(double value) {
    // The playback test stands last, so its refusal is reached only for a change that would
    // otherwise have been accepted.
    if (!element_ || !isOperable() || !testPwdLevel(0) ||
        (element_->getAssignType() > 0 && refuseWriteWhilePlayingBack(this))) {
        return 0;
    }
    element_->setValue(value);
    element_->putValue(value);
    return 1;
}

void VisElem::activate(ViewState&) {
    if (element_) {
        element_->getElementInfo();
        return;
    }
    // A PC value has no element whose information could be shown, so a message with its name takes
    // that place.
    if (isPcName(targetName_)) {
        showRuntimeMessageWide(messageSystemVariable, platform::windows1252ToUtf16(targetName_ + "\nSystem-Variable"));
    }
}

void VisElem::calibrate() {
    // isOperable is not asked: calibration depends on the access test of mode 1 alone, and
    // elements that are not numeric are ignored.
    if (!element_ || !testPwdLevel(1)) {
        return;
    }
    if (auto* numeric = dynamic_cast<ENum*>(element_)) {
        openCalibration(*numeric);
    }
}

// --- Tool tips -----------------------------------------------------------------------------------

std::u16string VisElem::toolText() {
    std::u16string text;
    if (element_) {
        // A copy is translated in place, so the element keeps its own name. The translation comes
        // before the conversion because it works on the narrow text.
        std::string narrow = element_->getName();
        if (LanguageTexts* texts = languageTexts()) {
            texts->translate(narrow);
        }
        const std::u16string translatedName = platform::windows1252ToUtf16(narrow);
        text = element_->getInfo();
        // An element without an information text is still told by its description, else by its
        // name: a tip of question marks tells the operator nothing.
        if (text.empty()) {
            text = element_->getDesc();
        }
        if (text.empty()) {
            text = translatedName;
        }
        const SystemSettings* settings = systemSettingsIfAny();
        // Tooltip mode 2 adds the name in brackets: information "Feed pump" and name "P1" give
        // "Feed pump (P1)". With showName 1 the description is added instead. A name equal to the
        // text is not repeated.
        if (settings && settings->getTooltipMode() == 2) {
            const std::u16string name = showName == 1 ? element_->getDesc() : translatedName;
            if (!name.empty() && name != text) {
                text += u" (" + name + u")";
            }
        }
    } else if (targetName_ == "PC_SYSTIME") {
        text = u"#SYSDATE";
    } else if (targetName_ == "PC_SYSDATE") {
        text = u"#SYSTIME";
    } else if (targetName_ == "PC_RECTIME") {
        text = u"#RECDATE";
    } else if (targetName_ == "PC_RECDATE") {
        text = u"#RECTIME";
    }
    // Cut last, so that the limit also covers the added name.
    if (text.size() > maxToolText) {
        text.resize(maxToolText);
    }
    return text;
}

void VisElem::addTooltip(ViewState& view, int16_t dx, int16_t dy) {
    if (ElemFieldHost* host = view.elemFields) {
        const platform::Rect field = getRect(view);
        // The field's y grows upward and the tool's downward, so y is subtracted: a top of -40
        // with dy 5 becomes 45.
        const platform::Rect rect{dx + field.left, dy - field.top, dx + field.right, dy - field.bottom};
        const std::u16string text = toolText();
        // 0 means no tool yet. Ids are raised before use and so start at 1. Later calls keep the
        // id and refresh the rectangle and text.
        if (toolId == 0) {
            toolId = ++elemFieldState().nextToolId;
            host->addTool(toolId, rect, text);
        } else {
            host->updateTool(toolId, rect, text);
        }
    }
    VisObj::addTooltip(view, dx, dy);
}

// --- Design compilation and the rest of the chain ------------------------------------------------

void VisElem::registerElementUse(Modul* modul) {
    if (element_ && modul) {
        VisElemDef* def = elemDef();
        const bool textDef = def && def->getKind() == kindText;
        // Edit mode 1 sets all the flags, giving 0x701. A text definition with only bit 0x2 in
        // modeBits gives 0x501 in other edit modes.
        uint16_t flags = 1;
        if (textDef || editMode == 1) {
            flags |= 0x100;
        }
        if ((modeBits & 0x4) != 0 || editMode == 1) {
            flags |= 0x200;
        }
        if ((modeBits & 0x2) != 0 || editMode == 1) {
            flags |= 0x400;
        }
        modul->flagElementsInText(targetName_, flags, getOrigin());
    }
    VisObj::registerElementUse(modul);
}

void VisElem::bindEmbDisplay(EmbDisplay* display) {
    // Without a display the number stays as it was. Key elements use it to pick the queue that
    // receives their code.
    if (display) {
        displayNumber = static_cast<int16_t>(display->number);
    }
    VisObj::bindEmbDisplay(display);
}

void VisElem::markPrintSurface() {
    modeBits |= bigModeBit;
    VisObj::markPrintSurface();
}

int16_t VisElem::countBarFields() {
    VisElemDef* def = elemDef();
    const int16_t own = def && def->getKind() == kindBar ? 1 : 0;
    return static_cast<int16_t>(own + VisObj::countBarFields());
}

void VisElem::resetState() {
    // Makes the next addTooltip register a new tool. The host is not told to remove the old one.
    toolId = 0;
    VisObj::resetState();
}

void VisElem::onKeyDown(const DrawContext& ctx, Modul*, int16_t virtualKey, std::string_view) {
    const Assign* assign = element_ ? element_->getAssign() : nullptr;
    // Only a key element (assign "KEY") takes keys; its assign string is the key's model code.
    if (!assign || assign->getType() != 23) {
        return;
    }
    const auto keyCode = static_cast<int16_t>(platform::atoiC(assign->getAssignString()));
    // In plain visualization the keyboard key acts as a mouse press followed at once by a release,
    // so the element goes to 1 and back to 0 within this call.
    if (hasMode(MODE_VISUALIZE) && !hasMode(MODE_SIMULATE) && virtualKey == keyCode) {
        onInput(ctx, 0, 0, 1);
        onInput(ctx, 0, 0, 3);
    }
    if (auto* bin = dynamic_cast<EBin*>(element_); bin && isElementKey(virtualKey, keyCode)) {
        bin->sendKeyCode();
    }
}

// The state belongs to the run that is current at the time of the call, so a reference to it
// should not be kept across a change of run.
ElemFieldState& elemFieldState() {
    return RunBinding<ElemFieldState>::current();
}
