/*
 * Implements the display definitions that show an element's value with pictures or buttons: a list
 * of state pictures, radio buttons, and a picture that moves or turns. Attributes fill a
 * definition and look up its pictures, check() reports gaps, and the drawing is split into a
 * static part and a value part that can be repeated alone. A click runs the other way, from a
 * point to a new element value, and emitC() packs the definition into a target record. Working
 * state lives in the field and the view rather than in the definition: the radio grid, the
 * background saved under a moving picture, the drawing angle. The drawing methods put back the
 * pens, modes and origins they change on the device context.
 */
#include "lumeno/fields/VisBinDefs.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/surface/VisState.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

// Attributes with other names are passed over, and the answer is 0 in any case. A picture lookup
// may leave a null pointer, which the other methods test for.
int VisBinDefIcon::setAttr(std::string_view attribute, std::string_view value) {
    if (attribute == "ID") {
        name = value;
    } else if (attribute == "BKImg") {
        bkImage = findVisPict(value, origin);
    } else if (attribute == "DelImg") {
        delImage = findVisPict(value, origin);
    } else if (attribute == "count") {
        // The count is taken from its own attribute, not from the number of names in ImgList. The
        // other methods go by this count, so names beyond it are stored but neither drawn nor
        // marked as used.
        imageCount = platform::atoiC(value);
    } else if (attribute == "ImgList") {
        // Names are separated by any number of blanks: "A  B" fills slots 0 and 1. A name without
        // a blank behind it runs to the end of the text.
        std::size_t slot = 0;
        std::size_t at = value.find_first_not_of(' ');
        while (at != std::string_view::npos) {
            const std::size_t end = std::min(value.find(' ', at), value.size());
            // Tested before the store, so the message comes once, at the first name too many, and
            // the slots already filled are kept.
            if (slot == images.size()) {
                errHandler().sendMessage("ImgList: more than 250 pictures", origin, ErrHandler::freeText);
                break;
            }
            images[slot++] = findVisPict(value.substr(at, end - at), origin);
            at = value.find_first_not_of(' ', end);
        }
    }
    return 0;
}

int VisDefLine::setAttr(std::string_view attribute, std::string_view value) {
    if (attribute == "ID") {
        name = value;
    } else if (attribute == "BKImg") {
        bkImage = findVisPict(value, origin);
    } else if (attribute == "RotLinImg") {
        movingImage = findVisPict(value, origin);
    }
    return 0;
}

