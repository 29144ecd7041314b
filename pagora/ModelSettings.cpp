#include "pagora/ModelSettings.h"

#include "pagora/display/PagoraLibrary.h"
#include "pagora/html/DocText.h"
#include "platform/Binding.h"
#include "platform/Numbers.h"

template <> struct platform::BindingName<PagoraModelSettings> {
    static constexpr std::string_view text = "the display library's model settings";
};

namespace {

// The newest living run's; throws platform::NotBound while no PagoraRun lives.
PagoraModelSettings& settings() {
    return platform::Binding<PagoraModelSettings>::current();
}

} // namespace

PagoraRun::PagoraRun()
    : binding_(std::make_unique<platform::Binding<PagoraModelSettings>>(settings_)),
      library_(std::make_unique<PagoraLibrary>(settings_)),
      libraryBinding_(std::make_unique<platform::Binding<PagoraLibrary>>(*library_)) {}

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
    settings().mainTitle = title;
    if (!title.empty()) {
        pagoraLibrary().html.mainTitle = widenString(title);
    }
}

extern "C" {

void AddVersion(const char* version, const char* compilerVersion) {
    settings().version = version ? version : "";
    settings().compilerVersion = compilerVersion ? compilerVersion : "";
    HtmlDocState& html = pagoraLibrary().html;
    if (!settings().version.empty()) {
        html.projectVersion = static_cast<float>(platform::projectVersionNumber(settings().version));
    }
    if (!settings().compilerVersion.empty()) {
        html.compilerVersion = static_cast<float>(leadingNumber(settings().compilerVersion));
    }
}

void setEHMI(short required) {
    settings().ehmi = required;
    if (required == 0) {
        pagoraLibrary().html.embeddedHmi = false;
    }
}

void setUnicode(short mode) {
    settings().unicode = mode;
    pagoraLibrary().html.unicodeMode = mode;
}

void setCtrTransparentColor(int colour) {
    settings().ctrTransparentColor = colour;
}

void setCompressionLevel(char digit) {
    settings().compressionLevel = digit;
}

void setVisOutOfScreenShow(short show) {
    settings().visOutOfScreenShow = show;
}
}

const PagoraModelSettings& pagoraModelSettings() {
    return settings();
}
