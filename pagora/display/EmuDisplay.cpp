/*
 * Emulates a device display as a bitmap that drawing calls paint and a window copies, with rings
 * for keys and touches. Drawing calls take drawLock_, then the busy flag, paint drawing_ (many of
 * them also the background layer while layer_ is 0) and release the flag; update copies drawing_
 * to the window between such steps. Methods call one another with drawLock_ held, so that lock has
 * to allow re-entry, while the busy flag does not. Text, lines and the cursor take y as negative
 * downwards, the other shapes as positive downwards. Keys and touches use queueLock_ and not
 * drawLock_, so input does not wait for drawing.
 */
#include "pagora/display/EmuDisplay.h"

#include "fundel/Fundel.h"
#include "pagora/ModelSettings.h"
#include "pagora/display/BitmapFont.h"
#include "pagora/display/PagoraLibrary.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

using platform::Brush;
using platform::Color;
using platform::Dc;
using platform::Pen;
using platform::rgb;

namespace {

// Stands in both cursor fields while no cursor is shown; eraseCursor returns at once when it finds
// it there.
constexpr int16_t noCursor = 30000;

Pen geometricPen(platform::PenStyle style, int32_t width, Color colour) {
    return Pen{style, width, colour, true};
}

// A side of zero or less becomes 1, so a request for 0 x 64 asks for a 1 x 64 bitmap.
platform::Bitmap makeSurface(int32_t width, int32_t height) {
    platform::BitmapResult made = platform::Bitmap::create(std::max(width, 1), std::max(height, 1));
    return std::move(made.bitmap);
}

} // namespace

// Negative colours in the request select the defaults. The frame picture is loaded first, because
// its size decides the margin and the size of both surfaces, and its centre may decide the
// background that the closing clearAll paints.
EmuDisplay::EmuDisplay(PagoraLibrary& library, const EmuDisplayRequest& request)
    : library_(library), number_(request.number), width_(request.width), height_(request.height), zoom_(request.zoom),
      orientation_(request.orientation), depth_(request.depth), synchronous_(request.synchronous),
      background_(request.background >= 0 ? static_cast<Color>(request.background) : rgb(200, 255, 0)),
      foreground_(request.foreground >= 0 ? static_cast<Color>(request.foreground) : rgb(0, 0, 0)),
      cursorWidth_(request.cellFlag != 0 ? 6 : 5), cursorHeight_(request.cellFlag != 0 ? 8 : 7) {
    currentFont_ = library_.fonts.forCode(1);
    library_.palettes();
    if (request.frameFlag != 0) {
        const platform::ResolvedPath path =
            platform::resolveIn(FDgetProjectFolder(), platform::windows1252ToUtf8(request.frameName), false);
        platform::BitmapResult loaded = platform::Bitmap::load(path.path);
        if (!path.path.empty() && loaded.ok()) {
            framePicture_ = std::move(loaded.bitmap);
        } else {
            // A missing frame is only logged: framePicture_ stays empty and the display goes on
            // without a frame, at its own size.
            FDaddToLogFile("Bitmap f\xFCr den Displayrahmen der Doku nicht gefunden ( " + request.frameName + " )\r\n");
        }
    }
    if (!framePicture_.isEmpty()) {
        frameWidth_ = framePicture_.width();
        frameHeight_ = framePicture_.height();
        // The content starts at twice the margin, on both axes, so a quarter of the surplus width
        // centres it horizontally. A frame 200 wide around a display 160 wide gives (200 - 160) /
        // 4 = 10, so 20 pixels stay free on each side.
        margin_ = frameWidth_ > width_ ? (frameWidth_ - width_) / 4 : 0;
        if (request.background < 0) {
            // Without a requested background the colour in the middle of the frame picture is
            // taken, so that the content area painted over the frame matches it.
            background_ = platform::colorOf(framePicture_.pixel(frameWidth_ / 2, frameHeight_ / 2));
        }
    } else {
        frameWidth_ = width_;
        frameHeight_ = height_;
    }
    // A frame smaller than the content placed in it must not let the content run past the buffers.
    const int32_t origin = margin_ * 2;
    const int32_t surfaceWidth = std::max(frameWidth_, origin + width_);
    // The extra spareRows are what setOversize may use up later; the surfaces are not made anew
    // for it.
    const int32_t surfaceHeight = std::max(frameHeight_, origin + height_) + spareRows;
    drawing_.bitmap = makeSurface(surfaceWidth, surfaceHeight);
    // The context is made on the bitmap member after that has received its surface, since both
    // pixel access and context drawing must reach the same picture.
    drawing_.dc = std::make_unique<Dc>(drawing_.bitmap);
    // Both surfaces have the same size, so one bounds check and one set of coordinates serve for
    // both.
    backgroundLayer_.bitmap = makeSurface(surfaceWidth, surfaceHeight);
    backgroundLayer_.dc = std::make_unique<Dc>(backgroundLayer_.bitmap);
    clearAll(false);
}

EmuDisplay::~EmuDisplay() {
    // The rest of the list goes one display at a time, not by recursion.
    std::unique_ptr<EmuDisplay> rest = std::move(next);
    while (rest) {
        // The move empties the next pointer of the display before that display is deleted, so its
        // own destructor finds nothing left to walk.
        rest = std::move(rest->next);
    }
}

// --- Busy and changed --------------------------------------------------------------------------

void EmuDisplay::takeBusy() {
    // Waits until no step is running and then claims the flag. A second call on the same thread
    // before releaseBusy would wait for itself forever, so methods that call other drawing methods
    // must do so outside their own busy section.
    std::unique_lock lock(lock_);
    flagsChanged_.wait(lock, [this] { return !busy_; });
    busy_ = true;
}

