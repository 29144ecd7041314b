// Picture files as the bitmap objects load and draw them: every stored colour depth goes through
// the transparent and the alpha paths, twice, at a stretched and a shrunk size.

#include "FuzzTarget.h"

#include "fundel/Fundel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/BitmapFile.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    fuzz::writeFile(FDgetProjectFolder() / "picture.bmp", fuzz::bytesOf(data, size));

    // Found through the case-insensitive fall-back, as Windows-made models name their files.
    BitmapFile bitmap("PICTURE.BMP");
    std::string path;
    if (bitmap.load(path) != 0) {
        fuzz::check(bitmap.image().isEmpty(), "a failed load left a picture");
        return 0;
    }
    platform::Bitmap canvas = platform::Bitmap::create(40, 40).bitmap;
    platform::Dc dc(canvas);
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    ViewState view;
    const DrawContext ctx{view, dc};
    for (const int32_t transparent : {-1, 0xFFFFFF}) {
        systemSettings().surfaceTransparentColor = transparent;
        bitmap.draw(ctx, 2, -2, 30, 20);
        bitmap.draw(ctx, 0, 0, 3, 2);
    }
    fuzz::keep(canvas.pixel(10, 10));
    return 0;
}
