/*
 * Draws and measures fields that show an element's value as text, as a bar or as a pointer, and
 * turns clicks on text and bar fields into element changes. A text field needs drawStatic first:
 * it stores the value rectangle and the measured widths in the field, and drawValue, bareValueArea
 * and onClick read them there. Bars and pointers work from the field's size alone. Definitions are
 * shared between fields, so a field's colours are put into them for one call and taken out again,
 * and the drawing context is restored in the same way.
 */
#include "lumeno/fields/VisNumDefs.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The text definitions that take the Desk colour BC; BKCOL reaches these and the point-size ones.
constexpr std::array<std::string_view, 14> deskBcFaces{"VNText1",  "VNText2",    "VNText3",    "VNText4",  "VNText5",
                                                       "VNText6",  "VNText8",    "VNText10",   "VNText12", "VNText16",
                                                       "VNText24", "VNText8x16", "VNText8x20", "VNText80"};
constexpr std::array<std::string_view, 10> bkcolOnlyFaces{"VNText7p",  "VNText8p",      "VNText10p", "VNText12p",
                                                          "VNText14p", "VNText16p",     "VNText24p", "VNText36p",
                                                          "VNText48p", "VNTextWinFonts"};

bool isOneOf(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// The face colour is no parameter here: it comes from setProjectFaceColor, or for one drawing call
// from the field's background colour.
VisNumDefText::VisNumDefText(std::string_view name, int32_t fontSize, int32_t textColor, int32_t operableBkColor,
                             int32_t alarmTextColor, int32_t alarmBkColor)
    : VisElemDef(name, 0), textColor(textColor), alarmTextColor(alarmTextColor), operableBkColor(operableBkColor),
      alarmBkColor(alarmBkColor), fontSize(fontSize) {}

VisNumDefBar::VisNumDefBar(std::string_view name, int32_t scaleFontSize, int32_t barColor, int32_t bkColor,
                           int32_t alarmBarColor, int32_t alarmBkColor, int32_t scaleColor)
    : VisElemDef(name, 0), barColor(barColor), alarmBarColor(alarmBarColor), bkColor(bkColor),
      alarmBkColor(alarmBkColor), scaleColor(scaleColor), scaleFontSize(scaleFontSize) {}

// The walk ends at the first definition whose ownedByList is not 0, so the built-in definitions
// must stand before all others in the list; one placed later would keep its old face colour.
void setProjectFaceColor(ProjectFaceColor setting, int32_t color) {
    // Only the built-in definitions: a model definition of the same name is not one of them.
    for (VisDef* definition = visDefList().head(); definition && definition->ownedByList == 0;
         definition = definition->next) {
        auto* text = dynamic_cast<VisNumDefText*>(definition);
        if (!text) {
            continue;
        }
        // With BKCOL both VNText8 and VNText8p take the colour; with the other setting VNText8
        // takes it and VNText8p keeps its own.
        if (isOneOf(text->name, deskBcFaces) ||
            (setting == ProjectFaceColor::Bkcol && isOneOf(text->name, bkcolOnlyFaces))) {
            text->setFaceColor(color);
        }
    }
}

// --- Shared ----------------------------------------------------------------------------------------

namespace {

// Bits of a field's modeBits, free to combine: 0x7 is frame, unit and description together.
constexpr int32_t modeFrame = 0x1;
constexpr int32_t modeUnit = 0x2;
constexpr int32_t modeDescription = 0x4;
// Handed on as the masked bit, so the callee receives 8 or 0 and not 1 or 0.
constexpr int32_t modeTextFormat = 0x8;
constexpr int32_t modeScale = 0x100;
// Room of the spin button beside a numeric field edited in place.
constexpr int32_t spinRoom = 10;
// Two to the power of 63, which a double holds exactly, so comparing a shown value with it by ==
// is reliable.
constexpr double noValueMarker = 9223372036854775808.0;
// Stands after a shortened description, and beside a value field whose character limit is smaller
// than its mask.
constexpr char16_t cutMark = u'\u00BB';
constexpr int messageNegativeSize = 154;

bool isBigMode(const VisElem* field) {
    return (field->modeBits & VisFormat::bigModeBit) != 0;
}

// The value's font height: the field's own from 11 pixels up, else the definition's; tripled in
// big mode.
int32_t valueFontHeight(const VisElem* field, int32_t definitionSize) {
    // With a definition size of 16, a field height of 10 gives 16 and a field height of 12 gives
    // 12, or 36 in big mode.
    const int32_t height = field->sizeHeight >= 11 ? field->sizeHeight : definitionSize;
    return isBigMode(field) ? 3 * height : height;
}

int32_t lineCountOf(const VisElem* field) {
    // NL=0 or a negative NL would divide by zero: such a field shows one line.
    return std::max<int32_t>(1, field->lineCount);
}

// A pen or brush colour of -1 draws nothing.
platform::Pen penOf(int32_t colour, int32_t width) {
    return colour == -1 ? platform::Pen::null() : platform::Pen::solid(static_cast<platform::Color>(colour), width);
}
platform::Brush brushOf(int32_t colour) {
    return colour == -1 ? platform::Brush::null() : platform::Brush::solid(static_cast<platform::Color>(colour));
}

// Restores what a drawing call changed on the context, also when the call ends early.
class DcState {
public:
    // Keeps a reference to the context, so the context must outlive this object.
    explicit DcState(platform::Dc& dc)
        : dc_(dc), pen_(dc.pen()), brush_(dc.brush()), font_(dc.font()), text_(dc.textColor()), bk_(dc.bkColor()),
          mode_(dc.bkMode()) {}
    ~DcState() {
        dc_.selectPen(pen_);
        dc_.selectBrush(brush_);
        dc_.selectFont(font_);
        dc_.setTextColor(text_);
        dc_.setBkColor(bk_);
        dc_.setBkMode(mode_);
    }
    // A copy would restore the context a second time, at the end of its own life, and undo
    // settings made in between.
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

private:
    platform::Dc& dc_;
    platform::Pen pen_;
    platform::Brush brush_;
    platform::Font font_;
    platform::Color text_;
    platform::Color bk_;
    platform::BkMode mode_;
};

// Lends colours to a definition for one drawing call and puts the definition's own back when the
// call ends, however it ends: the same definition draws every field that names it.
class ColourLoan {
public:
    // Remembers the address of the slot, so the definition must outlive the loan. Lending to the
    // same slot twice is allowed.
    void lend(int32_t& slot, int32_t colour) {
        saved_.push_back({&slot, slot});
        slot = colour;
    }
    ~ColourLoan() {
        // Going backwards matters when a slot was lent twice: the value saved first is the
        // definition's own and has to be written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            *it->first = it->second;
        }
    }

private:
    std::vector<std::pair<int32_t*, int32_t>> saved_;
};

// The field's own surface goes before the view's. The result can be null when neither is set, so
// callers test it.
Surface* surfaceOf(const ViewState& view, const VisElem* field) {
    return field->getSurface() ? field->getSurface() : view.surface;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would be found at every position and the loop
// would not end.
std::u16string replaceAll(std::u16string text, std::u16string_view what, std::u16string_view with) {
    for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The module whose description "$DM" stands for: the one the element path names before its last
// ".", else the field's own.
Modul* descriptionModul(const ViewState& view, const VisElem* field) {
    Modul* own = view.modul;
    const std::string& path = field->getTargetName();
    const std::size_t dot = path.rfind('.');
    // For a path "A.B.x" the module looked up is "A.B". A path without a dot, or with its last dot
    // at the very start, names no module, and one that is not found falls back to the field's own
    // as well.
    if (own && dot != std::string::npos && dot > 0) {
        if (Modul* named = own->findModulByPath(std::string_view(path).substr(0, dot))) {
            return named;
        }
    }
    return own;
}

std::u16string withModulDescription(const ViewState& view, const VisElem* field, std::u16string text) {
    if (text.find(u"$DM") == std::u16string::npos) {
        return text;
    }
    Modul* modul = descriptionModul(view, field);
    // Without a module "$DM" is removed from the text, not left standing.
    return replaceAll(std::move(text), u"$DM", modul ? std::u16string(modul->getDesc()) : std::u16string());
}

// The element's description as the unit-and-description layout measures it.
std::u16string elementDescription(const ViewState& view, const VisElem* field) {
    Element* element = field->getElement();
    return element ? withModulDescription(view, field, element->getDesc()) : std::u16string();
}

std::u16string elementUnit(const VisElem* field) {
    Element* element = field->getElement();
    return element ? element->getUnit(0) : std::u16string();
}

// The description that drawStatic shows.
std::u16string shownDescription(const ViewState& view, const VisElem* field) {
    std::u16string text;
    if (Element* element = field->getElement()) {
        if (field->showName) {
            std::string name = element->getName();
            // The translation works on the narrow name, so it has to come before the conversion to
            // UTF-16.
            if (LanguageTexts* texts = languageTexts()) {
                texts->translate(name);
            }
            text = platform::windows1252ToUtf16(name);
        } else {
            text = element->getDesc();
        }
        text = withModulDescription(view, field, std::move(text));
    } else {
        // Without an element just the four system variables below have a label; any other name
        // leaves the description empty.
        const std::string& name = field->getTargetName();
        // The system variables show these labels crosswise; the controller's own displays do the same.
        if (name == "PC_SYSTIME") {
            text = u"#SYSDATE";
        } else if (name == "PC_SYSDATE") {
            text = u"#SYSTIME";
        } else if (name == "PC_RECTIME") {
            text = u"#RECDATE";
        } else if (name == "PC_RECDATE") {
            text = u"#RECTIME";
        }
    }
    // The mark comes on top of the limit: with descLength 5, "Temperature" becomes five letters
    // and the mark, six characters in all. A limit of 0 or less means no limit.
    if (field->descLength > 0 && text.size() > static_cast<std::size_t>(field->descLength)) {
        text.resize(static_cast<std::size_t>(field->descLength));
        text += cutMark;
    }
    return text;
}

// The text that stands for the widest value.
std::string sampleText(const VisElem* field) {
    if (Element* element = field->getElement()) {
        return field->hexadecimal ? element->getHexMask() : element->getInputMask();
    }
    const std::string& name = field->getTargetName();
    if (name == "PC_SYSTIME" || name == "PC_RECTIME") {
        return "00:00:00";
    }
    if (name == "PC_SYSDATE" || name == "PC_RECDATE") {
        return "00.00.0000";
    }
    return {};
}

bool isNumericElement(const Element* element) {
    return element && element->getElemType() == 1;
}

int32_t spinRoomOf(VisElem* field, int operable) {
    return field->editMode == 2 && isNumericElement(field->getElement()) && operable ? spinRoom : 0;
}

// The font of the value text: fixed pitch, weight growing with the height.
platform::Font valueFont(const VisElem* field, int32_t height) {
    platform::Font font = field->textFont(VisObj::faceCourier, height);
    // A height of 16 gives weight 480. From 34 pixels on the product passes 1000, the top of the
    // weight scale, and is held there.
    font.weight = std::clamp<int32_t>(30 * height, 1, 1000);
    font.fixedPitch = true;
    return font;
}

// The value as the field shows it, before SM cuts it.
std::u16string valueText(VisElem* field) {
    std::u16string text;
    if (Element* element = field->getElement()) {
        text = field->shownValueText(field->modeBits & modeTextFormat);
        // This replaces the two characters backslash and n as they stand in the text. Real
        // carriage returns stay, and drawValueLines breaks lines at them.
        if (element->getElemType() == 2) {
            text = replaceAll(std::move(text), u"\\n", u" ");
        }
    } else {
        const std::string& name = field->getTargetName();
        std::string narrow;
        // The documentation library's texts, so that the PC's date reads as the documentation
        // language writes dates.
        if (name == "PC_SYSTIME") {
            html_getTimeText(narrow);
        } else if (name == "PC_SYSDATE") {
            html_getDateText(narrow);
        } else if (name == "PC_RECTIME") {
            getActDBTime(narrow);
        } else if (name == "PC_RECDATE") {
            getActDBDate(narrow);
        }
        text = platform::windows1252ToUtf16(narrow);
    }
    // From here on the result is not empty, so a field without a readable value shows "err"
    // instead of a blank.
    if (text.empty()) {
        text = u"err";
    }
    return text;
}

// How many characters a number field holds: as many as the widest value it is made for, the
// widest of its mask and of its element's Low and High as it shows them, and no more than its
// character limit. Drawn right-aligned, such a number may start left of the value rectangle, as
// a sign or a decimal point beyond the mask's digits does.
std::size_t numberRoom(VisElem* field, int32_t perLine) {
    // The cast is needed for Low, High and formatValue, which are used through ENum here.
    auto* number = dynamic_cast<ENum*>(field->getElement());
    // Only a numeric element's own format tells how wide its values are; for any other kind the
    // field's room is its character limit alone.
    std::size_t room = number ? sampleText(field).size() : std::numeric_limits<std::size_t>::max();
    if (number && field->hexadecimal == 0) {
        const int leadingZeros = field->modeBits & modeTextFormat;
        for (const double limit : {number->getLow(), number->getHigh()}) {
            // If the mask has five characters and Low is shown as "-100.0", the room grows to six,
            // so the sign does not turn a permitted value into an overflow.
            room = std::max(room, number->formatValue(limit, 0, leadingZeros, 0).size());
        }
    }
    // The text loses its two leading cursor characters before it is drawn, so the room has to
    // shrink by two as well. The min keeps the unsigned size from wrapping below zero.
    if (number && (field->specialMode & 1) != 0) {
        room -= std::min<std::size_t>(2, room);
    }
    if (perLine >= 0) {
        room = std::min(room, static_cast<std::size_t>(perLine));
    }
    return room;
}

// Whether a value's text is a number, whose cut digits would read as another number: a date, a
// time or a selection text shown by a numeric element keeps the cut it always had.
bool readsAsNumber(std::u16string_view text, bool hexadecimal) {
    int separators = 0;
    bool digit = false;
    for (const char16_t c : text) {
        // Tested before the exponent letters below, so that in a hexadecimal field "E" counts as a
        // digit.
        const bool hexDigit = hexadecimal && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if ((c >= u'0' && c <= u'9') || hexDigit) {
            digit = true;
        } else if (c == u'.' || c == u',') {
            ++separators;
        } else if (c != u'-' && c != u'+' && c != u' ' && c != u'e' && c != u'E' && c != ENum::aboveRangeMark &&
                   c != ENum::belowRangeMark) {
            return false;
        }
    }
    return digit && separators <= 1;
}

// What a number field shows for a value whose text it cannot hold: a run of '#' as wide as the
// field, which no reader takes for a number, where fewer digits would read as another value.
std::u16string overflowText(std::size_t room) {
    // At least one '#' is shown, so a field with no room still does not look empty.
    return std::u16string(std::max<std::size_t>(room, 1), u'#');
}

// Draws the characters one by one from (x, y) in the selected font; answers the x after them.
int32_t drawCharacters(platform::Dc& dc, int32_t x, int32_t y, std::u16string_view text) {
    for (const char16_t c : text) {
        const std::u16string_view one(&c, 1);
        dc.textOut(x, y, one);
        x += dc.textExtent(one).cx;
    }
    return x;
}

// The value text by the line rules, in the selected font and text colour.
void drawValueLines(platform::Dc& dc, VisElem* field, std::u16string text, int32_t lineHeight) {
    Element* element = field->getElement();
    const int32_t lines = lineCountOf(field);
    // Kept because the cursor position at the end is read from the two leading characters, which
    // the next step removes.
    const std::u16string full = text;
    if ((field->specialMode & 1) != 0) {
        text.erase(0, std::min<std::size_t>(2, text.size()));
    }
    // An even split: 40 characters on 4 lines give 10 to a line. With one line this is the whole
    // text, so nothing is cut unless a character limit is set.
    int32_t perLine = static_cast<int32_t>(text.size()) / lines;
    // Here the line length comes from the element's size, not from the current text, so the breaks
    // stay at the same columns while the text grows or shrinks.
    if (element && element->getElemType() == 3 && field->lineCount > 1) {
        perLine = element->getByteSize() / lines;
    }
    // A text that begins with a backslash is exempt from the character limit.
    if (field->charLimit > 0 && (text.empty() || text.front() != u'\\')) {
        perLine = std::min(perLine, field->charLimit);
    }
    const platform::Rect& rect = field->valueRect;
    if (lines > 1) {
        // A line of no characters would never end the text.
        perLine = std::max<int32_t>(1, perLine);
        // Heights count upwards from the field's bottom, and a text hangs down from its y. Three
        // lines of height 16 therefore start at 48, 32 and 16.
        int32_t y = isBigMode(field) ? lineHeight : lines * lineHeight;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = at;
            while (end < text.size() && end - at < static_cast<std::size_t>(perLine) && text[end] != u'\r') {
                ++end;
            }
            drawCharacters(dc, rect.left, y, std::u16string_view(text).substr(at, end - at));
            at = end;
            // A carriage return, with a line feed directly after it, is skipped and not drawn.
            // Because it is skipped even after a full line, it does not add a blank line there. It
            // also moves the position on when the line itself is empty, so the loop ends.
            if (at < text.size() && text[at] == u'\r') {
                ++at;
                if (at < text.size() && text[at] == u'\n') {
                    ++at;
                }
            }
            y -= lineHeight;
        }
    } else {
        const bool number = isNumericElement(element);
        // A number cut to the field would read as another number.
        const bool cutMisleads = number && readsAsNumber(text, field->hexadecimal != 0);
        bool overflow = false;
        if (perLine >= 0 && text.size() > static_cast<std::size_t>(perLine)) {
            // Noted before the resize, because the shortened text no longer shows that anything
            // was lost.
            overflow = cutMisleads;
            text.resize(static_cast<std::size_t>(perLine));
        }
        // The text ends in front of the first cut character, and that character is dropped too.
        // This shortening does not count as an overflow.
        if (field->cutChar != 0) {
            const std::size_t cut = text.find(platform::windows1252ToUtf16(std::string_view(&field->cutChar, 1)));
            if (cut != std::u16string::npos) {
                text.resize(cut);
            }
        }
        // System variables, numbers and rotated fields go to the right edge even without the
        // field's own setting; other texts start at the left edge.
        const bool aligned = !element || number || field->rightAligned || field->getRotation() != 0;
        const int32_t alignWidth = aligned ? rect.right - rect.left : 0;
        // A number that fills the field leaves no room for the mark of a value out of range; its
        // alarm colours still mark it, and the number stays whole inside the frame.
        if (number && !text.empty() && (text.front() == ENum::aboveRangeMark || text.front() == ENum::belowRangeMark) &&
            dc.textExtent(text).cx > rect.right - rect.left) {
            text.erase(0, 1);
        }
        // Worked out after the range mark may have been dropped, so the mark alone does not cause
        // an overflow. With a mask of three digits and limits 0 and 999, the value 1234 has room 3
        // and is shown as "###".
        const std::size_t room = cutMisleads ? numberRoom(field, perLine) : 0;
        if (cutMisleads && (overflow || text.size() > room)) {
            text = overflowText(room);
        }
        int32_t x = rect.left;
        // A text wider than the rectangle starts left of it: 56 pixels in a width of 40 begin 16
        // to the left. A rectangle without width leaves the text at its left edge.
        if (alignWidth > 0) {
            x += alignWidth - dc.textExtent(text).cx;
        }
        drawCharacters(dc, x, rect.top, text);
    }
    // The cursor of a text that the controller edits: its column and line come in the first two
    // characters.
    if ((field->specialMode & 1) != 0 && full.size() >= 2 && full[0] > 1 && full[1] >= 2 && full[1] <= 19) {
        const int32_t column = full[0] - 2;
        const int32_t line = full[1] - 2;
        const std::size_t index = static_cast<std::size_t>(line) * static_cast<std::size_t>(std::max(perLine, 0)) +
                                  static_cast<std::size_t>(column);
        // A cursor behind the end of the text is not drawn, as there is no character to invert.
        if (index < text.size()) {
            const platform::Color colour = dc.setTextColor(stdcolour::lgray);
            const platform::Color bk = dc.setBkColor(stdcolour::black);
            const platform::BkMode mode = dc.setBkMode(platform::BkMode::Opaque);
            dc.textOut(column * 7 + rect.left, (lines - line) * lineHeight, std::u16string_view(text).substr(index, 1));
            dc.setBkMode(mode);
            dc.setBkColor(bk);
            dc.setTextColor(colour);
        }
    }
}

// The frame around the value and the marker of the element's assign type.
void drawFrameAndMarker(const ViewState& view, platform::Dc& dc, VisElem* field, int operable) {
    const platform::Rect r = field->valueRect;
    const Surface* surface = surfaceOf(view, field);
    const int16_t surfaceType = surface ? surface->getType() : int16_t{-1};
    if (surfaceType == Surface::SIGICON || surfaceType == Surface::SIGNAL) {
        // On these two surface types one outline encloses value, unit and spin button. On a field
        // turned by 90 or 270 degrees the text runs vertically, so the extra room is added at the
        // top instead of the right.
        const int32_t widen = 4 + field->unitX + 4 + field->unitWidth + spinRoomOf(field, operable);
        platform::Rect outline{r.left - 8, r.top, r.right, r.bottom};
        const int16_t rotation = field->getRotation();
        if (rotation == 90 || rotation == 270) {
            outline.top += widen;
        } else {
            outline.right += widen;
        }
        dc.selectPen(platform::Pen::solid(stdcolour::lgray, 3));
        dc.selectBrush(platform::Brush::null());
        dc.rectangle(outline);
    } else {
        draw3DFrame(dc, r.left, r.bottom, r.right - r.left, r.top - r.bottom, 1);
    }
    Element* element = field->getElement();
    if (!element || !element->getAssign()) {
        return;
    }
    const int16_t type = element->getAssignType();
    platform::Color colour;
    if (type == 1 || type == 17) {
        colour = stdcolour::lblue;
    } else if (type == 24) {
        colour = stdcolour::magenta;
    } else if ((type >= 6 && type <= 10) || type == 21) {
        // For this group of assign types a forced element turns the marker from yellow to red.
        colour = element->getForceFlag() != 0 ? stdcolour::lred : stdcolour::yellow;
    } else {
        // Other assign types get a frame but no marker.
        return;
    }
    const int32_t x = r.left - 6;
    const int32_t bottom = r.bottom - 1;
    const int32_t top = r.top + 1;
    dc.selectPen(platform::Pen::solid(colour, 2));
    dc.moveTo(x, bottom);
    dc.lineTo(x, top);
    if (type == 17) {
        // White pieces over the second and fourth fifth make the marker look dashed: at a height
        // of 20 they cover 4 to 8 and 12 to 16 above the bottom. Multiplying before dividing keeps
        // the whole-number rounding small.
        const int32_t height = top - bottom;
        dc.selectPen(platform::Pen::solid(stdcolour::white, 2));
        for (const int32_t fifth : {1, 3}) {
            dc.moveTo(x, bottom + height * fifth / 5);
            dc.lineTo(x, bottom + height * (fifth + 1) / 5);
        }
    }
}

// Measures without a drawing context of the caller's, as getRect must.
struct MeasuringDc {
    MeasuringDc() : bitmap(platform::Bitmap::create(1, 1).bitmap), dc(bitmap) {}
    // Must stay declared before dc: members are built in this order and destroyed in reverse, so
    // the context is made on an existing bitmap and goes before it.
    platform::Bitmap bitmap;
    platform::Dc dc;
};

} // namespace

// --- Text ----------------------------------------------------------------------------------------

namespace {

// The field's colours replace the definition's own unless the project keeps the definitions'.
void lendTextColours(const ViewState& view, ColourLoan& loan, VisNumDefText& definition, const VisElem* field) {
    const SystemSettings* settings = systemSettingsIfAny();
    if (settings && settings->aedOption != 0) {
        return;
    }
    // The background goes to both the operable and the face colour, so a field inside its limits
    // looks the same whether it can be operated or not. The alarm colours are not lent and stay
    // the definition's.
    const int32_t colour = VisObj::resolveColor(view, field->textColor);
    const int32_t bk = VisObj::resolveColor(view, field->bkColor);
    loan.lend(definition.textColor, colour);
    loan.lend(definition.operableBkColor, bk);
    loan.lend(definition.faceColor, bk);
}

} // namespace

// Measures and places the parts of the field but leaves storing them to drawStatic, so getRect can
// use the same calculation. Heights count upwards, with the unrotated value standing on 0.
VisNumDefText::Layout VisNumDefText::layout(const ViewState& view, platform::Dc& dc, VisElem* field) {
    Layout l;
    l.fontHeight = valueFontHeight(field, fontSize);
    Element* element = field->getElement();
    std::string sample = sampleText(field);
    // The limit is applied to the mask, so the cut mark depends on the mask's length and not on
    // the current value.
    if (field->charLimit > 0 && static_cast<std::size_t>(field->charLimit) < sample.size()) {
        sample.resize(static_cast<std::size_t>(field->charLimit));
        l.cut = true;
    }
    if ((field->specialMode & 1) != 0) {
        sample.erase(0, std::min<std::size_t>(2, sample.size()));
    }
    const platform::Font previous = dc.selectFont(valueFont(field, l.fontHeight));
    const platform::Size value = dc.textExtent(platform::windows1252ToUtf16(sample));
    dc.selectFont(previous);
    int32_t width = value.cx;
    l.lineHeight = value.cy;
    if (field->editMode == 2 && isNumericElement(element) && field->isOperable()) {
        width += spinRoom;
    }
    if (element) {
        const platform::Size unit = field->textExtent(dc, elementUnit(field), VisObj::faceArial, l.fontHeight);
        const platform::Size desc =
            field->textExtent(dc, elementDescription(view, field), VisObj::faceArial, l.fontHeight);
        l.unitWidth = unit.cx;
        l.unitHeight = unit.cy;
        l.descWidth = desc.cx;
        l.descHeight = desc.cy;
    }
    const int32_t u = l.unitWidth;
    const int32_t d = l.descWidth;
    l.totalWidth = width;
    // A description that ends left of the origin adds nothing: descX -80 with a width of 60 ends
    // at -20. A unit at unitX 5 with a width of 20 adds 35, its gap of 10 included.
    if (field->descX + d > 0) {
        l.totalWidth += field->descX + d;
    }
    if (field->unitX + u > 0) {
        l.totalWidth += field->unitX + u + 10;
    }
    l.lines = lineCountOf(field);
    // Has to follow the total above, which is taken from the undivided width.
    width /= l.lines;
    l.valueWidth = width;
    const int32_t v = l.lineHeight * l.lines;

    l.descOffset = field->descX;
    l.value = field->valueRect;
    const int32_t s = d + width + u;
    // With description 40, value 60 and unit 20, s is 120. 'A' puts the value at 40 to 100, 'B'
    // shifts everything left by s to -80 to -20, and 'C' by half of it to -20 to 40. The
    // description offset moves along with 'B' and 'C'. 'L' and 'M' place the value alone, at 0 to
    // 60 and -30 to 30.
    switch (field->anchor) {
    case 'A':
        l.value.left = d;
        l.value.right = d + width;
        break;
    case 'B':
        l.value.left = d - s;
        l.value.right = d + width - s;
        l.descOffset -= s;
        break;
    case 'C':
        l.value.left = d - s / 2;
        l.value.right = d + width - s / 2;
        l.descOffset -= s / 2;
        break;
    case 'L':
        l.value.left = 0;
        l.value.right = width;
        break;
    case 'M':
        l.value.left = -width / 2;
        l.value.right = width / 2;
        break;
    case 'R':
        l.value.left = -width;
        l.value.right = (field->modeBits & modeFrame) != 0 ? 0 : width;
        break;
    // Without a known anchor the left and right edges of the field's own rectangle stay in force.
    default:
        break;
    }
    l.value.top = v;
    l.value.bottom = 0;
    // Saved before the rotation changes the offset, because drawStatic needs the unrotated one for
    // 270 degrees.
    l.anchoredDescOffset = l.descOffset;

    // A turned field gets a rectangle of its own, whatever the anchor. For a width of 60 and a
    // height of 16, 90 degrees gives left 0, top 76, right 16, bottom 16: the width has become the
    // vertical extent.
    switch (field->getRotation()) {
    case 90:
        l.value = {0, width + v, v, v};
        l.descOffset = 0;
        break;
    case 180:
        l.value = {-width, 2 * v, 0, v};
        l.descOffset = -l.descOffset;
        break;
    case 270:
        l.value = {-v, v, 0, v - width};
        l.descOffset = 0;
        break;
    default:
        break;
    }
    return l;
}

// Measures afresh on its own context and does not rely on an earlier drawStatic.
platform::Rect VisNumDefText::getRect(const ViewState& view, VisElem* field) {
    MeasuringDc measuring;
    const Layout l = layout(view, measuring.dc, field);
    const int32_t h = l.lineHeight;
    const int32_t t = l.totalWidth;
    const int32_t w = l.valueWidth;
    const int32_t u = l.unitWidth;
    const int32_t d = l.descWidth;
    const int32_t s = d + w + u;
    // Used for a field without a known anchor: the total width and a single line height.
    platform::Rect r = field->rightAligned ? platform::Rect{-t, h, 0, 0} : platform::Rect{0, h, t, 0};
    bool known = true;
    switch (field->anchor) {
    case 'A':
        r.left = d;
        r.right = d + w;
        break;
    case 'B':
        r.left = d - s;
        r.right = d + w - s;
        break;
    case 'C':
        r.left = d - s / 2;
        r.right = d + w - s / 2;
        break;
    case 'L':
        r.left = 0;
        r.right = w + u;
        break;
    case 'M':
        r.left = -w / 2;
        r.right = w / 2 + u;
        break;
    case 'R':
        r.left = -w;
        r.right = ((field->modeBits & modeFrame) != 0 ? 0 : w) + u;
        break;
    default:
        known = false;
        break;
    }
    // Only the anchored cases count all lines; the unanchored rectangle keeps the height set
    // above.
    if (known) {
        r.top = h * l.lines;
        r.bottom = 0;
    }
    // Two pixels of margin on every side: a width of 100 and height of 16 from the origin become
    // left -2, top 18, right 102, bottom -2.
    r = {r.left - 2, r.top + 2, r.right + 2, r.bottom - 2};
    // At 90 degrees the left and bottom edges stay and the total width runs upwards, so the
    // example above ends at right 18 and top 118. The other two turns replace the whole rectangle,
    // the anchor's shift included.
    switch (field->getRotation()) {
    case 90:
        r.right = h + 2;
        r.top = t + h + 2;
        break;
    case 180:
        r = {-t - 2, 2 * h + 2, 2, h - 2};
        break;
    case 270:
        r = {-h - 2, h + 2, 2, -t - 2};
        break;
    default:
        break;
    }
    return r;
}

// The first step for a text field: it lays the field out, stores the result in it, and draws what
// does not change with the value. In big mode with a frame it draws the value too.
void VisNumDefText::drawStatic(const DrawContext& ctx, VisElem* field, int operable) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    ColourLoan loan;
    lendTextColours(view, loan, *this, field);
    DcState state(dc);
    const Layout l = layout(view, dc, field);
    // Stored before anything is drawn, since drawFrameAndMarker below reads the rectangle and unit
    // width back from the field, and so do later calls.
    field->valueWidth = l.valueWidth;
    field->valueHeight = l.lineHeight;
    field->unitWidth = l.unitWidth;
    field->unitHeight = l.unitHeight;
    field->descWidth = l.descWidth;
    field->descHeight = l.descHeight;
    field->valueRect = l.value;
    const int16_t rotation = field->getRotation();
    // On a vertical field the description's distance along the text becomes a height, so descY is
    // overwritten; its horizontal offset is 0 there.
    if (rotation == 90) {
        field->descY = field->descX;
    } else if (rotation == 270) {
        field->descY = -l.anchoredDescOffset;
    }

    const bool big = isBigMode(field);
    const bool framed = (field->modeBits & modeFrame) != 0;
    if (framed && !big) {
        drawFrameAndMarker(view, dc, field, operable);
    }

    // Doubles the unit's distance from the value in big mode.
    const int32_t k = big ? 2 : 1;
    const platform::Rect& r = l.value;
    platform::Point unitAt{r.right + k * field->unitX, r.top + k * field->unitY};
    // On a turned field the unit follows the direction of the text, so unitX moves it and unitY
    // has no effect.
    switch (rotation) {
    case 90:
        unitAt = {0, r.top + k * field->unitX};
        break;
    case 180:
        unitAt = {r.left - k * field->unitX, r.bottom + k * field->unitX};
        break;
    case 270:
        unitAt = {0, r.bottom - k * field->unitX};
        break;
    default:
        break;
    }
    const int32_t colour = VisObj::resolveColor(view, field->textColor);
    const int32_t bk = VisObj::resolveColor(view, field->bkColor);
    dc.setTextColor(static_cast<platform::Color>(colour == -1 ? textColor : colour));
    dc.setBkMode(platform::BkMode::Transparent);
    if (l.cut) {
        dc.selectFont(valueFont(field, l.fontHeight));
        dc.textOut(r.right + k * field->unitX, r.top + k * field->unitY, std::u16string_view(&cutMark, 1));
    }
    // A unitX of 0 suppresses the unit even when its mode bit is set.
    if ((field->modeBits & modeUnit) != 0 && field->unitX != 0 && field->getElement()) {
        // The opaque background is meant for the unit alone, so the mode goes back to transparent
        // before the other texts.
        if (bk != -1) {
            dc.setBkColor(static_cast<platform::Color>(bk));
            dc.setBkMode(platform::BkMode::Opaque);
        }
        field->drawText(dc, unitAt.x, unitAt.y, elementUnit(field), VisObj::faceArial, l.fontHeight, 0);
        dc.setBkMode(platform::BkMode::Transparent);
    }
    if (big && framed) {
        // drawValueLines draws with whatever is selected, so the value font and black are set
        // right before it.
        dc.selectFont(valueFont(field, l.fontHeight));
        dc.setTextColor(stdcolour::black);
        drawValueLines(dc, field, valueText(field), l.lineHeight);
    }
    if ((field->modeBits & modeDescription) != 0) {
        dc.setTextColor(static_cast<platform::Color>(textColor));
        field->drawText(dc, l.descOffset, field->descY + l.lineHeight, shownDescription(view, field), VisObj::faceArial,
                        l.fontHeight, 0);
    }
}

