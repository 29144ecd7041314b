#pragma once

// The program around the value interface when no window is open: no record panel, the start mode
// of a visualisation with a controller or of a simulation, the menu texts of the tool folder, and
// everything the operator would see on standard error.

#include "common/values/CCommInterface.h"
#include "interfaces/CLang.h"

#include <filesystem>

class SessionApplication : public CommApplication {
public:
    explicit SessionApplication(const std::filesystem::path& toolFolder);

    // 0 (no record panel) until set.
    int recordPanelMode() override;
    void setPanelMode(int mode) { panelMode_ = mode; }
    // 1, a visualisation with a controller, until set: 2 while the set-up runs the simulation.
    int startMode() override;
    void setStartMode(int mode) { startMode_ = mode; }
    std::u16string menuText(std::string_view key) override;
    // Nobody can answer: the question is shown and counts as answered no.
    bool askYesNo(const std::u16string& caption, const std::u16string& text) override;
    void showText(const std::u16string& text) override;
    // "message <n>: <text>".
    void raiseMessage(int32_t number) override;
    // "message <n>: <text> <path>".
    void raiseFileMessage(int32_t number, const std::string& path) override;
    // There is no main loop to end: the request is shown and kept.
    void requestQuit() override;

    bool quitRequested() const { return quitRequested_; }

private:
    CLang menuTexts_;
    bool quitRequested_ = false;
    int panelMode_ = 0;
    int startMode_ = 1;
};

// Prints a problem that the value interface reports as a run-time message: "message <n>: <text>".
void printSessionMessage(int32_t number, const std::string& text);
