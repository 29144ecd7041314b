#pragma once

// The plug-in library's calls that the main frame, the command dispatcher and the application's
// commands make: through the library's exports in a run (LibraryFrameCalls), written down by the
// tests' fakes.

#include "interfaces/WindowPlacement.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

class SimClock;
namespace platform {
class Dc;
}

// The six rates in the order of the rates dialog's fields.
struct Rates {
    int32_t acquisition = 0;
    int32_t display = 0;
    int32_t update = 0;
    int32_t timeGraphic = 0;
    int32_t compressedGraphic = 0;
    int32_t burstGraphic = 0;

    bool operator==(const Rates&) const = default;
};

// A menu item's or tool button's state as a command's update rule decides it.
struct CommandState {
    CommandState(bool isEnabled = true, bool isChecked = false, std::u16string why = {})
        : enabled(isEnabled), checked(isChecked), note(std::move(why)) {}

    bool enabled = true;
    bool checked = false;
    // Why a greyed item is greyed, shown beside its label; empty when it needs no word.
    std::u16string note;
};

class FrameCalls {
public:
    virtual ~FrameCalls() = default;

    // Messages: a run-time message with an added text; a question answers the pressed button.
    virtual void runtimeMessage(int32_t number, std::string_view text) = 0;
    // The same as a notice that waits for nobody: the windows go on taking input while it stands.
    virtual void runtimeNotice(int32_t number, std::string_view text) = 0;
    virtual int runtimeQuestion(int32_t number, int32_t style) = 0;
    // A line of the project's log file.
    virtual void writeToLogFile(std::string_view line) = 0;

    // Access levels.
    virtual int16_t getPwdLevel() = 0;
    virtual void setPwdLevel(int16_t level) = 0;
    virtual bool testPwdLevel(int16_t level) = 0;

    // The timers.
    virtual double getMultinumCursorpos() = 0;
    virtual int16_t getMultinumCursorid() = 0;
    virtual bool getVMNumUpdateall() = 0;
    virtual void setVMNumUpdateall(bool on) = 0;
    virtual void sysmem2com() = 0;
    virtual int32_t getMaxRecords() = 0;
    virtual void setActDBTime(const std::string& time, const std::string& date) = 0;
    virtual void setRecordingActive(bool recording) = 0;
    virtual void setUseFloat4Graph(bool useFloat) = 0;
    virtual void updateAllElements(std::span<const uint8_t> block) = 0;
    virtual void updateVis() = 0;
    virtual bool onOpenLinearProt() = 0;
    virtual bool onOpenTaskview() = 0;
    virtual void switchPlaybackScreen(bool playback) = 0;
    virtual void clearDisplay() = 0;
    virtual void setDisplaytext(int16_t column, int16_t row, const std::string& text, int16_t width,
                                int16_t lines) = 0;
    virtual int32_t getDisplayRate() = 0;
    virtual int32_t getStimulationRate() = 0;

    // The close.
    virtual void setWindowPlacement(const WindowPlacement& placement) = 0;
    virtual void endThreads() = 0;
    virtual void writeWindowStatesAscii() = 0;
    virtual void closeWindowStatesAscii() = 0;
    virtual void abortDesComp() = 0;
    virtual bool onlyFullScreenMode() = 0;

    // The frame's commands and messages.
    virtual void cmdSimSingleMode() = 0;
    virtual bool isSingleModeActive() = 0;
    virtual void cmdSimTrace() = 0;
    virtual void writeCSV(int16_t mask, const char* path) = 0;
    virtual int16_t getLanguageNum() = 0;
    virtual bool isForceModeActive() = 0;
    virtual void togglePseudoDiagflag() = 0;
    virtual void openTreeView(bool show) = 0;
    virtual bool treeViewIsVisible() = 0;
    virtual void setVisLanguage(const std::string& code) = 0;
    virtual void doNextStep(uint32_t steps) = 0;
    virtual void getCurStepData() = 0;
    virtual void openSequence(std::u16string_view path) = 0;
    virtual bool maxRecordsErreicht() = 0;
    virtual void openGrSurface() = 0;
    // The language names separated by commas; answers the current language's position (1-based).
    virtual int16_t languageNames(std::u16string& names) = 0;

