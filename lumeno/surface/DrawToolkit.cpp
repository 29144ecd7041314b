/*
 * Gives surface objects what they need to draw: a shifted and zoomed coordinate system, colours,
 * text output, standard pens, 3D borders and a bitmap that keeps what lies under a rectangle. It
 * also packs font texts into numeric codes, where getFontCode decides the kind of text and leaves
 * named faces to windowsFontCode. beginDraw and endDraw work as a pair through members of the
 * object, and SaveUnderBitmap::save must come before restore in the same way. The drawing helpers
 * select their own pens, brushes and fonts and put the previous ones back before they return.
 */
#include "lumeno/surface/DrawToolkit.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "pagora/Pagora.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Lowers only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// A Windows face as a font text names it.
struct FaceWord {
    std::string_view word;
    std::string_view face;
    int32_t code;
};
constexpr FaceWord faceWords[] = {
    {"arial", "Arial", 0x4000},       {"courier", "Courier New", 0x5000}, {"terminal", "Terminal", 0x6000},
    {"fixedsys", "Fixedsys", 0x7000}, {"tahoma", "Tahoma", 0x8000},       {"sansserif", "MS Sans Serif", 0x9000},
};
// The first custom font; each further one is the next multiple of 0x1000.
constexpr int32_t firstCustomFontCode = 0xA000;
// A step of 0x1000 keeps the low 12 bits of a face code free for the style bits and the size.
constexpr int32_t customFontCodeStep = 0x1000;

// Stays below 0x100, the lowest style bit, so an accepted size can be added to a code without
// touching the styles.
constexpr int32_t largestFontSize = 150;

// The code bits of the style letters, whose out bits are fontstyle's.
struct StyleLetter {
    char letter;
    int32_t codeBit;
    int32_t styleBit;
};
constexpr StyleLetter styleLetters[] = {
    {'b', 0x100, fontstyle::bold},
    {'i', 0x200, fontstyle::italic},
    {'u', 0x400, fontstyle::underline},
};

// The style letters among the last characters: the last one always, each earlier one while the one
// after it is a letter, at most three.
void readStyleLetters(std::string_view lower, int32_t& codeBits, int32_t& styleBits) {
    codeBits = 0;
    styleBits = 0;
    constexpr std::size_t examined = 3;
    for (std::size_t i = 0; i < examined && i < lower.size(); ++i) {
        // Reads backwards: "arial12bi" gives italic, then bold, and stops at the 2, so the code
        // bits are 0x300.
        const char c = lower[lower.size() - 1 - i];
        for (const StyleLetter& style : styleLetters) {
            if (c == style.letter) {
                codeBits |= style.codeBit;
                styleBits |= style.styleBit;
            }
        }
        if (!isAsciiLetter(c)) {
            break;
        }
    }
}

void reportFontText(const char* before, std::string_view fontText, const char* after) {
    errHandler().report(std::string(before) + std::string(fontText) + after, ErrHandler::freeText);
}

// Finds a face word anywhere in the text, whereas windowsFontCode wants it at the start, after an
// optional "vntext". Custom names are compared as they stand with the lowered text.
bool namesAFace(std::string_view lower, const std::vector<std::string>& customFonts) {
    const auto contains = [&](std::string_view word) {
        // An empty name would be found in every text, so it must not count as a match.
        return !word.empty() && lower.find(word) != std::string_view::npos;
    };
    return std::any_of(std::begin(faceWords), std::end(faceWords),
                       [&](const FaceWord& f) { return contains(f.word); }) ||
           std::any_of(customFonts.begin(), customFonts.end(), contains);
}

} // namespace

// --- Drawing set-up --------------------------------------------------------------------------------

