#pragma once

// The in-place editor of an element value: an edit field over the value field that runs its own
// loop. Tab or Enter accept (1); closing, losing the focus or five seconds without a key cancel
// (0). The field itself belongs to the user interface, which the run's host makes; without one
// nothing is edited. The three text checks are the elements' before they convert a typed text.

#include "platform/DcTypes.h"

#include <cstdint>
#include <optional>
#include <string>

class ElemEdit {
public:
    static constexpr int idNumber = 1043;
    static constexpr int idText = 1053;
    // The loop ends once this many milliseconds passed since the last key.
    static constexpr uint32_t idleLimitMs = 5000;

    virtual ~ElemEdit() = default;

    // Shows the field with `text` over `rect` (pixels of the surface window), control id `id`, at
    // most `maxLength` characters when above 0, and runs its loop with the main window disabled:
    // 1 accepted, 0 not. `text` holds what the field held at the end.
    virtual int run(const platform::Rect& rect, int id, int32_t maxLength) = 0;

    std::u16string text;

    // Blanks at the end are removed from `text`, those at its start skipped; then digits, at most
    // one "." and at most one "-", in first place. An empty text is a number.
    static bool isNumber(std::string& text);
    // "hh", "hh:mm", "hh:mm:ss" or "hh:mm:ss.ff", each field two wide, within a day.
    static bool isTime(const std::string& text);
    // "dd.mm..." with day 0 to 31 and month 0 to 12; the year is not examined.
    static bool isDate(const std::string& text);
};

// When the loop of an in-place field ends, from its events; the window feeds it.
class ElemEditLoop {
public:
    explicit ElemEditLoop(uint32_t now) : lastActivity_(now) {}

    // A key went down: Tab (9) and Enter (13) end the loop with 1, others restart the idle time.
    void keyDown(int key, uint32_t now);
    // The loop is idle: past the idle limit the field asks to be closed. True when it does.
    bool idle(uint32_t now) const;
    // The field was closed (also after it lost the focus): the loop ends with 0 unless it ended.
    void close();

    std::optional<int> result() const { return result_; }

private:
    uint32_t lastActivity_;
    std::optional<int> result_;
};
