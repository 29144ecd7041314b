/*
 * Reads, checks and writes back the system-wide settings of the current run, which are found
 * through RunBinding. readRates lets the project's ini file override five rates, and a value that
 * is no number or out of range leaves the member as it was. writeRates puts the same five keys
 * back as decimal text. checkGraphRates and alignBinaryAlignment correct the members in place, so
 * code that uses the graph steps or the alignment sees the corrected values only after those
 * calls.
 */
#include "lumeno/run/SystemSettings.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/run/ProjectIni.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <limits>
#include <memory>

namespace {

constexpr const char* ratesSection = "RATES";

// A rate of the settings file with the lowest value that the model's acquisition list accepts for
// it: below that, timers would spin and trend steps divide by zero.
struct RateKey {
    // The range is inclusive at both ends: for DisplayRate, 20 and 32767 are accepted, 19 and
    // 32768 are refused.
    const char* key;
    int32_t lowest;
    int32_t highest;
};

// Text that atoi reads a number from, rather than 0 for want of one.
bool startsWithNumber(std::string_view text) {
    // Only a digit after optional blanks, tabs and one sign counts. "12abc" passes and is read as
    // 12, while "", "abc" and "+ 5" fail; "-5" passes here and is left to the range check.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

template <typename T> void readRate(const RateKey& rate, T& member) {
    // The member's present value serves as the default of the look-up and as the value named in
    // the log line.
    const std::string current = platform::formatC("%d", static_cast<int>(member));
    const std::string text = getProjectIniString(ratesSection, rate.key, current);
    const int32_t value = platform::atoiC(text);
    if (!startsWithNumber(text) || value < rate.lowest || value > rate.highest) {
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and "be" would become part of it.
        errHandler().send(ErrHandler::Severity::Log, std::string("config.ini [RATES] ") + rate.key + "=" + text +
                                                         " wird nicht \xFC"
                                                         "bernommen, es bleibt " +
                                                         current + "\r\n");
        return;
    }
    // The range check must come before this cast: with a 16-bit member, the limit shortMax keeps
    // the value from being cut.
    member = static_cast<T>(value);
}

void writeRate(const char* key, int32_t value) {
    writeProjectIniString(platform::windows1252ToUtf16(ratesSection), platform::windows1252ToUtf16(key),
                          platform::windows1252ToUtf16(platform::formatC("%d", static_cast<int>(value))));
}

constexpr int32_t longMax = std::numeric_limits<int32_t>::max();
constexpr int32_t shortMax = std::numeric_limits<int16_t>::max();

} // namespace

SystemSettings::SystemSettings() {
    // The array has no initialiser in the class, so its elements would be indeterminate without
    // this fill.
    menuLevels.fill(-1);
}

SystemSettings::~SystemSettings() {
    // The simulation library may still reference the model's definitions, which the run frees
    // after the settings.
    simDll.unload();
}

void SystemSettings::setVersionText(std::string_view text) {
    // substr stops at the end of the text, so a shorter or empty text is kept whole.
    versionText = std::string(text.substr(0, maxVersionTextLength));
}

bool SystemSettings::isTargetEnabled(int target) const {
    // The unsigned conversion gives negative numbers a defined bit too: target 33 tests bit 1 and
    // target -1 tests bit 31.
    const auto bit = static_cast<uint32_t>(target) & 31U;
    return ((static_cast<uint32_t>(targetMask) >> bit) & 1U) != 0;
}

int32_t SystemSettings::getGraphRate(bool burstMode) const {
    // Compressed mode takes precedence, so burstMode has no effect while it is on.
    if (compressedMode == 1) {
        return tGraCompressed;
    }
    return burstMode ? tGraBurst : tGraLimit;
}

void SystemSettings::readRates() {
    readRate({"AcquisitionRate", 10, longMax}, acquisitionRate);
    readRate({"tGraLimit", 10, longMax}, tGraLimit);
    readRate({"tGraCompressed", 10, longMax}, tGraCompressed);
    readRate({"DisplayRate", 20, shortMax}, displayRate);
    readRate({"ParameterUpdate", 1, shortMax}, parameterUpdate);
}

void SystemSettings::writeRates() const {
    writeRate("AcquisitionRate", acquisitionRate);
    writeRate("tGraLimit", tGraLimit);
    writeRate("tGraCompressed", tGraCompressed);
    writeRate("DisplayRate", displayRate);
    writeRate("ParameterUpdate", parameterUpdate);
}

void SystemSettings::checkGraphRates() {
    struct GraphRate {
        // A reference, so that the loop below changes the setting itself although it walks over
        // const entries.
        int32_t& rate;
        int32_t replacement;
        int message;
        const char* key;
    };
    for (const GraphRate& g : {GraphRate{tGraLimit, 5000, 126, "TG"}, GraphRate{tGraCompressed, 1000, 127, "CG"},
                               GraphRate{tGraBurst, 20, 128, "BG"}}) {
        if (g.rate < 1) {
            g.rate = g.replacement;
            errHandler().sendMessage(g.key, settingsContext, g.message);
        }
    }
}

void SystemSettings::alignBinaryAlignment() {
    const LanguageSettings* languages = languageSettings();
    const int16_t target = languages ? languages->getAlignment() : int16_t{2};
    // An alignment of 0 or below asks for nothing, and must not divide.
    if (target < 1) {
        return;
    }
    // An alignment of 5 with a target of 4 goes through 6 and 7 and stops at 8; a value that is
    // already a multiple, 0 included, stays.
    while (binaryAlignment % target != 0) {
        ++binaryAlignment;
    }
}

void SystemSettings::resetForRun() {
    moduleTableRowCount = 0;
    // The pictures lie in a layer above the settings: the caller resets the run's picture list
    // beside this (VisPictList::resetBinDataOffsets).
}

int digitAt(std::string_view text, std::size_t position) {
    if (position >= text.size() || text[position] < '0' || text[position] > '9') {
        return -1;
    }
    return text[position] - '0';
}

SystemSettings& systemSettings() {
    // The pointer is dereferenced unchecked, so the run must still hold its settings; code that
    // may run after their release asks systemSettingsIfAny.
    return *RunBinding<std::unique_ptr<SystemSettings>>::current();
}

SystemSettings* systemSettingsIfAny() {
    return RunBinding<std::unique_ptr<SystemSettings>>::current().get();
}

std::u16string& systemTitle() {
    return RunBinding<std::u16string, SystemTitleTag>::current();
}