void VisObj::beginDraw(platform::Dc& dc, int32_t x, int32_t y, int32_t zoom) {
    // The members hold one saved mapping, so endDraw has to follow before the same object begins
    // again. Moving the origin by -x and -y puts the object's own (0, 0) at (x, y). The zoom
    // scales the window, not the viewport: an extent of 100 at zoom 50 becomes 50, so fewer units
    // fill the same pixels and the drawing grows.
    windowOrg_ = dc.windowOrg();
    windowExt_ = dc.windowExt();
    const platform::Size viewport = dc.viewportExt();
    dc.setWindowOrg(windowOrg_.x - x, windowOrg_.y - y);
    // Integer division truncates towards zero, as the zoom of the model asks.
    dc.setWindowExt(static_cast<int32_t>(static_cast<int64_t>(windowExt_.cx) * zoom / 100),
                    static_cast<int32_t>(static_cast<int64_t>(windowExt_.cy) * zoom / 100));
    // The model's y axis points up. The caller's scale stays: a view maps 100 units on 100
    // pixels, a printed page puts a surface unit on many of the printer's pixels.
    dc.setViewportExt(std::abs(viewport.cx), -std::abs(viewport.cy));
}

// Puts back the window only; the viewport keeps its upward y axis. beginDraw takes absolute values
// first, so a second call does not flip the axis again.
void VisObj::endDraw(platform::Dc& dc) {
    dc.setWindowOrg(windowOrg_.x, windowOrg_.y);
    dc.setWindowExt(windowExt_.cx, windowExt_.cy);
}

// --- Colours ----------------------------------------------------------------------------------------

int32_t VisObj::resolveColor(const ViewState& view, std::string_view keyword) {
    const bool foreground = keyword == "GLOBAL";
    if (foreground || keyword == "GLOBALBK") {
        const Surface* surface = view.surface;
        // A colour set on the surface itself wins; without a surface, or with the colour not set,
        // the keyword is looked up by name.
        const int32_t own =
            surface ? (foreground ? surface->foregroundColour : surface->backgroundColour) : Surface::notSet;
        return own != Surface::notSet ? own : colorNameToRgb(keyword);
    }
    // Accepts what may stand before or at the start of a number for atoi: digits, a sign, a blank,
    // and the control characters from tab to carriage return.
    const auto startsANumber = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || (c >= '\t' && c <= '\r');
    };
    if (!keyword.empty() && !startsANumber(keyword.front())) {
        // A keyword, or a word that reads as the number 0: palette colour 0 either way.
        return colorNameToRgb(keyword);
    }
    // Only the low 16 bits of the number count, as a signed value.
    const auto number = static_cast<int16_t>(platform::atoiC(keyword));
    // After the cut to 16 bits 65541 is 5 and names palette colour 5, while 300 and -1 lie outside
    // the palette and give no colour.
    if (number < 0 || number > 255) {
        return noColour;
    }
    return static_cast<int32_t>(html_getColor(number));
}

// --- Texts ------------------------------------------------------------------------------------------

platform::Font VisObj::textFont(int face, int32_t height) const {
    platform::Font font;
    font.face = face == faceArial ? "Arial" : face == faceCourier ? "Courier New" : "";
    // A negative height asks for the height of the characters rather than of the whole cell, as in
    // a Windows font description.
    font.height = -height;
    // Escapement counts tenths of a degree anticlockwise, so a rotation of 90 becomes -900.
    font.escapement = getRotation() * -10;
    // Heights 20 to 30 are heavy in any face, larger ones only in Courier: 25 gives 800 for both
    // faces, 40 gives 500 for Arial.
    const bool heavy = (height >= 20 && height <= 30) || (height >= 31 && face == faceCourier);
    font.weight = heavy ? 800 : 500;
    return font;
}

platform::Size VisObj::textExtent(platform::Dc& dc, std::u16string_view text, int face, int32_t height) const {
    // The font must be selected before measuring, and the previous one goes back so that the
    // caller's context is unchanged.
    const platform::Font previous = dc.selectFont(textFont(face, height));
    const platform::Size size = dc.textExtent(text);
    dc.selectFont(previous);
    return size;
}

platform::Size VisObj::textExtent(platform::Dc& dc, std::string_view text, int face, int32_t height) const {
    return textExtent(dc, string2wstring(text), face, height);
}

