#pragma once

// The display options of the surface objects that show element values (element fields and charts),
// read from a model's option text of two-letter keys with values ("MD=7 JH=R SV=80,20"). The
// display definitions and the charts read the fields; only setDefaults, copyFrom and parse (and a
// print surface's triple-height mode bit) write them.

#include <array>
#include <cstdint>
#include <string_view>

class VisFormat {
public:
    // The number of curve colours of a chart.
    static constexpr std::size_t colorTableSize = 15;
    // The mode bit that triples font heights (print surfaces).
    static constexpr int32_t bigModeBit = 0x1000;

    VisFormat() { setDefaults(); }

    void setDefaults();
    void copyFrom(const VisFormat& other);
    // Reads the option text into the fields; fields the text does not name keep their values.
    // Unknown keys are reported under `context`, a PD without two numbers under the current
    // context path; parsing goes on after either.
    void parse(std::string_view text, std::string_view context);

    bool operator==(const VisFormat& other) const = default;

    // In the order of the option keys: SV, PD, PA, PS, PU, NS, NG.
    int32_t sizeWidth;
    int32_t sizeHeight;
    int32_t descX;
    int32_t descY;
    int32_t valueTextX;
    int32_t valueTextY;
    int32_t scaleX;
    int32_t scaleY;
    int32_t unitX;
    int32_t unitY;
    int32_t scaleDivisions1;
    int32_t scaleDivisions2;
    int32_t grid1;
    int32_t grid2;
    // MD, ME (hexadecimal in the text).
    int32_t modeBits;
    int32_t editMode;
    // NL, NC.
    int32_t lineCount;
    int32_t charLimit;
    // DI: 1 horizontal, 0 vertical, -1 not given.
    int16_t direction;
    // HD.
    int16_t hexadecimal;
    // MB (hexadecimal in the text).
    int32_t bitMask;
    // SM.
    int32_t specialMode;
    // JH: the anchor's character code, and whether the value began with 'R' or 'r'.
    int32_t anchor;
    int32_t rightAligned;
    // SN.
    int32_t showName;
    // CL.
    char cutChar;
    // DL, PL.
    int16_t descLength;
    int16_t accessLevel;
    // YS.
    int32_t valueAxisX;
    // LG.
    uint8_t labelByNumber;
    // BO.
    int16_t rowOffset;
    // CT, BK: Windows colour values (red in the low byte); -1 for a name that has no colour.
    std::array<int32_t, colorTableSize> colorTable;
    int32_t bkColor;
};
