/*
 * Keeps the data-storage settings and runs the automatic exports of the recording, one to a .qlf
 * file and one to a .csv file. The settings live in a single line of text whose fields each end in
 * '?'; the constructor reads it over defaults, and apply() checks a new form, stores it, writes
 * the line back and restarts the timers. Each export has its own timer: schedule() computes the
 * first wait, and onTimer() starts the next one and then exports, except in playback. A full
 * recording triggers the same exports through onRecordLimit(). The constructor arms no timer, so
 * schedule() has to be called once before timed exports run.
 */
#include "common/record/CDataExport.h"

#include "common/record/CConPanel.h"
#include "common/record/CConPanelCalls.h"
#include "fundel/Fundel.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Trim.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

namespace {

// Two exports of eight fields and nine single fields after them; it must grow with
// formatRecordSettings() and parseRecordSettings().
constexpr int fieldCount = 25;
constexpr int32_t highestCount = 65535;
constexpr int64_t secondsPerDay = 86'400;
constexpr int16_t playbackMode = 2;

// The '?' ends a field and does not separate two, so it follows the last one as well.
std::string flag(bool on) {
    return on ? "1?" : "0?";
}

std::string number(int32_t value) {
    return std::to_string(value) + "?";
}

std::string text(const std::string& value) {
    return value + "?";
}

// The fields of the line; those the text does not reach stay absent.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty() && static_cast<int>(fields.size()) < fieldCount) {
        const std::size_t end = line.find('?');
        fields.push_back(line.substr(0, end));
        // A last field without its '?' is still taken, up to the end of the text.
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    }
    return fields;
}

// Reads fields by number into existing values. A missing or empty field leaves its value as it
// was, which is how the defaults set beforehand survive a short line.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

    // Field n (from 1), empty when the line did not hold it.
    std::string_view at(int n) const {
        // `n` must be at least 1; only the upper end is checked.
        return n <= static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(n - 1)] : std::string_view();
    }
    void flag(int n, bool& value) const {
        if (!at(n).empty()) {
            // Any number above 0 means on; 0 and negative numbers mean off.
            value = platform::atoiC(at(n)) > 0;
        }
    }
    void number(int n, int32_t& value) const {
        if (!at(n).empty()) {
            value = platform::atoiC(at(n));
        }
    }
    void text(int n, std::string& value) const {
        if (!at(n).empty()) {
            value = std::string(at(n));
        }
    }
    // The three fields only together, and only as a time of day.
    void time(int n, ExportSchedule& schedule) const {
        // A partly filled time is dropped whole, so that the stored hour never mixes with a minute
        // from elsewhere.
        if (at(n).empty() || at(n + 1).empty() || at(n + 2).empty()) {
            return;
        }
        const int32_t hour = platform::atoiC(at(n));
        const int32_t minute = platform::atoiC(at(n + 1));
        const int32_t second = platform::atoiC(at(n + 2));
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
            return;
        }
        schedule.hour = hour;
        schedule.minute = minute;
        schedule.second = second;
    }
    // Fields `first` to `first` + 7 of one export.
    void schedule(int first, ExportSchedule& schedule) const {
        // The order mirrors formatSchedule(): on, hour, minute, second, every, count, pattern,
        // folder. For the second export, which starts at field 9, the count is field 14 and the
        // folder field 16.
        flag(first, schedule.on);
        time(first + 1, schedule);
        flag(first + 4, schedule.every);
        number(first + 5, schedule.count);
        text(first + 6, schedule.pattern);
        text(first + 7, schedule.folder);
    }

private:
    std::vector<std::string_view> fields_;
};

bool folderExists(const std::string& folder) {
    // A '?' in the folder would end its field early when the settings line is read back.
    if (folder.empty() || folder.find('?') != std::string::npos) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(platform::toOsPath(folder), error);
}

