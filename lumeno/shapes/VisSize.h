#pragma once

// A placed picture (model keyword IPIC, type 4): a picture definition drawn at a position, zoomed
// and turned. It finds its picture by name when the model is checked.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisPict;

class VisSize : public VisObj {
public:
    static constexpr std::size_t maxIdLength = 99;

    VisSize() = default;
    // Refers to the same picture definition as `source`.
    VisSize(const VisSize& source);

    // "ID", "XPos", "YPos" (coordinates), "Zoom", "Rot".
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void markUsed() override;
    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    void check() override;
    int16_t getType() const override { return VisType::Size; }
    platform::Rect getRect(const ViewState& view) override;
    void checkSurfaceKind(Surface* surface) override;

    // Finds the picture named by the ID when none is bound yet (message 2 when unknown).
    VisPict* bindPicture();
    VisPict* getPicture() const { return picture_; }

    std::string id;
    int32_t xPos = 0;
    int32_t yPos = 0;
    // The positions as written, before encoding.
    int32_t rawX = 0;
    int32_t rawY = 0;
    int32_t zoom = 100;

private:
    VisPict* picture_ = nullptr;
};