// Ends a step. With markChanged false nothing is announced, which suits measuring and steps that
// another one completes. In synchronous mode the caller may then wait here until update has copied
// the picture; it still holds drawLock_ meanwhile, which works because update does not take that
// lock.
void EmuDisplay::releaseBusy(bool markChanged, bool synchronousWait) {
    std::unique_lock lock(lock_);
    if (markChanged) {
        changed_ = true;
    }
    busy_ = false;
    // Threads waiting for the flag and threads waiting for a copy share this condition, so all are
    // woken and each tests its own state.
    flagsChanged_.notify_all();
    // Waiting for a window that never copies, or on the window's own thread, would hang the run.
    if (!synchronous_ || !synchronousWait || !markChanged || !hasCopier_ || copier_ == std::this_thread::get_id()) {
        return;
    }
    // The wait is bounded by copyWait, and the flag keeps later timeouts of the same display out
    // of the log.
    if (!flagsChanged_.wait_for(lock, copyWait, [this] { return !changed_; }) && !copyWaitLogged_) {
        copyWaitLogged_ = true;
        FDaddToLogFile("Display " + std::to_string(number_) +
                       ": the window did not copy a drawing step within 2 s; drawing goes on\r\n");
    }
}

void EmuDisplay::update(Dc& dc, int32_t x, int32_t y, bool force) {
    std::unique_lock lock(lock_);
    // The calling thread is noted even when nothing is copied below, because releaseBusy only
    // waits once a copier is known, and not when it runs on that thread.
    hasCopier_ = true;
    copier_ = std::this_thread::get_id();
    if (!busy_ && !changed_ && !force) {
        return;
    }
    // A running step is waited for instead of skipped. The lock then stays held through the copy,
    // so no drawing call can claim the busy flag and change the picture halfway.
    flagsChanged_.wait(lock, [this] { return !busy_; });
    // The negative height makes the picture extend from y towards smaller logical values: 240 rows
    // at zoom 2 reach from y to y - 480. Only the frame's own height is copied, not the oversize
    // rows.
    dc.stretchBlt(x, y, frameWidth_ * zoom_, -(frameHeight_ * zoom_), *drawing_.dc, 0, 0, frameWidth_, frameHeight_);
    changed_ = false;
    flagsChanged_.notify_all();
}

bool EmuDisplay::changed() {
    std::lock_guard lock(lock_);
    // A step still in progress counts as a change, since it may be about to alter the picture.
    return changed_ || busy_;
}

// --- Whole display, layers, oversize, playback -------------------------------------------------

void EmuDisplay::clearAll(bool synchronousWait) {
    const std::lock_guard serial(drawLock_);
    takeBusy();
    if (!framePicture_.isEmpty()) {
        Dc& dc = *drawing_.dc;
        // Frame first, content second: the content rectangle is painted over the middle of the
        // frame picture.
        dc.fillRect({0, 0, frameWidth_, frameHeight_ + oversizeRows_}, Brush::solid(rgb(0, 0, 0)));
        Dc frame(framePicture_);
        // With oversize rows the frame is cut at half its height and the gap is filled by
        // repeating the row at the cut. For a height of 100 and 30 extra rows, rows 0 to 49 stay,
        // row 50 is stretched over 50 to 79, and rows 50 to 99 move to 80 to 129.
        const int32_t half = frameHeight_ / 2;
        dc.bitBlt(0, 0, frameWidth_, half, frame, 0, 0);
        if (oversizeRows_ >= 1) {
            dc.stretchBlt(0, half, frameWidth_, oversizeRows_, frame, 0, half, frameWidth_, 1);
            dc.bitBlt(0, half + oversizeRows_, frameWidth_, frameHeight_ - half, frame, 0, half);
        } else {
            dc.bitBlt(0, half, frameWidth_, frameHeight_ - half, frame, 0, half);
        }
    }
    const int32_t origin = margin_ * 2;
    const platform::Rect content{origin, origin, origin + width_, origin + height_ + oversizeRows_};
    drawing_.dc->fillRect(content, Brush::solid(background_));
    // The background layer receives only the content area, not the frame, and is left alone while
    // another layer is selected.
    if (layer_ == 0) {
        backgroundLayer_.dc->fillRect(content, Brush::solid(background_));
    }
    // The cursor's pixels were just painted over, so it is forgotten; otherwise eraseCursor in the
    // inverting mode would draw a block instead of removing one.
    cursorColumn_ = noCursor;
    cursorRow_ = noCursor;
    releaseBusy(true, synchronousWait);
}

void EmuDisplay::setOversize(int16_t limit, int16_t rows) {
    const std::lock_guard serial(drawLock_);
    if (oversizeLock_ != 0) {
        // While the lock field is set, the earlier limit and row count stay in force.
        return;
    }
    oversizeLimit_ = limit;
    // The band must stay inside the rows the surfaces have below the display.
    const int32_t room = drawing_.bitmap.height() - (margin_ * 2 + height_);
    // The sign of the row count is dropped, after widening, so that -32768 has a valid absolute
    // value. Without a frame the room equals spareRows. The frame and background follow the new
    // count only at the next clearAll.
    oversizeRows_ = static_cast<int16_t>(std::min<int32_t>(std::abs(static_cast<int32_t>(rows)), room));
}

void EmuDisplay::switchPlayback(bool on) {
    const std::lock_guard serial(drawLock_);
    playback_.store(on ? 1 : 0);
    // Switching on twice keeps the first snapshot, so switching off returns to the picture from
    // before the playback.
    if (on && !snapshot_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        takeBusy();
        // The whole surface, so that the content of a framed display comes back whole.
        snapshot_ = std::make_unique<platform::Bitmap>(drawing_.bitmap);
        // Taking the copy changes no pixel, so the window is not told to redraw.
        releaseBusy(false, false);
    } else if (!on && snapshot_) {
        takeBusy();
        // The sizes agree because the snapshot was copied from this same surface, which keeps its
        // size after construction.
        std::copy(snapshot_->data(),
                  snapshot_->data() + static_cast<std::size_t>(snapshot_->width()) * snapshot_->height(),
                  drawing_.bitmap.data());
        snapshot_.reset();
        releaseBusy();
    }
}

// --- Colours and pixels ------------------------------------------------------------------------

