// The controller pictures, saved areas and the documentation picture of an emulated display.

#include "pagora/display/CtrBitmapStore.h"
#include "pagora/display/EmuDisplay.h"
#include "pagora/display/PagoraLibrary.h"

#include <algorithm>
#include <cmath>

using platform::Bitmap;
using platform::Color;
using platform::Dc;

namespace {

// The value of pi that turned controller pictures have always been computed with.
constexpr double pictureTurnPi = 3.1415927;

constexpr char16_t pictureContext[] = u"Bitmap";

} // namespace

// The result holds pointers into the library's palettes, so callers fetch it afresh for each
// picture while they hold the drawing lock.
CtrPictureColours EmuDisplay::pictureColours() {
    const PagoraPalettes& palettes = library_.palettes();
    return {background_, foreground_, &palettes.file16, &palettes.colours};
}

void EmuDisplay::drawPicture(int16_t x, int16_t y, const CtrPicture& picture, int32_t transparent) {
    const std::lock_guard serial(drawLock_);
    const CtrPictureColours colours = pictureColours();
    takeBusy();
    int32_t row = y;
    // Rows count downwards as negative numbers, so subtracting moves the picture down past the
    // band. With a limit of -200 and 20 oversize rows, y = -210 becomes -230 and the top lands on
    // 230, while y = -190 stays.
    if (docOversize_ != 0 && oversizeRows_ > 0 && row <= oversizeLimit_) {
        row -= oversizeRows_;
    }
    int32_t left = x;
    int32_t top = -row;
    int32_t width = picture.width;
    int32_t height = picture.height;
    if (outOfDisplay_ == 0) {
        warningShown_ = 0;
    }
    const int32_t rows = height_ + oversizeRows_;
    if (left < 0 || left + width > width_ || top < 0 || top + height > rows) {
        // The first violation keeps its context; later ones leave it alone until the flag is
        // cleared.
        if (outOfDisplay_ == 0) {
            outOfDisplay_ = 1;
            outOfDisplayContext_ = pictureContext;
        }
        // Left and top shift the whole picture instead of cutting it: at x = -5 a 20 pixel wide
        // picture starts at 0 with its full width. On the right it is cut: at x = 310 on a 320
        // pixel display, 10 columns remain. A picture wholly beyond that edge gets a width of zero
        // or less, and the loops draw nothing.
        left = std::max(left, 0);
        top = std::max(top, 0);
        width = std::min(width, width_ - left);
        height = std::min(height, rows - top);
    }
    for (int32_t i = 0; i < width; ++i) {
        for (int32_t j = 0; j < height; ++j) {
            const Color colour = picture.colour(i, j, colours);
            // -1 is tested before the cast, so that "none" is not compared as a colour.
            if (transparent == -1 || colour != static_cast<Color>(transparent)) {
                writePixel(left + i, top + j, colour);
            }
        }
    }
    releaseBusy();
}

void EmuDisplay::drawPictureRotated(int16_t x, int16_t y, int16_t cx, int16_t cy, const CtrPicture& picture,
                                    int32_t angle, int32_t transparent) {
    const std::lock_guard serial(drawLock_);
    // Both early returns come before takeBusy(), so there is no busy flag to give back.
    if (picture.width == 0 || picture.height == 0) {
        return;
    }
    platform::BitmapResult made = Bitmap::create(picture.width, picture.height);
    if (!made.ok()) {
        return;
    }
    const CtrPictureColours colours = pictureColours();
    for (int32_t j = 0; j < picture.height; ++j) {
        for (int32_t i = 0; i < picture.width; ++i) {
            made.bitmap.setPixel(i, j, platform::pixelOf(picture.colour(i, j, colours)));
        }
    }
    // Integer division drops the fraction towards zero: 45999 turns by 45 degrees, -1500 by -1.
    const int32_t degrees = angle / 1000;
    const double phi = pictureTurnPi * degrees / 180.0;
    takeBusy();
    int32_t row = y;
    if (docOversize_ != 0 && oversizeRows_ > 0 && row <= oversizeLimit_) {
        row -= oversizeRows_;
    }
    const int32_t origin = margin_ * 2;
    Dc& dc = *drawing_.dc;
    // The surface's Dc outlives this call, so the turn has to be undone by restoreDc() or later
    // drawing would be turned too.
    const int saved = dc.saveDc();
    dc.setGraphicsMode(platform::GraphicsMode::Advanced);
    // The content origin goes into the shift, not into the turned offset, so that a framed
    // display turns about the same point of its content as one without a frame.
    dc.setWorldTransform({std::cos(phi), std::sin(phi), -std::sin(phi), std::cos(phi), static_cast<double>(cx + origin),
                          static_cast<double>(-cy + origin)});
    Dc source(made.bitmap);
    // Offsets from the turning point, which the transform places at the origin. With x = 100 and
    // cx = 110, left is -10, and the shift by cx brings an unturned picture back to 100.
    const int32_t left = x - cx;
    const int32_t top = -row + cy;
    if (transparent != -1) {
        dc.transparentBlt(left, top, picture.width, picture.height, source, 0, 0, picture.width, picture.height,
                          static_cast<Color>(transparent));
    } else {
        dc.bitBlt(left, top, picture.width, picture.height, source, 0, 0);
    }
    dc.restoreDc(saved);
    releaseBusy();
}