void VisNumDefText::drawValue(const DrawContext& ctx, VisElem* field, int operable) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    ColourLoan loan;
    lendTextColours(view, loan, *this, field);
    DcState state(dc);
    const int limitState = field->limitState();
    dc.selectFont(valueFont(field, valueFontHeight(field, fontSize)));
    const bool framed = (field->modeBits & modeFrame) != 0 && !isBigMode(field);
    if (framed) {
        // A limit state of 1 means the value is within its limits; any other state takes the alarm
        // colours.
        int32_t background = limitState == 1 ? (operable ? operableBkColor : faceColor) : alarmBkColor;
        // For -1 the surface's own colour is used and, if it has none, the project's. If neither
        // exists the background stays -1 and nothing is painted.
        if (background == -1) {
            const Surface* surface = surfaceOf(view, field);
            if (surface && surface->backgroundColour != Surface::notSet) {
                background = surface->backgroundColour;
            } else if (const SystemSettings* settings = systemSettingsIfAny()) {
                background = static_cast<int32_t>(settings->backgroundColor);
            }
        }
        dc.selectPen(penOf(background, 1));
        dc.selectBrush(brushOf(background));
        const platform::Rect& r = field->valueRect;
        dc.rectangle(r.left, r.top, r.right, r.bottom);
    }
    const int32_t colour = limitState == 1 ? textColor : alarmTextColor;
    // A text colour of -1 is no colour: the value is left out.
    if (colour != -1) {
        dc.setTextColor(static_cast<platform::Color>(colour));
        dc.setBkMode(platform::BkMode::Transparent);
        // Taken from a fixed character, so the line height does not depend on the value shown.
        const int32_t lineHeight = dc.textExtent(std::u16string_view(u"0")).cy;
        drawValueLines(dc, field, valueText(field), lineHeight);
    }
    // The background rectangle also paints along the edge of the value area, so the frame is drawn
    // again after it.
    if (framed) {
        drawFrameAndMarker(view, dc, field, operable);
    }
}