namespace {

constexpr int messageEnumExpected = 30;
constexpr int messageNoBackground = 61;
constexpr int messageNoDeletion = 62;
constexpr int messageNoStatePicture = 63;
constexpr int messageStatePictureMissing = 64;
constexpr int messageNoMovingPicture = 136;
constexpr int messageNegativeSize = 154;
constexpr int messageZeroSize = 221;

constexpr int16_t recordKindIcon = 21;
constexpr int elemTypeNumeric = 1;
constexpr int32_t textHeight = 11;
// The grid of a picture's rectangle is widened so that its outline is drawn and clicked too.
constexpr int32_t rectMargin = 5;
constexpr double rotationPi = 3.1415927;
constexpr double clickPi = 3.1415926535;

// The y axis points up here, so the top grows by adding and the bottom by subtracting: {10, 50,
// 40, 20} becomes {5, 55, 45, 15}.
platform::Rect grown(const platform::Rect& rect) {
    return {rect.left - rectMargin, rect.top + rectMargin, rect.right + rectMargin, rect.bottom - rectMargin};
}

// A missing picture counts as an empty rectangle at the origin; grown() turns it into {-5, 5, 5,
// -5}.
platform::Rect pictureRect(const ViewState& view, VisPict* picture) {
    return picture ? picture->getRect(view) : platform::Rect{0, 0, 0, 0};
}

// The pair 0, 0 stands for "no place given", and no description is drawn then.
bool hasDescriptionPlace(const VisElem& field) {
    return field.descX != 0 || field.descY != 0;
}

// The colours of the field's texts for the time of a drawing; the previous ones come back with it.
class FieldColours {
public:
    // Must be held in a named local variable: a temporary would give the old colours back before
    // any text is drawn.
    FieldColours(const DrawContext& ctx, const VisElem& field) : dc_(ctx.dc) {
        platform::Dc& dc = ctx.dc;
        const ViewState& view = ctx.view;
        const int32_t background = VisObj::resolveColor(view, field.bkColor);
        const int32_t foreground = VisObj::resolveColor(view, field.textColor);
        previousText_ = dc.setTextColor(static_cast<platform::Color>(foreground));
        previousBk_ = dc.setBkColor(static_cast<platform::Color>(background));
        // Without a background colour the text lets what lies beneath show through.
        previousMode_ = dc.setBkMode(background == noColour ? platform::BkMode::Transparent : platform::BkMode::Opaque);
    }
    ~FieldColours() {
        dc_.setBkMode(previousMode_);
        dc_.setBkColor(previousBk_);
        dc_.setTextColor(previousText_);
    }
    FieldColours(const FieldColours&) = delete;
    FieldColours& operator=(const FieldColours&) = delete;

private:
    platform::Dc& dc_;
    platform::Color previousText_;
    platform::Color previousBk_;
    platform::BkMode previousMode_;
};

void drawBackground(const DrawContext& ctx, VisPict* background) {
    platform::Dc& dc = ctx.dc;
    if (!background) {
        return;
    }
    // Pictures are drawn transparently whatever mode the caller had, and that mode comes back
    // afterwards.
    const platform::BkMode previous = dc.setBkMode(platform::BkMode::Transparent);
    background->drawStatic(ctx);
    dc.setBkMode(previous);
}

void drawDescription(platform::Dc& dc, VisElem* field) {
    Element* element = field->getElement();
    if (element && hasDescriptionPlace(*field)) {
        field->drawText(dc, field->descX, field->descY + textHeight, element->getDesc(), VisObj::faceArial, textHeight,
                        0);
    }
}

// Background picture, then the description in the field's colours.
void drawCommonStatic(const DrawContext& ctx, VisElem* field, VisPict* background) {
    platform::Dc& dc = ctx.dc;
    drawBackground(ctx, background);
    // Taken after the background picture, so the picture does not draw in the field's colours.
    const FieldColours colours(ctx, *field);
    drawDescription(dc, field);
}

// The same bytes go to the controller data and to the documentation. The index returned is the one
// in the controller data.
int32_t writeRecord(CodeWriter* writer, const TargetRecord& record) {
    const int32_t index = writer->writeCtrBinData(record.bytes());
    writer->writeDocBinData(record.bytes());
    return index;
}

// A click sets a local element's selection directly, while the others are sent their new value
// through putValue.
bool isLocal(const Element& element) {
    return element.getAssignType() == 0;
}

// The value's place in the element's range; 0 where there is no numeric range.
double rangeFraction(Element& element) {
    if (element.getElemType() != elemTypeNumeric) {
        return 0.0;
    }
    const double low = element.getLow();
    const double high = element.getHigh();
    // With a range of 0 to 200 the value 50 gives 0.25. Equal ends would divide by zero. The
    // result is not limited, so a value outside the range gives less than 0 or more than 1.
    return low == high ? 0.0 : (element.getValue() - low) / (high - low);
}

// Shifting a 32-bit number by a negative count or by 32 and more is undefined, so such positions
// count as not set.
bool bitSet(uint32_t bits, int64_t position) {
    return position >= 0 && position < 32 && ((bits >> position) & 1U) != 0;
}

// The whole window is drawn again when the view's size changed since `seen` was taken.
void noteClipSize(platform::Dc& dc, VisElem* field, platform::Size& seen) {
    const platform::Rect box = dc.clipBox();
    const platform::Size size{box.width(), box.height()};
    if (size == seen) {
        return;
    }
    // Remembered before the surface is invalidated: the redraw that follows finds the same size
    // and does not ask for another one.
    seen = size;
    lumenoHost().invalidateSurface(field->getSurface());
}

} // namespace