std::optional<CDataExport::CheckFailure> checkExport(const ExportSchedule& schedule, int countField,
                                                     int patternField, int folderField) {
    // An export that is off is not checked, so unfinished entries for it do not block the rest of
    // the form.
    if (!schedule.on) {
        return std::nullopt;
    }
    // The count matters only for a repeating export; otherwise the period is one day.
    if (schedule.every && (schedule.count < 1 || schedule.count > highestCount)) {
        return CDataExport::CheckFailure{"INVALID_INTERVALL", countField};
    }
    // The expanded name is checked, not the pattern, because '%' itself is not an allowed
    // character: "rec_%d" passes as "rec_240305".
    if (!isValidExportName(expandNamePattern(schedule.pattern, platform::clock().localTime()))) {
        return CDataExport::CheckFailure{"INVALID_FILE", patternField};
    }
    // Trimmed just as storedFolder() does it, so the folder checked is the one stored later.
    if (!folderExists(std::string(platform::trimmed(schedule.folder)))) {
        return CDataExport::CheckFailure{"INVALID_PATH", folderField};
    }
    return std::nullopt;
}

// The eight fields of one export.
std::string formatSchedule(const ExportSchedule& schedule) {
    // Any change of order here needs the same change in FieldReader::schedule(), and stored lines
    // would then read differently.
    return flag(schedule.on) + number(schedule.hour) + number(schedule.minute) + number(schedule.second) +
           flag(schedule.every) + number(schedule.count) + text(schedule.pattern) + text(schedule.folder);
}

// A folder stored without its separator (a settings file written by hand or by an older
// program) still names the folder the file goes into, not a name beside it.
std::string exportPath(const ExportSchedule& schedule, const char* extension) {
    // The pattern is expanded anew for each export: folder "C:/out" and pattern "rec_%d_%t" give
    // "C:/out/rec_240305_1405.csv" on 5 March 2024 at 14:05. The time has no seconds, so two
    // exports in the same minute get the same name.
    return storedFolder(schedule.folder) + expandNamePattern(schedule.pattern, platform::clock().localTime()) +
           extension;
}

constexpr std::array<DataStorageText, 30> dialogTexts = {{
    {0, "Datenspeicherung"}, {1, "OK"},           {1143, "Apply"},      {2, "Abbrechen"},
    {1119, "Datenbank"},     {1124, "ASCIIexport"}, {1129, "Aufzeichnung"}, {1104, "Autosave"},
    {1106, "Autosave"},      {1120, "Um"},          {1125, "Um"},          {1113, "Alle"},
    {1114, "Alle"},          {1122, "Dateiname"},   {1127, "Dateiname"},   {1123, "Pfad"},
    {1128, "Pfad"},          {1134, "Semikolon"},   {1138, "exceldeutsch"}, {1135, "Komma"},
    {1139, "excelenglisch"}, {1136, "EBinSelektion"}, {1137, "EBinWert"},  {1118, "RecAutostart"},
    {1130, "speicherRate"},  {1140, "Standard"},    {1142, "Standard"},    {1132, "eventtoleranz"},
    {3, "Ordnerauswahl"},    {4, "MAX_RECORDS_EXCEEDED"},
}};

} // namespace

std::span<const DataStorageText> dataStorageTexts() {
    // The table has static storage, so the returned span stays valid for the whole run.
    return dialogTexts;
}

std::string formatRecordSettings(const DataStorageSettings& settings) {
    // The minutes and atTime flags come last, as fields 22 to 25, apart from the eight fields of
    // their export. A line that ends after field 21 therefore still reads correctly and leaves
    // these four as they were.
    return formatSchedule(settings.database) + formatSchedule(settings.csv) + flag(settings.comma) +
           flag(settings.selectionTexts) + flag(settings.autoStart) + number(settings.storeRate) +
           number(settings.eventTolerance) + flag(settings.database.minutes) + flag(settings.csv.minutes) +
           flag(settings.database.atTime) + flag(settings.csv.atTime);
}

int parseRecordSettings(std::string_view line, DataStorageSettings& settings) {
    std::vector<std::string_view> fields = splitFields(line);
    // Counted before the fields are moved into the reader. The caller can tell from the count how
    // much of the line was there.
    const int count = static_cast<int>(fields.size());
    const FieldReader read(std::move(fields));
    read.schedule(1, settings.database);
    read.schedule(9, settings.csv);
    read.flag(17, settings.comma);
    read.flag(18, settings.selectionTexts);
    read.flag(19, settings.autoStart);
    read.number(20, settings.storeRate);
    read.number(21, settings.eventTolerance);
    read.flag(22, settings.database.minutes);
    read.flag(23, settings.csv.minutes);
    read.flag(24, settings.database.atTime);
    read.flag(25, settings.csv.atTime);
    return count;
}

