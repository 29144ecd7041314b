#pragma once

// The plug-in's numbered run-time messages, its model-check error reporter and its numbered
// texts, as the main program reaches them.

#include "interfaces/Export.h"

#include <cstdint>
#include <string>

// Shows run-time message `number` in a top-most box; one box at a time.
LUMENO_API void piRuntimeMessage(int32_t number);
// With a box style (0x40004: yes and no, top-most); answers the pressed button (1 OK, 2 cancel,
// 6 yes, 7 no), 0 when another message is open. Question 30018 is answered 7 without a box while
// the project's desk setting NS is 1.
LUMENO_API int piRuntimeMessage(int32_t number, int32_t style);
// With an added text; the 8-bit one is widened byte by byte.
LUMENO_API void piRuntimeMessage(int32_t number, const char* text);
LUMENO_API void piRuntimeMessage(int32_t number, const char16_t* text);
// As with an 8-bit text, as a notice that waits for nobody: the main program's windows go on
// taking input while it stands, and the call returns at once.
LUMENO_API void piRuntimeNotice(int32_t number, const char* text);
// The text of run-time message `number` with its two added texts, not shown. Answers 0.
LUMENO_API int piGetMessageText(int32_t number, std::u16string& text, const char16_t* extra1, const char16_t* extra2);
// Numbered text TEXT<n+1> of the dialog text table.
LUMENO_API std::string piGetVisText(short n);

// Reports a problem found by the main program like a model problem: `number` is a numbered text
// (-100: `text` is the message itself); category 0 model error, 1 compiler error, 2 warning.
LUMENO_API void piErrorHSendMessage(std::string text, std::string context, short number, short category);
// The number of errors reported so far.
LUMENO_API short piGetErrorNr();

// Where the run's message boxes are shown from now on: the main program's top-most box once its
// windows stand; null puts the headless box (log and standard error) back. Not owned.
class RuntimeMessageBox;
LUMENO_API void piSetRuntimeMessageBox(RuntimeMessageBox* box);
// For a run without windows: every error line that goes to the modelling tool is also shown on
// standard error, once; a run-time message's box line stands there already.
LUMENO_API void piShowErrorsOnStandardError(bool on);
// For a start that ends before it read any model (a second start refused): its messages are the
// program's own, no findings of a model, so they go to the log and standard error without a place
// of a model, not to the modelling tool.
LUMENO_API void piMessagesWithoutModel();
// For a design compilation on a display: the main program runs the window toolkit, so the
// compilation shows its progress window (unless it ends without confirmation or shows no status).
// Off closes a progress window that is still shown, before the toolkit ends.
LUMENO_API void piShowProgressWindow(bool on);
