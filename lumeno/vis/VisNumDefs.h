#pragma once

// The definitions that show a value as a number or a measure: as text (VNText..., VNDialog01,
// VNList01, VNComboBox01), as a bar (VNBar..., VNProgBar01, VNSlider01) and as a pointer in a
// circle (VNRotation01). They exist only as built-in definitions.

#include "lumeno/vis/VisDef.h"

#include <cstdint>
#include <string_view>

// The system's button-face colour, the face colour of a text definition until the project gives one.
inline constexpr int32_t systemButtonFaceColor = 0xF0F0F0;

class VisNumDefText : public VisElemDef {
public:
    VisNumDefText(std::string_view name, int32_t fontSize, int32_t textColor, int32_t operableBkColor,
                  int32_t alarmTextColor, int32_t alarmBkColor);

    int getKind() override { return 2; }

    void setFaceColor(int32_t color) { faceColor = color; }

    int32_t textColor;
    int32_t alarmTextColor;
    // The background of an operable field inside all limits.
    int32_t operableBkColor;
    // The background of a field that cannot be operated, inside all limits.
    int32_t faceColor = systemButtonFaceColor;
    int32_t alarmBkColor;
    // The font height in pixels when the field gives none.
    int32_t fontSize;
};

class VisNumDefBar : public VisElemDef {
public:
    VisNumDefBar(std::string_view name, int32_t scaleFontSize, int32_t barColor, int32_t bkColor, int32_t alarmBarColor,
                 int32_t alarmBkColor, int32_t scaleColor);

    int getKind() override { return 1; }

    int32_t barColor;
    int32_t alarmBarColor;
    int32_t bkColor;
    int32_t alarmBkColor;
    int32_t scaleColor;
    int32_t scaleFontSize;
};

class VisNumDefRot : public VisElemDef {
public:
    explicit VisNumDefRot(std::string_view name) : VisElemDef(name, 0) {}

    int getKind() override { return 3; }
};

// Which project colour is read: the SYSTEMDEF colour BKCOL or the Desk setting BC. Each becomes
// the face colour of its own set of built-in text definitions.
enum class ProjectFaceColor { Bkcol, DeskBc };
void setProjectFaceColor(ProjectFaceColor setting, int32_t color);
