#pragma once

// The window of the design compilation's progress (CStatusWindow in
// lumeno/import/CStatusWindow.h): it paints the model's picture, places its buttons where the model
// keeps them, and hands Continue, Cancel, Enter, Space and closing to it.

#include "lumeno/import/CStatusWindow.h"

#include <memory>

// True when the program runs the window toolkit, so that a window can be shown.
bool statusWindowCanShow();

// A progress model shown in a window; Cancel ends the process through `end` (null: at once, with the
// log written out).
std::unique_ptr<CStatusWindow> makeStatusWindowOnDisplay(CStatusWindow::ProcessEnd end = nullptr);