std::optional<platform::Rect> VisNumDefText::bareValueArea(const DrawContext& ctx, VisElem& field) {
    // A frame paints the value's background; in big mode the static part holds the value as well.
    if ((field.modeBits & modeFrame) != 0) {
        return std::nullopt;
    }
    // The text starts at the rectangle's left and is as wide as the widest value, or as the text
    // itself where that is wider or no width is known.
    platform::Dc& dc = ctx.dc;
    // The value font is selected just for measuring; the caller gets its own font back.
    DcState state(dc);
    dc.selectFont(valueFont(&field, valueFontHeight(&field, fontSize)));
    const int32_t textWidth = dc.textExtent(valueText(&field)).cx;
    platform::Rect area = field.valueRect;
    area.right = std::max({area.right, area.left + field.valueWidth, area.left + textWidth});
    return area;
}

void VisNumDefText::emitJava(JavaExport* java, VisElem* field) {
    // The export is made for no view: "$DM" names the module of the element path only.
    const ViewState view;
    Element* element = field->getElement();
    if (!java || !element) {
        return;
    }
    std::size_t maskLength = element->getInputMask().size();
    if ((field->specialMode & 1) != 0) {
        maskLength -= std::min<std::size_t>(2, maskLength);
    }
    const int32_t lines = lineCountOf(field);
    JavaTextField entry;
    // Fetched after the early return, so a field that is not exported uses up no number.
    const int16_t number = java->nextObjectNumber();
    entry.key = platform::formatC("v_%d, e_%d", number, element->getVisNumber());
    entry.valueX = java->offsetX;
    entry.valueY = java->offsetY;
    // Ten pixels a character and fourteen a line: a mask of 8 characters gives 80 by 14 on one
    // line and 40 by 28 on two.
    entry.valueWidth = 10 * static_cast<int32_t>(maskLength) / lines;
    entry.valueHeight = 14 * lines;
    // A field without any description offset gets a default place relative to the value.
    if (field->descX == 0 && field->descY == 0) {
        entry.descX = entry.valueX - 3;
        entry.descY = entry.valueY + 17;
    } else {
        entry.descX = entry.valueX + field->descX;
        entry.descY = entry.valueY + field->descY + 14;
    }
    entry.unitX = entry.valueX + entry.valueWidth + field->unitX;
    entry.unitY = entry.valueY + field->unitY;
    // The word "null" is written where there is no text, so the entry is not left empty.
    entry.descText = (field->modeBits & modeDescription) != 0
                         ? platform::utf16ToWindows1252(elementDescription(view, field))
                         : std::string("null");
    entry.unitText = (field->modeBits & modeFrame) != 0 && field->unitX != 0
                         ? platform::utf16ToWindows1252(elementUnit(field))
                         : std::string("null");
    java->addTextField(entry);
}

