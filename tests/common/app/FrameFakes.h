/*
 * Stands in for the partners the main frame talks to, so its commands and messages can be driven
 * without real windows or a device. FrameRig builds the real MainFrameController and
 * RecordingDocument around the fakes, which share the rig's one Notes list by reference; that
 * gives calls to different partners a common order. Answers travel the other way: a test sets a
 * fake's public fields, drives the frame, then reads the notes and the fields. The record panel
 * and the other parts reach the frame only when createPanels asks FakeParts for them.
 */
#pragma once

// The main frame's partners written down: the plug-in's calls, the window, the messages, the
// set-up and the record panel note what they are asked into one list, so a test sees the order.

#include "AppFakes.h"

#include "common/app/frame/AppCommands.h"
#include "common/app/frame/CommandDispatcher.h"
#include "common/app/frame/MainFrameController.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugInHost.h"
#include "platform/Codec.h"

#include <algorithm>
#include <map>
#include <utility>

#include <string>
#include <vector>

using Notes = std::vector<std::string>;

// Compares whole lines, so a test must give the note exactly, with its arguments and any trailing
// space: "view 6990" does not find "view 69905".
inline bool holds(const Notes& notes, const std::string& line) {
    return std::find(notes.begin(), notes.end(), line) != notes.end();
}
// For tests that must show something happened once and not again, which holds cannot tell apart.
inline std::size_t countOf(const Notes& notes, const std::string& line) {
    return static_cast<std::size_t>(std::count(notes.begin(), notes.end(), line));
}

// The plug-in's side. Most actions leave a note under the call's name, while the queries answer
// quietly from the public fields below, so a test can ask for states without lengthening the list
// it compares.
class FakeFrameCalls : public FrameCalls {
public:
    explicit FakeFrameCalls(Notes& notes) : notes_(notes) {}
    void note(std::string line) { notes_.push_back(std::move(line)); }