// --- Picture list -------------------------------------------------------------------------------------

void VisBinDefIcon::check() {
    // Each gap is reported separately and nothing is changed, so one run names them together.
    ErrHandler& handler = errHandler();
    if (imageCount > maxImages) {
        handler.sendMessage("VisualDef(Darstellungsart) darf max. " + std::to_string(maxImages) + " Images enthalten",
                            origin, ErrHandler::freeText);
    }
    if (!bkImage) {
        handler.sendMessage("VisBinDefIcon", origin, messageNoBackground);
    }
    if (!delImage) {
        handler.sendMessage("VisBinDefIcon", origin, messageNoDeletion);
    }
    if (imageCount == 0) {
        handler.sendMessage("VisBinDefIcon", origin, messageNoStatePicture);
    }
    // A count larger than the array must not read past its end; a count of 0 or less looks at no
    // slot.
    const int32_t slots = std::min<int32_t>(imageCount, static_cast<int32_t>(images.size()));
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (!images[slot]) {
            handler.sendMessage("VisBinDefIcon", origin, messageStatePictureMissing);
        }
    }
}

void VisBinDefIcon::markUsed() {
    for (VisPict* picture : {bkImage, delImage}) {
        if (picture) {
            picture->markUsed();
        }
    }
    // The same limit as in drawing, so a picture beyond the drawn slots is not kept in use by this
    // list.
    const int32_t used = std::min(imageCount, maxImages);
    for (int32_t slot = 0; slot < used; ++slot) {
        if (images[slot]) {
            images[slot]->markUsed();
        }
    }
}

platform::Rect VisBinDefIcon::getRect(const ViewState& view, VisElem* field) {
    platform::Rect rect = grown(pictureRect(view, bkImage));
    Element* element = field ? field->getElement() : nullptr;
    if (element && hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML)) {
        // The documentation's picture of the surface must hold the description beside the field.
        const int64_t extra = int64_t{textHeight} * static_cast<int64_t>(element->getDesc().size()) + field->descX;
        // Ten characters with descX 20 widen the rectangle by 11 * 10 + 20 = 130. A far negative
        // descX can make the sum negative, and the rectangle is then left as it is. The sum is
        // taken in 64 bits so that a long text cannot overflow it.
        if (extra > 0) {
            rect.right += static_cast<int32_t>(extra);
        }
    }
    return rect;
}

void VisBinDefIcon::drawStatic(const DrawContext& ctx, VisElem* field, int) {
    drawCommonStatic(ctx, field, bkImage);
}

// Answers a slot number that drawValue() limits to the slots in use, or noPicture. Normally it is
// the shown state; a bit mask on the field replaces it by 0 or 1.
int32_t VisBinDefIcon::pictureIndex(VisElem* field) {
    Element* element = field->getElement();
    if (!element) {
        return 0;
    }
    int32_t index = element->getShownState();
    const int32_t count = element->getNumSel();
    // No selection shows no state picture: the first would claim a state the source never sent.
    if (index == 255 && count >= 1) {
        return noPicture;
    }
    const auto mask = static_cast<uint32_t>(field->bitMask);
    const int64_t entries = count < 0 ? -int64_t{count} : int64_t{count};
    // A negative mask becomes a huge unsigned number here and is ignored, as is one above the
    // number of entries.
    if (mask >= 1 && mask <= entries) {
        const auto state = static_cast<uint32_t>(element->getState());
        // The mask is read in two ways. With a positive count it is a bit pattern: state 3 with
        // mask 2 gives 1. With a negative count it is a digit number starting at 1: mask 3 tests
        // bit 2, so state 4 gives 1.
        index = count >= 1 ? ((state & mask) != 0 ? 1 : 0) : (bitSet(state, int64_t{mask} - 1) ? 1 : 0);
    }
    return index;
}

