#pragma once

// The display library's emulated displays as the plug-in's views, display objects and key fields
// reach them. Every run binds one: the module windows make their displays through it, the display
// objects copy and touch them, the key fields and the views' keyboard put keys into them, and the
// controller's display data is drawn on the first display.

#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/ModulWindows.h"
#include "pagora/html/LibraryFiles.h"

class PagoraDisplays : public DisplayViews, public DisplayEmulation, public DisplayKeyQueue {
public:
    // DisplayViews
    void make_display(SurfaceView& view, const DisplayRequest& request) override;
    void make_smdoku(SurfaceView& view, int32_t width, int32_t height) override;
    void make_signaldoku(SurfaceView& view, int32_t width, int32_t height) override;

    // DisplayEmulation
    void copyImage(platform::Dc& dc, int16_t display, int32_t x, int32_t y) override;
    bool imageChanged(int16_t display) const override;
    void putMouseClickInQueue(int32_t x, int32_t y, int32_t event, int16_t display) override;
    void switchOnDisplayInput() override;
    void setText(int16_t column, int16_t row, std::string_view text, int16_t width, int16_t lines,
                 int16_t lineHeight) override;
    void setPixel(int16_t x, int16_t y) override;
    int16_t orientation() override;
    void clear(int16_t display) override;
    void switchPlayback(bool playback) override;

    // DisplayKeyQueue
    void putKeyInQueue(int16_t display, int16_t key) override;
    void releaseKey(int16_t display) override;
};

// The display library's boxes: the program's top-most box once its windows stand, else standard
// error. The library raises them from the simulation's thread as well; they never wait there for
// an answer (the program's box takes a box of another thread over to its own thread).
class PagoraReports : public PagoraMessageSink {
public:
    // Where the boxes go while the program shows none; not owned.
    void setFallback(PagoraMessageSink& sink) { fallback_ = &sink; }
    void show(std::string_view caption, std::string_view text) override;

private:
    PagoraMessageSink* fallback_ = nullptr;
};