    // The text is added only when there is one, so a message without text is noted as "message
    // 30019" with no space after it.
    void runtimeMessage(int32_t number, std::string_view text) override {
        note("message " + std::to_string(number) + (text.empty() ? "" : " " + std::string(text)));
    }
    void runtimeNotice(int32_t number, std::string_view text) override {
        note("notice " + std::to_string(number) + (text.empty() ? "" : " " + std::string(text)));
    }
    void writeToLogFile(std::string_view line) override { note("log " + std::string(line)); }
    // The question is noted before it is answered, so it shows up even when no answer was queued.
    // Queued answers are used up from the front, one for each question; with none left the result
    // is 2, the value the tests use for Cancel.
    int runtimeQuestion(int32_t number, int32_t style) override {
        note("question " + std::to_string(number) + " " + std::to_string(style));
        if (answers.empty()) {
            return 2;
        }
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    int16_t getPwdLevel() override { return level; }
    // The new level takes effect at once, so a later testPwdLevel in the same test is judged by
    // it.
    void setPwdLevel(int16_t value) override {
        note("piSetPwdLevel " + std::to_string(value));
        level = value;
    }
    // A level passes when it is at least the one asked for: 4 passes a test for 4, 3 does not. The
    // test leaves no note.
    bool testPwdLevel(int16_t value) override { return level >= value; }
    double getMultinumCursorpos() override { return cursor; }
    int16_t getMultinumCursorid() override { return 0; }
    bool getVMNumUpdateall() override { return updateAll; }
    void setVMNumUpdateall(bool on) override {
        note(std::string("piSetVMNumUpdateall ") + (on ? "1" : "0"));
        updateAll = on;
    }
    void sysmem2com() override { note("piSysmem2com"); }
    int32_t getMaxRecords() override { return maxRecords; }
    void setActDBTime(const std::string& time, const std::string& date) override {
        note("piSetActDBTime " + time + " " + date);
    }
    // These two leave no note, so a test that compares the end of the list need not allow for
    // them.
    void setRecordingActive(bool) override {}
    void setUseFloat4Graph(bool) override {}
    void updateAllElements(std::span<const uint8_t>) override { note("piUpdateAllElements"); }
    void updateVis() override { note("piUpdateVis"); }
    // True once and then false again: the exchange clears the flag as it is read. A frame that
    // polls this on its timer therefore sees a single request for each time a test sets the field.
    bool onOpenLinearProt() override { return std::exchange(openLinearProt, false); }
    bool onOpenTaskview() override { return std::exchange(openTaskview, false); }
    void switchPlaybackScreen(bool on) override { note(std::string("piSwitchPlaybackScreen ") + (on ? "1" : "0")); }
    void clearDisplay() override { note("piClearDisplay"); }
    // Only the text is kept; the four numbers are dropped, so a test cannot check them through the
    // notes.
    void setDisplaytext(int16_t, int16_t, const std::string& text, int16_t, int16_t) override {
        note("piSetDisplaytext " + text);
    }
    int32_t getDisplayRate() override { return displayRate; }
    int32_t getStimulationRate() override { return stimulationRate; }
    void setWindowPlacement(const WindowPlacement&) override { note("piSetWindowPlacement"); }
    void endThreads() override { note("piEndThreads"); }
    void writeWindowStatesAscii() override { note("piWriteWindowStatesAscii"); }
    void closeWindowStatesAscii() override { note("piCloseWindowStatesAscii"); }
    void abortDesComp() override { note("piAbortDesComp"); }
    bool onlyFullScreenMode() override { return onlyFullScreen; }
    void cmdSimSingleMode() override { note("piCmdSimSingleMode"); }
    bool isSingleModeActive() override { return false; }
    void cmdSimTrace() override { note("piCmdSimTrace"); }
    // A null path is written as "(ask)", which keeps it apart from a given path and avoids
    // building a string from null.
    void writeCSV(int16_t mask, const char* path) override {
        note("piWriteCSV " + std::to_string(mask) + " " + (path ? path : "(ask)"));
    }
    int16_t getLanguageNum() override { return 2; }
    bool isForceModeActive() override { return forceMode; }
    // Flips the flag as well as noting the call, so the next isForceModeActive reports the new
    // state.
    void togglePseudoDiagflag() override {
        note("piTogglePseudoDiagflag");
        forceMode = !forceMode;
    }
    void openTreeView(bool show) override { note(std::string("piOpenTreeView ") + (show ? "1" : "0")); }
    bool treeViewIsVisible() override { return false; }
    void setVisLanguage(const std::string& code) override { note("piSetVisLanguage " + code); }
    void doNextStep(uint32_t steps) override { note("piDoNextStep " + std::to_string(steps)); }
    void getCurStepData() override { note("piGetCurStepData"); }
    void openSequence(std::u16string_view path) override {
        note("piOpenSequence " + platform::utf16ToUtf8(path));
    }
    bool maxRecordsErreicht() override { return false; }
    void openGrSurface() override { note("piOpenGrSurface"); }
    // The returned count has to agree with the names in the comma-separated list, two here.
    int16_t languageNames(std::u16string& names) override {
        names = u"Deutsch,English";
        return 2;
    }
    // Turns a list of numbers into a bit mask the way the tests expect it back: "1,3" gives 1 + 4
    // = 5. Numbers may be parted by commas within a word or stand in separate words, and a
    // repeated number sets the same bit again without harm.
    int16_t getAsciiExportMask(const std::string& list) override {
        note("piGetAsciiExportMask " + list);
        // Bit n - 1 for each number n of the list.
        int16_t mask = 0;
        for (const std::string& word : commandWords(list)) {
            std::size_t start = 0;
            while (start < word.size()) {
                const std::size_t comma = word.find(',', start);
                // Without a further comma, find gives npos and the length becomes huge; substr
                // cuts it at the end of the word, so the last number is read as well.
                const int n = std::atoi(word.substr(start, comma - start).c_str());
                // Text that is no number becomes 0 through atoi and is skipped. The upper limit of
                // 15 sets bit 14 at most, which keeps the sign bit of the int16_t mask out of use.
                if (n > 0 && n < 16) {
                    mask = static_cast<int16_t>(mask | (1 << (n - 1)));
                }
                // After the last number, start is set to the word's length, which ends the loop;
                // adding 1 to npos would wrap to 0 and read the word again without end.
                start = comma == std::string::npos ? word.size() : comma + 1;
            }
        }
        return mask;
    }
    // Fixed answers: setRecRates below notes its values but does not change what this returns.
    void getRecRates(int32_t& storeRate, int32_t& tolerance) override {
        storeRate = 100;
        tolerance = 7;
    }
    void setRecRates(int32_t storeRate, int32_t tolerance) override {
        note("piSetRecRates " + std::to_string(storeRate) + " " + std::to_string(tolerance));
    }
    void* getBurstConfig() override { return burstConfig; }
    bool isRecorderInit() override { return recorderInit; }
    void setSimEqu(bool on) override { note(std::string("piSetSimEqu ") + (on ? "1" : "0")); }
    void clearModul() override { note("piClearModul"); }
    void setInitialZoom() override { note("piSetInitialZoom"); }
    bool isSurfacePrintSelected() override { return printSelected; }
    void print(platform::Dc&) override { note("piPrint"); }
    int32_t getLanguage() override { return 1; }
    int32_t getBaudrate() override { return 9600; }
    bool isCommunikationsDllUsed() override { return false; }
    Rates getRates() override { return rates; }
    // Differs from the starting value of rates in each position, so a test can tell the defaults
    // from the current rates.
    Rates getDefaultRates() override { return {100, 200, 3, 400, 500, 600}; }
    // Stores the rates for the next getRates. The note carries no numbers, so a test reads them
    // from the rates field.
    void setRates(const Rates& value) override {
        note("piSetRates");
        rates = value;
    }
    bool applySimClock(const SimClock& clock) override {
        char line[64];
        // Writes the packed time and date in hexadecimal. Two 32-bit values need at most eight
        // digits each, so the line stays well within the 64 bytes.
        std::snprintf(line, sizeof line, "setSimRTC 0x%X 0x%X", static_cast<unsigned>(clock.packedTime()),
                      static_cast<unsigned>(clock.packedDate()));
        note(line);
        return true;
    }

    std::vector<int> answers;
    // Starts at 9, the level the structure panel's button asks for, so tests lower it when a
    // refusal is what they want to see.
    int16_t level = 9;
    double cursor = -1;
    bool updateAll = false;
    int32_t maxRecords = 1000;
    int32_t displayRate = 550;
    int32_t stimulationRate = 100;
    bool openLinearProt = false;
    bool openTaskview = false;
    bool onlyFullScreen = false;
    bool forceMode = false;
    void* burstConfig = nullptr;
    bool recorderInit = true;
    bool printSelected = true;
    Rates rates{10, 20, 1, 30, 40, 50};

private:
    // A reference, here as in the other fakes: the list must outlive the fake, which FrameRig
    // ensures by declaring its notes before them.
    Notes& notes_;
};

// The window's side. One-off actions such as entering full screen are noted, but pane texts, tool
// buttons and the status bar are kept as state, since a timer may set them repeatedly and only the
// latest value counts.
class FakeWindow : public FrameWindow {
public:
    explicit FakeWindow(Notes& notes) : notes_(notes) {}
    void setConnectionState(int state) override { notes_.push_back("connection " + std::to_string(state)); }
    void setPaneText(int pane, const std::u16string& text) override {
        // The index is not checked, so pane must lie between 0 and 7. The text is stored as UTF-8,
        // which lets tests compare it with plain string literals.
        panes[static_cast<std::size_t>(pane)] = platform::utf16ToUtf8(text);
    }
    void setButtonTips(const std::array<std::u16string, 3>&) override {}
    // Keeps the last value for each command. A test that reads a command never set gets false from
    // the map, the same as for a hidden button.
    void showToolButton(int32_t command, bool shown) override { toolButtons[command] = shown; }
    WindowPlacement placement() override { return {}; }
    void enterFullScreen() override { notes_.push_back("enter full screen"); }
    void leaveFullScreen() override { notes_.push_back("leave full screen"); }
    void stopTimers() override { notes_.push_back("timers stopped"); }
    void destroyWithViews() override { notes_.push_back("views and frame destroyed"); }
    bool dialogBarShown() override { return barsShown; }
    void toggleBars() override {
        barsShown = !barsShown;
        notes_.push_back("bars toggled");
    }
    bool statusBarShown() override { return statusBarVisible; }
    // Unlike toggleBars, this leaves no note; a test checks statusBarVisible.
    void toggleStatusBar() override { statusBarVisible = !statusBarVisible; }
    void sendToActiveView(int32_t message) override { notes_.push_back("view " + std::to_string(message)); }
    // Set desktop to an empty optional to play a window that cannot give a desktop size.
    std::optional<std::pair<int, int>> desktopClientSize() override { return desktop; }