void VisBinDefIcon::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    Element* element = field->getElement();
    // Comes first, to cover what the previous value left behind; the new state is painted over it.
    if (delImage) {
        delImage->drawStatic(ctx);
    }
    const int32_t index = pictureIndex(field);
    // From two pictures on, the value selects one. A single picture is turned by the value
    // instead.
    const int32_t usable = std::min(imageCount, maxImages);
    if (usable >= 2) {
        // The index is clamped, so a state beyond the list shows the last picture. With noPicture
        // just the deletion picture remains.
        if (VisPict* picture = index == noPicture ? nullptr : images[std::clamp(index, 0, usable - 1)]) {
            picture->drawStatic(ctx);
        }
    } else if (images[0] && element) {
        // The lines and circles of the picture turn their points by the view's drawing angle.
        view.drawingAngle = -element->normalize(element->getValue()) * std::numbers::pi;
        // A normalised value of 0.5 turns the picture by -pi / 2, a quarter turn.
        images[0]->drawStatic(ctx);
        // The angle belongs to the view, so anything drawn later would be turned too if it stayed.
        view.drawingAngle = 0.0;
    }
    // Opaque, so that the new text fills the ground behind its characters. A place of 0, 0 means
    // that no value text is wanted.
    const platform::BkMode previous = dc.setBkMode(platform::BkMode::Opaque);
    if (element && (field->valueTextX != 0 || field->valueTextY != 0)) {
        field->drawText(dc, field->valueTextX, field->valueTextY + textHeight, element->getShownValueText(0),
                        VisObj::faceArial, textHeight, 0);
    }
    dc.setBkMode(previous);
}

// Covers the deletion picture and the usable state pictures, without the value text. No area is
// answered when none of them has an extent.
std::optional<platform::Rect> VisBinDefIcon::bareValueArea(const DrawContext& ctx, VisElem&) {
    platform::Rect area;
    const auto add = [&](VisPict* picture) {
        if (!picture) {
            return;
        }
        // The pictures' rectangles have their y axis up; the area is one box whatever the axis.
        const platform::Rect rect = picture->getRect(ctx.view);
        area = platform::unite(area, {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                      std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)});
    };
    add(delImage);
    const int32_t usable = std::min(imageCount, maxImages);
    for (int32_t slot = 0; slot < usable; ++slot) {
        add(images[slot]);
    }
    if (area.isEmpty()) {
        return std::nullopt;
    }
    return area;
}

void VisBinDefIcon::onClick(const ViewState&, VisElem* field, int32_t, int32_t, int, int32_t mask) {
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    int64_t value = element->getState();
    const int32_t count = element->getNumSel();
    const auto bits = static_cast<uint32_t>(mask);
    if (count < 1) {
        const int64_t digits = -int64_t{count};
        // A negative count gives the number of binary digits, and the mask names the digit to
        // flip, counted from 1: value 5 with mask 3 is flipped by 4 to 1. With a mask outside the
        // digits the value is written back unchanged.
        if (bits != 0 && digits >= bits && bits <= 32) {
            value ^= int64_t{1} << (bits - 1);
        }
    } else {
        // Every state is tried once at most: a mask that allows none leaves the value alone.
        bool found = false;
        // The mask has one bit per allowed state, and the search goes round from the one after the
        // current. With 4 states, mask 9 and value 0, it passes 1 and 2 and stops at 3.
        for (int32_t step = 0; step < count && !found; ++step) {
            value = value + 1 >= count ? 0 : value + 1;
            found = bitSet(bits, value % 32);
        }
        if (!found) {
            return;
        }
    }
    if (isLocal(*element)) {
        element->setSelection(static_cast<int>(value));
    } else {
        element->putValue(static_cast<double>(value));
    }
}

