#pragma once

// The calibration dialog of an analog input, analog output or counter element: the two points of
// its linear conversion, tied to live raw values while the dialog is open. Every change made by a
// button goes to the controller with the next 300 ms tick whose fields are valid; OK stores the
// block with today's date, Cancel writes back the block read at opening. The rules live here and
// work on the texts of the controls, which the window shows and reads back around every handler.

#include "lumeno/elements/ValueEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ENum;

// The block's fields that the dialog uses (the first 14 bytes, PC byte order); the rest of the
// block goes back as it came.
struct KaliBlock {
    static constexpr std::size_t size = 104;
    std::array<uint8_t, size> bytes{};

    int16_t lowLogical() const { return get16(0); }
    int16_t fullLogical() const { return get16(2); }
    int16_t lowPhysical() const { return get16(4); }
    int16_t fullPhysical() const { return get16(6); }
    int32_t date() const;
    int16_t validityDays() const { return get16(12); }
    void setLowLogical(int16_t v) { set16(0, v); }
    void setFullLogical(int16_t v) { set16(2, v); }
    void setLowPhysical(int16_t v) { set16(4, v); }
    void setFullPhysical(int16_t v) { set16(6, v); }
    void setDate(int32_t packed);
    void setValidityDays(int16_t v) { set16(12, v); }

private:
    int16_t get16(std::size_t at) const;
    void set16(std::size_t at, int16_t v);
};

class CKaliDlg {
public:
    static constexpr int resourceId = 4158;
    static constexpr int timerId = 4112;
    static constexpr uint32_t timerPeriodMs = 300;
    enum ControlId : int {
        idHeader = 1083,
        idFullLogical = 1065,
        idFullPhysical = 1068,
        idLowLogical = 1067,
        idLowPhysical = 1066,
        idActLogical = 1076,
        idActPhysical = 1077,
        idLastKali = 1084,
        idState = 1085,
        idValidity = 1086,
        idStandardValues = 1074,
        idHighPoint = 1078,
        idLowPoint = 1075,
    };

    struct Controls {
        std::u16string caption, header, unit;
        std::u16string logicalLabel, physicalLabel, fullLabel, lowLabel, actLabel, lastKaliLabel, stateLabel,
            validityLabel, daysLabel, okText, cancelText, standardValuesText, highPointText, lowPointText;
        std::u16string fullLogical, lowLogical, fullPhysical, lowPhysical, validity;
        std::u16string actLogical, actPhysical, lastKali, state;
    };

    virtual ~CKaliDlg() = default;
    virtual int doModal() = 0;

    // Binds the element and reads its block into the fields through the element's calibration
    // services; `today` is "dd.mm.yyyy" of the local clock, `now` its time.
    void prepare(ENum& element);
    // The controls from the fields (the dialog's data exchange), then labels and captions.
    void onInit();
    void onTimer();
    void onStandardValues();
    void onHighPoint();
    void onLowPoint();
    // Why a field cannot be taken: its control and what is wrong with its text.
    struct Refusal {
        int control = 0;
        ValueEntry::Refusal reason = ValueEntry::Refusal::None;
    };
    // OK: the controls are taken over and the block stored. A field that cannot be is named to the
    // operator with the reason, nothing is sent, and the dialog stays open (false).
    bool onOk();
    // Cancel: the block read at opening goes back.
    void onCancel();
    // Builds the block from the fields and today's date and sends it; nothing when it was sent. A
    // logical text as the dialog put it into its field gives the raw value it stood for, any other
    // text is read exactly; one that does not fit the point is refused and nothing is sent.
    std::optional<Refusal> storeCalibration();

    // The fields.
    int16_t fullPhysical = 0;
    std::u16string lastKali;
    int16_t validityDays = 0;
    std::u16string state;
    std::u16string fullLogical;
    std::u16string lowLogical;
    int16_t lowPhysical = 0;
    std::string today;
    std::string timeNow;

    Controls controls;

    // The 8-bit logical text of a raw value: "overflow" or "underflow" for the element's
    // out-of-range form.
    static std::string logicalText(const std::u16string& formatted);
    // The check of a field: digits, "-", blanks and (`points`) "." and the desk's decimal comma; no
    // "-" or blank after the first digit; at least one digit.
    static bool isFieldValid(const std::string& text, bool points);
    // Days from one "dd.mm.yyyy" to another, truncated; 0 when either is no date.
    static int32_t daysBetween(const std::string& from, const std::string& to);

private:
    // A logical text the dialog put into a field and the raw value it stands for: "overflow",
    // "underflow" and the no-value dashes are texts that no reading gives back.
    struct ShownPoint {
        std::u16string text;
        int16_t raw = 0;
    };

    void toControls();
    std::optional<Refusal> fromControls();
    void setLabels();
    static bool isShown(const std::u16string& text, const ShownPoint& shown);
    ValueEntry rawOf(const std::u16string& text, const ShownPoint& shown) const;
    // The run-time message that names the field and says why it was refused.
    void tellRefusal(const Refusal& refusal) const;
    std::u16string fieldName(int control) const;

    ENum* element_ = nullptr;
    KaliBlock opened_;
    ShownPoint shownFull_;
    ShownPoint shownLow_;
};

// The calibration command of an element field: opens the dialog for a numeric element of assign
// type 8, 9 or 10, does nothing for any other.
void openCalibration(ENum& element);
