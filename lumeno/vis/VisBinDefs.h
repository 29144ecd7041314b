#pragma once

// The definitions that show a value with pictures or buttons: one picture out of a list
// (VISBINICON), radio buttons (built in only), a picture moved along a line (VISLINE) or turned
// about the field's position (VISROT). Pictures are found by name when the attribute is read.

#include "lumeno/vis/VisDef.h"

#include <array>
#include <cstdint>
#include <string_view>

class VisPict;

class VisBinDefIcon : public VisElemDef {
public:
    // Room for state pictures; the check allows fewer.
    static constexpr std::size_t imageSlots = 250;

    VisBinDefIcon() : VisElemDef("", 1) {}

    int usesImages() override { return 1; }
    int getKind() override { return 4; }

    // ID, BKImg, DelImg, count, ImgList; other names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value);

    VisPict* bkImage = nullptr;
    VisPict* delImage = nullptr;
    // In list order; unused slots null.
    std::array<VisPict*, imageSlots> images{};
    int32_t imageCount = 0;
};

class VisBinDefRadio : public VisElemDef {
public:
    VisBinDefRadio(std::string_view name, int32_t buttonSize) : VisElemDef(name, 0), buttonSize(buttonSize) {}

    // The diameter of a button in pixels.
    int32_t buttonSize;
};

class VisDefLine : public VisElemDef {
public:
    VisDefLine() : VisDefLine(36) {}

    int getKind() override { return kindChar; }

    // ID, BKImg, RotLinImg; other names are ignored. Answers 0.
    int setAttr(std::string_view name, std::string_view value);

    // '$' for a moving picture, '%' for a turning one; the element field's record carries it.
    int16_t kindChar;
    VisPict* bkImage = nullptr;
    VisPict* movingImage = nullptr;

protected:
    explicit VisDefLine(int16_t kindChar) : VisElemDef("", 1), kindChar(kindChar) {}
};

class VisDefRot : public VisDefLine {
public:
    VisDefRot() : VisDefLine(37) {}
};