int32_t VisBinDefIcon::emitC(CodeWriter* writer) {
    const int32_t background = pictureReference(writer, bkImage);
    const int32_t deletion = pictureReference(writer, delImage);
    // The record has a fixed number of slots, and those beyond the count are filled with -1.
    std::array<int32_t, maxImages> states{};
    for (int32_t slot = 0; slot < maxImages; ++slot) {
        states[slot] = slot < imageCount ? pictureReference(writer, images[slot]) : -1;
    }
    // The two sizes belong to the narrow and the wide layout. Behind heads of 6 and 12 they leave
    // room for 40 links: 6 + 40 * 2 = 86 and 12 + 40 * 4 = 172. The sizes must change together
    // with maxImages.
    TargetRecord record(86, 172, TargetLayout::ofRun());
    record.putShort(0, recordKindIcon);
    record.putLinkWide(record.at(2, 4), background);
    record.putLinkWide(record.at(4, 8), deletion);
    for (std::size_t slot = 0; slot < states.size(); ++slot) {
        record.putLinkWide(record.at(6 + 2 * slot, 12 + 4 * slot), states[slot]);
    }
    return writeRecord(writer, record);
}

void VisBinDefIcon::emitJava(JavaExport* java, VisElem* field) {
    Element* element = field->getElement();
    // The list's pictures are chained, each naming the one exported before it as its image, so
    // that the first state picture leads through all of them; pictures outside the list name none.
    java->setImageText("null");
    const auto exported = [java](VisPict* picture) -> std::string {
        // A missing picture leaves the image text alone, so the chain runs on across the gap.
        if (!picture) {
            return "null";
        }
        picture->emitJava(java);
        const std::string expression = java->getLastObject();
        java->setImageText(expression);
        return expression;
    };
    const std::string background = exported(bkImage);
    const std::string deletion = exported(delImage);
    std::string firstState = "null";
    // Runs backwards because a picture has to be exported before another can name it: of three,
    // slot 2 comes first, slot 1 names it, and slot 0 names slot 1.
    for (int32_t slot = std::min(imageCount, maxImages) - 1; slot >= 0; --slot) {
        const std::string expression = exported(images[slot]);
        if (slot == 0) {
            firstState = expression;
        }
    }
    java->setImageText("null");
    const std::string key = "v_" + std::to_string(java->nextObjectNumber()) + ", e_" +
                            std::to_string(element ? element->getVisNumber() : 0);
    // Stays empty without an element or a place for the description, which is something other than
    // an empty text.
    std::optional<std::u16string> description;
    if (element && hasDescriptionPlace(*field)) {
        description = element->getDesc();
    }
    java->addBinaryPicture(key, description, java->offsetX - field->descX, java->offsetY - field->descY - 20,
                           background, deletion, firstState);
}

// --- Radio buttons ------------------------------------------------------------------------------------

platform::Rect VisBinDefRadio::getRect(const ViewState&, VisElem* field) {
    // Besides answering the rectangle this stores the grid in the field. drawValue() and onClick()
    // read that grid without computing it, so this method has to run before them.
    Element* element = field->getElement();
    const int32_t entries = element ? element->getNumSel() : 0;
    // A charLimit above 0 fixes the columns: 10 entries with limit 4 give 9 / 4 + 1 = 3 rows.
    // Otherwise the line count fixes the rows, and 3 lines give 9 / 3 + 1 = 4 columns.
    if (field->charLimit > 0) {
        field->radioColumns = field->charLimit;
        field->radioRows = (entries - 1) / field->charLimit + 1;
    } else {
        // No line count would leave no row to divide the entries into.
        const int32_t lines = std::max(field->lineCount, 1);
        field->radioRows = lines;
        field->radioColumns = (entries - 1) / lines + 1;
    }
    field->radioEntries = entries;
    // The outer centres plus one and a half button sizes on each side.
    const int32_t reach = 3 * buttonSize / 2;
    return {-reach, (field->radioRows - 1) * field->sizeHeight + reach,
            (field->radioColumns - 1) * field->sizeWidth + reach, -reach};
}

