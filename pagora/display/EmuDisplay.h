#pragma once

// One emulated display of a controller's operator device: the picture of the device display,
// optionally set into a picture of its housing (the frame), a background layer that layer-0
// drawing also goes to, the cursor and the device's key and touch input.
//
// Drawing threads (the simulated program's, the one that passes on the controller's display data)
// write under the busy flag; the window's thread copies the picture out only while no one writes.
// A synchronous display lets each drawing step wait until the window has copied it, so that
// documentation pictures show every step.

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class PagoraLibrary;
class BitmapFont;
struct CtrPicture;
struct CtrPictureColours;

// A rectangle of the drawing surface kept for putting back (under a pop-up or a menu).
struct AreaSlot {
    platform::Bitmap picture; // empty: nothing saved
    int16_t x = 0;            // on the surface, content origin included
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

struct EmuDisplayRequest {
    int16_t number = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t zoom = 1;
    int16_t frameFlag = 0;
    int16_t cellFlag = 0;
    std::string frameName; // Windows-1252, in the project folder
    int32_t background = -1;
    int32_t foreground = -1;
    int16_t orientation = 0;
    int16_t depth = 0;
    bool synchronous = false;
};

class EmuDisplay {
public:
    // Rows below the frame for the oversize band.
    static constexpr int32_t spareRows = 500;
    // How long a synchronous step waits for the window before it goes on.
    static constexpr std::chrono::seconds copyWait{2};

    EmuDisplay(PagoraLibrary& library, const EmuDisplayRequest& request);
    ~EmuDisplay();
    EmuDisplay(const EmuDisplay&) = delete;
    EmuDisplay& operator=(const EmuDisplay&) = delete;

    // --- Picture, copy and protocol --------------------------------------------------------------
    // Copies the frame into `dc` at (x, y), zoomed, when something changed or when forced.
    void update(platform::Dc& dc, int32_t x, int32_t y, bool force);
    bool changed();
    void clearAll(bool synchronousWait = true);
    void setLayer(int16_t layer);
    void setOversize(int16_t limit, int16_t rows);
    void lockOversize(int16_t lock);
    void documentationOversize(int16_t on);
    void switchPlayback(bool on);
    uint8_t playback() const { return playback_.load(); }
    int16_t orientation() const { return orientation_; }

    // --- Drawing ---------------------------------------------------------------------------------
    // The font code is used as given (already mapped).
    void drawText(std::u16string_view text, int16_t x, int16_t y, int32_t fg, int32_t bg, int32_t code);
    void fill(int16_t x, int16_t y, int16_t w, int16_t h, int16_t style, int16_t colour, int16_t frameWidth);
    void clearRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour);
    void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t style);
    void circle(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t style);
    void arc(int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t width);
    void setPixel(int16_t x, int16_t y, int16_t colour);
    void setForegroundPixel(int16_t x, int16_t y);
    void setForeground(int32_t colour);
    void setBackground(int32_t colour);
    void replaceColours(int16_t x, int16_t y, int16_t w, int16_t h, const int32_t* from, const int32_t* to,
                        int16_t count);
    void checkOutOfDisplay();
    void resetOutOfDisplay();
    uint32_t textDimension(std::u16string_view text, int32_t code);

    // --- Controller pictures, saved areas, documentation picture ---------------------------------
    // The picture's top-left pixel at (x, -y); moved into view at the left and top and cut at the
    // right and bottom, which sets the out-of-display flag with the context "Bitmap". Pixels of the
    // transparent colour (-1: none) are left out.
    void drawPicture(int16_t x, int16_t y, const CtrPicture& picture, int32_t transparent);
    // Turned by whole degrees (angle in thousandths, truncated) about (cx, -cy), its unturned
    // top-left at (x, -y); clipped by the surface, on the drawing surface only.
    void drawPictureRotated(int16_t x, int16_t y, int16_t cx, int16_t cy, const CtrPicture& picture, int32_t angle,
                            int32_t transparent);
    // Discards every saved area and makes `count` empty slots.
    void initAreas(uint8_t count);
    // Slots at or above the count are ignored.
    void saveArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t slot);
    void restoreArea(uint8_t slot);
    std::size_t areaCount();
    // A copy of what a documentation page shows of the display: the frame width by the frame height
    // and the oversize rows.
    platform::Bitmap documentationPicture();

    // --- Cursor, text block, input ---------------------------------------------------------------
    void setCursor(int16_t x, int16_t y, int16_t colour, int16_t code);
    void eraseCursor(int16_t colour);
    void setCursorMode(int16_t mode);
    void textBlock(int16_t column, int16_t row, const char* text, int16_t width, int16_t lines, int16_t lineHeight);

    void putKey(int16_t key);
    void releaseKey() { heldKey_.store(0); }
    int16_t heldKey() const { return heldKey_.load(); }
    int16_t takeKey();
    int16_t peekKey();
    void clearKeys();
    void putTouch(int16_t x, int16_t y, int16_t kind);
    // 1 with the position, 0 when nothing is held or queued.
    int16_t heldTouch(int16_t* x, int16_t* y);
    int16_t takeTouch(int16_t* x, int16_t* y, bool remove);
    void clearTouches();

    // --- For tests and the picture dump ------------------------------------------------------------
    int16_t number() const { return number_; }
    int16_t width() const { return width_; }
    int16_t height() const { return height_; }
    int16_t zoom() const { return zoom_; }
    int32_t frameWidth() const { return frameWidth_; }
    int32_t frameHeight() const { return frameHeight_; }
    platform::Point contentOrigin() const { return {margin_ * 2, margin_ * 2}; }
    platform::Color foreground() const { return foreground_; }
    platform::Color background() const { return background_; }
    int16_t oversizeRows() const { return oversizeRows_; }
    // A pixel of the content (display coordinates) on the drawing surface or the background layer.
    platform::Color pixel(int32_t x, int32_t y, bool backgroundLayer = false) const;
    const platform::Bitmap& surface() const { return drawing_.bitmap; }
    platform::Size cursorBlock() const { return {cursorWidth_, cursorHeight_}; }
    platform::Point cursorPosition() const { return {cursorColumn_, cursorRow_}; }
    int16_t outOfDisplay() const { return outOfDisplay_; }
    const std::u16string& outOfDisplayContext() const { return outOfDisplayContext_; }

    std::unique_ptr<EmuDisplay> next;