Color EmuDisplay::mapColour(int32_t code) const {
    // 253 and 254 are tested before the palette, so they follow later changes of the two display
    // colours. Below depth 8, codes 0 to 15 come from the fixed table; the remaining codes up to
    // 255 index the palette, and anything else is used as a 24-bit colour. The codes 252 and 255
    // have no special meaning here, so callers that give them one must handle them first.
    if (code == 253) {
        return foreground_;
    }
    if (code == 254) {
        return background_;
    }
    if (code >= 0 && code < 16 && depth_ < 8) {
        return fixedDisplayColours[static_cast<std::size_t>(code)];
    }
    if (code >= 0 && code < 256) {
        return library_.palettes().colours[static_cast<std::size_t>(code)];
    }
    return static_cast<Color>(code) & 0xFFFFFF;
}

bool EmuDisplay::onDisplay(int32_t x, int32_t y) const {
    // Works in content coordinates, without the margin, and counts the oversize rows as part of
    // the display.
    return x >= 0 && x < width_ && y >= 0 && y < height_ + oversizeRows_;
}

void EmuDisplay::markOutOfDisplay() {
    // Only the first offence since the last reset is recorded, together with the text being drawn
    // at that moment, for checkOutOfDisplay to report.
    if (outOfDisplay_ == 0) {
        outOfDisplay_ = 1;
        outOfDisplayContext_ = currentText_;
    }
}

void EmuDisplay::writePixel(int32_t x, int32_t y, Color colour) {
    const int32_t px = x + margin_ * 2;
    const int32_t py = y + margin_ * 2;
    // The bounds are those of the surface, not of the display: a point in the margin or in the
    // spare rows is still written unless the caller has tested onDisplay. The caller must hold the
    // busy flag.
    if (px < 0 || py < 0 || px >= drawing_.bitmap.width() || py >= drawing_.bitmap.height()) {
        return;
    }
    drawing_.bitmap.setPixel(px, py, platform::pixelOf(colour));
    if (layer_ == 0) {
        backgroundLayer_.bitmap.setPixel(px, py, platform::pixelOf(colour));
    }
}

Color EmuDisplay::pixel(int32_t x, int32_t y, bool backgroundLayer) const {
    const platform::Bitmap& bitmap = backgroundLayer ? backgroundLayer_.bitmap : drawing_.bitmap;
    const int32_t px = x + margin_ * 2;
    const int32_t py = y + margin_ * 2;
    if (px < 0 || py < 0 || px >= bitmap.width() || py >= bitmap.height()) {
        // Tells a position outside the surface apart from a real colour; no lock is taken for
        // reading.
        return platform::invalidColor;
    }
    return platform::colorOf(bitmap.pixel(px, py));
}

void EmuDisplay::restoreFromBackground(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t origin = margin_ * 2;
    const platform::Rect wanted{x + origin, y + origin, x + origin + w, y + origin + h};
    // Clipped to the surface, so the row copies below stay inside both bitmaps. The caller holds
    // the busy flag and announces the change itself.
    const platform::Rect box = platform::intersect(wanted, {0, 0, drawing_.bitmap.width(), drawing_.bitmap.height()});
    for (int32_t row = box.top; row < box.bottom; ++row) {
        std::copy(backgroundLayer_.bitmap.row(row) + box.left, backgroundLayer_.bitmap.row(row) + box.right,
                  drawing_.bitmap.row(row) + box.left);
    }
}

// Runs one drawing function on the background layer, if layer_ is 0, and then on the visible
// picture. The function may therefore run twice and must not change what it captured. Saving and
// restoring each context keeps its pens, brushes and fonts from leaking into the next step.
template <typename Draw> void EmuDisplay::onTargets(Draw&& draw) {
    takeBusy();
    const int32_t origin = margin_ * 2;
    if (layer_ == 0) {
        Dc& dc = *backgroundLayer_.dc;
        const int saved = dc.saveDc();
        draw(dc, origin);
        dc.restoreDc(saved);
    }
    Dc& dc = *drawing_.dc;
    const int saved = dc.saveDc();
    draw(dc, origin);
    dc.restoreDc(saved);
    releaseBusy();
}

// --- Text --------------------------------------------------------------------------------------

void EmuDisplay::drawGlyph(const BitmapFont& font, uint32_t c, int32_t x0, int32_t r0, int32_t fg, int32_t bg) {
    if (outOfDisplay_ == 0) {
        // Once resetOutOfDisplay has cleared the mark, the next drawing re-arms the warning here.
        warningShown_ = 0;
    }
    const int32_t width = font.charWidth(c);
    const int32_t rows = font.rows();
    const auto put = [&](int32_t x, int32_t y, int32_t code) {
        // 255 means transparent: the pixel beneath stays, and a position off the display is not
        // recorded for it.
        if (code == 255) {
            return;
        }
        // Clipping is done per pixel, so the part of a character that lies on the display is still
        // drawn.
        if (!onDisplay(x, y)) {
            markOutOfDisplay();
            return;
        }
        writePixel(x, y, mapColour(code));
    };
    for (int32_t X = 0; X < width; ++X) {
        for (int32_t Y = 0; Y < rows; ++Y) {
            put(x0 + X, r0 + Y, font.pixel(c, X, Y) ? fg : bg);
        }
    }
    // The gap after the character is painted in the background too, so opaque text leaves no
    // stripes. For a width of 5 and a spacing of 1, columns 0 to 4 hold the character and column 5
    // the gap.
    for (int32_t s = 0; s < font.spacing(); ++s) {
        for (int32_t Y = 0; Y < rows; ++Y) {
            put(x0 + width + s, r0 + Y, bg);
        }
    }
}

