#pragma once

// The data-storage settings of the main program: how recording starts and the two automatic
// exports, the database export (the current recording saved as a recording index file with its
// data files) and the ASCII export (the recorded values as a CSV file). The settings live in
// "recordsettings.txt"; each export that runs at a time of day has a timer that fires first at the
// next moment of its grid and then once per period. Everything runs on the user-interface thread.

#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CConPanel;
class ConPanelCalls;

// One automatic export's settings.
struct ExportSchedule {
    bool on = false;
    bool atTime = true;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool every = false;
    // As read: the checks refuse anything outside 1 to 65,535 while the every option is on.
    int32_t count = 1;
    // False: the count is in hours.
    bool minutes = false;
    std::string pattern;
    std::string folder;
};

struct DataStorageSettings {
    ExportSchedule database;
    ExportSchedule csv;
    bool comma = true;
    bool selectionTexts = true;
    bool autoStart = false;
    int32_t storeRate = 0;
    int32_t eventTolerance = 0;
};

// The dialog's texts: each control and the key of its text in the menu text table (id 0: the
// title, 1: OK, 2: Cancel).
struct DataStorageText {
    int id;
    const char* key;
};
std::span<const DataStorageText> dataStorageTexts();

// The settings file's one line: 25 fields, each followed by "?".
std::string formatRecordSettings(const DataStorageSettings& settings);
// Takes the fields of `text` into `settings`; an empty or missing field keeps its setting, and the
// three fields of a time only count together. Answers the number of fields the text held.
int parseRecordSettings(std::string_view text, DataStorageSettings& settings);

// "%t" and "%T" become the time "%H%M", "%d" and "%D" the date "%y%m%d"; the pattern is trimmed.
std::string expandNamePattern(std::string_view pattern, const platform::LocalTime& now);
// Letters, digits, "_" and "-" only, at least one.
bool isValidExportName(std::string_view name);
// A folder as stored: trimmed, ending in a separator unless empty.
std::string storedFolder(std::string_view folder);
// Seconds from `now` to the export's first moment: its time of day plus whole periods, the next
// one after now. Without a period (a count of 0) the time of day alone.
int64_t firstExportDelay(const ExportSchedule& schedule, const platform::LocalTime& now);
// The period after the first export in milliseconds: the every option's, else a day.
int64_t exportPeriodMs(const ExportSchedule& schedule);

// What the settings need of the program around them.
class DataExportHost {
public:
    virtual ~DataExportHost() = default;
    virtual std::u16string menuText(std::string_view key) = 0;
    // A message box with an OK button.
    virtual void showMessage(const std::u16string& text) = 0;
    // Window timers of the hidden dialog: one-shot until started again. A window timer holds at
    // most `longestTimerMs`; a longer wait is asked for in parts.
    static constexpr int64_t longestTimerMs = std::numeric_limits<int32_t>::max();
    virtual void startTimer(int id, int64_t ms) = 0;
    virtual void killTimer(int id) = 0;
    // Saves the current recording under `path` with the set-up's export flag while recording goes
    // on; false when it was not saved.
    virtual bool saveRecording(const std::string& path) = 0;
    // The set-up's connection's online state, 0 without one.
    virtual int32_t onlineState() = 0;
};

class CDataExport {
public:
    static constexpr int databaseTimer = 1037;
    static constexpr int csvTimer = 1038;
    static constexpr int16_t allCsvGroups = 511;
    static constexpr int32_t lowestStoreRate = 10;
    static constexpr const char* settingsFile = "recordsettings.txt";

    // The dialog's controls that a failed check puts the focus on.
    enum Field : int {
        databaseCount = 1108,
        databasePattern = 1109,
        databaseFolder = 1110,
        csvCount = 1111,
        csvPattern = 1115,
        csvFolder = 1116,
        storeRateField = 1131,
    };
    struct CheckFailure {
        const char* key;
        int field;
    };

    // The defaults, then the settings file; the rates and CSV options go to the plug-in. Stored
    // settings that fail the check switch both exports off.
    CDataExport(ConPanelCalls& calls, CConPanel& panel, DataExportHost& host);
    // The main frame makes the settings before the panel: `panel` answers it once it exists, null
    // before (no export is then skipped for playback, and recording is not started).
    CDataExport(ConPanelCalls& calls, std::function<CConPanel*()> panel, DataExportHost& host);

    const DataStorageSettings& settings() const { return settings_; }

    // The hidden dialog's window was made.
    void onCreate() { schedule(); }
    // The first failing check of the dialog's values, in the dialog's order; none when all pass.
    std::optional<CheckFailure> check(const DataStorageSettings& form) const;
    // OK and Apply: checks the values, shows the first failure's text and answers its field; else
    // takes them, writes the settings file, reschedules and answers 0.
    int apply(const DataStorageSettings& form);
    // Kills both timers and starts one per export that runs at a time of day.
    void schedule();
    // Timer 1037 or 1038 fired.
    void onTimer(int id);
    // Starts recording when the controller is online and the settings ask for it.
    void autoStartRecording();
    // The recording reached the record limit.
    void onRecordLimit();

    // The timers that run, and whether each already runs with its period.
    bool isArmed(int id) const { return id == databaseTimer ? databaseArmed_ : csvArmed_; }
    bool isPeriodic(int id) const { return id == databaseTimer ? databasePeriodic_ : csvPeriodic_; }

private:
    void load();
    bool write();
    bool passesLoadCheck() const;
    void exportDatabase();
    void exportCsv();
    // Starts the export's wait of `ms`, in parts that a window timer holds.
    void startTimer(int id, int64_t ms);
    void killTimer(int id);
    // Starts the next part of the wait; false when the wait is over.
    bool waitOn(int id);
    bool inPlayback() const;

    ConPanelCalls& calls_;
    std::function<CConPanel*()> panel_;
    DataExportHost& host_;
    DataStorageSettings settings_;
    bool databaseArmed_ = false;
    bool csvArmed_ = false;
    bool databasePeriodic_ = false;
    bool csvPeriodic_ = false;
    // What is left of each export's wait beyond the part its timer runs now.
    int64_t databaseWaitLeftMs_ = 0;
    int64_t csvWaitLeftMs_ = 0;
};