std::string expandNamePattern(std::string_view pattern, const platform::LocalTime& now) {
    char time[16];
    char date[16];
    // The remainders keep every part to two digits, so the year 2024 becomes "24" and the text
    // fits its buffer.
    std::snprintf(time, sizeof time, "%02d%02d", now.hour % 100, now.minute % 100);
    std::snprintf(date, sizeof date, "%02d%02d%02d", now.year % 100, now.month % 100, now.day % 100);
    const std::string_view trimmedPattern = platform::trimmed(pattern);
    std::string name;
    for (std::size_t at = 0; at < trimmedPattern.size(); ++at) {
        const char c = trimmedPattern[at];
        // The null character stands for the end of the pattern, so a single '%' at the end is
        // copied as it is.
        const char next = at + 1 < trimmedPattern.size() ? trimmedPattern[at + 1] : '\0';
        if (c == '%' && (next == 't' || next == 'T')) {
            name += time;
            ++at;
        } else if (c == '%' && (next == 'd' || next == 'D')) {
            name += date;
            ++at;
        } else {
            // An unknown code such as "%x" stays in the name with its '%', and isValidExportName()
            // then refuses it.
            name += c;
        }
    }
    return name;
}

bool isValidExportName(std::string_view name) {
    // At least one character is required, so an empty pattern fails. Dots and slashes are not
    // allowed: the extension is added later, and the name cannot lead into another folder.
    const std::regex allowed(R"(^([a-z0-9_\-])+$)", std::regex::icase);
    return std::regex_match(name.begin(), name.end(), allowed);
}

std::string storedFolder(std::string_view folder) {
    std::string stored(platform::trimmed(folder));
    // An empty folder stays empty, since a lone '/' would name the root directory. Either kind of
    // slash at the end is accepted.
    if (!stored.empty() && stored.back() != '/' && stored.back() != '\\') {
        stored += '/';
    }
    return stored;
}

int64_t firstExportDelay(const ExportSchedule& schedule, const platform::LocalTime& now) {
    // Seconds until the scheduled time today, negative once it has passed. At 10:30:00 a schedule
    // for 08:00:00 gives -9000, and adding a day gives 77400, which is 08:00 tomorrow.
    int64_t delay = (static_cast<int64_t>(schedule.hour) - now.hour) * 3600 +
                    (static_cast<int64_t>(schedule.minute) - now.minute) * 60 + (schedule.second - now.second);
    if (delay < 0) {
        delay += secondsPerDay;
    }
    const int64_t period = schedule.every ? exportPeriodMs(schedule) / 1000 : 0;
    // With an hourly period, the 77400 seconds above become 77399 % 3600 + 1 = 1800, so the first
    // export comes at 11:00. Taking 1 off and adding it back keeps the result between 1 and the
    // period: 7200 gives 3600, not 0. A delay of exactly 0 waits one full period, and a count of 0
    // skips the division.
    if (period > 0) {
        // The last moment of the grid at or before now, one period on: what taking the period off
        // while the delay is above 0 and adding it once gives, without the loop.
        delay = delay > 0 ? (delay - 1) % period + 1 : delay + period;
    }
    return delay;
}

