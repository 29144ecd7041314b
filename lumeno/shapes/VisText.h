#pragma once

// A fixed text (model keyword TEXT, type 5): a text key translated by the language store, with
// "$DM" and "$DS" standing for the descriptions of the module and surface the view draws, a font,
// colours, horizontal alignment and rotation by quarter turns.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisText : public VisObj {
public:
    static constexpr std::size_t maxKeyLength = 249;

    VisText() = default;
    // At a position as given (not encoded), the 8-bit text widened and translated.
    VisText(int32_t x, int32_t y, std::string_view text, int32_t fontCode, std::string colour);
    VisText(const VisText& source);

    // "PosX", "PosY" (coordinates), "Text", "FontSize", "FontSpec", "Color", "ColorBk", "HAlign",
    // "Rot"; the values as the model holds them.
    void setAttr(std::string_view name, std::u16string_view value, bool controllerForm);
    // After the last attribute: the code of FontSpec followed by FontSize.
    void takeFontCode();

    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    int usesModuleName() override;
    int usesSurfaceName() override;
    void check() override;
    int16_t getType() const override { return VisType::Text; }
    platform::Rect getRect(const ViewState& view) override;
    void checkSurfaceKind(Surface* surface) override;

    // The text key with its placeholders replaced until none is left.
    std::u16string replacePlaceholders(const ViewState& view) const;

    int32_t posX = 0;
    int32_t posY = 0;
    // 0 left, 1 right, 2 centred on the position.
    int32_t hAlign = 0;
    int32_t fontCode = 0;
    std::u16string fontSize;
    std::u16string fontSpec;
    std::string color = "GLOBAL";
    std::string colorBk = "GLOBALBK";
    // The positions as written, before encoding.
    int32_t rawX = 0;
    int32_t rawY = 0;
    // As shown: translated, placeholders replaced when drawn.
    std::u16string displayText;
    // As written, character codes replaced, untranslated.
    std::u16string textKey;
    // The character height of the last drawing on a device context; 0 until drawn. The model
    // export tells it.
    int32_t drawnFontSize = 0;
};