    std::array<std::string, 8> panes;
    std::map<int32_t, bool> toolButtons;
    bool barsShown = true;
    bool statusBarVisible = true;
    std::optional<std::pair<int, int>> desktop = std::pair<int, int>{1280, 1024};

private:
    Notes& notes_;
};

// Keeps the two ways of delivery apart: post only queues the message, while send runs the frame's
// handler before it returns. A test that expects the effect of a posted message has to pass it
// from posted to onMessage itself.
class FakeMessages : public FrameMessageSink {
public:
    explicit FakeMessages(Notes& notes) : notes_(notes) {}
    void post(FrameMessage message) override {
        // The number is read before the message is moved into the queue on the next line.
        notes_.push_back("post " + std::to_string(message.number));
        posted.push_back(std::move(message));
    }
    void send(FrameMessage message) override {
        notes_.push_back("send " + std::to_string(message.number) +
                         (message.text.empty() ? "" : " " + message.text));
        // The pointer is null until FrameRig's constructor body sets it, so a message sent while
        // the frame is still being built is noted but not delivered.
        if (frame) {
            frame->onMessage(message);
        }
    }
    MainFrameController* frame = nullptr;
    // What was posted, for a test to hand to the frame as its main loop would.
    std::vector<FrameMessage> posted;

private:
    Notes& notes_;
};

class FakeConnection : public CConnection {
public:
    explicit FakeConnection(Notes& notes) : notes_(notes) {}
    int32_t getOnlineState() override { return online; }
    bool canClose(std::u16string& reason) override {
        // The reason is filled in on success too, so the return value alone says whether the
        // connection may close.
        reason = u"busy";
        return closable;
    }
    // An empty errorText means there is no error: the text is still handed over, but the result is
    // false.
    bool getErrorText(std::u16string& text) override {
        text = errorText;
        return !errorText.empty();
    }
    std::string getKind() override { return kind; }
    void execCFunc(int32_t number) override { notes_.push_back("execCFunc " + std::to_string(number)); }
    void lock() override { notes_.push_back("connection locked"); }
    void unlock() override { notes_.push_back("connection unlocked"); }
    int32_t configure(std::string_view text) override {
        notes_.push_back("configure " + std::string(text));
        return 0;
    }

