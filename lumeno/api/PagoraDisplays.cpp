/*
 * Carries display requests from the plug-in's views to the display library's global functions,
 * narrowing 32-bit sizes and positions to the 16 bits passed on. PagoraDisplays holds no data of
 * its own; what its calls change lives in the library or in the shared view state. Messages travel
 * the other way through PagoraReports, which picks the program's box or the fallback sink.
 */
#include "lumeno/api/PagoraDisplays.h"

#include "interfaces/PagoraDisplay.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "lumeno/surface/SurfaceView.h"
#include "pagora/Pagora.h"

#include <string>

// The leading :: is needed here and in the next two methods: the plain name would find this
// class's member instead of the library's function.
void PagoraDisplays::make_display(SurfaceView&, const DisplayRequest& request) {
    // The library draws into a raster of its own; the view only receives the copies.
    ::make_display(nullptr, static_cast<int16_t>(request.number), static_cast<int16_t>(request.sx),
                   static_cast<int16_t>(request.sy), static_cast<int16_t>(request.zoom),
                   static_cast<int16_t>(request.htmlExport ? 1 : 0), static_cast<int16_t>(request.expBmp),
                   request.fbmPath.c_str(), request.bkCol, request.fgCol, static_cast<int16_t>(request.bh),
                   static_cast<int16_t>(request.bitsPerPixel), request.dtd != 0);
}

void PagoraDisplays::make_smdoku(SurfaceView&, int32_t width, int32_t height) {
    ::make_smdoku(nullptr, static_cast<int16_t>(width), static_cast<int16_t>(height));
}

void PagoraDisplays::make_signaldoku(SurfaceView&, int32_t width, int32_t height) {
    ::make_signaldoku(nullptr, static_cast<int16_t>(width), static_cast<int16_t>(height));
}

void PagoraDisplays::copyImage(platform::Dc& dc, int16_t display, int32_t x, int32_t y) {
    update_display(&dc, display, static_cast<int16_t>(x), static_cast<int16_t>(y), true);
}

bool PagoraDisplays::imageChanged(int16_t display) const {
    return pagoraDisplayChanged(display);
}

void PagoraDisplays::putMouseClickInQueue(int32_t x, int32_t y, int32_t event, int16_t display) {
    put_mouseclick_in_queue(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(event), display);
}

void PagoraDisplays::switchOnDisplayInput() {
    openViews().displayInputMode = true;
}

void PagoraDisplays::setText(int16_t column, int16_t row, std::string_view text, int16_t width, int16_t lines,
                             int16_t lineHeight) {
    // A string_view need not end in a null character, which c_str() guarantees; the copy lives
    // until the call returns.
    const std::string block(text);
    dll_dis_connection_txt(column, row, block.c_str(), width, lines, lineHeight);
}

void PagoraDisplays::setPixel(int16_t x, int16_t y) {
    dll_set_pixel(x, y);
}

int16_t PagoraDisplays::orientation() {
    return dll_get_disp_orient();
}

void PagoraDisplays::clear(int16_t display) {
    dll_dis_clr(display);
}

void PagoraDisplays::switchPlayback(bool playback) {
    dll_dis_switchPlayback(playback);
}

void PagoraDisplays::putKeyInQueue(int16_t display, int16_t key) {
    put_key_in_queue(display, key);
}

void PagoraDisplays::releaseKey(int16_t display) {
    release_key(display);
}

void PagoraReports::show(std::string_view caption, std::string_view text) {
    // Looked up for each message, so messages move from the fallback to the program's box as soon
    // as one is set.
    RuntimeMessageBox* box = runtimeMessageState().box;
    if (!box) {
        // With neither a box nor a fallback the message is dropped.
        if (fallback_) {
            fallback_->show(caption, text);
        }
        return;
    }
    constexpr int32_t topMostWithOk = 0x40000;
    // The box takes the text before the caption, the reverse of this method's order, and both in
    // UTF-16; the fallback gets the bytes unconverted.
    box->show(platform::windows1252ToUtf16(text), platform::windows1252ToUtf16(caption), topMostWithOk);
}