void VisNumDefText::checkElemField(VisElem* field) {
    const std::string& option = field->getOptionText();
    const std::size_t at = option.find("SV=");
    if (at == std::string::npos) {
        return;
    }
    // The number is read right behind the first "SV=": "SV=-12" is reported and "SV=12" is not.
    if (platform::atoiC(std::string_view(option).substr(at + 3)) < 0) {
        // Ties the report to the field's origin and has to live until report has been called.
        ErrHandler::PlaceScope place(errHandler(), field->getOrigin());
        errHandler().report("VisNumDefText", messageNegativeSize);
    }
}

void VisNumDefText::onClick(const ViewState&, VisElem* field, int32_t x, int32_t, int event, int32_t mask) {
    Element* element = field->getElement();
    if (event != 1 || !element) {
        return;
    }
    const int32_t maskLength = static_cast<int32_t>(element->getInputMask().size());
    // A field narrower than its mask has no character width: no bit lies under the click.
    if (maskLength == 0) {
        return;
    }
    // A value width of 80 and a mask of 8 give 10 pixels a character, so a click at x 35 toggles
    // bit 3 counted from the left. The width is the one drawStatic stored; one of 5 for the same
    // mask rounds to 0.
    const int32_t characterWidth = field->valueWidth / maskLength;
    if (characterWidth == 0) {
        return;
    }
    element->toggleBit(x / characterWidth, mask);
}