void EmuDisplay::drawText(std::u16string_view text, int16_t x, int16_t y, int32_t fg, int32_t bg, int32_t code) {
    const std::lock_guard serial(drawLock_);
    int32_t row = y;
    // Moves text at or below the limit line down by the inserted rows. With a limit of -100 and 40
    // rows, text at y = -120 goes to -160, which is row 160 of the content, while text at -80
    // stays.
    if (docOversize_ != 0 && oversizeRows_ > 0 && row <= oversizeLimit_) {
        row -= oversizeRows_;
    }
    currentText_ = text;
    const int32_t top = -row;
    // Branches off before the tests of 255 and 252, because the other method repeats them and
    // measures with a different font.
    if (code >= windowsFontCodes) {
        drawWindowsText(text, x, top, fg, bg, code);
        return;
    }
    // A transparent foreground takes the background colour, which turns the text into a solid bar.
    // If both are transparent, or the foreground is 252, nothing is left to draw.
    if (fg == 255) {
        fg = bg;
    }
    if (fg == 255 || fg == 252) {
        return;
    }
    // 252 as background puts the background layer back under the text and then draws
    // transparently. The size is packed with the width in the low and the height in the high 16
    // bits: 0x00080030 is 48 wide and 8 high.
    if (bg == 252) {
        const uint32_t size = bitmapTextDimension(library_.fonts, code, text);
        takeBusy();
        restoreFromBackground(x, top, static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
        // Not marked as changed, so a synchronous run does not wait for a copy while the text is
        // still absent.
        releaseBusy(false, false);
        bg = 255;
    }
    takeBusy();
    int32_t advance = 0;
    for (const char16_t c : text) {
        const BitmapFont* font = library_.fonts.forCode(code);
        if (!font) {
            break;
        }
        currentFont_ = font;
        drawGlyph(*font, c, x + advance, top, fg, bg);
        advance += font->advance(c);
    }
    releaseBusy();
    // Done after the busy flag is released, so the window can go on copying during the report.
    if (currentFont_ && !currentFont_->loaded() && !currentFont_->missingReported) {
        library_.reportMissingFont(const_cast<BitmapFont&>(*currentFont_));
    }
    currentText_.clear();
}

// Decodes a font code: the low byte is the size in points, 0x100 bold, 0x200 italic, 0x400
// underline, and bits 12 to 15 the face. For example, 0x510C is Courier New, bold, 12 points.
platform::Font EmuDisplay::windowsFont(int32_t code) const {
    platform::Font font;
    const int32_t points = code & 0xFF;
    // A negative height asks for the character height without internal leading, as in GDI. At 96
    // pixels per inch, 12 points give 12 * 96 / 72 = 16, so -16.
    font.height = -static_cast<int32_t>(std::lround(points * drawing_.dc->pixelsPerInch() / 72.0));
    font.weight = (code & 0x100) != 0 ? platform::fontweight::bold : platform::fontweight::normal;
    font.italic = (code & 0x200) != 0;
    font.underline = (code & 0x400) != 0;
    // The modern family: fixed-pitch where the face is unknown.
    font.fixedPitch = true;
    const int32_t face = (code >> 12) & 0xF;
    static constexpr const char* faces[] = {"Arial", "Courier New", "Terminal", "Fixedsys", "Tahoma", "MS Sans Serif"};
    // Faces 4 to 9 index the fixed list and 10 to 15 the first six custom faces; 0 to 3 fall back
    // to Arial.
    if (face >= 4 && face <= 9) {
        font.face = faces[face - 4];
    } else if (face >= 10) {
        font.face = platform::utf16ToUtf8(library_.customFaces[static_cast<std::size_t>(face - 10)]);
    } else {
        font.face = "Arial";
    }
    return font;
}

void EmuDisplay::drawWindowsText(std::u16string_view text, int32_t x, int32_t top, int32_t fg, int32_t bg,
                                 int32_t code) {
    // The same colour rules as for bitmap fonts: 255 borrows the background colour, and 252 as
    // foreground draws nothing.
    if (fg == 255) {
        fg = bg;
    }
    if (fg == 255 || fg == 252) {
        return;
    }
    const Color textColour = mapColour(fg);
    bool transparent = bg == 255;
    Color backColour = 0;
    if (bg == 252) {
        // Measured before the busy flag is taken, because textDimension claims that flag itself
        // and would otherwise hang.
        const uint32_t size = textDimension(text, code);
        takeBusy();
        restoreFromBackground(x, top, static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
        releaseBusy(false, false);
        transparent = true;
    } else if (!transparent) {
        backColour = mapColour(bg);
    }
    const platform::Font font = windowsFont(code);
    onTargets([&](Dc& dc, int32_t origin) {
        dc.selectFont(font);
        dc.setBkMode(transparent ? platform::BkMode::Transparent : platform::BkMode::Opaque);
        dc.setBkColor(backColour);
        dc.setTextColor(textColour);
        dc.textOut(x + origin, top + origin, text);
    });
    currentText_.clear();
}

uint32_t EmuDisplay::textDimension(std::u16string_view text, int32_t code) {
    const std::lock_guard serial(drawLock_);
    if (code < windowsFontCodes) {
        return bitmapTextDimension(library_.fonts, code, text);
    }
    if (text.empty()) {
        return 0;
    }
    // Measuring selects a font into the shared drawing context, so it needs the busy flag and puts
    // the context back. Nothing is marked, as no pixel changes.
    takeBusy();
    Dc& dc = *drawing_.dc;
    const int saved = dc.saveDc();
    dc.selectFont(windowsFont(code));
    const platform::Size size = dc.textExtent(text);
    dc.restoreDc(saved);
    releaseBusy(false, false);
    // Width in the low, height in the high 16 bits: 48 x 16 becomes 0x00100030.
    return (static_cast<uint32_t>(size.cx) & 0xFFFF) | (static_cast<uint32_t>(size.cy) << 16);
}

// --- Shapes ------------------------------------------------------------------------------------

void EmuDisplay::frame3d(Dc& dc, int32_t L, int32_t T, int32_t w, int32_t h, bool raised) {
    const int32_t R = L + w;
    const int32_t B = T + h;
    const Color white = rgb(255, 255, 255);
    const Color black = rgb(0, 0, 0);
    const Color light = rgb(224, 224, 224);
    const Color dark = rgb(127, 127, 127);
    struct Step {
        Color pen;
        platform::Point from, a, b;
    };
    // The first two steps draw the top and left edges, the last two the bottom and right ones,
    // each as two lines from a shared corner. Raised runs from white to black through these steps,
    // sunken uses the same shades in reverse order.
    const Step steps[] = {
        {raised ? white : black, {L - 2, T + 2}, {R + 2, T + 2}, {L - 2, B - 2}},
        {raised ? light : dark, {L - 1, T + 1}, {R + 1, T + 1}, {L - 1, B - 1}},
        {raised ? dark : light, {R, B}, {L - 2, B}, {R, T + 2}},
        {raised ? black : white, {R + 1, B - 1}, {L - 3, B - 1}, {R + 1, T + 3}},
    };
    for (const Step& step : steps) {
        dc.selectPen(Pen::solid(step.pen, 1));
        dc.moveTo(step.from.x, step.from.y);
        dc.lineTo(step.a.x, step.a.y);
        dc.moveTo(step.from.x, step.from.y);
        dc.lineTo(step.b.x, step.b.y);
    }
}

void EmuDisplay::insetFrame(Dc& dc, int32_t L, int32_t T, int32_t w, int32_t h) {
    const int32_t R = L + w;
    const int32_t B = T + h;
    dc.selectPen(Pen::solid(rgb(127, 127, 127), 1));
    const platform::Point dark[] = {{L - 1, T + 1}, {R, T + 1}, {R, B}, {L - 1, B}, {L - 1, T + 1}};
    dc.polyline(dark);
    // White comes after the grey outline, so it covers the grey where the lines cross.
    dc.selectPen(Pen::solid(rgb(255, 255, 255), 1));
    const platform::Point upper[] = {{L, B + 1}, {L, T}, {R, T}};
    dc.polyline(upper);
    const platform::Point lower[] = {{L - 1, B - 1}, {R + 1, B - 1}, {R + 1, T + 2}};
    dc.polyline(lower);
}

// Bit 0 of style asks for a filled area, and bits 1 to 3 choose the frame: 0 plain, 2 raised, 4
// sunken, 6 inset, higher values none. Style 3 is thus a filled area with a raised frame.
// frameWidth counts only for the plain outline without filling.
void EmuDisplay::fill(int16_t x, int16_t y, int16_t w, int16_t h, int16_t style, int16_t colour, int16_t frameWidth) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    const Color c = mapColour(colour);
    int32_t top = y;
    // The same shift as in drawText, with the sign turned because y already grows downwards here:
    // with a limit of -100 and 40 rows, y = 120 becomes 160.
    if (docOversize_ != 0 && oversizeRows_ > 0 && -top <= oversizeLimit_) {
        top += oversizeRows_;
    }
    onTargets([&](Dc& dc, int32_t origin) {
        const int32_t L = x + origin;
        const int32_t T = top + origin;
        if ((style & 1) != 0) {
            dc.selectBrush(Brush::solid(c));
            dc.selectPen(Pen::solid(c, 1));
            dc.rectangle(L, T, L + w, T + h);
        }
        switch (style & 14) {
        case 0:
            // A filled area without a special frame is already complete, because its pen had the
            // fill colour.
            if ((style & 1) == 0) {
                dc.selectBrush(Brush::null());
                dc.selectPen(Pen::solid(c, frameWidth < 1 ? 1 : frameWidth));
                dc.rectangle(L, T, L + w, T + h);
            }
            break;
        case 2:
            frame3d(dc, L, T - 1, w, h, true);
            break;
        case 4:
            frame3d(dc, L, T - 1, w, h, false);
            break;
        case 6:
            insetFrame(dc, L, T - 1, w - 1, h - 1);
            break;
        default:
            break;
        }
    });
}

void EmuDisplay::clearRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    // 252 brings back the background layer's pixels instead of painting a colour, so only the
    // visible picture is changed.
    if (colour == 252) {
        takeBusy();
        restoreFromBackground(x, y, w, h);
        releaseBusy();
        return;
    }
    const Color c = mapColour(colour);
    onTargets([&](Dc& dc, int32_t origin) {
        dc.fillRect({x + origin, y + origin, x + origin + w, y + origin + h}, Brush::solid(c));
    });
}