platform::Point VisBinDefRadio::buttonCentre(const VisElem& field, int32_t index) {
    // No entries in a single line make 0 columns, which must not become a divisor.
    const int32_t columns = std::max(field.radioColumns, 1);
    const int32_t row = index / columns;
    const int32_t column = index % columns;
    // Entries run from left to right and from the top down, while y points up, so the first row
    // has the largest y. In 3 rows of 4, entry 5 lies in row 1, column 1, one step right and one
    // step up from the lower left centre.
    return {column * field.sizeWidth, (field.radioRows - 1 - row) * field.sizeHeight};
}

void VisBinDefRadio::drawStatic(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    // Called for the grid it stores, not for the rectangle: the number of entries may have changed
    // since the last call.
    getRect(view, field);
    const FieldColours colours(ctx, *field);
    Element* element = field->getElement();
    const int32_t radius = buttonSize / 2;
    for (int32_t entry = 0; element && entry < field->radioEntries; ++entry) {
        const platform::Point centre = buttonCentre(*field, entry);
        field->drawText(dc, centre.x + field->valueTextX, centre.y + field->valueTextY + textHeight,
                        element->getSelTextW(entry), VisObj::faceArial, textHeight, 0);
        // The rim is static; the value part fills the circle afterwards.
        draw3DCircle(dc, centre.x, centre.y, radius, radius, 1);
    }
    drawDescription(dc, field);
}

void VisBinDefRadio::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    const platform::Pen previousPen = dc.pen();
    const platform::Brush previousBrush = dc.brush();
    const int32_t state = element->getState();
    const int32_t radius = buttonSize / 2;
    // Every button is painted again, black for the current state and white for the others, so the
    // button chosen before needs no remembering. A state outside the entries leaves them all
    // white.
    for (int32_t entry = 0; entry < field->radioEntries; ++entry) {
        const platform::Color colour = entry == state ? platform::rgb(0, 0, 0) : platform::rgb(255, 255, 255);
        dc.selectPen(platform::Pen::solid(colour));
        dc.selectBrush(platform::Brush::solid(colour));
        const platform::Point centre = buttonCentre(*field, entry);
        dc.ellipse(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    }
    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
}

void VisBinDefRadio::onClick(const ViewState&, VisElem* field, int32_t x, int32_t y, int, int32_t mask) {
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    // The square that takes a click is larger than the button. Where squares of close buttons
    // overlap, the lower number wins, as the search ends at the first hit.
    const int32_t reach = 2 * buttonSize;
    const int32_t buttons = field->radioRows * field->radioColumns;
    for (int32_t number = 0; number < buttons; ++number) {
        const platform::Point centre = buttonCentre(*field, number);
        if (std::abs(x - centre.x) <= reach && std::abs(y - centre.y) <= reach) {
            // The last row or column may have places without an entry. A hit there, or on an entry
            // the mask forbids, is used up without effect.
            if (number < element->getNumSel() && bitSet(static_cast<uint32_t>(mask), number)) {
                element->setSelection(number);
            }
            return;
        }
    }
}

// --- Moving and turning pictures ------------------------------------------------------------------------

void VisDefLine::check() {
    if (!bkImage) {
        errHandler().sendMessage("VisDefLine", origin, messageNoBackground);
    }
    if (!movingImage) {
        errHandler().sendMessage("VisDefLine", origin, messageNoMovingPicture);
    }
}

void VisDefLine::markUsed() {
    for (VisPict* picture : {bkImage, movingImage}) {
        if (picture) {
            picture->markUsed();
        }
    }
}

platform::Rect VisDefLine::getRect(const ViewState& view, VisElem*) {
    return grown(pictureRect(view, bkImage));
}

// The turning picture sets the field's extent, not the background as with the moving one, and it
// is measured unturned.
platform::Rect VisDefRot::getRect(const ViewState& view, VisElem*) {
    return grown(pictureRect(view, movingImage));
}

void VisDefLine::drawStatic(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    // Moving and turning pictures remember the view's size separately, so that one kind taking
    // note of a change does not hide it from the other.
    noteClipSize(dc, field, kindChar == 37 ? view.rotClipSize : view.lineClipSize);
    drawCommonStatic(ctx, field, bkImage);
}

