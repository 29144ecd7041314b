/*
 * Holds a text in two forms and draws, measures, checks and exports it. textKey is the
 * untranslated text, cut to maxKeyLength, and is what emitC writes; displayText is the translated
 * form that is drawn and measured. When language texts exist, drawStatic rebuilds displayText from
 * the key, so translation and descriptions follow the current view, and getRect does so under
 * narrower conditions. The font attributes take effect only once takeFontCode has turned them into
 * fontCode.
 */
#include "lumeno/shapes/VisText.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <vector>

namespace {

// Both marks must keep the same length, because replacePlaceholders cuts out moduleMark.size()
// characters for either of them.
constexpr std::u16string_view moduleMark = u"$DM";
constexpr std::u16string_view surfaceMark = u"$DS";
// The model writes a line break as a backslash followed by n.
constexpr std::u16string_view lineBreakMark = u"\\n";
// Texts with no font code of their own are estimated at this character size.
constexpr int32_t defaultCharSize = 11;

bool holds(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// Each two-character mark becomes one character, so the search goes on at the next position.
// Callers convert a copy just before drawing or measuring; displayText keeps its marks, which
// getRect counts for its estimate.
std::u16string withLineBreaks(std::u16string text) {
    for (std::size_t at = text.find(lineBreakMark); at != std::u16string::npos; at = text.find(lineBreakMark, at + 1)) {
        text.replace(at, lineBreakMark.size(), u"\n");
    }
    return text;
}

// Counts occurrences that do not overlap. The part must not be empty, since the search would then
// stay at the same place forever.
int32_t countOf(std::u16string_view text, std::u16string_view part) {
    int32_t count = 0;
    for (std::size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

std::u16string moduleDescription(const Modul& modul) {
    const LanguageSettings* settings = languageSettings();
    // Language 0 is used when there are no language settings.
    return modul.copyDesc(settings ? settings->getVisLanguage() : 0);
}

std::u16string surfaceDescription(const Surface& surface) {
    std::u16string description = surface.getDescription();
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(description);
    }
    // A key the store does not know would show as the key itself.
    if (holds(description, u"RTXT")) {
        description.clear();
    }
    return description;
}

} // namespace

// The position is stored as given, without decoding or encoding. The key is taken from the text
// before translation, so that later translations can start from it again.
VisText::VisText(int32_t x, int32_t y, std::string_view text, int32_t code, std::string colour)
    : posX(x), posY(y), fontCode(code), color(std::move(colour)), displayText(string2wstring(text)),
      textKey(string2wstring(text).substr(0, maxKeyLength)) {
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(displayText);
    }
}

// The alignment is reduced to its low 16 bits, the width of the field emitC writes it to. The font
// code is copied as it stands, so the copy needs no takeFontCode call.
VisText::VisText(const VisText& source)
    : VisObj(), posX(source.posX), posY(source.posY), hAlign(source.hAlign & 0xFFFF), fontCode(source.fontCode),
      fontSize(source.fontSize), fontSpec(source.fontSpec), color(source.color), colorBk(source.colorBk),
      rawX(source.rawX), rawY(source.rawY), displayText(source.displayText),
      textKey(source.textKey.substr(0, maxKeyLength)) {
    // The quarter turns belong to the text: a module's copy is drawn as its definition is.
    setRotation(source.getRotation());
    setOrigin(source.getOrigin());
}

void VisText::setAttr(std::string_view name, std::u16string_view value, bool controllerForm) {
    if (name == "PosX" || name == "PosY") {
        // Apart from the text and the font parts, values are narrowed to Windows-1252 first, as
        // the number and colour fields work on narrow strings.
        const std::string narrow = platform::utf16ToWindows1252(value);
        const bool isX = name == "PosX";
        (isX ? rawX : rawY) = platform::atoiC(narrow);
        (isX ? posX : posY) =
            readCoordinate(narrow, isX ? "VisText->PosX: only number" : "VisText->PosY: only number", controllerForm);
    } else if (name == "Text") {
        // The order matters: character codes are replaced first, then the key is cut from the
        // result, and only then is displayText translated. Taking the key later would store a
        // translation as the key.
        displayText = replaceCharCodes(value);
        textKey = displayText.substr(0, maxKeyLength);
        if (LanguageTexts* texts = languageTexts()) {
            texts->translate(displayText);
        }
    } else if (name == "FontSize" || name == "FontSpec") {
        // The font is reported but still stored below, so reading the model goes on.
        if (holds(value, u"VNText")) {
            errHandler().report("font (" + platform::utf16ToWindows1252(value) + ") not allowed with TEXT-Vis",
                                ErrHandler::freeText);
        }
        (name == "FontSize" ? fontSize : fontSpec) = value;
    } else if (name == "Color") {
        color = platform::utf16ToWindows1252(value);
    } else if (name == "ColorBk") {
        colorBk = platform::utf16ToWindows1252(value);
    } else if (name == "HAlign") {
        hAlign = platform::atoiC(platform::utf16ToWindows1252(value));
    } else if (name == "Rot") {
        setRotation(static_cast<int16_t>(platform::atoiC(platform::utf16ToWindows1252(value))));
    }
}

// Call it after both font attributes are set, in whichever order they came; setAttr alone leaves
// fontCode unchanged. The specification goes before the size in the looked-up string.
void VisText::takeFontCode() {
    fontCode = getFontCodeW(fontSpec + fontSize);
}

std::u16string VisText::replacePlaceholders(const ViewState& view) const {
    // Starting from the key and not from displayText lets every call see the marks again, even
    // after an earlier call has replaced them.
    std::u16string text = textKey;
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(text);
    }
    const Modul* modul = view.modul;
    const Surface* surface = view.surface;
    // An inserted description is not searched again: one that names itself would never end.
    std::size_t from = 0;
    while (true) {
        // A mark whose module or surface is absent from the view is treated as not found and stays
        // in the text. As npos is the largest value, the minimum below is the nearest mark, or
        // npos when neither is left.
        const std::size_t atModule = modul ? text.find(moduleMark, from) : std::u16string::npos;
        const std::size_t atSurface = surface ? text.find(surfaceMark, from) : std::u16string::npos;
        const std::size_t at = std::min(atModule, atSurface);
        if (at == std::u16string::npos) {
            return text;
        }
        const std::u16string inserted = at == atModule ? moduleDescription(*modul) : surfaceDescription(*surface);
        text.replace(at, moduleMark.size(), inserted);
        // Example: in "A $DM/$DS" with the module description "Pump" the mark at 2 gives "A
        // Pump/$DS", and the search goes on at 6, finding the surface mark at 7.
        from = at + inserted.size();
    }
}

