/*
 * Keeps a list of time stamps with a position and serves it as an engine handle, so that panel
 * code can step, search and record without an engine. The other fakes answer from public fields
 * that the test sets beforehand, and note the calls they get in lists and counters that it reads
 * afterwards. The panel host owns its TestConnection and lends it out by pointer. Nothing here
 * runs by itself: no time passes, no timer fires and no file is written.
 */
#pragma once

// A recording held in memory behind an engine handle, and fakes of the plug-in's calls and of the
// program around the record panel and the data-storage settings, which note what they were asked.

#include "support/IdleRecording.h"

#include "common/record/CConPanel.h"
#include "common/record/CConPanelCalls.h"
#include "common/record/CDataExport.h"
#include "interfaces/PlugInHost.h"
#include "lumeno/run/PackedDateTime.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace paneltest {

// The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte, so later
// dates are larger integers: 5 March 2024 gives 0x07E80305. The shifts bind tighter than the bars
// and need no brackets.
constexpr int32_t packed(int year, int month, int day) {
    return year << 16 | month << 8 | day;
}

// Records with their stamps, a position and the engine's events, as the engine's handle moves
// them; the step unit is stored before the position moves, as the engine's handle does.
class MemoryRecording : public IdleEngineHandle {
public:
    // The date is in the form packed() makes, the time in milliseconds since midnight: 36'000'000
    // is 10:00.
    struct Stamp {
        int32_t date;
        int32_t time;
    };

    // `count` records one second apart from 10:00 on 5 March 2024.
    void fill(int count) {
        // Only the stamps are replaced; position, flags and noted calls keep their values. fill(3)
        // ends with a record at 36'002'000.
        stamps.clear();
        for (int i = 0; i < count; ++i) {
            stamps.push_back({packed(2024, 3, 5), 36'000'000 + i * 1000});
        }
    }

    void startRecording() override {
        recording = true;
        calls.push_back("start");
    }
    void stopRecording() override {
        recording = false;
        calls.push_back("stop");
    }
    void setBurstEvent() override { calls.push_back("burst event"); }
    void resetBurstEvent() override { calls.push_back("reset burst event"); }
    void setReceiveEvent() override { calls.push_back("receive event"); }
    void resetReceiveEvent() override { calls.push_back("reset receive event"); }
    bool isRecording() override { return recording; }
    void recordOnce() override {
        calls.push_back("once");
        // The time comes from the number of records before this one is added, so it carries on
        // where fill() stopped: after fill(3) the new record is at 36'003'000. It is added whether
        // or not recording is on.
        stamps.push_back({packed(2024, 3, 5), 36'000'000 + static_cast<int32_t>(stamps.size()) * 1000});
    }
    void clearRecording() override {
        // The position goes back to 0 because the record it named is gone; the recording and
        // playback flags are left as they are.
        calls.push_back("clear");
        stamps.clear();
        position = 0;
    }
    // Gives -1 when there are no records, which the movements below raise to 0 before they use it
    // as a position.
    int32_t getLastRecord() override { return static_cast<int32_t>(stamps.size()) - 1; }
    int32_t getPosition() override { return position; }
    bool isPlaybackActive() override { return playback; }
    void setPlaybackActive() override { playback = true; }
    void clearPlaybackActive() override { playback = false; }
    int32_t getRecordTime(int32_t index) override { return stampAt(index).time; }
    int32_t getRecordDate(int32_t index) override { return stampAt(index).date; }
    // The first record at or after the stamp.
    int32_t findRecord(int32_t date, int32_t time) override {
        // The conversion takes the time before the date, the reverse of this method's own
        // parameters. Scanning from the front relies on ascending stamps: after fill(3), a search
        // for 36'000'500 on that day gives index 1.
        const int64_t wanted = packed2int64(time, date);
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            if (packed2int64(stamps[i].time, stamps[i].date) >= wanted) {
                return static_cast<int32_t>(i);
            }
        }
        // A stamp later than every record falls back to the last one, and an empty recording gives
        // -1.
        return getLastRecord();
    }
    void stepForward(int32_t n, int16_t unit) override {
        stepUnit = unit;
        // Stops at the last record: with three records, 5 steps from position 1 end at 2, not 6.
        // Without records the position becomes 0.
        position = std::min(position + n, std::max(getLastRecord(), 0));
    }
    void stepBackward(int32_t n, int16_t unit) override {
        stepUnit = unit;
        position = std::max(position - n, 0);
    }
    void resetPosition(int16_t unit) override {
        stepUnit = unit;
        position = 0;
    }
    void gotoEnd(int16_t unit) override {
        stepUnit = unit;
        position = std::max(getLastRecord(), 0);
    }
    // Hands the unit out once and resets it to 0, so a second call without a movement in between
    // gives 0.
    int16_t takeStepUnit() override { return std::exchange(stepUnit, 0); }

    std::vector<Stamp> stamps;
    int32_t position = 0;
    int16_t stepUnit = 0;
    bool recording = false;
    bool playback = false;
    std::vector<std::string> calls;

