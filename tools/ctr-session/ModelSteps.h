#pragma once

// What the operator does to the model's elements from a surface, without a window: an action of
// the model's kinds run on the root module, and the value dialog of an element answered with a
// typed text and OK. Both write through the host's channel, so they run in the system set-up,
// where the program's wiring gives the plug-in that channel.

#include "SessionOptions.h"

#include "lumeno/elements/EStrDlg.h"

#include <optional>
#include <string>

// What the operator types into the next text dialog; empty: nobody is there to answer.
struct TypedAnswers {
    std::optional<std::u16string> text;
};

// The text dialog as the operator works it: the typed text replaces the field's and OK confirms.
// The dialog's own opening and confirming take the text in and out, as in the program.
class TypedTextDialog final : public EStrDlg {
public:
    explicit TypedTextDialog(std::u16string typed) : typed_(std::move(typed)) {}
    int doModal() override;

private:
    std::u16string typed_;
};

// --action and --edit.
SwitchResult parseModelSwitch(int argc, char** argv, int& index, SessionOptions& options);
const char* modelStepsUsage();
bool hasModelSteps(const SessionOptions& options);

// Runs the --action and --edit steps in their order on the run's root module; the dialogs an
// --edit opens take their text from `answers`. The number of steps that could not be done.
int runModelSteps(const SessionOptions& options, TypedAnswers& answers);
