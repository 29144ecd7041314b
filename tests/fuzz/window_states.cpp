// "Windowstates.txt" of the project folder: the main window's placement of the last run.

#include "FuzzTarget.h"

#include "lumeno/import/WindowStates.h"
#include "platform/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What the reader logs goes through the run's error handler.
    const fuzz::FuzzRun run;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(fuzz::projectFolder() / "Windowstates.txt", bytes);

    SystemSettings settings;
    settings.desktopWidth = 1920;
    settings.desktopHeight = 1080;
    readWindowStates(settings);
    if (size != windowStateFileSize) {
        fuzz::check(settings.windowStateLoad == -1, "a file of the wrong size was taken");
        return 0;
    }
    fuzz::check(settings.windowStateLoad == 0 || settings.windowStateLoad == 1, "a whole file was not taken");
    // What was read is what the file holds: written again, it gives the same bytes.
    const auto width = platform::loadLittleEndian<int16_t>(bytes.data());
    const auto height = platform::loadLittleEndian<int16_t>(bytes.data() + 2);
    fuzz::check(encodeWindowStates(width, height, settings.windowPlacement) == bytes,
                "the placement read does not write back to the same file");
    return 0;
}
