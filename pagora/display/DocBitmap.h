#pragma once

// An off-screen picture that the documentation export draws a diagram or a signal picture into
// through its device context and then saves as a PNG file for the pages. The run keeps one for the
// state machines and activities and one for the signals; each is made once and keeps its first size.

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <cstdint>
#include <memory>
#include <string_view>

class PagoraLibrary;

class DocBitmap {
public:
    // A white picture of width x height; without one (a size of 0 or beyond the bitmap limits) the
    // failure is logged and the object has no context.
    DocBitmap(int32_t width, int32_t height);
    // The context draws into the member bitmap: the object stays where it was made.
    DocBitmap(const DocBitmap&) = delete;
    DocBitmap& operator=(const DocBitmap&) = delete;

    // Null when the picture could not be made.
    platform::Dc* dc() { return dc_.get(); }
    const platform::Bitmap& bitmap() const { return bitmap_; }

    // Writes its top-left width x height as name + "png" (see PictureFile.h); false with the
    // failure logged, "Fehler bei Doku-Bitmap Export." first.
    bool save(PagoraLibrary& library, std::string_view name, int32_t width, int32_t height);

private:
    platform::Bitmap bitmap_;
    std::unique_ptr<platform::Dc> dc_;
};
