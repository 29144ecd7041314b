#pragma once

// What the record panel, its position object and the data-storage settings ask of the plug-in
// library. The program answers through the library's exports; tests answer with a fake, so that
// the panel's logic runs without a loaded project.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ConPanelCalls {
public:
    virtual ~ConPanelCalls() = default;

    // --- Refresh, charts and the run-time state ------------------------------------------------
    virtual void setVMNumUpdateall(bool on) = 0;
    virtual void clearModul() = 0;
    // The pending mode-change request (1 to 5), cleared by the call.
    virtual int16_t testModusChangeRequest() = 0;
    virtual void setBurstMode(int16_t burst) = 0;
    virtual void setRtcTime(const std::string& text) = 0;
    virtual void setRtcDate(const std::string& text) = 0;
    virtual void toggleCursorMode() = 0;
    virtual bool isCursorModeActive() = 0;
    virtual void setGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate, bool fixed) = 0;

    // --- Recording limits, steps and options ---------------------------------------------------
    virtual bool maxRecordsReached() = 0;
    virtual int32_t maxRecords() = 0;
    // The four step sizes of the skip buttons.
    virtual std::array<int32_t, 4> steps() = 0;
    virtual int16_t compressedMode() = 0;
    virtual bool selectLastRecord() = 0;
    virtual int16_t burstButtonOption() = 0;
    // 64-bit milliseconds since 1 January 1980 from a time of day and a packed date, and back.
    virtual int64_t packed2int64(int32_t milliseconds, int32_t packedDate) = 0;
    virtual void int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) = 0;

    // --- Texts and messages --------------------------------------------------------------------
    virtual std::u16string dlgText(std::string_view key) = 0;
    virtual void showRuntimeMessage(int32_t number) = 0;
    // Answers the pressed button (6 yes, 7 no).
    virtual int askRuntimeQuestion(int32_t number, int32_t style) = 0;

    // --- Record rates and the CSV export --------------------------------------------------------
    virtual void getRecRates(int32_t& storeRate, int32_t& eventTolerance) = 0;
    virtual void setRecRates(int32_t storeRate, int32_t eventTolerance) = 0;
    virtual int32_t recDefaultStoreRate() = 0;
    virtual int32_t recDefaultEventTolerance() = 0;
    virtual void setKommaAlsTrenner(bool comma) = 0;
    virtual void setSelektionsTextInCSV(bool selectionTexts) = 0;
    // True when the file was written: the export itself answers nothing, so the file must stand
    // there afterwards, new or rewritten.
    virtual bool writeCsv(int16_t groupMask, const std::string& path) = 0;

    // --- Project settings ----------------------------------------------------------------------
    virtual void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) = 0;
};

// Through the plug-in library's exports.
class LibraryConPanelCalls : public ConPanelCalls {
public:
    void setVMNumUpdateall(bool on) override;
    void clearModul() override;
    int16_t testModusChangeRequest() override;
    void setBurstMode(int16_t burst) override;
    void setRtcTime(const std::string& text) override;
    void setRtcDate(const std::string& text) override;
    void toggleCursorMode() override;
    bool isCursorModeActive() override;
    void setGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate, bool fixed) override;
    bool maxRecordsReached() override;
    int32_t maxRecords() override;
    std::array<int32_t, 4> steps() override;
    int16_t compressedMode() override;
    bool selectLastRecord() override;
    int16_t burstButtonOption() override;
    int64_t packed2int64(int32_t milliseconds, int32_t packedDate) override;
    void int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) override;
    std::u16string dlgText(std::string_view key) override;
    void showRuntimeMessage(int32_t number) override;
    int askRuntimeQuestion(int32_t number, int32_t style) override;
    void getRecRates(int32_t& storeRate, int32_t& eventTolerance) override;
    void setRecRates(int32_t storeRate, int32_t eventTolerance) override;
    int32_t recDefaultStoreRate() override;
    int32_t recDefaultEventTolerance() override;
    void setKommaAlsTrenner(bool comma) override;
    void setSelektionsTextInCSV(bool selectionTexts) override;
    bool writeCsv(int16_t groupMask, const std::string& path) override;
    void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) override;
};