void VisDefLine::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    // The old background goes back before anything else. Otherwise the save below would take the
    // picture's last position along with it.
    field->saveUnder.restore(dc);
    const double fraction = rangeFraction(*element);
    // sizeWidth and sizeHeight are the travel along the two axes: a width of 200 at fraction 0.25
    // shifts the picture by 50.
    int32_t dx = static_cast<int32_t>(field->sizeWidth * fraction);
    int32_t dy = static_cast<int32_t>(field->sizeHeight * fraction);
    if (field->sizeWidth == 0) {
        dy += pictureRect(view, bkImage).height();
    }
    if (const ElemFieldHost* host = view.elemFields) {
        const platform::Point scroll = host->scrollPosition();
        dx -= scroll.x;
        dy += scroll.y;
    }
    if (!movingImage) {
        return;
    }
    const platform::Rect rect = movingImage->getRect(view);
    // Saved while the origin is still unshifted, which is why the offset is added to the rectangle
    // by hand.
    field->saveUnder.save(dc, {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy});
    const platform::Point origin = dc.windowOrg();
    // Lowering the origin by the offset moves the drawing by that offset: with dx 50 a point at 10
    // appears where 60 was. The picture itself needs to know nothing of the shift.
    dc.setWindowOrg(origin.x - dx, origin.y - dy);
    movingImage->drawStatic(ctx);
    dc.setWindowOrg(origin.x, origin.y);
}

void VisDefRot::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    field->saveUnder.restore(dc);
    if (!movingImage) {
        return;
    }
    // Here the two sizes are the angles at the low and the high end of the range: 0 and 360 at
    // fraction 0.25 give 90 degrees.
    const double degrees = field->sizeWidth + (field->sizeHeight - field->sizeWidth) * rangeFraction(*element);
    const double angle = degrees * rotationPi / 180.0;
    field->saveUnder.save(dc, movingImage->getRect(view));
    const platform::GraphicsMode mode = dc.graphicsMode();
    const platform::XForm transform = dc.worldTransform();
    // GDI takes a world transform only in the advanced mode, so the mode is set first. On the way
    // back the transform comes first, because the mode cannot be left while a turning transform is
    // in force.
    dc.setGraphicsMode(platform::GraphicsMode::Advanced);
    // A pure turn about the origin without a shift, so the picture has to be drawn around the
    // origin to turn on the spot.
    dc.setWorldTransform({std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0.0, 0.0});
    movingImage->drawStatic(ctx);
    dc.setWorldTransform(transform);
    dc.setGraphicsMode(mode);
}

int32_t VisDefLine::emitC(CodeWriter* writer) {
    const int32_t background = pictureReference(writer, bkImage);
    const int32_t moving = pictureReference(writer, movingImage);
    TargetRecord record(6, 12, TargetLayout::ofRun());
    // Both kinds share this layout, and the kind in front tells them apart.
    record.putShort(0, kindChar);
    record.putLinkWide(record.at(2, 4), background);
    record.putLinkWide(record.at(4, 8), moving);
    return writeRecord(writer, record);
}

void VisDefLine::checkElemField(VisElem* field) {
    ErrHandler& handler = errHandler();
    Element* element = field->getElement();
    if (element && element->getElemType() != elemTypeNumeric) {
        handler.sendMessage(element->getName(), field->getOrigin(), messageEnumExpected);
    }
    if (field->sizeWidth < 0 || field->sizeHeight < 0) {
        handler.sendMessage("Vis_Line", field->getOrigin(), messageNegativeSize);
    }
    // One size may be 0, and the picture then moves along the other axis alone; with both 0 it
    // could not move at all.
    if (field->sizeWidth == 0 && field->sizeHeight == 0) {
        handler.sendMessage("Vis_Line", field->getOrigin(), messageZeroSize);
    }
}

