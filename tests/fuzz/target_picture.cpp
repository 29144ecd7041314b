// Picture files as the design compilation reads them for the controller's display: every picture
// that is taken is converted for each kind of display, and its record has the size its layout
// gives.

#include "FuzzTarget.h"

#include "lumeno/codegen/TargetPicture.h"

#include <optional>

namespace {

// Works out the pixel bytes separately from the conversion, so the two can be compared. Row by
// row, each row is padded to whole bytes; otherwise the picture is cut into bands eight pixels
// high. A 10 x 9 picture of one bit takes 9 * 2 = 18 bytes by rows and 2 * 10 = 20 by bands.
int64_t dataBytes(const BmpPicture& picture, int32_t depth, bool rowWise) {
    const int64_t w = picture.width;
    const int64_t h = picture.height;
    switch (depth) {
    case 1:
        return rowWise ? h * ((w + 7) / 8) : (h + 7) / 8 * w;
    case 2:
        return rowWise ? h * ((w + 3) / 4) : (h + 7) / 8 * w * 2;
    case 4:
        // Four bits are laid out by rows whatever the flag says; an odd width pads its last byte,
        // so 9 pixels take 5 bytes.
        return h * ((w + 1) / 2);
    case 8:
        return w * h;
    default:
        return 3 * w * h;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const BmpReadResult read = readBmpPicture(fuzz::bytesOf(data, size));
    if (read.problem != BmpReadResult::Problem::none) {
        return 0;
    }
    const BmpPicture& picture = read.picture;
    fuzz::check(picture.width > 0 && picture.width <= maxPictureWidth && picture.height > 0 &&
                    picture.height <= maxPictureHeight,
                "a picture of a refused size");
    // The empty entry becomes a null display in the call below.
    const std::optional<PictureDisplay> displays[] = {std::nullopt, PictureDisplay{0, 1}, PictureDisplay{1, 1},
                                                      PictureDisplay{0, 2}, PictureDisplay{1, 2}};
    for (const std::optional<PictureDisplay>& display : displays) {
        const std::string record =
            convertPicture(picture, display ? &*display : nullptr, "0:1\r\n1:0\r\n7:300\r\n", display && display->bh);
        // Only a four-bit picture on a two-bit display changes depth.
        const int32_t depth =
            display && picture.bitsPerPixel == 4 && display->bitsPerPixel == 2 ? 2 : picture.bitsPerPixel;
        // Six bytes of head precede the pixels, and the last of them holds the depth.
        fuzz::check(static_cast<int64_t>(record.size()) == 6 + dataBytes(picture, depth, display && display->bh == 1),
                    "a record whose size does not fit its layout");
        fuzz::check(record[5] == depth, "a record of another depth");
        fuzz::keep(record.size());
    }
    return 0;
}