private:
    struct Surface {
        platform::Bitmap bitmap;
        std::unique_ptr<platform::Dc> dc;
    };

    // A setting that the drawing operations read, changed between two of them.
    void setSerially(int16_t& field, int16_t value);
    void takeBusy();
    void releaseBusy(bool markChanged = true, bool synchronousWait = true);
    platform::Color mapColour(int32_t code) const;
    // Runs `draw` on the background layer first when the layer is 0, then on the drawing surface.
    template <typename Draw> void onTargets(Draw&& draw);
    // Whether (x, y) of the content lies on the display and its oversize band.
    bool onDisplay(int32_t x, int32_t y) const;
    void markOutOfDisplay();
    // Writes a content pixel into the buffers that the layer asks for, clipped to them.
    void writePixel(int32_t x, int32_t y, platform::Color colour);
    void drawGlyph(const BitmapFont& font, uint32_t c, int32_t x0, int32_t r0, int32_t fg, int32_t bg);
    void restoreFromBackground(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawWindowsText(std::u16string_view text, int32_t x, int32_t top, int32_t fg, int32_t bg, int32_t code);
    platform::Font windowsFont(int32_t code) const;
    void frame3d(platform::Dc& dc, int32_t left, int32_t top, int32_t w, int32_t h, bool raised);
    void insetFrame(platform::Dc& dc, int32_t left, int32_t top, int32_t w, int32_t h);
    void drawCursorBlock(platform::Color colour);
    void invertCursorBlock();
    CtrPictureColours pictureColours();

    PagoraLibrary& library_;
    int16_t number_;
    int16_t width_;
    int16_t height_;
    int16_t zoom_;
    int16_t orientation_;
    int16_t depth_;
    bool synchronous_;
    int32_t frameWidth_;
    int32_t frameHeight_;
    int32_t margin_ = 0;
    platform::Bitmap framePicture_;
    platform::Color background_;
    platform::Color foreground_;
    Surface drawing_;
    Surface backgroundLayer_;
    std::unique_ptr<platform::Bitmap> snapshot_;
    std::atomic<uint8_t> playback_{0};
    int16_t layer_ = 0;

    int16_t oversizeLimit_ = 0;
    int16_t oversizeRows_ = 0;
    int16_t docOversize_ = 0;
    int16_t oversizeLock_ = 0;

    std::vector<AreaSlot> areas_;

    int16_t outOfDisplay_ = 0;
    int16_t warningShown_ = 0;
    std::u16string currentText_;
    std::u16string outOfDisplayContext_;
    const BitmapFont* currentFont_ = nullptr;

    int16_t cursorColumn_ = 30000;
    int16_t cursorRow_ = 30000;
    int16_t cursorWidth_;
    int16_t cursorHeight_;
    int16_t cursorMode_ = 3;

    // The simulated program and the controller's display data may draw at once: each operation
    // draws whole before the other's starts. Operations call each other, hence recursive.
    std::recursive_mutex drawLock_;
    // Busy and changed, and the thread that copies the picture into a window.
    std::mutex lock_;
    std::condition_variable flagsChanged_;
    bool busy_ = false;
    bool changed_ = false;
    bool hasCopier_ = false;
    std::thread::id copier_;
    bool copyWaitLogged_ = false;

    // Keys and touches: put by the window's thread, taken by the simulated program's.
    static constexpr int16_t ringSize = 10;
    std::mutex queueLock_;
    std::atomic<int16_t> heldKey_{0};
    std::array<int16_t, ringSize> keyRing_{};
    int16_t keyWrite_ = 0;
    int16_t keyRead_ = 0;
    int16_t keyCount_ = 0;
    std::atomic<int16_t> touchFlag_{0};
    int16_t touchX_ = 0;
    int16_t touchY_ = 0;
    std::array<int16_t, ringSize> touchRingX_{};
    std::array<int16_t, ringSize> touchRingY_{};
    int16_t touchWrite_ = 0;
    int16_t touchRead_ = 0;
    int16_t touchCount_ = 0;
};
