#pragma once

// The definitions that show a value with pictures or buttons: one picture out of a list
// (VISBINICON), radio buttons (built in only), a picture moved along a line (VISLINE) or turned
// about the field's position (VISROT). Pictures are found by name when the attribute is read.

#include "lumeno/fields/VisDef.h"

#include <array>
#include <cstdint>
#include <string_view>

class VisPict;

class VisBinDefIcon : public VisElemDef {
public:
    // Room for state pictures; the check allows fewer.
    static constexpr std::size_t imageSlots = 250;
    // The state pictures a field may show and a record holds.
    static constexpr int32_t maxImages = 40;

    VisBinDefIcon() : VisElemDef("", 1) {}

    int usesImages() override { return 1; }
    int getKind() override { return 4; }

    // ID, BKImg, DelImg, count, ImgList; other names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value);

    void check() override;
    void markUsed() override;
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext& ctx, VisElem* field, int operable) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    // Where the deletion and state pictures reach: a state picture larger than the deletion
    // picture would leave its rest behind when the next state, or no value, comes.
    std::optional<platform::Rect> bareValueArea(const DrawContext& ctx, VisElem& field) override;
    int32_t emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* java, VisElem* field) override;
    // Steps the element to its next state that the field's mask allows, or toggles the masked bit.
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;

    // The index of the state picture for the element's shown state under the field's mask (not
    // yet limited to the pictures there are); `noPicture` for a selection without value.
    static int32_t pictureIndex(VisElem* field);
    static constexpr int32_t noPicture = -1;

    VisPict* bkImage = nullptr;
    VisPict* delImage = nullptr;
    // In list order; unused slots null.
    std::array<VisPict*, imageSlots> images{};
    int32_t imageCount = 0;
};

class VisBinDefRadio : public VisElemDef {
public:
    VisBinDefRadio(std::string_view name, int32_t buttonSize) : VisElemDef(name, 0), buttonSize(buttonSize) {}

    // Lays out the grid into the field and answers the area of the buttons.
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext& ctx, VisElem* field, int operable) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;

    // The centre of entry `index` in the field's grid.
    static platform::Point buttonCentre(const VisElem& field, int32_t index);

    // The diameter of a button in pixels.
    int32_t buttonSize;
};

class VisDefLine : public VisElemDef {
public:
    VisDefLine() : VisDefLine(36) {}

    int getKind() override { return kindChar; }

    // ID, BKImg, RotLinImg; other names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value);

    void check() override;
    void markUsed() override;
    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawStatic(const DrawContext& ctx, VisElem* field, int operable) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    int32_t emitC(CodeWriter* writer) override;
    void checkElemField(VisElem* field) override;
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;

    // '$' for a moving picture, '%' for a turning one; the element field's record carries it.
    int16_t kindChar;
    VisPict* bkImage = nullptr;
    VisPict* movingImage = nullptr;

protected:
    explicit VisDefLine(int16_t kindChar) : VisElemDef("", 1), kindChar(kindChar) {}

    // Sets the element to `value` and, unless it is local, sends it to the controller.
    static void takeValue(VisElem* field, double value);
};

class VisDefRot : public VisDefLine {
public:
    VisDefRot() : VisDefLine(37) {}

    platform::Rect getRect(const ViewState& view, VisElem* field) override;
    void drawValue(const DrawContext& ctx, VisElem* field, int operable) override;
    void checkElemField(VisElem* field) override;
    void onClick(const ViewState& view, VisElem* field, int32_t x, int32_t y, int event, int32_t mask) override;
};
