#pragma once

// What the tests of the surface objects share: a white picture with the views' mapping, records
// as hexadecimal text, a code writer of a chosen target layout and a Java writer that records.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace visobjtest {

using platform::Color;

// The bytes as "0a 00 ff ...".
inline std::string hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        if (!out.empty()) {
            out += ' ';
        }
        out += digits;
    }
    return out;
}

// A white picture with the views' mapping: one logical unit a pixel, y up, so that with the window
// origin at (0, 0) the point (x, y) is the pixel (x, -y).
struct Canvas {
    explicit Canvas(int width = 260, int height = 260) : bitmap(pixelart::whiteBitmap(width, height)), dc(bitmap) {
        dc.setMapMode(platform::MapMode::Isotropic);
        dc.setWindowExt(100, 100);
        dc.setViewportExt(100, -100);
        dc.setWindowOrg(0, 0);
    }
    Color at(int x, int y) const { return platform::colorOf(bitmap.pixel(x, y)); }
    // Whether a pixel within `reach` of (x, y) has the colour.
    bool near(int x, int y, Color colour, int reach = 2) const {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = x + dx;
                const int py = y + dy;
                if (px >= 0 && py >= 0 && px < bitmap.width() && py < bitmap.height() && at(px, py) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    bool allWhite() const {
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (at(x, y) != platform::rgb(255, 255, 255)) {
                    return false;
                }
            }
        }
        return true;
    }

    platform::Bitmap bitmap;
    platform::Dc dc;
};

struct Layout {
    const char* name;
    int16_t byteOrder;
    uint8_t longLinks;
};
inline constexpr Layout shortLittle{"16-bit links", 1, 0};
inline constexpr Layout longLittle{"32-bit links", 1, 1};
inline constexpr Layout shortBig{"MF=1", 2, 0};
inline constexpr Layout longBig{"MF=1, 32-bit links", 2, 1};

// A writer of the run's layout whose next record links to block 2: two blocks stand before it.
inline std::unique_ptr<CodeWriter> writerAfterTwoBlocks(const Layout& layout) {
    systemSettings().byteOrder = layout.byteOrder;
    systemSettings().ulong4Offsets = layout.longLinks;
    CodeWriter::Format format;
    format.longLinks = layout.longLinks != 0;
    format.bigEndian = layout.byteOrder == 2;
    auto writer = std::make_unique<CodeWriter>(format);
    for (int i = 0; i < 2; ++i) {
        writer->writeCtrBinData(std::string("\xAA\xAA\xAA\xAA", 4));
        writer->writeDocBinData(std::string("\xAA\xAA\xAA\xAA", 4));
    }
    return writer;
}

// Embedded displays with these ExpBmp values, the oldest first.
inline void registerDisplays(const std::vector<int32_t>& expBmpValues) {
    for (const int32_t expBmp : expBmpValues) {
        EmbDisplay display;
        display.expBmp = expBmp;
        registerEmbDisplay(display);
    }
}

inline std::string writtenAfterTwoBlocks(const CodeWriter& writer) {
    return hex(writer.ctrBinData().bytes().substr(8));
}

// Keeps every entry as a line.
class RecordingJava : public JavaExport {
public:
    void addRect(int32_t x, int32_t y, int32_t colour, int32_t width, int32_t height, int32_t fillMode) override {
        add("rect", {x, y, colour, width, height, fillMode});
    }
    void addArc(int32_t x, int32_t y, int32_t colour, int32_t rx, int32_t ry, int32_t from, int32_t to) override {
        add("arc", {x, y, colour, rx, ry, from, to});
    }
    void addCircle(int32_t x, int32_t y, int32_t colour, int32_t rx, int32_t ry, int32_t from, int32_t to) override {
        add("circle", {x, y, colour, rx, ry, from, to});
    }
    void addBitmapPart(std::string_view fileName, int32_t x, int32_t y) override {
        entries.push_back("bitmap " + std::string(fileName) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void addPicture(std::string_view name, std::string_view lastObject) override {
        entries.push_back("picture " + std::string(name) + " " + std::string(lastObject));
        last = name.empty() ? "pict" : std::string(name);
    }
    void setLastObject(std::string_view expression) override { last = expression; }
    std::string getLastObject() const override { return last; }

    std::vector<std::string> entries;
    std::string last = "null";

private:
    void add(const char* kind, std::initializer_list<int32_t> values) {
        std::string entry = kind;
        for (const int32_t value : values) {
            entry += " " + std::to_string(value);
        }
        entries.push_back(entry);
        last = "p";
    }
};

} // namespace visobjtest
