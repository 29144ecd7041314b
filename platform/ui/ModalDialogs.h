#pragma once

// Dialogs that run their own loop: opened only where that loop can take input, and ended from
// outside, as a termination signal must.

#include <functional>

class wxDialog;

namespace platform {

// Ends the dialog's loop as Cancel would: a dialog of the toolkit's own loop, and a box of the
// desktop's kind, which runs the desktop's loop and does not hear the toolkit's end. False when it
// could not be ended.
bool endModalDialog(wxDialog& dialog);

// Whether the toolkit is inside a yield: a dialog opened now would run its loop inside it, where
// the yield holds back the operator's input.
bool insideYield();

// Runs `show` (a box that waits for nothing) at the main thread's next idle time outside a yield:
// never inside the timer tick, event or yield that asked for it, so that the views and the link
// go on and the box takes input. Nothing runs when the program ends before.
void showWhenIdle(std::function<void()> show);

} // namespace platform
