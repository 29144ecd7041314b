#include "lumeno/vis/VisNumDefs.h"

#include "lumeno/plugin/RunBinding.h"

#include <algorithm>
#include <array>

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

VisNumDefText::VisNumDefText(std::string_view name, int32_t fontSize, int32_t textColor, int32_t operableBkColor,
                             int32_t alarmTextColor, int32_t alarmBkColor)
    : VisElemDef(name, 0), textColor(textColor), alarmTextColor(alarmTextColor), operableBkColor(operableBkColor),
      alarmBkColor(alarmBkColor), fontSize(fontSize) {}

VisNumDefBar::VisNumDefBar(std::string_view name, int32_t scaleFontSize, int32_t barColor, int32_t bkColor,
                           int32_t alarmBarColor, int32_t alarmBkColor, int32_t scaleColor)
    : VisElemDef(name, 0), barColor(barColor), alarmBarColor(alarmBarColor), bkColor(bkColor),
      alarmBkColor(alarmBkColor), scaleColor(scaleColor), scaleFontSize(scaleFontSize) {}

void setProjectFaceColor(ProjectFaceColor setting, int32_t color) {
    // Settings may be read while no run is current; then there are no definitions to colour.
    if (!RunBinding<VisDefList>::isBound()) {
        return;
    }
    // Only the built-in definitions: a model definition of the same name is not one of them.
    for (VisDef* definition = visDefList().head(); definition && definition->ownedByList == 0;
         definition = definition->next) {
        auto* text = dynamic_cast<VisNumDefText*>(definition);
        if (!text) {
            continue;
        }
        if (isOneOf(text->name, deskBcFaces) ||
            (setting == ProjectFaceColor::Bkcol && isOneOf(text->name, bkcolOnlyFaces))) {
            text->setFaceColor(color);
        }
    }
}
