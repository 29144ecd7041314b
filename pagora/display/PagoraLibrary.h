#pragma once

// What the display library keeps for one run: the message texts' language and the base folder
// (LibraryFiles), the palettes, the custom faces of the desktop-font codes, the bitmap fonts and the
// list of emulated displays, the controller's pictures and the documentation bitmaps. A PagoraRun
// owns it; the exports reach it through its binding and do nothing while none is bound.

#include "pagora/display/BitmapFont.h"
#include "pagora/display/CtrBitmapStore.h"
#include "pagora/display/DocBitmap.h"
#include "pagora/html/HtmlWriter.h"
#include "pagora/html/LibraryFiles.h"
#include "platform/Binding.h"
#include "platform/DcTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

struct PagoraModelSettings;
class EmuDisplay;

struct PagoraPalettes {
    bool loaded = false;
    std::array<platform::Color, 256> colours{}; // "256Coltab.bmp"
    std::array<platform::Color, 16> file16{};   // "16Coltab.bmp"
    // Palette files that are there but could not be read (a FIFO, a device, a read error): the
    // colours they hold are missing from every picture of the run. A missing file is not counted.
    int32_t unreadable = 0;
};

class PagoraLibrary {
public:
    explicit PagoraLibrary(const PagoraModelSettings& settings);
    ~PagoraLibrary();
    PagoraLibrary(const PagoraLibrary&) = delete;
    PagoraLibrary& operator=(const PagoraLibrary&) = delete;

    const PagoraModelSettings& settings;
    StandardErrorSink standardError;
    LibraryFiles files{standardError};
    std::array<std::u16string, 6> customFaces;
    BitmapFontSet fonts;

    // Read on first use: the project folder is known only once the run has started.
    const PagoraPalettes& palettes();
    // The palette files that could not be read, once the palettes were loaded; 0 before.
    int32_t unreadablePalettes() const;
    // The newest display first. The list only grows while the run lives; drawing threads look
    // displays up while the window's thread adds them.
    std::unique_ptr<EmuDisplay> firstDisplay;
    EmuDisplay& add(std::unique_ptr<EmuDisplay> display);
    EmuDisplay* find(int16_t number) const;
    EmuDisplay* first() const;

    // The controller's pictures: the first hand-over is kept for the run, later ones are ignored.
    // False when a store was kept before.
    bool keepControllerPictures(std::span<const uint8_t> data);
    // Null before the first hand-over.
    const CtrBitmapStore* controllerPictures() const;

    // The documentation bitmaps of the state machines and activities and of the signals; each is
    // made by its first make call and keeps that size.
    std::unique_ptr<DocBitmap> smDoku;
    std::unique_ptr<DocBitmap> signalDoku;

    // The HTML side: main title, versions, languages, the writer of the export running.
    HtmlDocState html;

    // Makes each bitmap font that is not made yet, from the base folder.
    void loadFonts();
    // Shows and logs the missing file of a font once per run.
    void reportMissingFont(BitmapFont& font);

private:
    PagoraPalettes palettes_;
    mutable std::mutex listLock_;
    std::unique_ptr<const CtrBitmapStore> controllerPictures_;
    mutable std::mutex picturesLock_;
};

template <> struct platform::BindingName<PagoraLibrary> {
    static constexpr std::string_view text = "the display library";
};

// The run's library; throws platform::NotBound while no PagoraRun lives.
PagoraLibrary& pagoraLibrary();
bool pagoraLibraryBound();

// Reads the colour table of a palette picture (after its 54 bytes of headers: blue, green, red and
// a spare byte per colour) into `to`; answers how many colours the bytes held.
std::size_t decodePalette(std::string_view bytes, std::span<platform::Color> to);

// The fixed colours 0 to 15 of displays with fewer than 8 bits per pixel.
extern const std::array<platform::Color, 16> fixedDisplayColours;
