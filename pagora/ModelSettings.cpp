#include "pagora/ModelSettings.h"

namespace {

PagoraModelSettings& settings() {
    static PagoraModelSettings kept;
    return kept;
}

} // namespace

extern "C" {

void AddMainTitle(const char* title) {
    settings().mainTitle = title ? title : "";
}

void AddVersion(const char* version, const char* compilerVersion) {
    settings().version = version ? version : "";
    settings().compilerVersion = compilerVersion ? compilerVersion : "";
}

void setEHMI(short required) {
    settings().ehmi = required;
}

void setUnicode(short mode) {
    settings().unicode = mode;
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

void resetPagoraModelSettingsForTests() {
    settings() = PagoraModelSettings();
}