platform::Size VisObj::measureTextBlock(platform::Dc& dc, std::u16string_view text, int32_t& lines) const {
    // Measures with the font selected in `dc`, so the caller selects it first. The width is that
    // of the widest line, the height that of a single line.
    int32_t width = 0;
    int32_t lineHeight = 0;
    lines = 0;
    // The test admits start == size, so an empty text counts as one line and "a\n" as two, the
    // second one empty.
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        const platform::Size extent = dc.textExtent(text.substr(start, end - start));
        width = std::max(width, extent.cx);
        lineHeight = extent.cy;
        start = end + 1;
    }
    // For rotated text the result describes how the text runs, not a plain box. A width of 40 and
    // a line height of 12 become (12, 40) at 90 degrees, (0, 12) at 180 and (0, -40) at 270.
    switch (getRotation()) {
    case 90:
        std::swap(width, lineHeight);
        break;
    case 180:
        width = 0;
        break;
    case 270:
        lineHeight = -width;
        width = 0;
        break;
    default:
        break;
    }
    return {width, lineHeight};
}

void VisObj::drawText(platform::Dc& dc, int32_t x, int32_t y, std::u16string_view text, int face, int32_t height,
                      int32_t alignWidth) const {
    platform::Font font = textFont(face, height);
    if (!text.empty() && platform::utf16ToWindows1252(text.substr(0, 1)) == "\xFF") {
        // The marker only chooses the symbol font; it is not part of the text.
        font.face = "Symbol";
        font.weight = 500;
        alignWidth = 0;
        text.remove_prefix(1);
    }
    // Tested after the marker is removed, so a text of the marker alone draws nothing, and before
    // anything is selected, so there is nothing to put back.
    if (text.empty()) {
        return;
    }
    const platform::Font previousFont = dc.selectFont(font);
    const platform::Pen previousPen = dc.selectPen(standardPen(StdPen::Black));

    int32_t lines = 0;
    const platform::Size block = measureTextBlock(dc, text, lines);
    const int32_t width = block.cx;
    const int32_t lineHeight = block.cy;

    if (lines == 1) {
        // With x 10, alignWidth 100 and a text 30 wide, output starts at 80 and ends at 110, the
        // right edge of the field.
        dc.textOut(alignWidth > 0 ? x + alignWidth - width : x, y, text);
    } else {
        // The lines hang down from (x, y), the y axis pointing up.
        platform::Rect box{x, y, x + width, y - lines * lineHeight};
        // The box is as wide as the widest line, and alignWidth only chooses right alignment
        // inside it. Three lines of height 12 from y 100 reach down to 64.
        uint32_t format = platform::drawtext::wordBreak | platform::drawtext::expandTabs;
        if (alignWidth > 0) {
            format |= platform::drawtext::right;
        }
        dc.drawText(text, box, format);
    }
    dc.selectPen(previousPen);
    dc.selectFont(previousFont);
}

// --- Pens and angle -----------------------------------------------------------------------------------

const platform::Pen& standardPen(StdPen pen) {
    // The enumerator's value is the index, so the entries must keep the order of StdPen. The table
    // is built on the first call and lasts until the program ends, which keeps the returned
    // reference valid.
    static const platform::Pen pens[] = {
        platform::Pen::solid(stdcolour::black),   platform::Pen::solid(stdcolour::white),
        platform::Pen::solid(stdcolour::bgray),   platform::Pen::solid(stdcolour::dgray),
        platform::Pen::solid(stdcolour::lgray),   platform::Pen::solid(stdcolour::lblue),
        platform::Pen::solid(stdcolour::yellow),  platform::Pen::solid(stdcolour::lred),
        platform::Pen::solid(stdcolour::magenta),
    };
    return pens[static_cast<int>(pen)];
}

// Turns the point about the origin by an angle in radians. The coordinates are first cut to 16
// bits and the results truncate towards zero; (10, 0) turned by half of pi gives (0, 10).
platform::Point rotatePoint(platform::Point point, double angle) {
    const auto x = static_cast<int16_t>(point.x);
    const auto y = static_cast<int16_t>(point.y);
    return {static_cast<int32_t>(x * std::cos(angle) - y * std::sin(angle)),
            static_cast<int32_t>(x * std::sin(angle) + y * std::cos(angle))};
}

// --- Font codes -----------------------------------------------------------------------------------------