private:
    // An index outside the list, such as the -1 of an empty recording, gives a stamp of zeros
    // instead of reading past the vector.
    Stamp stampAt(int32_t index) const {
        return index >= 0 && index < static_cast<int32_t>(stamps.size()) ? stamps[static_cast<std::size_t>(index)]
                                                                          : Stamp{0, 0};
    }
};

class FakePanelCalls : public ConPanelCalls {
public:
    // Counts only the calls that switch it on; switching off leaves no trace.
    void setVMNumUpdateall(bool on) override { updateAll += on ? 1 : 0; }
    void clearModul() override { ++clearedCharts; }
    // A request is delivered once: the value the test set is returned and replaced by 0, so
    // polling again finds nothing.
    int16_t testModusChangeRequest() override { return std::exchange(request, 0); }
    void setBurstMode(int16_t burst) override { burstMode = burst; }
    void setRtcTime(const std::string& text) override { rtcTimes.push_back(text); }
    void setRtcDate(const std::string& text) override { rtcDates.push_back(text); }
    void toggleCursorMode() override { cursorMode = !cursorMode; }
    bool isCursorModeActive() override { return cursorMode; }
    void setGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate, bool fixed) override {
        // The flag is stored as 1 or 0 to fit into one array with the four numbers, in the order
        // of the parameters.
        chartWindows.push_back({startMs, startDate, endMs, endDate, fixed ? 1 : 0});
    }
    bool maxRecordsReached() override { return atLimit; }
    int32_t maxRecords() override { return 1000; }
    std::array<int32_t, 4> steps() override { return {1, 2, 3, 4}; }
    int16_t compressedMode() override { return compressed; }
    bool selectLastRecord() override { return selectLast; }
    int16_t burstButtonOption() override { return 1; }
    int64_t packed2int64(int32_t milliseconds, int32_t packedDate) override {
        // The leading :: picks the free function. Without it the name would find this member again
        // and the call would never end.
        return ::packed2int64(milliseconds, packedDate);
    }
    void int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) override {
        ::int642Packed(stamp, milliseconds, packedDate);
    }
    std::u16string dlgText(std::string_view key) override { return std::u16string(key.begin(), key.end()); }
    void showRuntimeMessage(int32_t number) override { messages.push_back(number); }
    // Each question gets the same answer until the test changes it, and is noted together with its
    // style.
    int askRuntimeQuestion(int32_t number, int32_t style) override {
        questions.push_back({number, style});
        return answer;
    }
    void getRecRates(int32_t& storeRate, int32_t& eventTolerance) override {
        storeRate = 1000;
        eventTolerance = 500;
    }
    // Kept apart from what getRecRates() reports: that stays at 1000 and 500 whatever is stored
    // here.
    void setRecRates(int32_t storeRate, int32_t eventTolerance) override { rates = {storeRate, eventTolerance}; }
    int32_t recDefaultStoreRate() override { return 1000; }
    int32_t recDefaultEventTolerance() override { return 500; }
    void setKommaAlsTrenner(bool on) override { comma = on; }
    void setSelektionsTextInCSV(bool on) override { selectionTexts = on; }
    bool writeCsv(int16_t groupMask, const std::string& path) override {
        // Noted before the result is given, so an attempt that the test lets fail still appears in
        // the list.
        csvWrites.push_back({groupMask, path});
        return csvWritten;
    }
    void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) override {
        // The map keeps the last value under "section/key", while settingWrites keeps each write
        // in order, repeats included, but by key alone.
        settings[std::string(section) + "/" + std::string(key)] = std::string(value);
        settingWrites.emplace_back(key);
    }

    int updateAll = 0;
    int clearedCharts = 0;
    int16_t request = 0;
    // Starts at -1 so that a call with 0 can be told from no call at all.
    int16_t burstMode = -1;
    std::vector<std::string> rtcTimes;
    std::vector<std::string> rtcDates;
    bool cursorMode = false;
    std::vector<std::array<int32_t, 5>> chartWindows;
    bool atLimit = false;
    int16_t compressed = 0;
    bool selectLast = false;
    std::vector<int32_t> messages;
    std::vector<std::pair<int32_t, int32_t>> questions;
    int answer = 6;
    std::pair<int32_t, int32_t> rates{0, 0};
    bool comma = false;
    bool selectionTexts = false;
    std::vector<std::pair<int16_t, std::string>> csvWrites;
    bool csvWritten = true;
    std::map<std::string, std::string> settings;
    std::vector<std::string> settingWrites;
};

