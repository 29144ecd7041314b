#pragma once

// The program's answers to what the plug-in library asks of it: the library's own windows (value
// dialogs, structure panel, surface choices, the views' messages and closes) and what only the
// program knows, handed in as calls: the end of its main loop, its print preview and the state of
// its controller connection.

#include "lumeno/api/WindowHost.h"

#include <functional>

class ProgramHost : public WindowHost {
public:
    struct Calls {
        // Asks the main window to close and the program to end with the code; any thread.
        std::function<void(int exitCode)> quit;
        std::function<void(const platform::Rect& place)> placePrintPreview;
        std::function<bool()> online;
    };

    explicit ProgramHost(Calls calls) : calls_(std::move(calls)) {}

    void requestQuit(int exitCode) override;
    void placePrintPreview(const platform::Rect& place) override;
    bool isOnline() override;

private:
    Calls calls_;
};
