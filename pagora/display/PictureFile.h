#pragma once

// The pictures that the display library writes for the documentation (the documentation bitmaps,
// the display pages): PNG files encoded in the process, written whole under a temporary name beside
// the target and renamed over it. Callers name a picture without its extension and with a closing
// full stop ("..\doc\jpg\7.", "..\doc2\jpg\Pump."); "png" is added. A name that starts with
// "..\doc\" or "..\doc2\" lies in that documentation folder, any other name in the doc folder; no
// name reaches outside them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class LibraryFiles;
class PagoraLibrary;

namespace platform {
class Bitmap;
}

struct PictureTarget {
    std::filesystem::path path; // empty when the name is refused or its folder is missing
    std::string error;          // Windows-1252, naming the name or the folder
    int16_t folder = 0;         // the documentation folder's code
    std::string relative;       // the path below that folder, parts joined by "/" (UTF-8)
};

// The file that `name` + "png" names (Windows-1252, either separator), its folders matched
// ignoring letter case. Refused: an absolute or drive-letter name, a part "..", "." or empty, a
// control character; a folder that does not exist is not made.
PictureTarget pictureTarget(LibraryFiles& files, std::string_view name);

// Writes the top-left `width` x `height` of `picture` (cut to its size), opaque at 24 bits, at the
// run's compression level, and tells the run's HTML writer, when there is one, that its set wrote
// the file. False when nothing was written: the reason is in `error` and the log.
bool writePictureFile(PagoraLibrary& library, const platform::Bitmap& picture, int32_t width, int32_t height,
                      std::string_view name, std::string* error = nullptr);