    // Separate from FakeSetup::online. Setting one does not change the other, so a test must set
    // the one its command reads.
    int32_t online = 0;
    bool closable = true;
    std::u16string errorText;
    std::string kind = "SERIAL";

private:
    Notes& notes_;
};

// The set-up with its connection inside. Actions on recordings, downloads and bursts are noted,
// while online, burst, modified and openable let a test choose the answers. connection() never
// returns null here, so an offline device is played through the online values.
class FakeSetup : public SetupSeam {
public:
    explicit FakeSetup(Notes& notes) : notes_(notes), link(notes) {}
    CConnection* connection() override { return &link; }
    int isOnline() override { return online; }
    std::string recordingName() override { return "---"; }
    void applyRates() override {}
    bool isPlaybackOfOldFormat() override { return false; }
    bool engineBurst() override { return burst; }
    void writeMeasurementRecord() override { notes_.push_back("writeMeasurementRecord"); }
    std::span<const uint8_t> currentValues() override { return {}; }
    // Counts how often the result was asked for and reports none each time, so a test can check
    // that the frame polls for it.
    std::optional<int> takeCopyResult() override {
        ++copyResultsTaken;
        return std::nullopt;
    }
    int copyResultsTaken = 0;
    int32_t openRecording(const std::string& name) override {
        notes_.push_back("open " + name);
        // Set openable to false to play a file that cannot be opened: the attempt is still noted
        // and the result is -1.
        return openable ? 0 : -1;
    }
    void returnToTemporaryRecording() override { notes_.push_back("back to temporary"); }
    int32_t saveRecording(const std::string& name) override {
        notes_.push_back("save " + name);
        return 0;
    }
    void keepTemporaryRecording() override { notes_.push_back("keep temporary"); }
    bool hasCommInterface() override { return true; }
    void commOnTimer() override {}
    void flushPendingParameterWrite() override {}
    void updateOnlineStatus() override {}
    bool isRecordingModified() override { return modified; }
    void setRecordingModified(bool value) override { modified = value; }
    bool hasBurstChannel() override { return false; }
    void startProtocolDownload() override { notes_.push_back("startProtocolDownload"); }
    void abortProtocolDownload() override { notes_.push_back("abortProtocolDownload"); }
    void protocolDownloadEnded() override { notes_.push_back("protocolDownloadEnded"); }
    void takePlugInValues() override { notes_.push_back("takePlugInValues"); }
    void activateBurstChannel() override { notes_.push_back("activateBurstChannel"); }
    void beginBurstRecord() override { notes_.push_back("beginBurstRecord"); }
    void endBurstRecord() override { notes_.push_back("endBurstRecord"); }
    std::size_t burstBlockLength(std::string_view) override { return blockLength; }
    // The block's bytes are written into the note as text, so tests use readable blocks: "rec" for
    // a group g gives "writeBurstRecord g rec". An empty block adds nothing after the group.
    int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override {
        notes_.push_back("writeBurstRecord " + std::string(group) +
                         (block.empty() ? "" : " " + std::string(block.begin(), block.end())));
        return 0;
    }

