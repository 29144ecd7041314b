// Picture files of the project (BMP, PNG, JPEG, GIF, ICO), loaded as the surfaces and the design
// compilation load them.

#include "FuzzTarget.h"

#include "platform/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::processFolder() / "picture";
    fuzz::writeFile(file, fuzz::bytesOf(data, size));

    const platform::BitmapResult result = platform::Bitmap::load(file);
    if (!result.ok()) {
        fuzz::check(result.bitmap.isEmpty(), "a failed load left a picture");
        return 0;
    }
    const platform::Bitmap& bitmap = result.bitmap;
    fuzz::check(bitmap.width() > 0 && bitmap.height() > 0 && bitmap.width() <= platform::Bitmap::maxSide &&
                    bitmap.height() <= platform::Bitmap::maxSide,
                "a picture of a refused size");
    // Every pixel is there: the first and the last row are read whole.
    std::uint32_t sum = 0;
    for (std::int32_t y : {0, bitmap.height() - 1}) {
        const std::uint32_t* row = bitmap.row(y);
        for (std::int32_t x = 0; x < bitmap.width(); ++x) {
            sum += row[x];
        }
    }
    fuzz::keep(sum);
    return 0;
}
