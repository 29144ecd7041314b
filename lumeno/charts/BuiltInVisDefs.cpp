/*
 * Builds the fixed display definitions and appends them to the caller's list one by one. The first
 * texts come from a table walked in its own order; the remaining texts follow by hand, mixed with
 * the rotation, bar, radio button and chart definitions. Two small helpers supply the arguments
 * that texts and bars have in common, so a table row or a call holds only what differs.
 */
#include "lumeno/charts/BuiltInVisDefs.h"

#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisNumDefs.h"

#include <memory>

namespace {

// Colours keep red in the lowest byte, then green, then blue: yellow, which is red plus green, is
// 0x00FFFF, while 0xFFFF00 would be cyan.
constexpr int32_t black = 0x000000;
constexpr int32_t white = 0xFFFFFF;
constexpr int32_t yellow = 0x00FFFF;
constexpr int32_t red = 0x0000FF;
constexpr int32_t green = 0x007F00;
constexpr int32_t grey = 0x7F7F7F;

struct TextDef {
    const char* name;
    int32_t fontSize;
    int32_t textColor;
    int32_t operableBkColor;
};

// The text definitions before the pointer, in list order; all alarm in white on red.
constexpr TextDef leadingTexts[] = {
    {"VNText1", 11, black, white},    {"VNText2", 26, black, white},         {"VNText3", 11, white, black},
    {"VNText4", 26, white, black},    {"VNText5", 11, black, white},         {"VNText6", 6, black, white},
    {"VNText8", 11, black, white},    {"VNText10", 13, black, white},        {"VNText12", 15, black, white},
    {"VNText16", 19, black, white},   {"VNText32", 32, black, white},        {"VNText24", 22, black, white},
    {"VNText8x16", 19, black, white}, {"VNText8x20", 20, black, white},      {"VNText80", 26, black, white},
    {"VNText1Y", 11, black, yellow},  {"VNText7p", 11, black, yellow},       {"VNText8p", 15, black, yellow},
    {"VNText10p", 19, black, yellow}, {"VNText12p", 19, black, yellow},      {"VNText14p", 22, black, yellow},
    {"VNText16p", 24, black, yellow}, {"VNText24p", 36, black, yellow},      {"VNText36p", 48, black, yellow},
    {"VNText48p", 72, black, yellow}, {"VNTextWinFonts", 15, black, yellow},
};

// Also serves the dialog, list and combo box texts outside the table, so changing the alarm pair
// here reaches those too.
std::unique_ptr<VisNumDefText> textDef(const char* name, int32_t fontSize, int32_t textColor, int32_t operableBk) {
    return std::make_unique<VisNumDefText>(name, fontSize, textColor, operableBk, white, red);
}

// The plain bars, the progress bar and the slider get identical arguments and differ only by name.
std::unique_ptr<VisNumDefBar> barDef(const char* name) {
    return std::make_unique<VisNumDefBar>(name, 10, green, white, red, white, black);
}

} // namespace

void appendBuiltInVisDefs(VisDefList& list) {
    for (const TextDef& text : leadingTexts) {
        list.append(textDef(text.name, text.fontSize, text.textColor, text.operableBkColor));
    }
    list.append(std::make_unique<VisNumDefRot>("VNRotation01"));
    list.append(barDef("VNBar1"));
    list.append(barDef("VNBar2"));
    list.append(textDef("VNDialog01", 11, black, white));
    list.append(textDef("VNList01", 11, black, white));
    list.append(std::make_unique<VisMNumDefSpider>("VMNSpider1", white, grey, red, black));
    list.append(std::make_unique<VisMNumDefHisto>("VMNHisto1", 10));
    list.append(std::make_unique<VisMNumDefOcx>("VMNOcxZ1", "Zeiger"));
    list.append(std::make_unique<VisMNumDefOcx>("VMNOcxG1", "Graph"));
    list.append(std::make_unique<VisBinDefRadio>("VBRadio", 6));
    list.append(textDef("VNComboBox01", 11, black, white));
    list.append(barDef("VNProgBar01"));
    list.append(barDef("VNSlider01"));
    // Made as a VisBinDefRadio like VBRadio, although its name starts with VN; the class chosen
    // here decides the kind, not the prefix.
    list.append(std::make_unique<VisBinDefRadio>("VNRadioBut01", 6));
}