    int online = 0;
    bool burst = false;
    // What a burst record of the group takes: "rec" in the fakes' tests.
    std::size_t blockLength = 3;
    bool modified = false;
    bool openable = true;

private:
    Notes& notes_;

public:
    FakeConnection link;
};

// The record panel's side. Notes carry the prefix "panel ", which sets them apart from the notes
// of other partners. Position, visibility and kept places are held in fields, and several actions
// have empty bodies, so their calls cannot be seen in a test.
class FakePanel : public RecordPanelSeam {
public:
    explicit FakePanel(Notes& notes) : notes_(notes) {}
    void note(const std::string& line) { notes_.push_back("panel " + line); }
    void setPosition(int x, int y) override { position = {x, y}; }
    void showWindow(bool visible) override { shown = visible; }
    bool isShown() override { return shown; }
    void keepPlace() override { ++placesKept; }
    int getMode() override { return mode; }
    int receiveState() override { return receive; }
    int lastOnlineState() override { return lastOnline; }
    bool isRecording() override { return recording; }
    void receiveIfIdle(int) override {}
    void onTimer(int) override {}
    void updateTexts(const PanelRecordTexts& texts) override { note("texts " + texts.count); }
    void stepOnTimer() override {}
    void layoutTexts() override { note("layoutTexts"); }
    void onReceiveCommand() override { note("receive command"); }
    void onPlayback() override { note("playback"); }
    void onBurst() override { note("burst"); }
    void onReceive() override { note("receive"); }
    void toggleRecording() override { note("toggleRecording"); }
    void toggleRecordingAndRefresh() override { note("toggleRecordingAndRefresh"); }
    void confirmClearRecording() override {}
    void clearRecording() override {}
    void resetRecording() override { note("resetRecording"); }
    void startRecording() override { note("startRecording"); }
    void stopRecording() override { note("stopRecording"); }
    void startBurst() override { note("startBurst"); }
    void onProtocolDownloadStart() override {}
    void onProtocolDownloadEnd() override {}
    // The two notes enclose those made by the work, so a test can see which calls ran under the
    // lock. No real lock is taken.
    void runLocked(const std::function<void()>& work) override {
        note("locked");
        work();
        note("unlocked");
    }
    bool isPlaybackActive() override { return false; }
    int32_t getPosition() override { return 0; }
    int32_t getCurrentRecordNumber() override { return currentRecord; }
    void seekToRatio(double, int32_t) override {}
    // The count appears both as a number and as text, built from the same field so that they
    // agree. Time and date are fixed, which keeps results independent of the clock.
    PanelRecordTexts recordTexts() override {
        PanelRecordTexts texts;
        texts.countValue = count;
        texts.count = std::to_string(count);
        texts.currentTime = "12:00:00.000";
        texts.currentDate = "01.02.2026";
        return texts;
    }
    void gotoRecordDialog() override {}
    // An id the test did not set gives a default PanelMirror. Looking it up with contains and at
    // leaves the map unchanged, which operator[] would not.
    PanelMirror mirror(int id) override { return mirrors.contains(id) ? mirrors.at(id) : PanelMirror{}; }

