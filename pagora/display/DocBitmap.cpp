#include "pagora/display/DocBitmap.h"

#include "fundel/Fundel.h"
#include "pagora/display/PictureFile.h"

#include <algorithm>

DocBitmap::DocBitmap(int32_t width, int32_t height) {
    platform::BitmapResult made = platform::Bitmap::create(width, height);
    if (!made.ok()) {
        FDaddToLogFile("Bitmap konnte nicht erzeugt werden.\r\n");
        return;
    }
    bitmap_ = std::move(made.bitmap);
    // A picture drawn on only in parts must not show black where the drawing left the page empty.
    std::fill(bitmap_.data(), bitmap_.data() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
              platform::pixelOf(platform::rgb(255, 255, 255)));
    dc_ = std::make_unique<platform::Dc>(bitmap_);
}

bool DocBitmap::save(PagoraLibrary& library, std::string_view name, int32_t width, int32_t height) {
    // A picture that was never made was logged when it failed; the file's own failure is logged by
    // the writer.
    if (!bitmap_.isEmpty() && writePictureFile(library, bitmap_, width, height, name)) {
        return true;
    }
    FDaddToLogFile("Fehler bei Doku-Bitmap Export.\r\n");
    return false;
}