void VisDefRot::checkElemField(VisElem* field) {
    ErrHandler& handler = errHandler();
    Element* element = field->getElement();
    if (element && element->getElemType() != elemTypeNumeric) {
        handler.sendMessage("VisDefRot: kein ENUM-Element", field->getOrigin(), ErrHandler::freeText);
    }
    // -1 in both sizes is read as "not given". The default is written into the field itself, so
    // this check has to run before the angles are used for drawing or clicks.
    if (field->sizeWidth == -1 && field->sizeHeight == -1) {
        // Without SV the needle goes once round.
        field->sizeWidth = 0;
        field->sizeHeight = 360;
    }
    // -180 to 180 and 0 to 360 both add up to 360 and pass, while -90 to 300 adds up to 390 and is
    // reported. In 64 bits the absolute value of the smallest int32_t exists too.
    if (std::abs(int64_t{field->sizeWidth}) + std::abs(int64_t{field->sizeHeight}) > 360) {
        handler.sendMessage("Vis_Rot: Gr\xf6\xdf"
                            "e Visualisierer soll zw. 0 bis 360\xb0 oder 180\xb0 bis -180\xb0",
                            field->getOrigin(), ErrHandler::freeText);
    }
}

// The element must not be null; both click methods test it first. The value is set at once for the
// display and is also sent on when the element is not local.
void VisDefLine::takeValue(VisElem* field, double value) {
    Element* element = field->getElement();
    element->setValue(value);
    if (!isLocal(*element)) {
        element->putValue(value);
    }
}

void VisDefLine::onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int, int32_t) {
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    double fraction = 0.0;
    if (field->sizeWidth != 0) {
        // The reverse of the drawing: x 50 on a width of 200 is 0.25, which is 25 in a range of 0
        // to 100. With a width the y of the click plays no part.
        fraction = static_cast<double>(x) / field->sizeWidth;
    } else if (field->sizeHeight != 0) {
        const int32_t height = std::abs(pictureRect(view, bkImage).height());
        // In floating point: a background lower than the travel would divide by zero in whole numbers.
        const double travelled = height != 0
                                     ? std::trunc((height + y) / (static_cast<double>(height) / field->sizeHeight))
                                     : -static_cast<double>(y);
        // A background 100 high with a travel of 50 and y -60 gives 40 / 2 = 20 travelled, so the
        // fraction is 20 / 50 = 0.4.
        fraction = travelled / field->sizeHeight;
    } else {
        return;
    }
    const double low = element->getLow();
    const double high = element->getHigh();
    // A range may run downwards, with low above high; std::clamp needs its bounds in order.
    takeValue(field, std::clamp(low + (high - low) * fraction, std::min(low, high), std::max(low, high)));
}

void VisDefRot::onClick(const ViewState&, VisElem* field, int32_t x, int32_t y, int, int32_t) {
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    // The angle is measured at the origin, the point the picture turns about, and lies between
    // -180 and 180.
    double degrees = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / clickPi;
    // For a needle from 0 to 360 the lower half has to count on past 180: -90 becomes 270.
    if (degrees < 0.0 && field->sizeHeight > 0) {
        degrees += 360.0;
    }
    const double low = element->getLow();
    const double high = element->getHigh();
    // With angles 0 to 360 and a range of 0 to 200, 90 degrees give 50. Equal angles leave nothing
    // to divide by, so the value starts from 0 and is limited below.
    double value = field->sizeHeight != field->sizeWidth
                       ? low + (high - low) * (degrees - field->sizeWidth) / (field->sizeHeight - field->sizeWidth)
                       : 0.0;
    // In a range of 0 to 100 a click that works out at 120 gives 100 when the value stands at 80,
    // but 0 when it stands at 20.
    const double current = element->getValue();
    // Past an end the needle snaps to the end it is nearer to, judged by where the value stands now.
    if (value > high) {
        value = current > high / 2 ? high : low;
    } else if (value < low) {
        value = current >= high / 2 ? high : low;
    }
    takeValue(field, std::clamp(value, std::min(low, high), std::max(low, high)));
}
