/*
 * Checks how a VisText takes attributes, draws, measures, reports problems, emits its record and
 * is copied. Drawing is judged by comparing whole pixel arrays from equal white canvases, so a
 * test states which two texts must look alike or differ, not which pixels are set. Reports are
 * read back through the sent messages, and emitted records byte by byte from the end of the
 * writer's data. Some tests hang local objects into the shared testView.state by pointer and set
 * those pointers back to null before they end.
 */
#include "lumeno/shapes/VisText.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisState.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Bitmap;
using platform::Dc;

// The texts of the sent messages, without their places.
std::vector<std::string> sentTexts() {
    std::vector<std::string> texts;
    for (const std::string& message : sentMessages()) {
        // The text starts after the last bar. Without a bar, rfind gives npos and adding 1 wraps
        // to 0, so the whole message is kept.
        texts.push_back(message.substr(message.rfind('|') + 1));
    }
    return texts;
}

// Views map one logical unit to one pixel with y growing upwards; the surface's y 0 is the
// bitmap's bottom row.
void surfaceMapping(Dc& dc, int32_t height) {
    // Equal extents with a negated viewport height give one pixel per unit with y flipped: with
    // height 60, logical y 40 lands 20 rows below the top edge.
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(0, height);
}

constexpr int32_t canvasWidth = 160;
constexpr int32_t canvasHeight = 60;

// The pixels of the text drawn alone on a white canvas.
std::vector<uint32_t> drawn(VisText& text) {
    // A fresh canvas and a fresh ViewState for each call keep two drawings comparable, as nothing
    // carries over from an earlier one or from testView. The pixels are copied out because the
    // bitmap ends with the function.
    Bitmap bitmap = pixelart::whiteBitmap(canvasWidth, canvasHeight);
    Dc dc(bitmap);
    surfaceMapping(dc, canvasHeight);
    ViewState view;
    text.drawStatic(DrawContext{view, dc});
    return {bitmap.data(), bitmap.data() + canvasWidth * canvasHeight};
}

VisText textAt(int32_t x, int32_t y, std::u16string_view words, int32_t fontCode) {
    VisText text;
    text.setAttr("Text", words, false);
    // Positions go straight into the fields. Through setAttr they would be encoded, 12 becoming
    // 24, and the text would stand elsewhere.
    text.posX = x;
    text.posY = y;
    text.fontCode = fontCode;
    text.color = "BLACK";
    text.colorBk = "NON";
    return text;
}

class StaticTextTest : public RunTest {};

TEST_F(StaticTextTest, TextAttributesReplaceCharacterCodesAndKeepFontTexts) {
    struct Case {
        const char* name;
        std::u16string value;
        std::u16string key;
        std::vector<std::string> messages;
    };
    // Decimal digits after "%#" name a character: 176 is 0xB0, the degree sign. In "a%#b" no digit
    // follows, so the text stays as it is. A font value containing VNText, at its start or further
    // in, is reported yet still stored, while "12b" is stored without a message.
    const Case cases[] = {
        {"Text", u"Temp%#176C", u"Temp\u00B0C", {}},
        {"Text", u"a%#b", u"a%#b", {}},
        {"FontSize", u"VNText12", u"", {"font (VNText12) not allowed with TEXT-Vis"}},
        {"FontSpec", u"xVNText", u"", {"font (xVNText) not allowed with TEXT-Vis"}},
        {"FontSize", u"12b", u"", {}},
    };
    for (const Case& c : cases) {
        // The run is opened inside the loop because a case lists just its own messages; one left
        // over from the case before would fail the comparison.
        const CaseRun caseRun(lineSink);
        VisText text;
        text.setAttr(c.name, c.value, false);
        EXPECT_EQ(text.textKey, c.key) << c.name;
        EXPECT_EQ(text.displayText, c.key) << c.name;
        if (std::string(c.name) != "Text") {
            EXPECT_EQ(std::string(c.name) == "FontSize" ? text.fontSize : text.fontSpec, c.value) << c.name;
        }
        EXPECT_EQ(sentTexts(), c.messages) << c.name;
    }
}