uint16_t getFontCode(std::string_view fontText) {
    std::string_view text = fontText;
    // Whatever stands up to and including "VNText" is dropped before the number and the kind are
    // read; the sign test below still looks at the full text.
    if (const std::size_t at = text.find("VNText"); at != std::string_view::npos) {
        text.remove_prefix(at + 6);
    }
    const bool signedNumber = !fontText.empty() && (fontText.front() == '-' || fontText.front() == '+');
    const int32_t number = platform::atoiC(text);
    // A number with bit 15 set counts as 0, so both 40000 and -5 give 0, while 12 stays 12.
    const auto plainNumber = [&] { return static_cast<uint16_t>((number & 0x8000) != 0 ? 0 : number); };
    // A sign makes the font text a number, whatever follows it.
    if (signedNumber) {
        return plainNumber();
    }
    // Faces come before the letter tests below, because a name such as "fixedsys" contains an x
    // and would otherwise be read as a size pair.
    if (namesAFace(asciiLower(text), customFontNames())) {
        std::string face;
        int32_t size = 0;
        int32_t style = 0;
        return static_cast<uint16_t>(windowsFontCode(string2wstring(fontText), face, size, style));
    }
    // Packs the two numbers into one byte each when they fit: "6x8" gives 6 * 256 + 8 = 1544, or
    // 0x608.
    if (const std::size_t cross = text.find('x'); cross != std::string_view::npos) {
        // Only the low 16 bits are kept; 64 bits keep clamped numbers from overflowing first.
        return static_cast<uint16_t>(int64_t{number} * 256 + platform::atoiC(text.substr(cross + 1)));
    }
    if (text.find('p') != std::string_view::npos) {
        // "12p" gives 12 + 0x3F00 = 0x3F0C.
        return static_cast<uint16_t>(int64_t{number} + 0x3F00);
    }
    if (text.find("uni") != std::string_view::npos) {
        return 0x7510;
    }
    // The report does not stop the translation: "12a" is reported and still gives 12. An empty
    // text is not reported.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; })) {
        reportFontText("unknown font (", fontText, ")");
    }
    return plainNumber();
}

uint16_t getFontCodeW(std::u16string_view fontText) {
    return getFontCode(platform::utf16ToWindows1252(fontText));
}

// The code is the sum of face, style bits and size. "VNTextArial12b" loses its prefix, matches
// "arial" for 0x4000, adds 0x100 for bold and 12 for the size, and returns 0x410C with face
// "Arial" and size 12.
int32_t windowsFontCode(std::u16string_view fontText, std::string& face, int32_t& size, int32_t& style) {
    const std::string narrow = platform::utf16ToWindows1252(fontText);
    const std::string lower = asciiLower(narrow);
    std::string_view rest = lower;
    if (rest.starts_with("vntext")) {
        rest.remove_prefix(6);
    }
    int32_t code = 0;
    readStyleLetters(lower, code, style);
    face.clear();
    size = 0;

    std::string_view word;
    int32_t faceCode = 0;
    for (const FaceWord& faceWord : faceWords) {
        if (rest.starts_with(faceWord.word)) {
            word = faceWord.word;
            face = faceWord.face;
            faceCode = faceWord.code;
            break;
        }
    }
    // Custom fonts are tried only when no built-in face matches, so a built-in name wins over a
    // custom one that starts alike. The first match in list order is taken.
    if (word.empty()) {
        const std::vector<std::string> customFonts = customFontNames();
        for (std::size_t i = 0; i < customFonts.size(); ++i) {
            if (!customFonts[i].empty() && rest.starts_with(customFonts[i])) {
                // The view points into a list that ends with this block, so after it only the
                // length of `word` may be used; `face` keeps its own copy of the name.
                word = customFonts[i];
                face = customFonts[i];
                faceCode = firstCustomFontCode + static_cast<int32_t>(i) * customFontCodeStep;
                break;
            }
        }
    }
    // Without a face the code holds just the style bits, with an empty face and size 0.
    if (word.empty()) {
        return code;
    }
    code += faceCode;
    size = platform::atoiC(rest.substr(word.size()));
    // A size of 200 is reported and left out of the code, which keeps face and style; `size` still
    // hands 200 to the caller.
    if (size >= 0 && size <= largestFontSize) {
        code += size;
    } else {
        // The operator knows this message by its exact words from the modelling tool; it names the
        // two font attributes, the size and the face, that together gave the code.
        reportFontText("Font-Size/Spec(", narrow, ") too big or negative");
    }
    return code;
}

