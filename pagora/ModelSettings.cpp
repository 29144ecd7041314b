#include "pagora/ModelSettings.h"

#include <atomic>
#include <mutex>

namespace {

// Serves while no run exists: the settings of a plug-in that never started one.
PagoraModelSettings loaded;
// Read from any thread without the lock; changed only under it.
std::atomic<PagoraModelSettings*> current{&loaded};
std::mutex runsMutex;
PagoraRun* latestRun = nullptr;

PagoraModelSettings& settings() {
    return *current.load();
}

} // namespace

PagoraRun::PagoraRun() {
    std::lock_guard lock(runsMutex);
    replaced_ = latestRun;
    if (replaced_) {
        replaced_->replacedBy_ = this;
    }
    latestRun = this;
    current.store(&settings_);
}

PagoraRun::~PagoraRun() {
    std::lock_guard lock(runsMutex);
    if (replaced_) {
        replaced_->replacedBy_ = replacedBy_;
    }
    if (replacedBy_) {
        replacedBy_->replaced_ = replaced_;
        return;
    }
    latestRun = replaced_;
    current.store(replaced_ ? &replaced_->settings_ : &loaded);
}

const PagoraModelSettings& PagoraRun::settings() const {
    return settings_;
}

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
