#pragma once

// The definitions that show a value as a number or a measure: as text (VNText..., VNDialog01,
// VNList01, VNComboBox01), as a bar (VNBar..., VNProgBar01, VNSlider01) and as a pointer in a
// circle (VNRotation01). They exist only as built-in definitions.

#include "lumeno/fields/VisDef.h"

#include <cstdint>
#include <string_view>

// The system's button-face colour, the face colour of a text definition until the project gives one.
inline constexpr int32_t systemButtonFaceColor = 0xF0F0F0;

class VisNumDefText : public VisElemDef {
public:
    VisNumDefText(std::string_view name, int32_t fontSize, int32_t textColor, int32_t operableBkColor,
                  int32_t alarmTextColor, int32_t alarmBkColor);

    // What the layout of a field measures; drawStatic stores it in the field.
    struct Layout {
        // The font height used for sizing (tripled in big mode).
        int32_t fontHeight = 0;
        int32_t valueWidth = 0;
        int32_t lineHeight = 0;
        int32_t lines = 1;
        int32_t unitWidth = 0;
        int32_t unitHeight = 0;
        int32_t descWidth = 0;
        int32_t descHeight = 0;
        int32_t totalWidth = 0;
        // The description's x offset once the anchor and the rotation moved it.
        int32_t descOffset = 0;
        // The same as the anchor left it, before a rotation moved it.
        int32_t anchoredDescOffset = 0;
        // The value rectangle (left, top, right, bottom).
        platform::Rect value{0, 0, 0, -1};
        // Whether the sample was cut after NC characters.
        bool cut = false;
    };

    int getKind() override { return 2; }
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext& ctx, VisElem* field, int operable) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    std::optional<platform::Rect> bareValueArea(const DrawContext& ctx, VisElem& field) override;
    void emitJava(JavaExport* java, VisElem* field) override;
    void checkElemField(VisElem* field) override;
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;

    // Measures the field as drawStatic lays it out; `dc` measures the texts. Also moves the
    // field's PD y for the rotations that turn the description.
    Layout layout(const ViewState& view, platform::Dc& dc, VisElem* field);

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
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext& ctx, VisElem* field, int operable) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    void checkElemField(VisElem* field) override;
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;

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
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext&, VisElem*, int) override {}
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    void checkElemField(VisElem*) override {}
    void onClick(const ViewState&, VisElem*, int32_t, int32_t, int, int32_t) override {}
};

// Which project colour is read: the SYSTEMDEF colour BKCOL or the Desk setting BC. Each becomes
// the face colour of its own set of built-in text definitions.
enum class ProjectFaceColor { Bkcol, DeskBc };
void setProjectFaceColor(ProjectFaceColor setting, int32_t color);