// --- Frames -----------------------------------------------------------------------------------------------

namespace {

void line(platform::Dc& dc, platform::Point from, platform::Point to) {
    dc.moveTo(from.x, from.y);
    dc.lineTo(to.x, to.y);
}

} // namespace

void draw3DFrame(platform::Dc& dc, int32_t x, int32_t y, int32_t width, int32_t height, int style) {
    // With the y axis pointing up the top edge is y + height. Style 0 is raised, 1 is sunken and 2
    // is a groove; any other style draws nothing.
    const int32_t l = x;
    const int32_t r = x + width;
    const int32_t t = y + height;
    const int32_t b = y;
    const platform::Pen previous = dc.pen();
    if (style == 0 || style == 1) {
        const bool raised = style == 0;
        // Each step draws two lines from one corner; the outer steps are one pixel further out.
        struct Step {
            StdPen raisedPen;
            StdPen sunkenPen;
            platform::Point corner;
            platform::Point alongX;
            platform::Point alongY;
        };
        // The first two steps run along the top and left edges, the last two along the bottom and
        // right. Light pens at the top left and dark ones at the bottom right look raised;
        // swapping the two pens of each step makes the frame look sunken.
        const Step steps[] = {
            {StdPen::White, StdPen::Black, {l - 2, t + 2}, {r + 2, t + 2}, {l - 2, b - 2}},
            {StdPen::BGray, StdPen::DGray, {l - 1, t + 1}, {r + 1, t + 1}, {l - 1, b - 1}},
            {StdPen::DGray, StdPen::BGray, {r, b}, {l - 2, b}, {r, t + 2}},
            {StdPen::Black, StdPen::White, {r + 1, b - 1}, {l - 3, b - 1}, {r + 1, t + 3}},
        };
        for (const Step& step : steps) {
            dc.selectPen(standardPen(raised ? step.raisedPen : step.sunkenPen));
            line(dc, step.corner, step.alongX);
            line(dc, step.corner, step.alongY);
        }
    } else if (style == 2) {
        // The dark rectangle closes by repeating its first point. The white lines are drawn after
        // it, one unit inside at the top left and one unit outside at the bottom right, which
        // makes the edge look cut in.
        const platform::Point shadow[] = {{l - 1, t + 1}, {r, t + 1}, {r, b}, {l - 1, b}, {l - 1, t + 1}};
        const platform::Point innerLight[] = {{l, b + 1}, {l, t}, {r, t}};
        const platform::Point outerLight[] = {{l - 1, b - 1}, {r + 1, b - 1}, {r + 1, t + 2}};
        dc.selectPen(standardPen(StdPen::DGray));
        dc.polyline(shadow);
        dc.selectPen(standardPen(StdPen::White));
        dc.polyline(innerLight);
        dc.polyline(outerLight);
    }
    dc.selectPen(previous);
}

void draw3DCircle(platform::Dc& dc, int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY, int style) {
    // Leaves before pen or brush is touched, so there is nothing to restore.
    if (style != 0 && style != 1) {
        return;
    }
    const int32_t l = centreX - radiusX;
    // Here t is the smaller y, unlike in draw3DFrame, where t is y + height.
    const int32_t t = centreY - radiusY;
    const int32_t r = centreX + radiusX;
    const int32_t b = centreY + radiusY;
    const platform::Pen previousPen = dc.pen();
    const platform::Brush previousBrush = dc.brush();
    const platform::Brush white = platform::Brush::solid(stdcolour::white);

    dc.selectPen(platform::Pen::solid(stdcolour::white));
    dc.selectBrush(white);
    // The two pies use the same diagonal with its ends exchanged, so the white and the dark grey
    // half together fill the ellipse.
    dc.pie(l, t, r, b, l, b, r, t);
    dc.selectPen(standardPen(StdPen::DGray));
    dc.selectBrush(platform::Brush::solid(stdcolour::dgray));
    dc.pie(l, t, r, b, r, t, l, b);
    dc.selectPen(standardPen(StdPen::Black));
    // The arcs split along the same diagonal one unit further in and shade the inner edge of the
    // ring.
    dc.arc(l + 1, t + 1, r - 1, b - 1, r - 1, t + 1, l + 1, b - 1);
    dc.selectPen(standardPen(StdPen::LGray));
    dc.arc(l + 1, t + 1, r - 1, b - 1, l + 1, b - 1, r - 1, t + 1);
    dc.selectPen(standardPen(StdPen::White));
    dc.selectBrush(white);
    // Must come last of the shapes: it covers the middle of the pies and leaves a ring two units
    // wide. With radii of 10 the white face has radii of 8.
    dc.ellipse(l + 2, t + 2, r - 2, b - 2);

    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
}

