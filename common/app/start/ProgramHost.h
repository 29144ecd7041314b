#pragma once

// The program's answers to what the plug-in library asks of it: the library's own windows (value
// dialogs, structure panel, surface choices, the views' messages and closes) and what only the
// program knows, which the program itself answers: the end of its main loop and whether it was asked
// to end, its print preview and the state of its controller connection.

#include "lumeno/api/WindowHost.h"

// The program that hosts the library, as the host asks it.
class HostingProgram {
public:
    virtual ~HostingProgram() = default;
    // Asks the main window to close and the program to end with the code; any thread.
    virtual void quitProgram(int exitCode) = 0;
    virtual void placePrintPreview(const platform::Rect& place) = 0;
    virtual bool controllerOnline() = 0;
    // On the UI thread, in the midst of a drawing: handles the first posted message of the main
    // frame now when it only moves a download's progress.
    virtual void handleProgressAhead() = 0;
};

class ProgramHost : public WindowHost {
public:
    explicit ProgramHost(HostingProgram& program) : program_(program) {}

    void requestQuit(int exitCode) override;
    bool endRequested() override;
    void placePrintPreview(const platform::Rect& place) override;
    bool isOnline() override;
    void handlePendingMessage() override;

private:
    HostingProgram& program_;
};