int64_t exportPeriodMs(const ExportSchedule& schedule) {
    if (!schedule.every) {
        return secondsPerDay * 1000;
    }
    // Widened before multiplying: 65535 hours are 235,926,000,000 ms, far beyond 32 bits.
    return static_cast<int64_t>(schedule.count) * (schedule.minutes ? 60'000 : 3'600'000);
}

// --- CDataExport -----------------------------------------------------------------------------------

CDataExport::CDataExport(ConPanelCalls& calls, CConPanel& panel, DataExportHost& host)
    : CDataExport(calls, [&panel] { return &panel; }, host) {}

// The settings are built in layers: the current time for both exports, then the library's rates,
// then whatever the file holds. The panel comes through a function that may return null, so it is
// asked for at each use and never kept.
CDataExport::CDataExport(ConPanelCalls& calls, std::function<CConPanel*()> panel, DataExportHost& host)
    : calls_(calls), panel_(std::move(panel)), host_(host) {
    const platform::LocalTime now = platform::clock().localTime();
    for (ExportSchedule* schedule : {&settings_.database, &settings_.csv}) {
        schedule->hour = now.hour;
        schedule->minute = now.minute;
        schedule->second = now.second;
    }
    calls_.getRecRates(settings_.storeRate, settings_.eventTolerance);
    load();
    // The rates go back to the library because the file may have replaced them.
    calls_.setRecRates(settings_.storeRate, settings_.eventTolerance);
    // One invalid entry turns both exports off, in memory only; the settings file stays as it is.
    if (!passesLoadCheck()) {
        settings_.database.on = false;
        settings_.csv.on = false;
        FDaddToLogFile("Recording options: the stored export settings are not valid, automatic exports are off\r\n");
    }
    calls_.setKommaAlsTrenner(settings_.comma);
    calls_.setSelektionsTextInCSV(settings_.selectionTexts);
}

void CDataExport::load() {
    std::string why;
    // A file that is missing or empty is logged and leaves the settings at the values the
    // constructor gave them.
    FILE* file = FDgetFile(settingsFile, "rb", 0, &why);
    if (!file) {
        FDaddToLogFile(std::string("couldn't open file ") + settingsFile + " (" + why + ")\r\n");
        return;
    }
    std::string line;
    std::array<char, 4096> buffer{};
    for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
        line.append(buffer.data(), got);
    }
    std::fclose(file);
    if (line.empty()) {
        FDaddToLogFile(std::string("Recording options: couldn't read ") + settingsFile + "for Init\r\n");
        return;
    }
    parseRecordSettings(line, settings_);
}

bool CDataExport::write() {
    FILE* file = FDgetFile(settingsFile, "w+b");
    const std::string line = formatRecordSettings(settings_);
    const bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Closed in a statement of its own, so that the file is closed after a short write too. The
    // result counts because buffered data may only reach the disk on closing.
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) {
        FDaddToLogFile(std::string("couldn't write file ") + settingsFile + "\r\n");
        return false;
    }
    return true;
}

bool CDataExport::passesLoadCheck() const {
    // check() answers the failure it found, so an empty result means the settings pass.
    return !check(settings_);
}

std::optional<CDataExport::CheckFailure> CDataExport::check(const DataStorageSettings& form) const {
    // Only the first failure is reported, in the order database, CSV, store rate.
    if (auto failure = checkExport(form.database, databaseCount, databasePattern, databaseFolder)) {
        return failure;
    }
    if (auto failure = checkExport(form.csv, csvCount, csvPattern, csvFolder)) {
        return failure;
    }
    if (form.storeRate < lowestStoreRate) {
        return CheckFailure{"INVALID_STORERATE", storeRateField};
    }
    return std::nullopt;
}

int CDataExport::apply(const DataStorageSettings& form) {
    // On a failure nothing is changed: the message is shown and the number of the field at fault
    // is returned. 0 means the form was taken over.
    if (const std::optional<CheckFailure> failure = check(form)) {
        host_.showMessage(host_.menuText(failure->key));
        return failure->field;
    }
    settings_ = form;
    settings_.database.folder = storedFolder(form.database.folder);
    settings_.csv.folder = storedFolder(form.csv.folder);
    calls_.setRecRates(settings_.storeRate, settings_.eventTolerance);
    calls_.setKommaAlsTrenner(settings_.comma);
    calls_.setSelektionsTextInCSV(settings_.selectionTexts);
    write();
    // Runs after the new settings are in place, since it computes both waits from them.
    schedule();
    return 0;
}

void CDataExport::startTimer(int id, int64_t ms) {
    (id == databaseTimer ? databaseWaitLeftMs_ : csvWaitLeftMs_) = std::max<int64_t>(ms, 1);
    (id == databaseTimer ? databaseArmed_ : csvArmed_) = true;
    // The wait was raised to at least 1 ms, because waitOn() takes 0 as already over; an export
    // that is due right now therefore comes 1 ms later.
    waitOn(id);
}

bool CDataExport::waitOn(int id) {
    int64_t& left = id == databaseTimer ? databaseWaitLeftMs_ : csvWaitLeftMs_;
    // False means the whole wait is over, true that another part has been started. A wait of two
    // and a half times the longest timer runs in three parts.
    if (left <= 0) {
        return false;
    }
    // A period of up to 65,535 hours is far longer than a window timer holds: its parts run one
    // after the other, so that the export comes at its time, not when the first part ends.
    const int64_t part = std::min(left, DataExportHost::longestTimerMs);
    // From here on `left` holds what remains after the part now starting.
    left -= part;
    host_.startTimer(id, part);
    return true;
}