    std::map<int, PanelMirror> mirrors;
    std::pair<int, int> position{0, 0};
    bool shown = false;
    int placesKept = 0;
    int mode = 1;
    int lastOnline = 1;
    bool recording = false;
    int32_t count = 0;
    int32_t currentRecord = 0;
    int receive = 0;

private:
    Notes& notes_;
};

// A UI thread that is the caller's: the work runs at once and is written down.
class InlineUi : public UiThread {
public:
    explicit InlineUi(Notes& notes) : notes_(notes) {}
    // Denies being on the UI thread although the work runs on the caller's, so code that asks
    // first still takes the way through runAndWait.
    bool isUiThread() override { return false; }
    void runAndWait(const std::function<void()>& work) override {
        // Calls are counted here and add nothing to the notes; the work itself may.
        ++runs;
        work();
    }
    bool closing() override { return false; }
    int runs = 0;

private:
    Notes& notes_;
};

// The application as the dispatcher sees it: what it is asked to do is written down.
class NotingHost : public DispatcherHost {
public:
    // Takes a reference to the frame, so the host must not be used after the rig that holds the
    // frame is gone.
    NotingHost(Notes& notes, MainFrameController& frame) : notes_(notes), frame_(frame) {}
    MainFrameController* frameController() override { return &frame_; }
    void postClose() override { notes_.push_back("close posted"); }
    void pause(uint32_t ms) override { notes_.push_back("pause " + std::to_string(ms)); }
    std::string startProgram(const std::vector<std::string>& words) override {
        std::string line = "start";
        for (const std::string& word : words) {
            // The brackets show where each word begins and ends: the words "a b" and "c" give
            // "start [a b] [c]", which differs from three separate words.
            line += " [" + word + "]";
        }
        notes_.push_back(line);
        // Needs at least one word, since front() is read without a check. The program name
        // "missing" plays a failed start and returns an error text.
        return words.front() == "missing" ? std::string("not found") : std::string();
    }
    void messageBox(const std::u16string& text) override { notes_.push_back("box " + platform::utf16ToUtf8(text)); }

private:
    Notes& notes_;
    MainFrameController& frame_;
};

// The user's side of the dialogs: what a test puts in the fields is what the user chose. An empty
// optional plays a Cancel, and nothing waits for input.
class ScriptedDialogs : public AppDialogs {
public:
    explicit ScriptedDialogs(Notes& notes) : notes_(notes) {}
    // An entry may itself be empty, so a Cancel can also come between two choices: an empty entry
    // followed by "a.qlf" cancels the first dialog and answers the second.
    std::optional<std::string> chooseRecordingFile(bool save, const std::u16string&,
                                                   const std::string& folder) override {
        notes_.push_back(std::string(save ? "save dialog " : "open dialog ") + folder);
        if (files.empty()) {
            return std::nullopt;
        }
        // Copied out before the erase, which would otherwise take the value away.
        std::optional<std::string> file = files.front();
        files.erase(files.begin());
        return file;
    }
    std::optional<std::string> chooseSequenceFile(const std::u16string&, const std::string& folder) override {
        notes_.push_back("sequence dialog " + folder);
        // Not used up, unlike the entries of files: each later sequence dialog gets the same
        // answer.
        return sequence;
    }
    std::optional<int> choosePort(int index) override {
        notes_.push_back("port dialog " + std::to_string(index));
        return port;
    }
    std::optional<Rates> editRates(const Rates& rates) override {
        notes_.push_back("rates dialog");
        // The edited rates replace the ones passed in; the input has no influence on the answer.
        return editedRates ? std::optional<Rates>(*editedRates) : std::nullopt;
        (void)rates;
    }
    std::optional<std::u16string> chooseLanguage(const std::u16string&, int16_t) override { return language; }
    // The drawing function is not called, so a test of the page's content needs another way in.
    // The target file is kept for the test, and the outcome is whatever was set beforehand.
    PrintOutcome printPage(const std::function<void(platform::Dc&)>&, const std::filesystem::path& file) override {
        printFile = file;
        // The sheet changes before the outcome is returned and whatever that outcome is, so
        // printSheet reports the chosen one even after a print that did not succeed.
        if (chosenSheet) {
            sheet = *chosenSheet;
        }
        return printOutcome;
    }
    std::filesystem::path printFile;
    PaperSheet printSheet() override { return sheet; }
    // The sheet prints come out on; the next print's dialog chooses `chosenSheet` when set.
    PaperSheet sheet;
    std::optional<PaperSheet> chosenSheet;
    std::optional<SimClockValue> askSimClock() override { return clock; }
    std::string openDocument(const std::string& path) override {
        notes_.push_back("xdg-open " + path);
        return {};
    }
    void setWaitCursor(bool) override {}
    void showNote(const std::u16string& title, const std::u16string& text) override {
        notes_.push_back("note " + platform::utf16ToUtf8(title) + ": " + platform::utf16ToUtf8(text));
    }

