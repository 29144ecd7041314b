#pragma once

// The progress of a model import and of a design compilation: the current step, the export targets
// with their state, the error count and the buttons Continue and Cancel. On a display a window
// shows it (the Display below) and the user ends the final wait; without one the run shows it in
// its console form, one line per change on a stream, and the wait returns at once, since nobody
// could press Continue.

#include "lumeno/import/CompileProgress.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Modul;

namespace platform {
class Dc;
}

class CStatusWindow : public CompileProgress {
public:
    static constexpr int idContinue = 3;
    static constexpr int idCancel = 11;
    static constexpr int initialWidth = 300;
    static constexpr int initialHeight = 200;
    static constexpr int16_t finished = 1000;

    // A button's place: x, y, width, height; shown or not.
    struct Button {
        platform::Rect rect{};
        bool visible = true;
        bool enabled = true;
    };

    // The window that shows the progress on a display. The model calls it on the thread that runs
    // the compilation, which is the display's thread as well.
    class Display {
    public:
        virtual ~Display() = default;
        virtual void open(const std::string& title) = 0;
        // The texts, the buttons or the size changed: the window follows them and lets the user's
        // input in that came meanwhile.
        virtual void update() = 0;
        // Handles the window's input until the stop flag is set.
        virtual void waitForStop() = 0;
        virtual void close() = 0;
    };
    // How Cancel ends the process; the exit code is handed over.
    using ProcessEnd = std::function<void(int)>;

    // `out` null: no lines at all.
    explicit CStatusWindow(std::FILE* out = stderr) : out_(out) {}
    // Shown in a window instead of console lines; `end` defaults to ending the process at once.
    CStatusWindow(std::unique_ptr<Display> display, ProcessEnd end);
    ~CStatusWindow() override;
    CStatusWindow(const CStatusWindow&) = delete;
    CStatusWindow& operator=(const CStatusWindow&) = delete;
    void setDisplay(std::unique_ptr<Display> display) { display_ = std::move(display); }

    // --- CompileProgress -----------------------------------------------------------------------

    void open(const std::string& title) override;
    void close() override;
    void setProcessStep(const std::string& step) override;

    // --- What the compilation tells it ---------------------------------------------------------

    void addTarget(Modul* modul) override;
    void setSelectionMask(int32_t mask) override { selectionMask_ = static_cast<uint32_t>(mask); }
    void setTargets(int16_t count) override;
    void nextTarget() override;
    void finish() override;
    // Returns at once with the automatic end set and in the console form, which has no button;
    // in a window it offers Continue and returns once the user confirmed.
    void waitForContinue(bool automaticEnd) override;
    // Cancel: the stop flag is set and the run's host asked to quit with exit code 1.
    void cancel() override;

    // --- What the user does in the window ------------------------------------------------------

    // Continue, Enter or Space: the wait ends.
    void confirm();
    // The window's close box: true when the window closes (the first time; later ones are ignored).
    bool closeRequested();
    // The Cancel button: the process ends with exit code 1 at once, before anything more is written.
    void cancelByUser();

    // --- What a window shows -------------------------------------------------------------------

    // The window's size: 300 wide up to a name width of 20, else name width x 10 + 160; target
    // count x 20 + 220 high.
    platform::Size size() const { return size_; }
    const Button& continueButton() const { return continue_; }
    const Button& cancelButton() const { return cancel_; }
    // One text of the window's picture, in its colour.
    struct Text {
        int32_t x = 0;
        int32_t y = 0;
        platform::Color color = 0;
        std::string text;
    };
    // The window's texts (the error text refreshed first), as paint draws them.
    std::vector<Text> picture();
    void paint(platform::Dc& dc);
    const std::string& stepText() const { return stepText_; }
    const std::string& errorText() const { return errorText_; }
    int16_t stopFlag() const { return stopFlag_; }
    int16_t currentTarget() const { return currentTarget_; }
    int16_t nameWidth() const { return nameWidth_; }

private:
    void resize();
    // The error text from the error handler's count; "no Errors" only when `final`.
    void refreshErrorText(bool final);
    bool isSelected(int i) const;
    // The position of the n-th target that the mask selects (from 0); none beyond the last.
    std::optional<int> exportedTarget(int n) const;
    // The state of target i: "ok" or "passed" once it is done, "..." before.
    std::string stateOf(int i) const;
    void writeLine(const std::string& text);
    void update();

    std::FILE* out_;
    std::unique_ptr<Display> display_;
    ProcessEnd end_;
    int16_t targetCount_ = 0;
    int16_t stopFlag_ = -1;
    std::string stepText_ = "---";
    std::string errorText_;
    Button continue_;
    Button cancel_;
    int16_t currentTarget_ = 0;
    int16_t buttonRow_ = 100;
    std::vector<Modul*> targets_;
    uint32_t selectionMask_ = 0xFF;
    int16_t nameWidth_ = 0;
    platform::Size size_{initialWidth, initialHeight};
};