void VisText::halveCoordinates() {
    posX = decodeX(posX);
    posY = decodeY(posY);
    VisObj::halveCoordinates();
}

void VisText::emitC(CodeWriter* writer) {
    static constexpr CLines textLines{
        "QL_CONST CVisText QL_MROM %s_%d = {{VTYPE_TEXT, (CVisObj QL_MROM*)%s},KSML_BIN_DATA(DVisText, %d)};\r\n",
        "QL_CONST CVisText QL_MROM %s_%d = {{VTYPE_TEXT, (CVisObj QL_MROM*)NULL},KSML_BIN_DATA(DVisText, %d)};\r\n",
    };
    // The objects that follow are written first, because their reference is taken for the link
    // below.
    emitNext(writer);
    TargetRecord record(16, 24, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(VisType::Text);
    record.putShort(record.at(4, 6), posX);
    record.putShort(record.at(6, 8), posY);
    record.putShort(record.at(10, 16), fontCode);
    record.putByte(record.at(12, 18), colorNameToIndex(color, 1));
    record.putByte(record.at(13, 19), colorNameToIndex(colorBk, 0));
    record.putShort(record.at(14, 20), hAlign);
    // The index field is 2 bytes wide with short links and 4 with long ones, which is why the
    // offsets behind it are 10 and 16.
    const std::size_t textIndexAt = record.at(8, 12);
    // The text tables gain the key only when the record is written, once per compilation.
    uint32_t docIndex = 0;
    // An offset below 1 means that this object has no record yet. Otherwise both indexes stay 0
    // and neither text table grows.
    if (getBinDataOffset() < 1) {
        record.putLinkWide(textIndexAt, static_cast<int32_t>(writer->addCtrTextW(textKey)));
        docIndex = writer->addDocTextW(textKey);
    }
    // The documentation reads its copy on the PC, whatever the target's byte order.
    emitRecord(writer, record, &textLines, true, [&](TargetRecord& copy) {
        // The copy differs from the target's record in this one field: it holds the index into the
        // documentation texts, in the width the layout gives it.
        if (copy.longLinks()) {
            copy.putPcLong(textIndexAt, static_cast<int32_t>(docIndex));
        } else {
            copy.putPcShort(textIndexAt, static_cast<int32_t>(docIndex));
        }
    });
}

void VisText::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    const int32_t foreground = resolveColor(view, color);
    const int32_t background = resolveColor(view, colorBk);
    // With no background colour the mode is transparent, so the value passed to setBkColor next
    // does not show.
    const platform::BkMode previousMode =
        dc.setBkMode(background == noColour ? platform::BkMode::Transparent : platform::BkMode::Opaque);
    const platform::Color previousBk = dc.setBkColor(static_cast<platform::Color>(background));
    const platform::Color previousText = dc.setTextColor(static_cast<platform::Color>(foreground));

    // Without language texts displayText stays as it was stored, placeholders included.
    if (languageTexts()) {
        displayText = replacePlaceholders(view);
    }
    // Only the low byte of the font code counts for the height, times 1.3 and cut to a whole
    // number: 11 gives 14. getRect uses the same formula, and the two must change together or the
    // measured area no longer fits the drawn text.
    const auto height = static_cast<int32_t>((fontCode & 0xFF) * 1.3);
    drawnFontSize = height;
    const int32_t width = textExtent(dc, displayText, faceArial, height).cx;
    int32_t x = posX;
    // Alignment moves the starting point: with posX 100 and a width of 80, value 1 starts at 20 so
    // that the text ends at posX, value 2 starts at 60 so that it is centred there, and other
    // values start at posX.
    if (hAlign == 1) {
        x = posX - width;
    } else if (hAlign == 2) {
        x = posX - width / 2;
    }
    beginDraw(dc, x, posY, 100);
    drawText(dc, 0, 0, withLineBreaks(displayText), faceArial, height, 0);
    endDraw(dc);

    // The device context is shared with the objects drawn afterwards, so its colours and mode go
    // back to what they were.
    dc.setTextColor(previousText);
    dc.setBkColor(previousBk);
    dc.setBkMode(previousMode);
}