void EmuDisplay::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t style) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    const Color c = mapColour(colour);
    const int32_t width = style & 0xFF;
    const int32_t kind = (style >> 8) & 0xFF;
    onTargets([&](Dc& dc, int32_t origin) {
        const platform::Point from{x1 + origin, -y1 + origin};
        const platform::Point to{x2 + origin, -y2 + origin};
        dc.selectBrush(Brush::solid(c));
        if (kind == 2) {
            // The grey line lies one line width to the left of a vertical line and above any
            // other. It is drawn first, so the coloured line stays on top.
            const platform::Point shift = x1 == x2 ? platform::Point{-width, 0} : platform::Point{0, -width};
            dc.selectPen(geometricPen(platform::PenStyle::Solid, width, rgb(128, 128, 128)));
            dc.moveTo(from.x + shift.x, from.y + shift.y);
            dc.lineTo(to.x + shift.x, to.y + shift.y);
        }
        dc.selectPen(geometricPen(kind == 1 ? platform::PenStyle::Dash : platform::PenStyle::Solid, width, c));
        dc.moveTo(from.x, from.y);
        dc.lineTo(to.x, to.y);
        // Sets the end point itself, which lineTo leaves out in the GDI manner.
        dc.setPixel(to.x, to.y, c);
    });
}

void EmuDisplay::circle(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t style) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    const Color c = mapColour(colour);
    onTargets([&](Dc& dc, int32_t origin) {
        // The low byte of style is the pen width; any value in the high byte fills the ellipse. x
        // and y are the centre, rx and ry the distances to each side.
        dc.selectPen(Pen::solid(c, style & 0xFF));
        dc.selectBrush(((style >> 8) & 0xFF) != 0 ? Brush::solid(c) : Brush::null());
        dc.ellipse(x - rx + origin, y - ry + origin, x + rx + origin, y + ry + origin);
    });
}

