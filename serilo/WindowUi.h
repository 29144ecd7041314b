#pragma once

// The library's windows in a program that runs the window toolkit: the port dialogs and the
// message boxes, shown on the toolkit's thread. Anywhere else (a caller without windows, a call
// from another thread) the dialogs cannot be shown and messages go where HeadlessUi puts them.

#include "serilo/ConfigDialog.h"

namespace serilo {

class WindowUi : public SeriloUi {
public:
    // Whether a window can be shown from the calling thread: a program of the toolkit with windows
    // has started it in this process, and this is the thread of its windows.
    static bool canShowWindows();

    int showConfigDialog(const ConfigDialogContent& content, ConfigDialogChoice& choice) override;
    // Shown as a box without owner, and kept as a line of the host's log as well, as the program
    // keeps the messages it showed.
    void showMessage(const std::string& text, const std::string& caption) override;

private:
    HeadlessUi headless_;
};

} // namespace serilo