    // Each file dialog takes the next; none left is a Cancel.
    std::vector<std::optional<std::string>> files;
    std::optional<std::string> sequence;
    std::optional<int> port;
    std::optional<Rates> editedRates;
    std::optional<std::u16string> language;
    PrintOutcome printOutcome = PrintOutcome::Printed;
    std::optional<SimClockValue> clock;

private:
    Notes& notes_;
};

// The parts a rig's frame is made with: a fake record panel each time, and each other part that a
// test handed over before the frame makes its parts (once; none after).
class FakeParts : public FramePartMaker {
public:
    explicit FakeParts(Notes& notes) : notes_(notes) {}
    std::unique_ptr<RecordPanelSeam> makeRecordPanel(wxWindow*, FrameHoldings&) override {
        auto made = std::make_unique<FakePanel>(notes_);
        // The frame owns the panel; this plain pointer only lets the test look at it. It is taken
        // before the return hands the ownership over, and it is valid only as long as the frame
        // keeps that panel.
        panel = made.get();
        return made;
    }
    std::unique_ptr<DataExportSeam> makeDataExport(wxWindow*, FrameHoldings& frame) override {
        dataExportFrame = &frame;
        // The move leaves dataExport null, so a second call would give the frame no part. The same
        // holds for the five makers below that move their part out.
        return std::move(dataExport);
    }
    std::unique_ptr<ProtDownloadSeam> makeProtDownload(wxWindow*) override { return std::move(protDownload); }
    std::unique_ptr<OpenedWindowSeam> makeLinearProt(wxWindow*) override { return std::move(linearProt); }
    std::unique_ptr<OpenedWindowSeam> makeTaskView(wxWindow*) override { return std::move(taskView); }
    std::unique_ptr<ModemSeam> makeModem(wxWindow*) override { return std::move(modem); }
    std::unique_ptr<ParameterCommandsSeam> makeParameterCommands(wxWindow*) override {
        return std::move(parameterCommands);
    }
    std::unique_ptr<PrintPreviewSeam> makePrintPreview() override { return std::move(printPreview); }

