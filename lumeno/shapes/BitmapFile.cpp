/*
 * Loads a picture file and draws it stretched, with transparency taken from its alpha channel or
 * from one transparent colour. load fills the image or keeps the reason for the failure, and draw
 * does nothing while the image is empty. draw copies a picture without transparency directly;
 * otherwise it stretches into a memory bitmap first and then copies, blends or masks that onto the
 * target. The first draw of a 32-bit picture changes the stored pixels for good, so image() gives
 * different colours before and after it.
 */
#include "lumeno/shapes/BitmapFile.h"

#include "lumeno/codegen/PictureLookup.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Paths.h"
#include "platform/PictureRefusal.h"

namespace {

constexpr int16_t fatalMissingBitmap = -27;
constexpr int messageBitmapTooLarge = 99;
constexpr int32_t messageCannotPrintBitmap = 20001;
constexpr int32_t noTransparentColour = -1;
constexpr platform::Color white = platform::rgb(255, 255, 255);

// Scales each colour by its alpha, rounded to the nearest value: 200 at alpha 128 becomes (25600 +
// 127) / 255 = 100. A second pass would darken it again to 50, so it may run only once per loaded
// picture.
void premultiply(platform::Bitmap& image) {
    for (int32_t y = 0; y < image.height(); ++y) {
        std::uint32_t* row = image.row(y);
        for (int32_t x = 0; x < image.width(); ++x) {
            const std::uint32_t a = row[x] >> 24;
            // Full opacity leaves the colours as they are.
            if (a == 255) {
                continue;
            }
            std::uint32_t out = a << 24;
            for (const int shift : {16, 8, 0}) {
                const std::uint32_t c = (row[x] >> shift) & 0xFF;
                out |= ((c * a + 127) / 255) << shift;
            }
            row[x] = out;
        }
    }
}

} // namespace

BitmapFile::BitmapFile(std::string fileName) : fileName_(std::move(fileName)) {}

int BitmapFile::load(std::string& path) {
    // All results of an earlier load are dropped first, so a failure leaves no old picture or
    // error behind. The premultiplied mark goes too, since newly loaded pixels have not been
    // scaled yet.
    image_ = platform::Bitmap();
    premultiplied_ = false;
    loadError_.clear();
    refusedForSize_ = false;
    bool loaded = false;
    if (const platform::ResolvedPath resolved = resolvePictureFile(fileName_, path); !resolved.path.empty()) {
        platform::BitmapResult result = platform::Bitmap::load(resolved.path);
        if (result.ok()) {
            image_ = std::move(result.bitmap);
            loaded = true;
        } else {
            loadError_ = platform::utf8ToWindows1252(result.error);
            refusedForSize_ = platform::isSizeRefusal(result.error);
        }
    }
    if (loaded) {
        return 0;
    }
    // In other modes the failure shows only in the return value, loadError and refusedForSize.
    if (hasMode(MODES_RUNNING)) {
        // A damaged picture is not a missing one: the message goes on with what is wrong with it.
        // One refused for its size is neither: the message says so, and the error names the file.
        std::string message = refusedForSize_ ? errHandler().formatMessage(messageBitmapTooLarge, sizeLimitText())
                                              : formatFatalError(fatalMissingBitmap, path);
        if (!loadError_.empty()) {
            message += ": " + loadError_;
        }
        reportFatalMessage(message, " ", false);
    }
    return -1;
}

std::string BitmapFile::sizeLimitText() {
    return std::to_string(platform::Bitmap::maxSide) + " x " + std::to_string(platform::Bitmap::maxSide) + ", " +
           std::to_string(platform::Bitmap::maxPixels) + " px";
}

void BitmapFile::getSize(int32_t& width, int32_t& height) const {
    if (image_.isEmpty()) {
        return;
    }
    width = image_.width();
    height = image_.height();
}

void BitmapFile::draw(const DrawContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::Dc& dc = ctx.dc;
    if (image_.isEmpty()) {
        return;
    }
    const ViewState& state = ctx.view;
    if (state.printing && !state.printerCopiesBitmaps) {
        showRuntimeMessageNr(messageCannotPrintBitmap);
        return;
    }
    const bool withAlpha = image_.bitsPerPixel() == 32;
    int32_t transparent = noTransparentColour;
    // A picture of 1 bit per pixel has white as its transparent colour, whatever the settings say.
    // Other depths take the settings' colour, or none while the run has no settings.
    if (image_.bitsPerPixel() == 1) {
        transparent = static_cast<int32_t>(white);
    } else if (const SystemSettings* settings = systemSettingsIfAny()) {
        transparent = settings->surfaceTransparentColor;
    }
    if (withAlpha && !premultiplied_) {
        premultiply(image_);
        premultiplied_ = true;
    }
    platform::Dc source(image_);
    // Without any transparency no memory bitmap is needed; the negative height lets the picture
    // run downwards from y where y grows upwards.
    if (transparent == noTransparentColour && !withAlpha) {
        dc.stretchBlt(x, y, w, -h, source, 0, 0, image_.width(), image_.height());
        return;
    }
    // Stretched upside down first: the copy onto the y-up mapping turns it upright again.
    platform::BitmapResult memory = platform::Bitmap::create(w, h);
    if (!memory.ok()) {
        return;
    }
    platform::Dc memoryDc(memory.bitmap);
    // With h = 10 the copy starts at row 9 and runs up to row 0, which fills the bitmap exactly.
    memoryDc.stretchBlt(0, h - 1, w, -h, source, 0, 0, image_.width(), image_.height());
    if (state.printing) {
        // The lower edge is the origin here: for y = 100 and h = 10 the copy starts at 91 and
        // covers 91 to 100, with the top row at y.
        dc.stretchBlt(x, y + 1 - h, w, h, memoryDc, 0, 0, w, h);
    } else if (withAlpha) {
        // The constant 255 leaves the blending to the alpha of each pixel; the transparent colour
        // is not used for such pictures.
        dc.alphaBlend(x, y + 1 - h, w, h, memoryDc, 0, 0, w, h, 255);
    } else {
        dc.transparentBlt(x, y + 1 - h, w, h, memoryDc, 0, 0, w, h, static_cast<platform::Color>(transparent));
    }
}