    // The dispatcher.
    virtual int16_t getAsciiExportMask(const std::string& list) = 0;
    virtual void getRecRates(int32_t& storeRate, int32_t& eventTolerance) = 0;
    virtual void setRecRates(int32_t storeRate, int32_t eventTolerance) = 0;
    virtual void* getBurstConfig() = 0;
    virtual bool isRecorderInit() = 0;
    virtual void setSimEqu(bool equal) = 0;

    // The application's commands.
    virtual void clearModul() = 0;
    virtual void setInitialZoom() = 0;
    virtual bool isSurfacePrintSelected() = 0;
    virtual void print(platform::Dc& dc) = 0;
    virtual int32_t getLanguage() = 0;
    virtual int32_t getBaudrate() = 0;
    virtual bool isCommunikationsDllUsed() = 0;
    virtual Rates getRates() = 0;
    virtual Rates getDefaultRates() = 0;
    virtual void setRates(const Rates& rates) = 0;
    // Hands the clock to the simulation library's "setSimRTC"; false when no library is loaded or
    // it lacks that entry point.
    virtual bool applySimClock(const SimClock& clock) = 0;
};

// Over the plug-in library's exports.
class LibraryFrameCalls : public FrameCalls {
public:
    void runtimeMessage(int32_t number, std::string_view text) override;
    void runtimeNotice(int32_t number, std::string_view text) override;
    int runtimeQuestion(int32_t number, int32_t style) override;
    void writeToLogFile(std::string_view line) override;
    int16_t getPwdLevel() override;
    void setPwdLevel(int16_t level) override;
    bool testPwdLevel(int16_t level) override;
    double getMultinumCursorpos() override;
    int16_t getMultinumCursorid() override;
    bool getVMNumUpdateall() override;
    void setVMNumUpdateall(bool on) override;
    void sysmem2com() override;
    int32_t getMaxRecords() override;
    void setActDBTime(const std::string& time, const std::string& date) override;
    void setRecordingActive(bool recording) override;
    void setUseFloat4Graph(bool useFloat) override;
    void updateAllElements(std::span<const uint8_t> block) override;
    void updateVis() override;
    bool onOpenLinearProt() override;
    bool onOpenTaskview() override;
    void switchPlaybackScreen(bool playback) override;
    void clearDisplay() override;
    void setDisplaytext(int16_t column, int16_t row, const std::string& text, int16_t width, int16_t lines) override;
    int32_t getDisplayRate() override;
    int32_t getStimulationRate() override;
    void setWindowPlacement(const WindowPlacement& placement) override;
    void endThreads() override;
    void writeWindowStatesAscii() override;
    void closeWindowStatesAscii() override;
    void abortDesComp() override;
    bool onlyFullScreenMode() override;
    void cmdSimSingleMode() override;
    bool isSingleModeActive() override;
    void cmdSimTrace() override;
    void writeCSV(int16_t mask, const char* path) override;
    int16_t getLanguageNum() override;
    bool isForceModeActive() override;
    void togglePseudoDiagflag() override;
    void openTreeView(bool show) override;
    bool treeViewIsVisible() override;
    void setVisLanguage(const std::string& code) override;
    void doNextStep(uint32_t steps) override;
    void getCurStepData() override;
    void openSequence(std::u16string_view path) override;
    bool maxRecordsErreicht() override;
    void openGrSurface() override;
    int16_t languageNames(std::u16string& names) override;
    int16_t getAsciiExportMask(const std::string& list) override;
    void getRecRates(int32_t& storeRate, int32_t& eventTolerance) override;
    void setRecRates(int32_t storeRate, int32_t eventTolerance) override;
    void* getBurstConfig() override;
    bool isRecorderInit() override;
    void setSimEqu(bool equal) override;
    void clearModul() override;
    void setInitialZoom() override;
    bool isSurfacePrintSelected() override;
    void print(platform::Dc& dc) override;
    int32_t getLanguage() override;
    int32_t getBaudrate() override;
    bool isCommunikationsDllUsed() override;
    Rates getRates() override;
    Rates getDefaultRates() override;
    void setRates(const Rates& rates) override;
    bool applySimClock(const SimClock& clock) override;
};