    // The record panel made last.
    FakePanel* panel = nullptr;
    // What the frame handed the data-storage dialog's maker.
    FrameHoldings* dataExportFrame = nullptr;
    // Left null unless a test fills them, in which case the frame is built without that part.
    std::unique_ptr<DataExportSeam> dataExport;
    std::unique_ptr<ProtDownloadSeam> protDownload;
    std::unique_ptr<OpenedWindowSeam> linearProt;
    std::unique_ptr<OpenedWindowSeam> taskView;
    std::unique_ptr<ModemSeam> modem;
    std::unique_ptr<ParameterCommandsSeam> parameterCommands;
    std::unique_ptr<PrintPreviewSeam> printPreview;

private:
    Notes& notes_;
};

// The application as the frame's work sees it: the document's save question, and the dispatcher's
// commands written down.
class FakeFrameOwner : public FrameOwner {
public:
    FakeFrameOwner(Notes& notes, RecordingDocument& document) : notes_(notes), document_(document) {}
    // Goes to the real document, so the save question follows the program's own rules and its
    // answer comes from the queued answers of FakeFrameCalls.
    int querySaveRecording() override { return document_.querySaveRecording(); }
    int32_t dispatchCommand(int16_t command, const std::string& argument) override {
        // The space is written even for an empty argument, so command 3 without one is noted as
        // "dispatch 3 " and a test must include that space.
        notes_.push_back("dispatch " + std::to_string(command) + " " + argument);
        return 0;
    }
    void relabelMenu() override {}
    void frameClosing() override {}
    void keepUnsavedRecording() override { document_.keepUnsavedRecords(); }

private:
    Notes& notes_;
    RecordingDocument& document_;
};

// A main frame's work with every partner faked: a record panel, a set-up, the menu texts of the
// tool folder. The recording document sees the fake set-up from the start, whether or not the
// frame was handed it.
struct FrameRig : FrameHoldings {
    // Only builds the partners: the frame has no set-up and no parts until a test calls
    // setSystemSetup and createPanels, which lets tests choose the order. The document receives
    // this rig before frame is constructed, so its constructor must not ask for the record panel.
    explicit FrameRig(StartMode mode = StartMode::Visualize, std::string projectFolder = "/project/")
        : state(std::make_unique<CLang>("menues.txt", VORLANE_DATA_DIR), std::make_unique<CLang>(),
                std::make_unique<CLang>(), settings),
          calls(notes), window(notes), messages(notes), setup(notes), dialogs(notes),
          document(calls, settings, state, dialogs, *this, std::move(projectFolder)), owner(notes, document),
          frame(calls, settings, state, window, messages, owner) {
        // Set after the frame has been constructed, so the frame can see the mode only where it
        // reads it later, as in createPanels or a command.
        state.startMode = mode;
        // Closes the circle between the two: the frame needs the sink in its constructor, and the
        // sink needs the frame to deliver what is sent.
        messages.frame = &frame;
    }
    SetupSeam* systemSetup() override { return &setup; }
    // Asks the frame each time, so the document sees the panel the frame holds now, and null
    // before createPanels.
    RecordPanelSeam* recordPanel() override { return frame.recordPanel(); }

    // First of the members, because those that follow keep references to it; members are destroyed
    // in reverse order, so it also goes last. For the same reason calls, settings, state, window,
    // messages and owner have to stay above frame.
    Notes notes;
    MapSettings settings;
    CommonAppState state;
    FakeFrameCalls calls;
    FakeWindow window;
    FakeMessages messages;
    FakeSetup setup;
    ScriptedDialogs dialogs;
    RecordingDocument document;
    FakeFrameOwner owner;
    MainFrameController frame;
    FakeParts services{notes};
    // A reference to the pointer in services, not a copy, so rig.panel follows when createPanels
    // makes the panel. Before that it is null and must not be used.
    FakePanel*& panel = services.panel;
};
