#pragma once

// The embedded display object (model keyword DISPLAY, type 22): the window onto the emulated display
// of a controller on a surface. It takes its display number and size from the embedded display
// definition of its module, copies the display's image into the view, and turns clicks on it into
// touches of the emulated display.

#include "lumeno/surface/VisObj.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The display emulation as the embedded display objects reach it: one image per display number,
// drawn on behalf of the controller, and a queue of touches per display. Set by the views on the
// run's vis state; null where nothing emulates displays (headless runs).
class DisplayEmulation {
public:
    virtual ~DisplayEmulation() = default;
    // Copies the image of `display`, scaled by the zoom of its definition, into `dc` with its upper
    // left corner at (x, y), and clears the display's changed mark. Draws nothing for a display
    // number the emulation does not know.
    virtual void copyImage(platform::Dc& dc, int16_t display, int32_t x, int32_t y) = 0;
    // Whether the image of `display` changed since it was last copied.
    virtual bool imageChanged(int16_t display) const = 0;
    // A touch at column x, row y of the display's pixels, counted from its top left corner (rows
    // downwards).
    virtual void putMouseClickInQueue(int32_t x, int32_t y, int32_t event, int16_t display) = 0;
    // From now on the characters typed into the window being drawn go to the emulated display,
    // and the keyboard no longer operates the window's objects.
    virtual void switchOnDisplayInput() = 0;

    // What the controller shows, fed by the main program. An emulation that draws only the PC's own
    // screens takes none of it.
    // A block of `lines` lines of `width` characters, drawn one below the other `lineHeight` pixels
    // apart; the cursor stands at the column and row when neither is negative.
    virtual void setText(int16_t /*column*/, int16_t /*row*/, std::string_view /*text*/, int16_t /*width*/,
                         int16_t /*lines*/, int16_t /*lineHeight*/) {}
    virtual void setPixel(int16_t /*x*/, int16_t /*y*/) {}
    virtual int16_t orientation() { return 0; }
    virtual void clear(int16_t /*display*/) {}
    // Between the controller's live screen and the one a playback shows.
    virtual void switchPlayback(bool /*playback*/) {}
};

class VisDisplay : public VisObj {
public:
    static constexpr const char* modelKeyword = "DISPLAY";
    static constexpr std::size_t nameSize = 150;

    VisDisplay() = default;
    // The name, position, zoom and origin; the binding to a display starts afresh.
    VisDisplay(const VisDisplay& source);

    // "Name" (cut to 149 characters), "PosX", "PosY" (number-checked), "Zoom" (unchecked); other
    // names are ignored.
    void setAttr(std::string_view attribute, std::string_view value);

    void drawStatic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    // Event 1 presses and event 3 releases, at the display pixel under the surface point (rows
    // counted down from the top); answers 0 without a positive zoom.
    int onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) override;
    // Takes the definition's number and size, and hands it this object's zoom.
    void bindEmbDisplay(EmbDisplay* display) override;
    // Does not pass the call on.
    VisObj* findDisplay() override { return this; }
    int16_t getType() const override { return VisType::Display; }
    platform::Rect getRect(const ViewState& view) override;
    int isOperable() override { return 1; }
    int isClickable() override { return 1; }

    std::string name;
    int32_t posX = 0;
    int32_t posY = 0;
    int16_t zoom = 2;
    // -1 until bound: no emulated display answers to it.
    int16_t displayNumber = -1;
    int16_t height = 64;
    int16_t width = 128;

private:
    void copyDisplay(platform::Dc& dc, bool force);
};
