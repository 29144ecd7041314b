#pragma once

// Where a run-time message is shown. The interactive program puts a top-most box on the screen;
// runs without a display use the headless box, which logs the message and writes it to
// standard error.

#include "interfaces/Export.h"

#include <cstdint>
#include <string_view>

// A style flag of the program's own, beside the box styles: the message is a notice that waits
// for nobody. A box with OK alone and this flag stands beside the program's windows, which go on
// taking input, and the caller is answered OK at once.
inline constexpr int32_t styleNotice = 0x01000000;

class RuntimeMessageBox {
public:
    virtual ~RuntimeMessageBox() = default;
    // Shows the message until it is answered; the answer is the button's code (1 OK, 2 cancel,
    // 3 abort, 4 retry, 5 ignore, 6 yes, 7 no). `style` holds the box's buttons (bits 0-3), its
    // default button (bits 8-11) and flags such as top-most (0x40000).
    virtual int show(std::u16string_view text, std::u16string_view title, int32_t style) = 0;
    // Whether a box of this text and title still stands: a notice waits for nobody, so the call
    // that raised it has long returned while the operator still reads it.
    virtual bool stands(std::u16string_view /*text*/, std::u16string_view /*title*/) { return false; }
};

class HeadlessMessageBox : public RuntimeMessageBox {
public:
    // Nobody can press a button, so the answer is the box's default button, as Enter would give.
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override;
    // As show, but standard error alone: for a run-time message, whose line of the error handler
    // is its entry in the log.
    int showWithoutLog(std::u16string_view text, std::u16string_view title, int32_t style);

    // The answer of the box's default button; the program's box gives it for a box it cannot wait for.
    LUMENO_API static int defaultAnswer(int32_t style);
};
