#pragma once

// The small drawing toolkit that every surface object shares: the standard pens, the turning
// of the points of turning pictures, the font codes that the model's font
// texts become (in target records and for the display library), the raised, sunken and
// etched frames and the radio circle, and the holder of the pixels under a moving picture.
// The drawing set-up, text drawing and colour keywords are operations of VisObj.

#include "platform/DcTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Bitmap;
class Dc;
} // namespace platform

// The colours of the frames and of the standard pens (0x00BBGGRR).
namespace stdcolour {
constexpr platform::Color black = 0x000000;
constexpr platform::Color white = 0xFFFFFF;
constexpr platform::Color bgray = 0xE0E0E0;
constexpr platform::Color dgray = 0x7F7F7F;
constexpr platform::Color lgray = 0xC0C0C0;
constexpr platform::Color lblue = 0xFF0000;
constexpr platform::Color yellow = 0x00FFFF;
constexpr platform::Color lred = 0x0000FF;
constexpr platform::Color magenta = 0x7F007F;
} // namespace stdcolour

// The nine shared solid pens of width 1.
enum class StdPen { Black, White, BGray, DGray, LGray, LBlue, Yellow, LRed, Magenta };
const platform::Pen& standardPen(StdPen pen);

// The point turned by the drawing angle a (radians): x' = x cos a - y sin a,
// y' = x sin a + y cos a, truncated to integers.
platform::Point rotatePoint(platform::Point point, double angle);

// --- Font codes ---------------------------------------------------------------------------------

// Style bits of a Windows font text.
namespace fontstyle {
constexpr int32_t bold = 1;
constexpr int32_t italic = 2;
constexpr int32_t underline = 4;
} // namespace fontstyle

// The code of a font text: a Windows face word (or a custom font of the embedded display)
// with size and style letters, a cell size "WxH", a proportional font "Np", "uni", or a number.
// Reports "unknown font (%s)" and "Font-Size/Spec(%s) too big or negative" where the
// font text is not understood.
uint16_t getFontCode(std::string_view fontText);
// The UTF-16 font text narrowed to the code page first.
uint16_t getFontCodeW(std::u16string_view fontText);
// The code of a Windows font text, with its face name, size and style bits.
int32_t windowsFontCode(std::u16string_view fontText, std::string& face, int32_t& size, int32_t& style);

// --- Frames -------------------------------------------------------------------------------------

// (x, y) is the lower left corner. Style 0 raised, 1 sunken, 2 etched; other styles draw nothing.
void draw3DFrame(platform::Dc& dc, int32_t x, int32_t y, int32_t width, int32_t height, int style);
// Styles 0 and 1 draw the same sunken radio circle; other styles nothing.
void draw3DCircle(platform::Dc& dc, int32_t centreX, int32_t centreY, int32_t radiusX, int32_t radiusY, int style);

// The pixels under a rectangle of a context, kept to be put back.
class SaveUnderBitmap {
public:
    SaveUnderBitmap();
    ~SaveUnderBitmap();
    SaveUnderBitmap(const SaveUnderBitmap&) = delete;
    SaveUnderBitmap& operator=(const SaveUnderBitmap&) = delete;

    // Drops what was kept before and keeps the pixels of the rectangle (logical units).
    void save(platform::Dc& dc, const platform::Rect& rect);
    // Puts the kept pixels back; nothing when none are kept.
    void restore(platform::Dc& dc);
    bool holds() const { return bitmap_ != nullptr; }

private:
    std::unique_ptr<platform::Bitmap> bitmap_;
    platform::Rect rect_;
};