// --- Save-under bitmap ------------------------------------------------------------------------------------

namespace {

// The device pixels that a rectangle of logical units covers.
platform::Rect deviceBoxOf(const platform::Dc& dc, const platform::Rect& rect) {
    // An axis may run the other way on the device, as y does after beginDraw, so the smaller and
    // larger values are sorted out to keep width and height from turning negative.
    const platform::Point a = dc.lpToDp({rect.left, rect.top});
    const platform::Point b = dc.lpToDp({rect.right, rect.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Gives `memory` the mapping of `dc`, moved so that the device pixel `corner` of `dc` is the first
// pixel of the memory bitmap: the same logical units then name the same pixels in both.
void takeOverMapping(platform::Dc& memory, const platform::Dc& dc, platform::Point corner) {
    // The mode goes first, since in Windows the extents can be set only in the scalable modes, and
    // the window extent goes before the viewport extent, which the isotropic mode adjusts to it.
    memory.setMapMode(dc.mapMode());
    memory.setWindowExt(dc.windowExt().cx, dc.windowExt().cy);
    memory.setViewportExt(dc.viewportExt().cx, dc.viewportExt().cy);
    memory.setWindowOrg(dc.windowOrg().x, dc.windowOrg().y);
    // With corner.x 40 and a viewport origin of 0 the memory's origin is -40, so device pixel 40
    // of `dc` falls on pixel 0 of the bitmap.
    memory.setViewportOrg(dc.viewportOrg().x - corner.x, dc.viewportOrg().y - corner.y);
}

} // namespace

SaveUnderBitmap::SaveUnderBitmap() = default;
// Defaulted here because destroying the owned bitmap needs its complete type.
SaveUnderBitmap::~SaveUnderBitmap() = default;

void SaveUnderBitmap::save(platform::Dc& dc, const platform::Rect& rect) {
    // Drops the former picture first, so that after a failed save restore does nothing instead of
    // drawing old pixels at the new place.
    bitmap_.reset();
    rect_ = rect;
    const platform::Rect box = deviceBoxOf(dc, rect);
    // The size is in device pixels, since at another scale the logical width and height would not
    // fit the pixels to be kept.
    platform::BitmapResult created = platform::Bitmap::create(box.width(), box.height());
    if (!created.ok()) {
        return;
    }
    // The bitmap lives on the heap, so handing its pointer to the member does not move it while
    // `memory` still refers to it.
    auto bitmap = std::make_unique<platform::Bitmap>(std::move(created.bitmap));
    platform::Dc memory(*bitmap);
    takeOverMapping(memory, dc, {box.left, box.top});
    // A context whose pixels cannot be read (a window, a page) leaves nothing to put back.
    if (memory.bitBlt(rect.left, rect.top, rect.width(), rect.height(), dc, rect.left, rect.top)) {
        bitmap_ = std::move(bitmap);
    }
}

void SaveUnderBitmap::restore(platform::Dc& dc) {
    if (!bitmap_) {
        return;
    }
    // The box is worked out again from the present mapping, so the pixels land where the rectangle
    // lies now. The scale must be that of the save for them to match one to one. The bitmap is
    // kept, so restore can be repeated.
    const platform::Rect box = deviceBoxOf(dc, rect_);
    platform::Dc memory(*bitmap_);
    takeOverMapping(memory, dc, {box.left, box.top});
    dc.bitBlt(rect_.left, rect_.top, rect_.width(), rect_.height(), memory, rect_.left, rect_.top);
}
