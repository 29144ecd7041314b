#pragma once

// What the plug-in hands the display emulation and the HTML writer from the model's settings:
// the project's title and version for the documentation, and the settings that decide how
// embedded displays and exported pictures are drawn.

#include "interfaces/Export.h"

#include <cstdint>
#include <memory>
#include <string>

// The project title (8-bit); the documentation's main title becomes it widened byte by byte, unless
// it is empty.
PAGORA_API void AddMainTitle(std::string title);

extern "C" {
// The project's version text and the version of the design compilation; the documentation shows
// the leading number of the first divided by 100 and that of the second, each when not empty.
PAGORA_API void AddVersion(const char* version, const char* compilerVersion);
// Whether the project needs an embedded display; 0 also takes the embedded display's pages out of
// the documentation's navigation for the rest of the run.
PAGORA_API void setEHMI(short required);
// How controller texts are stored: 0 one byte, 1 two bytes, 2 UTF-8 per character.
PAGORA_API void setUnicode(short mode);
// The colour (0x00BBGGRR) that is transparent in controller pictures.
PAGORA_API void setCtrTransparentColor(int colour);
// The compression level of exported pictures, as its digit "0" to "9".
PAGORA_API void setCompressionLevel(char digit);
// Whether surface objects beyond the screen are shown.
PAGORA_API void setVisOutOfScreenShow(short show);
}

struct PagoraModelSettings {
    std::string mainTitle;
    std::string version;
    std::string compilerVersion;
    int16_t ehmi = 0;
    int16_t unicode = 0;
    int32_t ctrTransparentColor = -1; // none
    char compressionLevel = '6';
    int16_t visOutOfScreenShow = 0;
};

namespace platform {
template <typename Part, typename Tag> class Binding;
}
class PagoraLibrary;
class PagoraMessageSink;

// The display library's run: the model settings that one run of the plug-in hands the display
// emulation and the HTML writer, and the library's own state (palettes, fonts, displays, message
// language, base folder), made when the run starts and freed when it ends, displays before fonts. While a PagoraRun
// exists the exported setters write into it and pagoraModelSettings() reads it; its end gives back the one it replaced.
// A run that ends before a later one leaves that one current. Without any, the setters do nothing and
// pagoraModelSettings() throws platform::NotBound (a std::logic_error).
class PAGORA_API PagoraRun {
public:
    PagoraRun();
    ~PagoraRun();
    PagoraRun(const PagoraRun&) = delete;
    PagoraRun& operator=(const PagoraRun&) = delete;
    const PagoraModelSettings& settings() const;
    PagoraLibrary& library() { return *library_; }
    // Where the library's message boxes go; standard error until the program's windows set theirs.
    // The sink must outlive the run or be replaced before it goes.
    void setMessageSink(PagoraMessageSink& sink);
    // The sink that writes to standard error, for a sink of the host's to fall back on.
    PagoraMessageSink& standardErrorSink();

private:
    PagoraModelSettings settings_;
    std::unique_ptr<platform::Binding<PagoraModelSettings, PagoraModelSettings>> binding_;
    std::unique_ptr<PagoraLibrary> library_;
    std::unique_ptr<platform::Binding<PagoraLibrary, PagoraLibrary>> libraryBinding_;
};

PAGORA_API const PagoraModelSettings& pagoraModelSettings(); // the current run's
