/*
 * Keeps one run's model settings reachable through a platform binding and lets the exported
 * setters write into them. Each setter goes through one helper that hands it the current run's
 * settings and the library's HTML state together, so a value lands in the settings and, where the
 * documentation needs it, in the HTML state within the same call. A PagoraRun must therefore live
 * before the host passes its settings on; what is set without one is lost.
 */
#include "pagora/ModelSettings.h"

#include "pagora/display/LibraryCall.h"
#include "pagora/display/PagoraLibrary.h"
#include "pagora/html/DocText.h"
#include "platform/Binding.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

template <> struct platform::BindingName<PagoraModelSettings> {
    static constexpr std::string_view text = "the display library's model settings";
};

namespace {

// The newest living run's; throws platform::NotBound while no PagoraRun lives.
PagoraModelSettings& settings() {
    return platform::Binding<PagoraModelSettings>::current();
}

// A setter's work, done on the run's settings and library; without a run nothing is done. The run
// binds both together, so the library is bound exactly while the settings are.
template <typename F> void setInRun(F&& f) noexcept {
    guarded<void>([&](PagoraLibrary& library) { f(settings(), library.html); });
}

} // namespace

// The members are initialised in the order of their declaration: the settings are bound before the
// library is built from them, and the library is bound last. Destruction runs the other way, so
// the library is unbound before it is freed and the settings outlive both.
PagoraRun::PagoraRun()
    : binding_(std::make_unique<platform::Binding<PagoraModelSettings>>(settings_)),
      library_(std::make_unique<PagoraLibrary>(settings_)),
      libraryBinding_(std::make_unique<platform::Binding<PagoraLibrary>>(*library_)) {}

// Defaulted here because the header only declares PagoraLibrary and Binding, and unique_ptr needs
// the complete types to delete them.
PagoraRun::~PagoraRun() = default;

void PagoraRun::setMessageSink(PagoraMessageSink& sink) {
    library_->files.setSink(sink);
}

PagoraMessageSink& PagoraRun::standardErrorSink() {
    return library_->standardError;
}

const PagoraModelSettings& PagoraRun::settings() const {
    return settings_;
}

void AddMainTitle(std::string title) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState& html) {
        s.mainTitle = title;
        // An empty title is kept in the settings, but the documentation goes on with the title it
        // had.
        if (!title.empty()) {
            html.mainTitle = platform::windows1252ToUtf16(title);
        }
    });
}

extern "C" {

void AddVersion(const char* version, const char* compilerVersion) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState& html) {
        s.version = version ? version : "";
        s.compilerVersion = compilerVersion ? compilerVersion : "";
        // Null has become an empty text by now. Either one clears the stored text and leaves the
        // documentation's earlier number standing.
        if (!s.version.empty()) {
            html.projectVersion = static_cast<float>(platform::projectVersionNumber(s.version));
        }
        if (!s.compilerVersion.empty()) {
            html.compilerVersion = static_cast<float>(leadingNumber(s.compilerVersion));
        }
    });
}

void setEHMI(short required) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState& html) {
        s.ehmi = required;
        if (required == 0) {
            html.embeddedHmi = false;
        }
    });
}

void setUnicode(short mode) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState& html) {
        s.unicode = mode;
        html.unicodeMode = mode;
    });
}

void setCtrTransparentColor(int colour) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState&) { s.ctrTransparentColor = colour; });
}

void setCompressionLevel(char digit) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState&) { s.compressionLevel = digit; });
}

void setVisOutOfScreenShow(short show) {
    setInRun([&](PagoraModelSettings& s, HtmlDocState&) { s.visOutOfScreenShow = show; });
}
}

const PagoraModelSettings& pagoraModelSettings() {
    return settings();
}
