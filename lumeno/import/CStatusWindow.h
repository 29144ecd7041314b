#pragma once

// The progress of a model import and of a design compilation: the current step, the export targets
// with their state, the error count and the buttons Continue and Cancel. The export modes open no
// display, so the run shows it in its console form, one line per change on a stream; the picture
// a window would show is drawn into a device context all the same. Without a window nobody can
// press Continue: the wait for it returns at once.

#include "lumeno/import/CompileProgress.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <cstdio>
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

    // `out` null: no lines at all.
    explicit CStatusWindow(std::FILE* out = stderr) : out_(out) {}

    // --- CompileProgress -----------------------------------------------------------------------

    void open(const std::string& title) override;
    void close() override {}
    void setProcessStep(const std::string& step) override;

    // --- What the compilation tells it ---------------------------------------------------------

    void addTarget(Modul* modul);
    void setSelectionMask(int32_t mask) { selectionMask_ = static_cast<uint32_t>(mask); }
    void setTargets(int16_t count);
    void nextTarget();
    void finish();
    // Returns at once: with the automatic end set, and in the console form, which has no button.
    void waitForContinue(bool automaticEnd);
    // Cancel: the stop flag is set and the run's host asked to quit with exit code 1.
    void cancel();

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
    // The state of target i: "ok" or "passed" once it is done, "..." before.
    std::string stateOf(int i) const;
    void writeLine(const std::string& text);

    std::FILE* out_;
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
