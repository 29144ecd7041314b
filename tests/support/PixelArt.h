#pragma once

// Pixels of a bitmap as rows of characters, so that a test can state a drawing as a picture:
// '.' white, '#' black, and letters for the colours the test names.

#include "platform/Bitmap.h"

#include <map>
#include <string>
#include <vector>

namespace pixelart {

using Palette = std::map<platform::Color, char>;

inline std::vector<std::string> rows(const platform::Bitmap& bitmap, const platform::Rect& area,
                                     const Palette& extra = {}) {
    Palette palette{{platform::rgb(255, 255, 255), '.'}, {platform::rgb(0, 0, 0), '#'}};
    for (const auto& [color, letter] : extra) {
        palette[color] = letter;
    }
    std::vector<std::string> out;
    for (int y = area.top; y < area.bottom; ++y) {
        std::string row;
        for (int x = area.left; x < area.right; ++x) {
            const auto found = palette.find(platform::colorOf(bitmap.pixel(x, y)));
            row += found == palette.end() ? '?' : found->second;
        }
        out.push_back(row);
    }
    return out;
}

// A white bitmap of the given size.
inline platform::Bitmap whiteBitmap(int width, int height) {
    platform::Bitmap bitmap = platform::Bitmap::create(width, height).bitmap;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.setPixel(x, y, 0xFFFFFFFF);
        }
    }
    return bitmap;
}

// The smallest rectangle holding every pixel that is not white; empty when there is none.
inline platform::Rect inkBox(const platform::Bitmap& bitmap) {
    platform::Rect box{bitmap.width(), bitmap.height(), 0, 0};
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if ((bitmap.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box.isEmpty() ? platform::Rect{} : box;
}

inline int countColor(const platform::Bitmap& bitmap, const platform::Rect& area, platform::Color color) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += platform::colorOf(bitmap.pixel(x, y)) == color ? 1 : 0;
        }
    }
    return count;
}

} // namespace pixelart