void EmuDisplay::arc(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t width) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    const Color c = mapColour(colour);
    onTargets([&](Dc& dc, int32_t origin) {
        dc.selectPen(Pen::solid(c, width));
        const int32_t left = x - rx + origin;
        const int32_t top = y - ry + origin;
        // Start and end point are the same corner of the box, which GDI draws as a complete
        // ellipse, here without filling.
        dc.arc(left, top, x + rx + origin, y + ry + origin, left, top, left, top);
    });
}

void EmuDisplay::setPixel(int16_t x, int16_t y, int16_t colour) {
    const std::lock_guard serial(drawLock_);
    const Color c = mapColour(colour);
    takeBusy();
    if (outOfDisplay_ == 0) {
        warningShown_ = 0;
        // A point off the display is only noted; writePixel still writes it if it lies on the
        // surface.
        if (!onDisplay(x, y)) {
            markOutOfDisplay();
        }
    }
    writePixel(x, y, c);
    // Single pixels are not announced, so a series of them causes no wait each; they reach the
    // window with the next marked step or a forced copy.
    releaseBusy(false, false);
}

void EmuDisplay::setForegroundPixel(int16_t x, int16_t y) {
    const std::lock_guard serial(drawLock_);
    takeBusy();
    const int32_t px = x + margin_ * 2;
    const int32_t py = y + margin_ * 2;
    if (px >= 0 && py >= 0 && px < drawing_.bitmap.width() && py < drawing_.bitmap.height()) {
        // Goes to the visible picture alone, whatever the layer, so a later restore from the
        // background removes it.
        drawing_.bitmap.setPixel(px, py, platform::pixelOf(foreground_));
    }
    releaseBusy(false, false);
}

namespace {

// Keeps the two display colours apart by one step, since recolour could not separate them again
// once they were equal. White wanted against white gives 0xFFFFFE, and black against black gives
// 1.
Color differentFrom(Color wanted, Color other) {
    if (wanted != other) {
        return wanted;
    }
    return wanted == 0 ? 1 : wanted - 1;
}

// Goes by colour alone, over the whole surface: any pixel with the old value changes, whether
// text, shape or frame picture put it there.
void recolour(platform::Bitmap& bitmap, Color from, Color to) {
    const uint32_t old = platform::pixelOf(from);
    const uint32_t now = platform::pixelOf(to);
    uint32_t* p = bitmap.data();
    const std::size_t n = static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.height());
    std::replace(p, p + n, old, now);
}

} // namespace

void EmuDisplay::setForeground(int32_t colour) {
    const std::lock_guard serial(drawLock_);
    takeBusy();
    // The argument is a 24-bit colour, not a code, so it does not pass through mapColour.
    const Color now = differentFrom(static_cast<Color>(colour) & 0xFFFFFF, background_);
    recolour(drawing_.bitmap, foreground_, now);
    // Stored only after the recolouring, which needs the previous value to find the pixels.
    foreground_ = now;
    releaseBusy();
}

void EmuDisplay::setBackground(int32_t colour) {
    const std::lock_guard serial(drawLock_);
    takeBusy();
    const Color now = differentFrom(static_cast<Color>(colour) & 0xFFFFFF, foreground_);
    recolour(drawing_.bitmap, background_, now);
    background_ = now;
    releaseBusy();
}

void EmuDisplay::replaceColours(int16_t x, int16_t y, int16_t w, int16_t h, const int32_t* from, const int32_t* to,
                                int16_t count) {
    const std::lock_guard serial(drawLock_);
    if (!from || !to || count <= 0) {
        return;
    }
    // Differs from mapColour in that from depth 9 on the codes are plain colours, including 253
    // and 254: at depth 16, 253 means 0x0000FD, at depth 8 the foreground.
    const auto map = [this](int32_t code) -> Color {
        if (code >= 0 && code < 16 && depth_ < 8) {
            return fixedDisplayColours[static_cast<std::size_t>(code)];
        }
        if (depth_ >= 9 || code >= 256 || code < 0) {
            return static_cast<Color>(code) & 0xFFFFFF;
        }
        if (code == 253) {
            return foreground_;
        }
        if (code == 254) {
            return background_;
        }
        return library_.palettes().colours[static_cast<std::size_t>(code)];
    };
    takeBusy();
    const int32_t origin = margin_ * 2;
    const platform::Rect box = platform::intersect({x + origin, y + origin, x + origin + w, y + origin + h},
                                                   {0, 0, drawing_.bitmap.width(), drawing_.bitmap.height()});
    for (int32_t py = box.top; py < box.bottom; ++py) {
        for (int32_t px = box.left; px < box.right; ++px) {
            // The colour is read once, before the pairs are tried, so the pairs 1 to 2 and 2 to 1
            // swap two colours instead of merging them. If several pairs match, the last one wins.
            const Color before = platform::colorOf(drawing_.bitmap.pixel(px, py));
            for (int16_t k = 0; k < count; ++k) {
                if (before == map(from[k])) {
                    drawing_.bitmap.setPixel(px, py, platform::pixelOf(map(to[k])));
                }
            }
        }
    }
    releaseBusy();
}

void EmuDisplay::checkOutOfDisplay() {
    const std::lock_guard serial(drawLock_);
    // Silent when the setting suppresses the message, when nothing went off the display, or when
    // the message was already shown for this mark.
    if (library_.settings.visOutOfScreenShow == 1 || outOfDisplay_ < 1 || warningShown_ != 0) {
        return;
    }
    LibraryFiles& files = library_.files;
    const std::string text = std::string(files.messText(pagoramsg::outOfDisplay)) + " (" +
                             platform::utf16ToWindows1252(outOfDisplayContext_) + ")";
    // Called with drawLock_ held, so drawing from other threads waits until show returns.
    files.sink().show(files.messText(pagoramsg::error), text);
    warningShown_ = 1;
}

void EmuDisplay::resetOutOfDisplay() {
    const std::lock_guard serial(drawLock_);
    // Leaves warningShown_ as it is; the next drawing clears that once it finds the mark gone.
    outOfDisplay_ = 0;
    outOfDisplayContext_.clear();
    currentText_.clear();
}

