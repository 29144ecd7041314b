// The data-storage settings file "recordsettings.txt" in any bytes: its fields read over the
// defaults, written again and read back to the same line; the first export of what it holds comes
// within one period or one day, at once; and the record panel's chart-window texts, the input's
// first line as the fields' texts.

#include "FuzzTarget.h"

#include "common/record/CConPanel.h"
#include "common/record/CDataExport.h"

#include <string>

namespace {

void checkDelay(const ExportSchedule& schedule) {
    platform::LocalTime now;
    now.hour = 9;
    now.minute = 30;
    const int64_t delay = firstExportDelay(schedule, now);
    const int64_t period = exportPeriodMs(schedule) / 1000;
    if (schedule.every && schedule.count >= 1 && schedule.count <= 65535) {
        fuzz::check(delay > 0 && delay <= period, "the first export lies outside its period");
    } else if (!schedule.every) {
        fuzz::check(delay >= 0 && delay < 86'400, "the first export lies outside the day");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);

    DataStorageSettings settings;
    fuzz::check(parseRecordSettings(text, settings) <= 25, "more than 25 fields");
    const std::string line = formatRecordSettings(settings);
    DataStorageSettings again;
    parseRecordSettings(line, again);
    fuzz::check(formatRecordSettings(again) == line, "the settings do not survive their file");
    checkDelay(settings.database);
    checkDelay(settings.csv);
    fuzz::keep(isValidExportName(expandNamePattern(settings.database.pattern, platform::LocalTime{})));
    fuzz::keep(storedFolder(settings.csv.folder).size());

    const std::string_view first = text.substr(0, text.find('\n'));
    fuzz::keep(static_cast<std::size_t>(parsePanelTime(first)) + static_cast<std::size_t>(parsePanelDate(first)));
    return 0;
}
