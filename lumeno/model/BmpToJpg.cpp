/*
 * Writes a JPG copy of a BMP picture: the path is expanded, its JPG name derived, the source
 * resolved and loaded, then the target resolved and saved. Whatever rules out a conversion
 * beforehand, such as the mode, the picture kind, a failed expansion or another file ending, ends
 * silently. From resolving the source on, each failure is reported and stops the work.
 */
#include "lumeno/model/BmpToJpg.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <filesystem>

namespace {

// Good enough for documentation pictures, whose BMP originals are mostly flat colours and text.
constexpr int jpegQuality = 90;

bool endsWithBmp(std::string_view path) {
    constexpr std::string_view extension = ".bmp";
    // Must come before the substr below, whose start would wrap around for a shorter path.
    if (path.size() < extension.size()) {
        return false;
    }
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // Lowers ASCII letters only, which is enough for the extension.
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != extension[i]) {
            return false;
        }
    }
    return true;
}

void reportFailure(std::string_view error) {
    showRuntimeMessageWide(10024, platform::utf8ToUtf16(error));
}

} // namespace

std::optional<std::string> jpgPathOf(std::string_view bmpPath) {
    if (!endsWithBmp(bmpPath)) {
        return std::nullopt;
    }
    // Drops three letters and keeps the dot: "plan.BMP" becomes "plan." and then "plan.jpg".
    std::string jpg(bmpPath.substr(0, bmpPath.size() - 3));
    jpg += "jpg";
    return jpg;
}

void convertBmpToJpg(std::string_view path, int16_t pictureKind) {
    if (!hasMode(MODE_EXPORT_JPG) || pictureKind == controllerPictureKind) {
        return;
    }
    std::string expanded;
    if (FDSolveEnvironment(expanded, path) != 1) {
        return;
    }
    // Tested on the expanded path, since the ending may itself come from an environment reference.
    const std::optional<std::string> jpgName = jpgPathOf(expanded);
    if (!jpgName) {
        return;
    }
    const platform::ResolvedPath source = platform::resolveIn(FDgetProjectFolder(), expanded, false);
    if (source.path.empty()) {
        reportFailure(source.error);
        return;
    }
    const platform::BitmapResult picture = platform::Bitmap::load(source.path);
    if (!picture.ok()) {
        reportFailure(picture.error);
        return;
    }
    const platform::ResolvedPath target = platform::resolveIn(FDgetProjectFolder(), *jpgName, true);
    if (target.path.empty()) {
        reportFailure(target.error);
        return;
    }
    if (const platform::SaveResult saved = picture.bitmap.saveJpeg(target.path, jpegQuality); !saved.ok()) {
        reportFailure(saved.error);
    }
}