// --- Bar -----------------------------------------------------------------------------------------

namespace {

// Unlike the text fields, a bar takes the field's colours whatever the project settings say. The
// alarm and scale colours stay the definition's.
void lendBarColours(const ViewState& view, ColourLoan& loan, VisNumDefBar& definition, const VisElem* field) {
    loan.lend(definition.barColor, VisObj::resolveColor(view, field->textColor));
    loan.lend(definition.bkColor, VisObj::resolveColor(view, field->bkColor));
}

void line(platform::Dc& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    dc.moveTo(x0, y0);
    dc.lineTo(x1, y1);
}

} // namespace

platform::Rect VisNumDefBar::getRect(const ViewState&, VisElem* field) {
    return {-5, field->sizeHeight + 5, field->sizeWidth + 5, -5};
}

void VisNumDefBar::drawStatic(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    ColourLoan loan;
    lendBarColours(view, loan, *this, field);
    DcState state(dc);
    Element* element = field->getElement();
    const int32_t w = field->sizeWidth;
    const int32_t h = field->sizeHeight;
    const bool horizontal = field->direction == 1;
    // Half the width on a horizontal bar, so 2 * g drops the odd pixel: a width of 101 gives a
    // scale of 100. The description is placed from g, which is the middle of a horizontal bar and
    // the right edge of a vertical one.
    const int32_t g = horizontal ? w / 2 : w;
    const bool scale = (field->modeBits & modeScale) != 0;
    dc.selectPen(penOf(scaleColor, 1));
    dc.setTextColor(static_cast<platform::Color>(scaleColor));
    dc.setBkMode(platform::BkMode::Transparent);
    if (scale) {
        if (horizontal) {
            line(dc, 0, h + 5, 2 * g, h + 5);
            line(dc, 0, h + 5, 0, h + 13);
            line(dc, 2 * g, h + 5, 2 * g, h + 13);
        } else {
            line(dc, g + 5, 0, g + 5, h);
            line(dc, g + 5, 0, g + 13, 0);
            line(dc, g + 5, h, g + 13, h);
        }
        if (element) {
            dc.selectPen(penOf(alarmBarColor, 1));
            for (const double limit :
                 {element->getAlarm1Min(), element->getAlarm1Max(), element->getAlarm2Min(), element->getAlarm2Max()}) {
                // The fraction is the limit's place on the bar: 0.25 puts the tick at x 25 on a
                // width of 100, or at y 20 on a height of 80.
                const double fraction = element->normalize(limit);
                if (horizontal) {
                    const auto x = static_cast<int32_t>(fraction * 2 * g);
                    line(dc, x, h + 5, x, h + 8);
                } else {
                    const auto y = static_cast<int32_t>(fraction * h);
                    line(dc, g + 5, y, g + 8, y);
                }
            }
        }
    }
    // Without an element the scale line and its end ticks remain, but there are no texts to show.
    if (!element) {
        return;
    }
    if ((field->modeBits & modeDescription) != 0) {
        field->drawText(dc, g + field->descX, h + field->descY, elementDescription(view, field), VisObj::faceArial, 11,
                        0);
    }
    if (scale) {
        const std::u16string low = platform::windows1252ToUtf16(element->getLowText());
        const std::u16string high = platform::windows1252ToUtf16(element->getHighText());
        if (horizontal) {
            // A text hangs down from its y, so adding the font size sets its foot on the end of
            // the ticks at h + 13: a height of 20 and a font of 11 give 44 when scaleY is 0.
            const int32_t y = h + scaleFontSize + field->scaleY + 13;
            field->drawText(dc, -10, y, low, VisObj::faceArial, scaleFontSize, 0);
            field->drawText(dc, 2 * g - 10, y, high, VisObj::faceArial, scaleFontSize, 0);
        } else {
            const int32_t x = g + field->scaleX + 13;
            // Half the font size above each end of the scale centres the label on its tick.
            field->drawText(dc, x, scaleFontSize / 2, low, VisObj::faceArial, scaleFontSize, 0);
            field->drawText(dc, x, scaleFontSize / 2 + h, high, VisObj::faceArial, scaleFontSize, 0);
        }
    }
}

