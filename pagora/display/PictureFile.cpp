/*
 * Turns a picture's name into a path inside a documentation folder and saves the picture there as
 * PNG. pictureTarget() splits the name, picks the folder, checks the parts and then matches the
 * folders on disk; a refusal comes back as an empty path with the reason. writePictureFile() takes
 * that target, copies the wanted corner of the picture as opaque pixels, saves it and notes the
 * file with the HTML writer. Its failures end in one text that is logged at the end.
 */
#include "pagora/display/PictureFile.h"

#include "fundel/Fundel.h"
#include "pagora/ModelSettings.h"
#include "pagora/display/PagoraLibrary.h"
#include "pagora/html/HtmlWriter.h"
#include "pagora/html/LibraryFiles.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// A doubled or leading separator leaves an empty part, which acceptedPart() refuses later. The
// list has at least one entry, so back() is valid.
std::vector<std::string> partsOf(std::string_view name) {
    std::vector<std::string> parts(1);
    for (const char c : name) {
        if (c == '\\' || c == '/') {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool acceptedPart(std::string_view part) {
    if (part.empty() || part == "." || part == "..") {
        return false;
    }
    // The cast keeps Windows-1252 letters from 0x80 on, negative where char is signed, from
    // counting as control characters.
    return std::none_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

int compressionLevel(char digit) {
    return digit >= '0' && digit <= '9' ? digit - '0' : 6;
}

} // namespace

PictureTarget pictureTarget(LibraryFiles& files, std::string_view name) {
    const std::string text = std::string(name) + "png";
    const auto refused = [&](std::string_view why) {
        return PictureTarget{{}, "Picture \"" + text + "\" refused: " + std::string(why)};
    };
    // Checked on the whole text, since a split "C:" would pass acceptedPart() as an ordinary name.
    if (platform::isWindowsAbsolutePath(text)) {
        return refused("a drive or server cannot be written here");
    }
    std::vector<std::string> parts = partsOf(text);
    int16_t folder = docfolder::doc;
    // "..\doc2\jpg\Pump." becomes the doc2 folder with the parts "jpg" and "Pump.png". More than
    // two parts are asked for so that a file name is left once the prefix goes.
    if (parts.size() > 2 && parts[0] == ".." &&
        (sameIgnoringCase(parts[1], "doc") || sameIgnoringCase(parts[1], "doc2"))) {
        folder = sameIgnoringCase(parts[1], "doc") ? docfolder::doc : docfolder::doc2;
        parts.erase(parts.begin(), parts.begin() + 2);
    }
    // Runs after the prefix is gone, so a ".." still left, as in "..\doc\..\x.", is refused.
    if (!std::all_of(parts.begin(), parts.end(), acceptedPart)) {
        return refused("only names inside the documentation folders are written");
    }
    std::filesystem::path wanted = files.folderOf(folder);
    // The last part is the file itself, which need not exist yet; just the folders are matched on
    // disk.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        wanted /= platform::windows1252ToUtf8(parts[i]);
    }
    const std::optional<std::filesystem::path> found = platform::findIgnoringCase(wanted);
    std::error_code ignored;
    if (!found || !std::filesystem::is_directory(*found, ignored)) {
        return PictureTarget{{}, "Picture \"" + text + "\": the folder " + pathText(wanted) + " does not exist"};
    }
    PictureTarget target{*found / platform::windows1252ToUtf8(parts.back()), {}, folder, {}};
    // The folders' names as the disk has them, which the match may have found in another case.
    std::vector<std::string> below;
    // Climbs one step per part from the file upwards: with "JPG\7." asked for and a folder "jpg"
    // on disk, `relative` becomes "jpg/7.png".
    std::filesystem::path walked = target.path;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        below.insert(below.begin(), walked.filename().string());
        walked = walked.parent_path();
    }
    for (const std::string& part : below) {
        target.relative += (target.relative.empty() ? "" : "/") + part;
    }
    return target;
}

bool writePictureFile(PagoraLibrary& library, const platform::Bitmap& picture, int32_t width, int32_t height,
                      std::string_view name, std::string* error) {
    std::string failure;
    const PictureTarget target = pictureTarget(library.files, name);
    if (target.path.empty()) {
        failure = target.error;
    } else {
        width = std::min(width, picture.width());
        height = std::min(height, picture.height());
        platform::BitmapResult opaque = platform::Bitmap::create(width, height);
        if (!opaque.ok()) {
            failure = pathText(target.path) + ": " + opaque.error;
        } else {
            // Sets the alpha byte in the copy: 0x00123456 is saved as 0xFF123456.
            for (int32_t row = 0; row < height; ++row) {
                std::transform(picture.row(row), picture.row(row) + width, opaque.bitmap.row(row),
                               [](uint32_t pixel) { return pixel | 0xFF000000u; });
            }
            const platform::SaveResult saved =
                opaque.bitmap.savePng(target.path, compressionLevel(library.settings.compressionLevel));
            if (!saved.ok()) {
                failure = platform::utf8ToWindows1252(saved.error);
            } else if (HtmlWriter* writer = library.html.writer.get()) {
                // Noted after a successful save, so the set does not list a file that was not
                // written.
                writer->noteWrittenFile(target.folder, target.relative);
            }
        }
    }
    if (failure.empty()) {
        return true;
    }
    FDaddToLogFile(failure + "\r\n");
    if (error) {
        *error = failure;
    }
    return false;
}