void EmuDisplay::initAreas(uint8_t count) {
    const std::lock_guard serial(drawLock_);
    // Resizing alone would keep the pictures in slots that already exist.
    areas_.clear();
    areas_.resize(count);
}

std::size_t EmuDisplay::areaCount() {
    const std::lock_guard serial(drawLock_);
    return areas_.size();
}

void EmuDisplay::saveArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t slot) {
    const std::lock_guard serial(drawLock_);
    if (slot >= areas_.size()) {
        return;
    }
    const int32_t origin = margin_ * 2;
    AreaSlot& area = areas_[slot];
    // Emptied first, so that when no bitmap can be created restoreArea() skips the slot instead of
    // putting back an older picture.
    area.picture = Bitmap();
    area.x = static_cast<int16_t>(x + origin);
    // y and h come in negative for downwards: y = -40 and h = -30 give row 40 plus the origin and
    // a height of 30.
    area.y = static_cast<int16_t>(-y + origin);
    area.width = w;
    area.height = static_cast<int16_t>(-h);
    platform::BitmapResult made = Bitmap::create(area.width, area.height);
    if (!made.ok()) {
        return;
    }
    Dc to(made.bitmap);
    to.bitBlt(0, 0, area.width, area.height, *drawing_.dc, area.x, area.y);
    area.picture = std::move(made.bitmap);
}

void EmuDisplay::restoreArea(uint8_t slot) {
    const std::lock_guard serial(drawLock_);
    // The picture stays in its slot afterwards, so the same area can be put back repeatedly.
    if (slot >= areas_.size() || areas_[slot].picture.isEmpty()) {
        return;
    }
    AreaSlot& area = areas_[slot];
    takeBusy();
    Dc from(area.picture);
    drawing_.dc->bitBlt(area.x, area.y, area.width, area.height, from, 0, 0);
    // What was put back must reach the window like any other drawing, or a closed pop-up would
    // stay on the screen until the next drawing step.
    releaseBusy();
}

Bitmap EmuDisplay::documentationPicture() {
    const std::lock_guard serial(drawLock_);
    // Limited to the surface's own size, so the row copies below stay inside both bitmaps.
    const int32_t width = std::min(frameWidth_, drawing_.bitmap.width());
    const int32_t height =
        std::min<int32_t>(frameHeight_ + std::max<int16_t>(oversizeRows_, 0), drawing_.bitmap.height());
    platform::BitmapResult made = Bitmap::create(width, height);
    if (!made.ok()) {
        return {};
    }
    takeBusy();
    for (int32_t r = 0; r < height; ++r) {
        std::copy(drawing_.bitmap.row(r), drawing_.bitmap.row(r) + width, made.bitmap.row(r));
    }
    // The surface was only read, so the window has nothing new to copy and a synchronous display
    // need not wait.
    releaseBusy(false, false);
    // The bitmap is a member of a local, which a plain return would copy, not move.
    return std::move(made.bitmap);
}