// Works from the field's size and the element, so it needs no earlier drawStatic.
void VisNumDefBar::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    ColourLoan loan;
    lendBarColours(view, loan, *this, field);
    DcState state(dc);
    const bool inside = field->limitState() == 1;
    const int32_t background = inside ? bkColor : alarmBkColor;
    const int32_t bar = inside ? barColor : alarmBarColor;
    const int32_t w = field->sizeWidth;
    const int32_t h = field->sizeHeight;
    dc.selectPen(penOf(background, 1));
    dc.selectBrush(brushOf(background));
    // The whole area is painted first, which wipes a longer bar from the value before.
    dc.rectangle(0, h, w, 0);
    if (field->shownValue() == noValueMarker) {
        return;
    }
    // The clamped value keeps the bar within its area; a fraction of 0.25 fills 50 of a width of
    // 200.
    const double fraction = element->normalize(field->shownValueClamped());
    dc.selectPen(penOf(bar, 1));
    dc.selectBrush(brushOf(bar));
    if (field->direction == 1) {
        dc.rectangle(0, h, static_cast<int32_t>(fraction * w), 0);
    } else {
        dc.rectangle(0, static_cast<int32_t>(fraction * h), w, 0);
    }
}

void VisNumDefBar::checkElemField(VisElem* field) {
    if (field->sizeWidth == 0 || field->sizeHeight == 0) {
        // The literal is split after the second escape because a hexadecimal escape takes in every
        // hex digit that follows, and the "e" would be read as one.
        errHandler().send(ErrHandler::Severity::Warning,
                          "VnBar : Gr\xF6\xDF"
                          "e Visualisierer 0 !!",
                          field->getOrigin());
    }
}

