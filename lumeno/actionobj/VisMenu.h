#pragma once

// A scrollable menu on a controller display: the menu begin (model keyword MENU, type 18) holds
// the menu's window, cursor, font and colours; the menu's items follow it in the chain, and the
// menu end (type 19), which the reader appends, closes it. The PC neither draws nor operates a
// menu; it is checked and compiled.

#include "lumeno/surface/VisObj.h"

#include <cstdint>
#include <string_view>

class VisMenuBegin : public VisObj {
public:
    static constexpr const char* keyword = "MENU";
    // The cursor bit that asks for a scroll bar; the mode is in the low byte.
    static constexpr int16_t scrollBarBit = 0x2000;

    VisMenuBegin() = default;
    VisMenuBegin(const VisMenuBegin& source);

    // "xloben", "yloben", "xrunten", "yrunten" (numbers that admit the coordinate suffixes; the y
    // values are checked against each other as far as they are read), "cursor" (decimal, or
    // hexadecimal when it holds an "x"), "DID", "FontSpec", "Color", "ColorBk"; other names are
    // ignored.
    void setAttr(std::string_view name, std::string_view value);

    void emitC(CodeWriter* writer) override;
    VisObj* findMenuBegin() override { return this; }
    void check() override;
    // The items up to the menu end; the menu begin itself does not count.
    int16_t countMenuItems(int16_t inMenu) override;
    int16_t getType() const override { return VisType::MenuBegin; }
    void checkSurfaceKind(Surface* surface) override;

    int16_t upperY = 0;
    int16_t lowerY = -8;
    int16_t upperX = 0;
    int16_t lowerX = 60;
    int16_t cursor = 0;
    int16_t fontCode = 8;
    uint8_t textColour = 0;
    uint8_t backgroundColour = 255;
};

class VisMenuEnd : public VisObj {
public:
    VisMenuEnd() = default;
    VisMenuEnd(const VisMenuEnd& source);

    void emitC(CodeWriter* writer) override;
    // Ends the count of the items: nothing after the menu belongs to it.
    int16_t countMenuItems(int16_t inMenu) override;
    int16_t getType() const override { return VisType::MenuEnd; }
};