// --- Cursor and text block ---------------------------------------------------------------------

namespace {

// Pairs a font code, or its low byte, with the size in pixels of the cursor block.
struct CursorBlock {
    int32_t code;
    platform::Size size;
};

// By the low byte of the font code; others 6 x 8.
constexpr CursorBlock blocksByLowByte[] = {{6, {4, 6}},   {10, {8, 10}},  {12, {8, 12}}, {16, {12, 16}},
                                           {20, {8, 20}}, {24, {16, 24}}, {32, {24, 32}}};
// Whole codes of the proportional fonts, before the low byte is looked at.
constexpr CursorBlock blocksByCode[] = {{16135, {4, 8}},   {16136, {6, 12}},  {16138, {8, 16}},
                                        {16140, {10, 19}}, {16142, {11, 22}}, {16144, {12, 24}},
                                        {16152, {18, 36}}, {16164, {30, 48}}, {16176, {40, 72}}};

// Whole codes win over low bytes: 16140 gives 10 x 19, although its low byte 12 alone would give 8
// x 12. Code 0x0810 first gets 12 x 16 from its low byte 16 and then the width 8. Unlisted codes
// keep 6 x 8.
platform::Size cursorBlockOf(int32_t code) {
    for (const CursorBlock& block : blocksByCode) {
        if (block.code == code) {
            return block.size;
        }
    }
    platform::Size size{6, 8};
    for (const CursorBlock& block : blocksByLowByte) {
        if (block.code == (code & 0xFF)) {
            size = block.size;
        }
    }
    // Two width-height codes keep the height of their low byte and take their own width.
    if (code == 0x0810) {
        size.cx = 8;
    } else if (code == 0x1010) {
        size.cx = 16;
    }
    return size;
}

} // namespace

void EmuDisplay::invertCursorBlock() {
    for (int32_t r = 0; r < cursorHeight_; ++r) {
        for (int32_t c = 0; c < cursorWidth_; ++c) {
            const int32_t px = cursorColumn_ + c + margin_ * 2;
            const int32_t py = cursorRow_ + r + margin_ * 2;
            if (px < 0 || py < 0 || px >= drawing_.bitmap.width() || py >= drawing_.bitmap.height()) {
                continue;
            }
            const Color now = platform::colorOf(drawing_.bitmap.pixel(px, py));
            // A second pass over the same block undoes the first for pixels in the foreground and
            // background colours, which is how eraseCursor removes the cursor in mode 1.
            drawing_.bitmap.setPixel(px, py, platform::pixelOf(now != background_ ? background_ : foreground_));
        }
    }
}

void EmuDisplay::drawCursorBlock(Color colour) {
    for (int32_t c = 0; c < cursorWidth_; ++c) {
        // Paints rows 4 to 7 only, whatever the block height: the lower half of an 8-row block,
        // and just rows 4 and 5 of a 6-row one.
        for (int32_t r = 4; r < 8 && r < cursorHeight_; ++r) {
            const int32_t x = cursorColumn_ + c;
            const int32_t y = cursorRow_ + r;
            if (outOfDisplay_ == 0) {
                warningShown_ = 0;
                if (!onDisplay(x, y)) {
                    markOutOfDisplay();
                }
            }
            writePixel(x, y, colour);
        }
    }
}

void EmuDisplay::setCursor(int16_t x, int16_t y, int16_t colour, int16_t code) {
    const std::lock_guard serial(drawLock_);
    if (colour == 255) {
        return;
    }
    // The former position is overwritten without being cleaned, so eraseCursor has to come before
    // a move or the old cursor stays in the picture.
    cursorColumn_ = x;
    cursorRow_ = static_cast<int16_t>(-y);
    // Only the codes 0 to 15 and the special 253 and 254 are kept; those between become 0.
    if (colour >= 16 && colour <= 252) {
        colour = 0;
    }
    // The unsigned cast keeps codes above 0x7FFF from turning negative before the lookup.
    const platform::Size block = cursorBlockOf(static_cast<uint16_t>(code));
    cursorWidth_ = static_cast<int16_t>(block.cx);
    cursorHeight_ = static_cast<int16_t>(block.cy);
    if (cursorMode_ == 1) {
        takeBusy();
        invertCursorBlock();
        releaseBusy();
    } else if (cursorMode_ == 3) {
        // No busy flag is taken here, because drawText and textDimension each claim it. The sign
        // of y also stays, since drawText turns it itself. The measured size then replaces the
        // block, so that eraseCursor clears just the drawn character.
        const int32_t mapped = mapFontCode(static_cast<uint16_t>(code));
        drawText(u">", x, y, 254, colour, mapped);
        const uint32_t size = textDimension(u">", mapped);
        cursorWidth_ = static_cast<int16_t>(size & 0xFFFF);
        cursorHeight_ = static_cast<int16_t>(size >> 16);
    } else {
        takeBusy();
        drawCursorBlock(mapColour(colour));
        releaseBusy();
    }
}

void EmuDisplay::eraseCursor(int16_t colour) {
    const std::lock_guard serial(drawLock_);
    if (cursorColumn_ == noCursor && cursorRow_ == noCursor) {
        return;
    }
    // Must run in the mode the cursor was set in: mode 1 inverts the block back, the others clear
    // the remembered rectangle with the given colour, where 252 restores the background layer.
    if (cursorMode_ == 1) {
        takeBusy();
        invertCursorBlock();
        releaseBusy(false, false);
    } else {
        clearRect(cursorColumn_, cursorRow_, cursorWidth_, cursorHeight_, colour);
    }
    // Makes a repeated call harmless; in mode 1 a second inversion would bring the block back.
    cursorColumn_ = noCursor;
    cursorRow_ = noCursor;
}