// Sets the value that belongs to the clicked place, whatever the event is.
void VisNumDefBar::onClick(const ViewState&, VisElem* field, int32_t x, int32_t y, int, int32_t) {
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    const bool horizontal = field->direction == 1;
    const int32_t length = horizontal ? field->sizeWidth : field->sizeHeight;
    // A bar of no length has no place for a click.
    if (length == 0) {
        return;
    }
    // With Alarm2 limits 0 and 200 and a width of 100, a click at x 25 sets 50.
    const double fraction = static_cast<double>(horizontal ? x : y) / length;
    const double low = element->getAlarm2Min();
    const double high = element->getAlarm2Max();
    // std::clamp needs its lower bound first, so the limits are sorted in case they are given in
    // reverse. A click beyond either end sets the limit there.
    const double value = std::clamp(low + (high - low) * fraction, std::min(low, high), std::max(low, high));
    element->setValue(value);
    // The element's own value is set in either case; putValue follows just for an element with an
    // assign type.
    if (element->getAssignType() != 0) {
        element->putValue(value);
    }
}

// --- Pointer -------------------------------------------------------------------------------------

platform::Rect VisNumDefRot::getRect(const ViewState&, VisElem* field) {
    return {0, field->sizeHeight, field->sizeWidth, 0};
}

// Takes the colours straight from the field, so nothing has to be lent to the definition.
void VisNumDefRot::drawValue(const DrawContext& ctx, VisElem* field, int) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    Element* element = field->getElement();
    if (!element) {
        return;
    }
    DcState state(dc);
    const int32_t w = field->sizeWidth;
    const int32_t h = field->sizeHeight;
    dc.selectBrush(brushOf(VisObj::resolveColor(view, field->bkColor)));
    // This pen draws the rim and the pointer alike, so with a text colour of -1 neither appears.
    dc.selectPen(penOf(VisObj::resolveColor(view, field->textColor), 3));
    dc.ellipse(0, 0, w, h);
    // As a bar draws only its background: a pointer at the range's end would show a limit.
    if (field->shownValue() == noValueMarker) {
        return;
    }
    // The range covers half a turn: fraction 0 points left, 0.5 straight up and 1 right. The
    // pointer's length is half the width, whatever the height.
    const double angle = element->normalize(field->shownValue()) * std::numbers::pi;
    const double radius = w / 2.0;
    dc.moveTo(w / 2, h / 2);
    dc.lineTo(static_cast<int32_t>(w / 2 - std::cos(angle) * radius),
              static_cast<int32_t>(h / 2 + std::sin(angle) * radius));
}