// A dummy connection whose online state the test sets.
class TestConnection : public CConnection {
public:
    int32_t getOnlineState() override { return online; }
    int32_t online = 1;
};

class FakePanelHost : public ConPanelHost {
public:
    // The angle brackets mark a text that went through the lookup: key "Save" comes back as
    // "<Save>", which a raw key would not.
    std::u16string menuText(std::string_view key) override { return u"<" + std::u16string(key.begin(), key.end()) + u">"; }
    void showMessage(const std::u16string& text) override { shown.push_back(text); }
    bool pcApplMode() override { return pcAppl; }
    int16_t burstButtonOption() override { return burstOption; }
    // The pointer leads to a member of this host and must not outlive it; clearing withConnection
    // shows the panel a missing connection.
    CConnection* connection() override { return withConnection ? &link : nullptr; }
    bool hasCommInterface() override { return withComm; }
    void takePlugInValues() override { ++valuesTaken; }
    void activateBurstChannel() override { bursts.push_back("activate"); }
    void beginBurstRecord() override { bursts.push_back("begin"); }
    void endBurstRecord() override { bursts.push_back("end"); }
    void countStartUpStep() override { ++startUpSteps; }

    std::vector<std::u16string> shown;
    int valuesTaken = 0;
    bool pcAppl = false;
    int16_t burstOption = 1;
    bool withConnection = true;
    TestConnection link;
    bool withComm = false;
    // The three burst calls share one list, so that a test can check their order as well as their
    // number.
    std::vector<std::string> bursts;
    int startUpSteps = 0;
};

class FakeExportHost : public DataExportHost {
public:
    std::u16string menuText(std::string_view key) override { return std::u16string(key.begin(), key.end()); }
    void showMessage(const std::u16string& text) override { shown.push_back(text); }
    // The map shows which timers are pending: starting an id again replaces its interval, and
    // killing an id that is not there does nothing. The test has to deliver the timer's event
    // itself.
    void startTimer(int id, int64_t ms) override { timers[id] = ms; }
    void killTimer(int id) override { timers.erase(id); }
    bool saveRecording(const std::string& path) override {
        saves.push_back(path);
        return saveWorks;
    }
    int32_t onlineState() override { return online; }

    std::vector<std::u16string> shown;
    std::map<int, int64_t> timers;
    std::vector<std::string> saves;
    bool saveWorks = true;
    int32_t online = 1;
};

} // namespace paneltest