void CDataExport::killTimer(int id) {
    host_.killTimer(id);
    (id == databaseTimer ? databaseArmed_ : csvArmed_) = false;
    (id == databaseTimer ? databasePeriodic_ : csvPeriodic_) = false;
    (id == databaseTimer ? databaseWaitLeftMs_ : csvWaitLeftMs_) = 0;
}

void CDataExport::schedule() {
    // Both timers are stopped first, so that an export switched off in the new settings does not
    // keep its old timer.
    killTimer(databaseTimer);
    killTimer(csvTimer);
    const platform::LocalTime now = platform::clock().localTime();
    for (const auto& [schedule, id] : {std::pair{&settings_.database, databaseTimer}, {&settings_.csv, csvTimer}}) {
        // An export that is on without atTime gets no timer and runs only when the recording is
        // full.
        if (schedule->on && schedule->atTime) {
            startTimer(id, firstExportDelay(*schedule, now) * 1000);
        }
    }
}

void CDataExport::onTimer(int id) {
    // waitOn() has to be the last test, because it starts the next part of the wait; unknown or
    // stopped timers must not get that far.
    if ((id != databaseTimer && id != csvTimer) || !isArmed(id) || waitOn(id)) {
        return;
    }
    // Each period is waited for anew: a window timer left running would repeat only the last part.
    const ExportSchedule& schedule = id == databaseTimer ? settings_.database : settings_.csv;
    // killTimer() clears the armed and periodic flags, so startTimer() and the periodic flag have
    // to follow it. The next wait begins before the export, so the time spent writing is not added
    // to it.
    killTimer(id);
    startTimer(id, exportPeriodMs(schedule));
    (id == databaseTimer ? databasePeriodic_ : csvPeriodic_) = true;
    // Playback skips this export only; the next wait is already running.
    if (!inPlayback()) {
        if (id == databaseTimer) {
            exportDatabase();
        } else {
            exportCsv();
        }
    }
    autoStartRecording();
}

void CDataExport::exportDatabase() {
    const std::string path = exportPath(settings_.database, ".qlf");
    if (!host_.saveRecording(path)) {
        FDaddToLogFile("Automatic export: couldn't save the recording as " + path + "\r\n");
    }
}

void CDataExport::exportCsv() {
    const std::string path = exportPath(settings_.csv, ".csv");
    // Cleared only once the values are in the file: a failed export keeps them for the next try.
    if (!calls_.writeCsv(allCsvGroups, path)) {
        FDaddToLogFile("Automatic export: couldn't write " + path + ", the recording is kept\r\n");
        return;
    }
    // With the database export on, the recording stays, so that onRecordLimit() can still save it
    // after the CSV file.
    if (!settings_.database.on) {
        if (CConPanel* panel = panel_()) {
            panel->resetRecording();
        }
    }
}

bool CDataExport::inPlayback() const {
    const CConPanel* panel = panel_();
    // Without a panel there is no playback, so exports still run.
    return panel && panel->getMode() == playbackMode;
}

void CDataExport::autoStartRecording() {
    CConPanel* panel = panel_();
    // toggleRecording() would stop a recording that is already running, so that case has to be
    // ruled out first.
    if (!panel || panel->getMode() == playbackMode || panel->isRecording() || !settings_.autoStart) {
        return;
    }
    if (host_.onlineState() != 0) {
        panel->toggleRecording();
    }
}

void CDataExport::onRecordLimit() {
    // Only `on` counts here, not atTime, and the timers are left alone. With neither export on,
    // the panel gets its request and the user a message.
    if (!settings_.database.on && !settings_.csv.on) {
        if (CConPanel* panel = panel_()) {
            panel->setLastRequest(2);
            panel->onReceive();
        }
        host_.showMessage(host_.menuText("MAX_RECORDS_EXCEEDED"));
        return;
    }
    // The CSV export comes first; it clears the recording only when the database export is off, so
    // the save below still finds the values.
    if (settings_.csv.on && !inPlayback()) {
        exportCsv();
    }
    if (settings_.database.on && !inPlayback()) {
        exportDatabase();
    }
}
