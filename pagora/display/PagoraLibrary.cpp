/*
 * Keeps what the exports of one run share and hands it out: two colour tables decoded from palette
 * files, the displays, one store of controller pictures and the bitmap fonts. The tables are read
 * on the first palettes() call, and unreadablePalettes() then answers how many files failed. The
 * display list and the picture store have a lock each, held just for the look-up or the change;
 * pointers handed out stay valid because entries are not removed or replaced before the library
 * ends.
 */
#include "pagora/display/PagoraLibrary.h"

#include "fundel/Fundel.h"
#include "pagora/display/EmuDisplay.h"
#include "platform/Binding.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"

const std::array<platform::Color, 16> fixedDisplayColours = {
    platform::rgb(0, 0, 0),       platform::rgb(0, 0, 127),   platform::rgb(0, 127, 0),   platform::rgb(0, 127, 127),
    platform::rgb(127, 0, 0),     platform::rgb(127, 0, 127), platform::rgb(127, 127, 0), platform::rgb(192, 192, 192),
    platform::rgb(127, 127, 127), platform::rgb(0, 0, 255),   platform::rgb(0, 255, 0),   platform::rgb(0, 255, 255),
    platform::rgb(255, 0, 0),     platform::rgb(255, 0, 255), platform::rgb(255, 255, 0), platform::rgb(255, 255, 255),
};

namespace {

constexpr std::size_t paletteHeaders = 54;

// The file's colour table after the 54 bytes of its headers: blue, green, red and a spare byte. The
// project folder's file comes first, else the tool folder's copy. Only the table is read: a
// picture's pixels after it are no concern, and a FIFO or a device in the file's place is refused
// by name without waiting for it. False when the file is there and cannot be read.
template <std::size_t N>
bool loadPalette(LibraryFiles& files, std::string_view name, std::array<platform::Color, N>& to) {
    // Only a missing file leads on to the next folder; one that is there but unreadable ends the
    // search, so the tool folder's copy does not hide the problem.
    for (const std::filesystem::path& folder :
         {FDgetProjectFolder(), std::filesystem::path(platform::windows1252ToUtf8(FDgetenv("KSML_SYS")))}) {
        const platform::ResolvedPath resolved = platform::resolveIn(folder, name, false);
        std::error_code ignored;
        if (resolved.path.empty() || !std::filesystem::exists(resolved.path, ignored)) {
            continue;
        }
        // The 16-colour table needs 54 + 4 * 16 = 118 bytes, the 256-colour one 1078.
        const platform::FileContent table = platform::readFileHead(resolved.path, paletteHeaders + 4 * N);
        if (!table.error.empty()) {
            // The palette's colours stay black.
            files.reportFileProblem(pathText(resolved.path), table.error);
            return false;
        }
        const std::size_t read = decodePalette(table.bytes, to);
        if (read < N) {
            FDaddToLogFile(pathText(resolved.path) + ": " + std::to_string(read) + " of " + std::to_string(N) +
                           " palette colours read, the rest stay black\r\n");
        }
        return true;
    }
    // Found in neither folder: reported, yet answered with true, as the unreadable count covers
    // just files that exist.
    files.reportFileError(-27, pathText(FDgetProjectFolder() / std::string(name)), 0);
    return true;
}

} // namespace

// Stops at the last whole entry: 62 bytes hold two colours (54 + 4 + 4), and so do 65. Entries of
// `to` beyond the answer are left as they were.
std::size_t decodePalette(std::string_view bytes, std::span<platform::Color> to) {
    constexpr std::size_t headers = paletteHeaders;
    std::size_t read = 0;
    for (; read < to.size() && headers + read * 4 + 4 <= bytes.size(); ++read) {
        const auto at = [&](std::size_t i) { return static_cast<uint8_t>(bytes[headers + read * 4 + i]); };
        to[read] = platform::rgb(at(2), at(1), at(0));
    }
    return read;
}

PagoraLibrary::PagoraLibrary(const PagoraModelSettings& settings) : settings(settings) {}

PagoraLibrary::~PagoraLibrary() {
    // The displays go before the fonts they draw with.
    firstDisplay.reset();
}

const PagoraPalettes& PagoraLibrary::palettes() {
    if (!palettes_.loaded) {
        // Set before loading, so a missing or unreadable file is reported once and not tried again
        // at each call.
        palettes_.loaded = true;
        palettes_.unreadable += loadPalette(files, "256Coltab.bmp", palettes_.colours) ? 0 : 1;
        palettes_.unreadable += loadPalette(files, "16Coltab.bmp", palettes_.file16) ? 0 : 1;
    }
    return palettes_;
}

int32_t PagoraLibrary::unreadablePalettes() const {
    return palettes_.loaded ? palettes_.unreadable : 0;
}

PagoraLibrary& pagoraLibrary() {
    return platform::Binding<PagoraLibrary>::current();
}

bool pagoraLibraryBound() {
    return platform::Binding<PagoraLibrary>::isBound();
}

EmuDisplay& PagoraLibrary::add(std::unique_ptr<EmuDisplay> display) {
    std::lock_guard lock(listLock_);
    // The old head must move into the new display first; assigning firstDisplay before that would
    // destroy the whole list.
    display->next = std::move(firstDisplay);
    firstDisplay = std::move(display);
    return *firstDisplay;
}

EmuDisplay* PagoraLibrary::first() const {
    std::lock_guard lock(listLock_);
    return firstDisplay.get();
}

// With a duplicate number the newest display wins, as add() puts it in front.
EmuDisplay* PagoraLibrary::find(int16_t number) const {
    std::lock_guard lock(listLock_);
    for (EmuDisplay* display = firstDisplay.get(); display; display = display->next.get()) {
        if (display->number() == number) {
            return display;
        }
    }
    return nullptr;
}

bool PagoraLibrary::keepControllerPictures(std::span<const uint8_t> data) {
    std::lock_guard lock(picturesLock_);
    if (controllerPictures_) {
        return false;
    }
    // If the store's constructor throws, the pointer stays null and a later hand-over can still be
    // kept.
    controllerPictures_ = std::make_unique<const CtrBitmapStore>(data);
    return true;
}

const CtrBitmapStore* PagoraLibrary::controllerPictures() const {
    std::lock_guard lock(picturesLock_);
    return controllerPictures_.get();
}

void PagoraLibrary::loadFonts() {
    fonts.makeMissing(
        [this](const char* name) { return files.readDocFile(name, docfolder::base, 1, BitmapFont::maxFileBytes); });
}

// Sets missingReported without testing it; showing the message once relies on the caller asking
// the flag first.
void PagoraLibrary::reportMissingFont(BitmapFont& font) {
    font.missingReported = true;
    const std::string text = std::string("missing font-file (") + font.layout().file + ")\r\n";
    FDaddToLogFile(text);
    files.sink().show("missing font-file", text);
}