void VisText::drawDynamic(const DrawContext& ctx) {
    drawStatic(ctx);
}

void VisText::update(const DrawContext&) {}

int VisText::usesModuleName() {
    // The base is asked even when the text itself holds a mark, and its answer counts only when
    // the text has none.
    const int rest = VisObj::usesModuleName();
    // Both forms are searched: drawing may have replaced the mark in displayText while the key
    // still has it, and a mark beyond the key's length is found only in displayText.
    return holds(displayText, moduleMark) || holds(textKey, moduleMark) ? 1 : rest;
}

int VisText::usesSurfaceName() {
    const int rest = VisObj::usesSurfaceName();
    // The same two-form search as in usesModuleName, for the surface mark.
    return holds(displayText, surfaceMark) || holds(textKey, surfaceMark) ? 1 : rest;
}

void VisText::check() {
    checkRtxt(textKey, getOrigin());
    const int16_t rotation = getRotation();
    // Other angles, such as 45 or -90, are reported with the object's origin but left as they are.
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) {
        errHandler().sendMessage("Rotation:zulaessig sind nur 90, 180 und 270", getOrigin(), ErrHandler::freeText);
    }
    VisObj::check();
}

platform::Rect VisText::getRect(const ViewState& view) {
    // Normally the text left by the last drawing is measured. It is rebuilt when it is empty and,
    // in the HTML export modes, on each call.
    if ((displayText.empty() || hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML)) && languageTexts()) {
        displayText = replacePlaceholders(view);
    }
    platform::Dc* dc = view.measureDc;
    if (!dc) {
        // With nothing to measure on, the size is estimated. "ab\ncd" as the model writes it has 6
        // characters and 2 lines, so 3 per line; at font code 10 that is 30 wide and 20 high. The
        // line break marks count as characters here.
        const int32_t lines = 1 + countOf(displayText, lineBreakMark);
        const auto perLine = static_cast<int32_t>(displayText.size()) / lines;
        const int32_t size = fontCode <= 0 ? defaultCharSize : fontCode;
        return {posX, posY, posX + perLine * size, posY - size * lines};
    }
    // An empty text yields the default rectangle, not an empty one at the text's position.
    if (displayText.empty()) {
        return {};
    }
    const auto height = static_cast<int32_t>((fontCode & 0xFF) * 1.3);
    // The font must be selected before measuring, and the former one goes back right after, as the
    // measuring context belongs to the view.
    const platform::Font previous = dc->selectFont(textFont(faceArial, height));
    int32_t lines = 0;
    const platform::Size block = measureTextBlock(*dc, withLineBreaks(displayText), lines);
    dc->selectFont(previous);
    const int32_t width = block.cx;
    const int32_t lineHeight = block.cy;
    // The block extends downwards from posY, and down means smaller y, so the height is
    // subtracted.
    return {posX, posY, posX + width, posY - lines * lineHeight};
}

void VisText::checkSurfaceKind(Surface* surface) {
    if (!surface) {
        return;
    }
    constexpr int32_t largestVisFontCode = 256;
    // Code 256 itself still passes; larger codes are accepted on a SURFACE_CTR alone. The message
    // does not end the check, and the base check follows either way.
    if (surface->getType() != Surface::SURFACE_CTR && fontCode > largestVisFontCode) {
        errHandler().sendMessage("this font is not supported in SURFACE_VIS!", getOrigin(), ErrHandler::freeText);
    }
    VisObj::checkSurfaceKind(surface);
}