TEST_F(StaticTextTest, PositionsAreCheckedNumbersKeptRawAndEncoded) {
    struct Case {
        std::u16string value;
        bool controllerForm;
        int32_t encoded;
        int32_t raw;
        std::vector<std::string> messages;
    };
    // A plain number is stored doubled, 12 as 24, and a trailing r adds one, so 3r becomes 2 * 3 +
    // 1 = 7. A trailing s gives controllerPositionCode whatever the number, which is why the raw
    // value must be kept beside it; it is reported unless the controller form is asked for.
    // Another letter is reported, but its number still counts: 4a gives 8.
    const Case cases[] = {
        {u"12", false, 24, 12, {}},
        {u"3r", false, 7, 3, {}},
        {u"5s", false, controllerPositionCode, 5, {"142"}},
        {u"5s", true, controllerPositionCode, 5, {}},
        {u"4a", false, 8, 4, {"VisText->PosY: only number"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        VisText text;
        text.setAttr("PosY", c.value, c.controllerForm);
        EXPECT_EQ(text.posY, c.encoded);
        EXPECT_EQ(text.rawY, c.raw);
        std::vector<std::string> texts = sentTexts();
        for (std::string& t : texts) {
            // Message 142, in the handler's language.
            if (t.find("-s") != std::string::npos) {
                // Reducing the message to its number keeps the expected list independent of the
                // wording.
                t = "142";
            }
        }
        EXPECT_EQ(texts, c.messages);
    }
}

// The two attributes are joined as text, spec before size, so "1" and "2" make "12" and not 3. The
// second half feeds 65537, one more than 16 bits can count, and fixes just the range of the
// result, not its value.
TEST_F(StaticTextTest, FontCodeJoinsSpecAndSizeAsUnsigned16Bits) {
    VisText text;
    text.setAttr("FontSpec", u"1", false);
    text.setAttr("FontSize", u"2", false);
    text.takeFontCode();
    EXPECT_EQ(text.fontCode, getFontCodeW(u"12"));

    text.setAttr("FontSpec", u"", false);
    text.setAttr("FontSize", u"65537", false);
    text.takeFontCode();
    EXPECT_GE(text.fontCode, 0);
    EXPECT_LE(text.fontCode, 0xFFFF);
}

// An aligned text must give the same pixels as a left-aligned one placed where the shift should
// take it. The width 31 is odd on purpose of the check: half of it must be cut to 15, and rounding
// up to 16 would show as a difference.
TEST_F(StaticTextTest, AlignmentMovesTheDrawingByTheMeasuredWidth) {
    // A text whose measured width is 31 at the height of font code 12.
    const int32_t height = static_cast<int32_t>(12 * 1.3);
    std::u16string words;
    {
        Bitmap bitmap = pixelart::whiteBitmap(8, 8);
        Dc dc(bitmap);
        VisText probe;
        // Tries rows of i ending in i, l or t, from 2 to 40 characters, until one measures 31. The
        // height is 12 * 1.3 = 15.6 cut to 15, and it has to match the height used in drawing for
        // the width to hold there.
        for (std::u16string candidate = u"i"; candidate.size() < 40; candidate += u"i") {
            for (const char16_t tail : std::u16string(u"ilt")) {
                if (probe.textExtent(dc, candidate + tail, VisObj::faceArial, height).cx == 31) {
                    words = candidate + tail;
                }
            }
            if (!words.empty()) {
                break;
            }
        }
    }
    // Without a match both drawings would be of an empty text and agree whatever the alignment
    // did, so the test stops here.
    ASSERT_FALSE(words.empty());

    struct Case {
        int32_t hAlign;
        int32_t posX;
        int32_t leftX;
    };
    // With posX 60, alignment 2 centres the text and starts it at 45, and 1 ends it at 60 and
    // starts it at 29. 0 and the unlisted value 7 both leave it starting at 60.
    const Case cases[] = {{2, 60, 60 - 15}, {1, 60, 60 - 31}, {0, 60, 60}, {7, 60, 60}};
    for (const Case& c : cases) {
        VisText aligned = textAt(c.posX, 40, words, 12);
        aligned.hAlign = c.hAlign;
        VisText left = textAt(c.leftX, 40, words, 12);
        EXPECT_EQ(drawn(aligned), drawn(left)) << c.hAlign;
        // The shift must stay local to the drawing; stored in posX, it would be applied again at
        // the next one.
        EXPECT_EQ(aligned.posX, c.posX);
    }
}

TEST_F(StaticTextTest, DrawingTwiceGivesTheSamePixelsAndPutsTheContextBack) {
    VisText text = textAt(5, 40, u"Ab\\nCd", 300);
    text.colorBk = "WHITE";
    const std::vector<uint32_t> first = drawn(text);
    EXPECT_EQ(text.fontCode, 300);
    EXPECT_EQ(drawn(text), first);
    // Shows that the equal drawings above are not just two blank canvases. The temporary sits
    // behind a unique_ptr because drawn takes a non-const reference, which a plain temporary
    // cannot bind to; it lives until the full expression ends.
    EXPECT_NE(first, drawn(*std::make_unique<VisText>(textAt(5, 40, u"", 300))));

    Bitmap bitmap = pixelart::whiteBitmap(20, 20);
    Dc dc(bitmap);
    // These colours differ from the text's own black and white, so a value left behind by the
    // drawing would be noticed.
    dc.setTextColor(platform::rgb(1, 2, 3));
    dc.setBkColor(platform::rgb(4, 5, 6));
    dc.setBkMode(platform::BkMode::Transparent);
    text.drawStatic(testView.on(dc));
    EXPECT_EQ(dc.textColor(), platform::rgb(1, 2, 3));
    EXPECT_EQ(dc.bkColor(), platform::rgb(4, 5, 6));
    EXPECT_EQ(dc.bkMode(), platform::BkMode::Transparent);
}

// Replacement is a single pass as far as inserted text goes: the $DM inside the module's
// description survives in "Pumpe $DM auf Seite". A null module or surface leaves its placeholder
// standing, whereas a description that is a key without a translation is replaced by nothing,
// giving "[]".
TEST_F(StaticTextTest, PlaceholdersTakeTheDrawnModuleAndSurfaceDescriptions) {
    Modul modul("Pump", nullptr);
    modul.setDesc(u"Pumpe $DM");
    Surface surface(Surface::SURFACE_VIS);
    surface.setAttr("Desc", u"Seite");
    Surface unknownKey(Surface::SURFACE_VIS);
    unknownKey.setAttr("Desc", u"RTXT_none");

    struct Case {
        const char* name;
        std::u16string key;
        Modul* modul;
        Surface* surface;
        std::u16string shown;
    };
    const Case cases[] = {
        {"both", u"$DM auf $DS", &modul, &surface, u"Pumpe $DM auf Seite"},
        {"repeated", u"$DS/$DS", &modul, &surface, u"Seite/Seite"},
        {"no module", u"$DM $DS", nullptr, &surface, u"$DM Seite"},
        {"nothing drawn", u"$DM $DS", nullptr, nullptr, u"$DM $DS"},
        {"untranslated key", u"[$DS]", nullptr, &unknownKey, u"[]"},
    };
    for (const Case& c : cases) {
        testView.state.modul = c.modul;
        testView.state.surface = c.surface;
        VisText text;
        text.setAttr("Text", c.key, false);
        EXPECT_EQ(text.replacePlaceholders(testView.state), c.shown) << c.name;
        // Use is decided by the key alone, so it is 1 even where the state has no module or
        // surface to insert.
        EXPECT_EQ(text.usesModuleName(), c.key.find(u"$DM") != std::u16string::npos ? 1 : 0) << c.name;
        EXPECT_EQ(text.usesSurfaceName(), c.key.find(u"$DS") != std::u16string::npos ? 1 : 0) << c.name;
    }
    // The module and surfaces are locals of this test, so the shared state must not keep pointers
    // to them.
    testView.state.modul = nullptr;
    testView.state.surface = nullptr;
}

TEST_F(StaticTextTest, UsesOfNamesAskTheRestOfTheChain) {
    auto first = std::make_unique<VisText>(0, 0, "plain", 0, "GLOBAL");
    // The placeholder stands just in the second text, so the first can answer 1 only by asking its
    // successor. The 0 for the module name shows that an unused name stays unused along the whole
    // chain.
    first->setNext(std::make_unique<VisText>(0, 0, "$DS", 0, "GLOBAL"));
    EXPECT_EQ(first->usesSurfaceName(), 1);
    EXPECT_EQ(first->usesModuleName(), 0);
}

TEST_F(StaticTextTest, ChecksReportKeysRotationAndFontsPerSurfaceKind) {
    Surface vis(Surface::SURFACE_VIS);
    Surface ctr(Surface::SURFACE_CTR);
    struct Case {
        const char* name;
        const char* key;
        int16_t rotation;
        int32_t fontCode;
        Surface* surface;
        std::vector<std::string> messages;
    };
    const std::string rotationMessage = "Rotation:zulaessig sind nur 90, 180 und 270";
    const std::string fontMessage = "this font is not supported in SURFACE_VIS!";
    // Font code 256 is the last one accepted on a SURFACE_VIS; 257 is reported there but accepted
    // on a SURFACE_CTR. A null surface brings no font message. Keys starting with RTXT_ need a
    // definition, while a plain text such as "t" does not.
    const Case cases[] = {
        {"quarter turn", "t", 270, 12, nullptr, {}},
        {"45 degrees", "t", 45, 12, nullptr, {rotationMessage}},
        {"known key", "RTXT_known", 0, 12, nullptr, {}},
        {"missing key", "RTXT_gone", 0, 12, nullptr, {"Missing RTXT_gone in textdef section"}},
        {"256 on vis", "t", 0, 256, &vis, {}},
        {"257 on vis", "t", 0, 257, &vis, {fontMessage}},
        {"257 on ctr", "t", 0, 257, &ctr, {}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        // Defines RTXT_known and nothing else, which is what makes RTXT_gone the missing key. A
        // failed import would falsify the key cases, so it ends the test.
        ASSERT_EQ(languageTexts()->importTextDefinitions(u"ID: UK;\r\nRTXT_known: 0, \"Known\";\r\n}", "M", ""), 0);
        VisText text(0, 0, c.key, c.fontCode, "GLOBAL");
        text.setOrigin("at the text");
        text.setRotation(c.rotation);
        text.check();
        text.checkSurfaceKind(c.surface);
        EXPECT_EQ(sentTexts(), c.messages) << c.name;
        // sentTexts cuts the place off, so the origin is looked for in the full messages here.
        for (const std::string& message : sentMessages()) {
            EXPECT_NE(message.find("at the text"), std::string::npos) << message;
        }
    }
}

// An angle of 45 is reported by check, yet it must still reach the font. The escapement counts
// tenths of a degree, hence -450.
TEST_F(StaticTextTest, RotatedTextStillDrawsTurned) {
    VisText flat = textAt(40, 30, u"Wide text", 12);
    VisText turned = textAt(40, 30, u"Wide text", 12);
    turned.setRotation(45);
    EXPECT_EQ(turned.textFont(VisObj::faceArial, 15).escapement, -450);
    EXPECT_NE(drawn(flat), drawn(turned));
}

TEST_F(StaticTextTest, RectangleEstimatesWithoutAMeasuringContext) {
    struct Case {
        std::u16string words;
        int32_t fontCode;
        platform::Rect rect;
    };
    // Without a measuring context the size comes from the character count and font code. Code 0
    // counts as 11, so six characters reach from 10 to 76 and the bottom is 50 - 11 = 39, below
    // the top because y grows upwards. The two-line text takes 300 per line, giving a bottom of
    // -550, and a width of three characters, giving a right edge of 910.
    const Case cases[] = {
        {u"abcdef", 0, {10, 50, 10 + 6 * 11, 50 - 11}},
        {u"ab\\ncd", 300, {10, 50, 10 + 3 * 300, 50 - 600}},
    };
    for (const Case& c : cases) {
        VisText text = textAt(10, 50, c.words, c.fontCode);
        const platform::Rect rect = text.getRect(testView.state);
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
    }
}

TEST_F(StaticTextTest, RectangleMeasuresWithTheViewsContext) {
    Bitmap bitmap = pixelart::whiteBitmap(8, 8);
    Dc dc(bitmap);
    testView.state.measureDc = &dc;
    const int32_t height = static_cast<int32_t>(12 * 1.3);

    VisText text = textAt(10, 50, u"long line\\nab", 12);
    for (const int16_t rotation : {0, 90, 180, 270}) {
        text.setRotation(rotation);
        // A turned font measures as the view measures it: the widest line and the last line's height.
        const int32_t wide = text.textExtent(dc, std::u16string_view(u"long line"), VisObj::faceArial, height).cx;
        const int32_t line = text.textExtent(dc, std::u16string_view(u"ab"), VisObj::faceArial, height).cy;
        struct Expected {
            int32_t right;
            int32_t bottom;
        };
        // The line count 2 multiplies the vertical extent in all four positions, and a quarter
        // turn makes that extent the text's width. At 180 and 270 the right edge stays on the left
        // one, and at 270 the bottom lies above the top.
        const Expected expected = rotation == 0     ? Expected{10 + wide, 50 - 2 * line}
                                  : rotation == 90  ? Expected{10 + line, 50 - 2 * wide}
                                  : rotation == 180 ? Expected{10, 50 - 2 * line}
                                                    : Expected{10, 50 + 2 * wide};
        const platform::Rect rect = text.getRect(testView.state);
        EXPECT_EQ(rect.left, 10) << rotation;
        EXPECT_EQ(rect.top, 50) << rotation;
        EXPECT_EQ(rect.right, expected.right) << rotation;
        EXPECT_EQ(rect.bottom, expected.bottom) << rotation;
    }
    // An empty text yields zeros instead of a rectangle at its position 10, 50.
    VisText empty = textAt(10, 50, u"", 12);
    const platform::Rect none = empty.getRect(testView.state);
    EXPECT_EQ(none.left, 0);
    EXPECT_EQ(none.right, 0);
    EXPECT_EQ(none.bottom, 0);
    // The context is a local, and later estimates rely on there being none.
    testView.state.measureDc = nullptr;
}

// The record of a text emitted alone, in the target data and in the documentation copy.
struct EmittedText {
    std::string target;
    std::string documentation;
    std::string line;
};

EmittedText emitAlone(VisText& text, bool longLinks, bool bigEndian) {
    // The link width and byte order are set both in the global settings and in the writer's
    // format, and the two must agree. The settings keep these values after the call.
    SystemSettings& settings = systemSettings();
    settings.ulong4Offsets = longLinks ? 1 : 0;
    settings.byteOrder = bigEndian ? 2 : 1;
    CodeWriter writer(CodeWriter::Format{2, false, longLinks, bigEndian, true});
    // The key goes after another one, so that its index is not 0.
    writer.addCtrTextW(u"first");
    writer.addDocTextW(u"first");
    text.emitC(&writer);
    // The text's record is the last thing written, so it is cut from the end: 24 bytes with long
    // links, 16 otherwise.
    const std::size_t size = longLinks ? 24 : 16;
    const std::string& target = writer.ctrBinData().bytes();
    const std::string& documentation = writer.docBinData()->bytes();
    return {target.substr(target.size() - size), documentation.substr(documentation.size() - size), writer.visCode()};
}

uint8_t byteAt(const std::string& bytes, std::size_t at) {
    // Plain char may be signed; without the cast, a byte from 0x80 up would turn negative and
    // spoil the index put together from it.
    return static_cast<uint8_t>(bytes.at(at));
}

TEST_F(StaticTextTest, RecordsNameTheTextInTargetAndPcOrder) {
    languageSettings()->setCtrLanguages("GR");
    for (const bool longLinks : {false, true}) {
        const CaseRun caseRun(lineSink);
        languageSettings()->setCtrLanguages("GR");
        VisText text(0, 0, "Druck", 0x0102, "UNKNOWN");
        text.posX = 0x0304;
        text.posY = 0x0506;
        text.hAlign = 2;
        text.colorBk = "NOSUCH";
        const EmittedText emitted = emitAlone(text, longLinks, true);
        // Long links widen the first field and the text index from two bytes to four, which moves
        // the later fields: the font code goes from 10 to 16. In this loop the constant hides the
        // helper function textAt.
        const std::size_t textAt = longLinks ? 12 : 8;
        const std::size_t fontAt = longLinks ? 16 : 10;
        const std::size_t colourAt = longLinks ? 18 : 12;
        const std::size_t alignAt = longLinks ? 20 : 14;
        SCOPED_TRACE(longLinks);
        EXPECT_EQ(byteAt(emitted.target, longLinks ? 3 : 1), 0);
        EXPECT_EQ(byteAt(emitted.target, longLinks ? 5 : 3), VisType::Text);
        EXPECT_EQ(byteAt(emitted.target, longLinks ? 6 : 4), 0x03);
        EXPECT_EQ(byteAt(emitted.target, longLinks ? 8 : 6), 0x05);
        EXPECT_EQ(byteAt(emitted.target, fontAt), 0x01);
        EXPECT_EQ(byteAt(emitted.target, fontAt + 1), 0x02);
        EXPECT_EQ(byteAt(emitted.target, colourAt), paletteGlobal);
        EXPECT_EQ(byteAt(emitted.target, colourAt + 1), paletteGlobalBk);
        EXPECT_EQ(byteAt(emitted.target, alignAt + 1), 2);

        // The index stands in the target's order in the target data, in the PC's in the copy.
        const std::size_t width = longLinks ? 4 : 2;
        uint32_t targetIndex = 0;
        uint32_t docIndex = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // The target's bytes are joined from the highest down, the copy's from the lowest up.
            // An index of 1 in two bytes is 00 01 in the target and 01 00 in the copy, and both
            // must read as 1.
            targetIndex = targetIndex << 8 | byteAt(emitted.target, textAt + i);
            docIndex |= static_cast<uint32_t>(byteAt(emitted.documentation, textAt + i)) << (8 * i);
        }
        // An index of 0 would look the same in both orders and prove nothing.
        EXPECT_NE(targetIndex, 0u);
        EXPECT_EQ(targetIndex, docIndex);
        // Apart from the index the copy equals the target byte for byte, so the other fields keep
        // the target's order there too.
        EXPECT_EQ(emitted.target.substr(0, textAt), emitted.documentation.substr(0, textAt));
        EXPECT_EQ(emitted.target.substr(textAt + width), emitted.documentation.substr(textAt + width));
        EXPECT_EQ(emitted.line, "QL_CONST CVisText QL_MROM Root_0 = {{VTYPE_TEXT, (CVisObj "
                                "QL_MROM*)NULL},KSML_BIN_DATA(DVisText, " +
                                    std::to_string(text.getBinDataOffset()) + ")};\r\n");
    }
}

TEST_F(StaticTextTest, RecordIsWrittenOncePerCompilation) {
    languageSettings()->setCtrLanguages("GR");
    VisText text(0, 0, "Druck", 12, "BLACK");
    CodeWriter writer(CodeWriter::Format{});
    // Block 0 is taken, as in a compilation, where the surfaces come after other data.
    writer.writeCtrBinData(std::string(2, '\0'));
    text.emitC(&writer);
    // Size and offset are noted after the first emission; the second must neither append bytes nor
    // move the text to another block.
    const std::size_t size = writer.ctrBinData().bytes().size();
    const int32_t block = text.getBinDataOffset();
    text.emitC(&writer);
    EXPECT_EQ(writer.ctrBinData().bytes().size(), size);
    EXPECT_EQ(text.getBinDataOffset(), block);
}

TEST_F(StaticTextTest, CopiesKeepTheTextWithAFreshBase) {
    VisText source(0, 0, "Hallo", 12, "RED");
    // Only the low 16 bits of the alignment survive copying: 0x10002 becomes 2.
    source.hAlign = 0x10002;
    source.setRotation(90);
    source.setOrigin("origin");
    source.setBinDataOffset(40);
    source.setNext(std::make_unique<VisText>(0, 0, "next", 12, "RED"));
    const std::unique_ptr<VisObj> copy = cloneVisObj(source, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto& text = static_cast<const VisText&>(*copy);
    EXPECT_EQ(text.textKey, u"Hallo");
    EXPECT_EQ(text.color, "RED");
    EXPECT_EQ(text.fontCode, 12);
    EXPECT_EQ(text.hAlign, 2);
    EXPECT_EQ(text.getRotation(), 90);
    EXPECT_EQ(text.getOrigin(), "origin");
    // The copy has no record of its own yet. Taking over offset 40 would make it point at the
    // source's record.
    EXPECT_EQ(text.getBinDataOffset(), VisObj::noBinData);
    // Just the one text is copied; its successor stays with the source.
    EXPECT_EQ(text.getNext(), nullptr);
}

} // namespace
