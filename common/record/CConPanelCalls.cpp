/*
 * Passes the record panel's requests on to the plug-in library's free functions and holds no state
 * of its own, so every answer reflects the library at the moment of the call. What is added on the
 * way is adaptation: integer answers become bool, output parameters become return values, and text
 * is brought into the form the library takes. Only the CSV export does more, because its success
 * has to be read off the file system.
 */
#include "common/record/CConPanelCalls.h"

#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInModes.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <filesystem>

void LibraryConPanelCalls::setVMNumUpdateall(bool on) {
    piSetVMNumUpdateall(on);
}

void LibraryConPanelCalls::clearModul() {
    piClearModul();
}

int16_t LibraryConPanelCalls::testModusChangeRequest() {
    return piTestModusChangeRequest();
}

void LibraryConPanelCalls::setBurstMode(int16_t burst) {
    piSetBurstMode(burst);
}

void LibraryConPanelCalls::setRtcTime(const std::string& text) {
    piSetRtcTime(text);
}

void LibraryConPanelCalls::setRtcDate(const std::string& text) {
    piSetRtcDate(text);
}

void LibraryConPanelCalls::toggleCursorMode() {
    piToggleCursorMode();
}

bool LibraryConPanelCalls::isCursorModeActive() {
    return piIsCursorModeActive() != 0;
}

void LibraryConPanelCalls::setGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate,
                                         bool fixed) {
    piSetGrStartEnd(startMs, startDate, endMs, endDate, fixed);
}

bool LibraryConPanelCalls::maxRecordsReached() {
    return maxRecordsErreicht() != 0;
}

int32_t LibraryConPanelCalls::maxRecords() {
    return piGetMaxRecords();
}

std::array<int32_t, 4> LibraryConPanelCalls::steps() {
    // Zeroed first, so that a size the library does not fill in reads as 0 and not as a random
    // value.
    std::array<int32_t, 4> sizes{};
    piGetSteps(&sizes[0], &sizes[1], &sizes[2], &sizes[3]);
    return sizes;
}

int16_t LibraryConPanelCalls::compressedMode() {
    return piGetCompressedMode();
}

bool LibraryConPanelCalls::selectLastRecord() {
    return piGetSelectLastRecord();
}

int16_t LibraryConPanelCalls::burstButtonOption() {
    return piGetBurstButtonOption();
}

int64_t LibraryConPanelCalls::packed2int64(int32_t milliseconds, int32_t packedDate) {
    return piPacked2int64(milliseconds, packedDate);
}

void LibraryConPanelCalls::int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) {
    piInt642Packed(stamp, milliseconds, packedDate);
}

std::u16string LibraryConPanelCalls::dlgText(std::string_view key) {
    // A string_view need not end in a null character, so the key is copied; the temporary lives
    // until the call has returned.
    return piGetDlgText(std::string(key).c_str());
}

void LibraryConPanelCalls::showRuntimeMessage(int32_t number) {
    piRuntimeMessage(number);
}

int LibraryConPanelCalls::askRuntimeQuestion(int32_t number, int32_t style) {
    return piRuntimeMessage(number, style);
}

void LibraryConPanelCalls::getRecRates(int32_t& storeRate, int32_t& eventTolerance) {
    piGetRecRates(storeRate, eventTolerance);
}

void LibraryConPanelCalls::setRecRates(int32_t storeRate, int32_t eventTolerance) {
    piSetRecRates(storeRate, eventTolerance);
}

int32_t LibraryConPanelCalls::recDefaultStoreRate() {
    // The 0 is the answer if the library leaves the output parameter untouched.
    int32_t rate = 0;
    piGetRecDefaultSR(rate);
    return rate;
}

int32_t LibraryConPanelCalls::recDefaultEventTolerance() {
    int32_t tolerance = 0;
    piGetRecDefaultET(tolerance);
    return tolerance;
}

void LibraryConPanelCalls::setKommaAlsTrenner(bool comma) {
    piSetKommaAlsTrenner(comma);
}

void LibraryConPanelCalls::setSelektionsTextInCSV(bool selectionTexts) {
    piSetSelektionsTextInCSV(selectionTexts);
}

bool LibraryConPanelCalls::writeCsv(int16_t groupMask, const std::string& path) {
    const std::filesystem::path file = platform::toOsPath(path);
    // The checks use the converted path, while the library gets the text as it was passed in. The
    // error_code overloads keep a file system error from throwing: it then counts as a missing
    // file or an unchanged time.
    std::error_code error;
    const bool existed = std::filesystem::exists(file, error);
    // Has to be read before the export, since a rewrite replaces the old time.
    const auto before = existed ? std::filesystem::last_write_time(file, error) : std::filesystem::file_time_type{};
    piWriteCSV(groupMask, path.c_str());
    if (!std::filesystem::exists(file, error)) {
        return false;
    }
    // A file that was not there before counts as written by its mere presence; one that was there
    // counts only if its modification time has changed.
    return !existed || std::filesystem::last_write_time(file, error) != before;
}

void LibraryConPanelCalls::writeProjectIniString(std::string_view section, std::string_view key,
                                                 std::string_view value) {
    // The callers' strings are Windows-1252 bytes, while the library takes UTF-16.
    piWriteProjectIniString(platform::windows1252ToUtf16(section), platform::windows1252ToUtf16(key),
                            platform::windows1252ToUtf16(value));
}