void EmuDisplay::textBlock(int16_t column, int16_t row, const char* text, int16_t width, int16_t lines,
                           int16_t lineHeight) {
    const std::lock_guard serial(drawLock_);
    if (text && width > 0 && lines > 0) {
        // Nothing past the text's end is read, however wide the lines are said to be.
        const std::size_t total = ::strnlen(text, static_cast<std::size_t>(width) * static_cast<std::size_t>(lines));
        // The text is one run without line breaks, cut every width characters: 45 characters at
        // width 20 give lines of 20, 20 and 5, and the loop stops when the text is used up.
        for (int32_t i = 0; i < lines; ++i) {
            const std::size_t start = static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
            if (start >= total) {
                break;
            }
            const std::string_view line(text + start, std::min<std::size_t>(width, total - start));
            std::u16string wide;
            for (const char c : line) {
                // Each byte becomes the character of the same number; the unsigned cast keeps
                // bytes above 127 from being sign-extended.
                wide.push_back(static_cast<unsigned char>(c));
            }
            drawText(wide, 0, static_cast<int16_t>(-lineHeight * i), 253, 254, 1);
        }
    }
    // A negative column or row leaves the cursor and its mode as they were.
    if (column >= 0 && row >= 0) {
        cursorMode_ = 2;
        // Columns are 6 pixels wide, so column 3, row 2 at a line height of 8 gives x = 18 and y =
        // -16. Code 8 selects the 6 x 8 block.
        setCursor(static_cast<int16_t>(6 * column), static_cast<int16_t>(-lineHeight * row), 254, 8);
    }
}

// --- Keys and touches --------------------------------------------------------------------------

void EmuDisplay::putKey(int16_t key) {
    // Shift, control and alt alone are no keys of the device.
    if (key == 0 || key == 16 || key == 17 || key == 18) {
        return;
    }
    // The held key is updated even if the ring is full, when the key itself is dropped below.
    heldKey_.store(key);
    std::lock_guard lock(queueLock_);
    if (keyCount_ < ringSize) {
        keyRing_[static_cast<std::size_t>(keyWrite_)] = key;
        // Write and read positions wrap at ringSize; the separate count tells a full ring from an
        // empty one, as both have equal positions.
        keyWrite_ = static_cast<int16_t>((keyWrite_ + 1) % ringSize);
        ++keyCount_;
    }
}

int16_t EmuDisplay::takeKey() {
    std::lock_guard lock(queueLock_);
    if (keyCount_ == 0) {
        // 0 can only mean an empty ring, because putKey refuses key 0.
        return 0;
    }
    const int16_t key = keyRing_[static_cast<std::size_t>(keyRead_)];
    keyRead_ = static_cast<int16_t>((keyRead_ + 1) % ringSize);
    --keyCount_;
    return key;
}

// Shows the oldest key without removing it, with the same 0 for an empty ring as takeKey.
int16_t EmuDisplay::peekKey() {
    std::lock_guard lock(queueLock_);
    return keyCount_ == 0 ? int16_t{0} : keyRing_[static_cast<std::size_t>(keyRead_)];
}

void EmuDisplay::clearKeys() {
    std::lock_guard lock(queueLock_);
    keyCount_ = 0;
    // Moving the read position to the write position drops the waiting keys; the held key is not
    // touched.
    keyRead_ = keyWrite_;
}

void EmuDisplay::putTouch(int16_t x, int16_t y, int16_t kind) {
    std::lock_guard lock(queueLock_);
    // Kind 1 records a touch that is being held, kind 3 its end, and only the end enters the ring;
    // other kinds are ignored.
    if (kind == 1) {
        touchX_ = x;
        touchY_ = y;
        touchFlag_.store(1);
    } else if (kind == 3) {
        // Accepts one entry fewer than the key ring. When full, the touch is dropped, but the held
        // flag is still cleared below.
        if (touchCount_ < ringSize - 1) {
            touchRingX_[static_cast<std::size_t>(touchWrite_)] = x;
            touchRingY_[static_cast<std::size_t>(touchWrite_)] = y;
            touchWrite_ = static_cast<int16_t>((touchWrite_ + 1) % ringSize);
            ++touchCount_;
        }
        touchFlag_.store(0);
    }
}

int16_t EmuDisplay::heldTouch(int16_t* x, int16_t* y) {
    std::lock_guard lock(queueLock_);
    // Reports the position of the touch in progress; after its end this gives 0 and leaves x and y
    // unchanged.
    if (touchFlag_.load() == 0) {
        return 0;
    }
    if (x) {
        *x = touchX_;
    }
    if (y) {
        *y = touchY_;
    }
    return touchFlag_.load();
}

int16_t EmuDisplay::takeTouch(int16_t* x, int16_t* y, bool remove) {
    std::lock_guard lock(queueLock_);
    if (touchCount_ == 0) {
        return 0;
    }
    if (x) {
        *x = touchRingX_[static_cast<std::size_t>(touchRead_)];
    }
    if (y) {
        *y = touchRingY_[static_cast<std::size_t>(touchRead_)];
    }
    // Without remove the same touch is returned again by the next call. Either coordinate pointer
    // may be null.
    if (remove) {
        touchRead_ = static_cast<int16_t>((touchRead_ + 1) % ringSize);
        --touchCount_;
    }
    return 1;
}

void EmuDisplay::clearTouches() {
    std::lock_guard lock(queueLock_);
    // Empties the ring of finished touches only; a touch still held keeps its flag and position.
    touchCount_ = 0;
    touchRead_ = touchWrite_;
}

void EmuDisplay::setLayer(int16_t layer) {
    // Decides whether later drawing also goes to the background layer (0) or to the visible
    // picture alone.
    setSerially(layer_, layer);
}

void EmuDisplay::lockOversize(int16_t lock) {
    setSerially(oversizeLock_, lock);
}

void EmuDisplay::documentationOversize(int16_t on) {
    setSerially(docOversize_, on);
}

void EmuDisplay::setCursorMode(int16_t mode) {
    setSerially(cursorMode_, mode);
}

// Writes a field that the drawing methods read under drawLock_, so its value cannot change in the
// middle of one of their calls.
void EmuDisplay::setSerially(int16_t& field, int16_t value) {
    const std::lock_guard serial(drawLock_);
    field = value;
}
