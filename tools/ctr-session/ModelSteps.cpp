/*
 * Turns --action and --edit into steps and later runs them on the model's root module. Parsing
 * only checks the form and appends to the options, so the command line's order is kept; tags and
 * references are looked up when the steps run. An edit hands its text over through TypedAnswers,
 * which is filled just while the element's dialog is opened.
 */
#include "ModelSteps.h"

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ValueDialog.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "platform/Codec.h"

#include <iostream>
#include <string_view>

namespace {

// "TAG;NAME=VALUE;..." into the step; false when it has no tag or a field is no NAME=VALUE.
bool parseAction(std::string_view text, ModelStep& step) {
    // "PUT;A=1;B=x=y" gives the tag PUT, A with "1" and B with "x=y", since a field splits at its
    // first equals sign. "A=" is an empty value, but a trailing semicolon leaves an empty field
    // and is refused.
    std::size_t from = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = text.find(';', from);
        const std::string_view field = text.substr(from, end == std::string_view::npos ? end : end - from);
        if (first) {
            if (field.empty()) {
                return false;
            }
            step.tag = field;
        } else {
            const std::size_t equals = field.find('=');
            if (equals == std::string_view::npos || equals == 0) {
                return false;
            }
            step.attributes.emplace_back(field.substr(0, equals), field.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            return true;
        }
        from = end + 1;
    }
}

// True means that the action was found and run, not that it had an effect: neither check nor
// execute is asked for a result.
bool runAction(const ModelStep& step, Modul& root) {
    std::unique_ptr<Action> action = makeAction(step.tag);
    if (!action) {
        std::cerr << "ctr-session: --action: no action is tagged \"" << step.tag << "\"\n";
        return false;
    }
    // As the model's import hands them on: UTF-16 to the controller's process call, the local
    // code page to every other action.
    for (const auto& [name, value] : step.attributes) {
        if (action->getType() == ActionACN_PROC::typeCode) {
            action->setAttributeW(name, platform::utf8ToUtf16(value));
        } else {
            action->setAttribute(name, platform::utf8ToWindows1252(value));
        }
    }
    // The attributes must all be set by now, since check and execute work on the finished action.
    action->check(&root);
    action->execute(&root);
    return true;
}

bool runEdit(const ModelStep& step, Modul& root, TypedAnswers& answers) {
    Modul* owner = nullptr;
    auto* text = dynamic_cast<EStr*>(root.findElementRefAtRuntime(step.reference, &owner));
    // The cast gives null both for a reference that is not found and for an element of another
    // type, so one message serves both.
    if (!text) {
        std::cerr << "ctr-session: --edit: \"" << step.reference << "\" is no text element of the model\n";
        return false;
    }
    answers.text = platform::utf8ToUtf16(step.text);
    // As a click on the element's field opens it; the dialog places itself.
    text->openValueEditor(0, 0, 0, 0, 0, 0);
    // The text is for this one dialog; left in place, it would answer the next one too.
    answers.text.reset();
    return true;
}

} // namespace

// Runs the dialog's steps without a window. The typed text goes in after onInit, which would
// otherwise overwrite it with the element's value, and before onOk, which takes it out.
int TypedTextDialog::doModal() {
    onInit();
    controls.editText = typed_;
    onOk();
    return valuedialog::idOk;
}

SwitchResult parseModelSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg != "--action" && arg != "--edit") {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    const std::string_view value = argv[++index];
    ModelStep step;
    if (arg == "--action") {
        if (!parseAction(value, step)) {
            return SwitchResult::Error;
        }
    } else {
        const std::size_t equals = value.find('=');
        // "Root.Name=a=b" refers to Root.Name and types "a=b"; an empty text is allowed, an empty
        // reference is not. Invalid UTF-8 is refused here because runEdit converts the text to
        // UTF-16.
        if (equals == std::string_view::npos || equals == 0 || platform::firstInvalidUtf8(value)) {
            return SwitchResult::Error;
        }
        step.kind = ModelStep::Edit;
        step.reference = value.substr(0, equals);
        step.text = value.substr(equals + 1);
    }
    options.modelSteps.push_back(std::move(step));
    return SwitchResult::Taken;
}

const char* modelStepsUsage() {
    return "  --action TAG;NAME=VALUE;...\n"
           "                    run an action of the model's kind TAG (PUT, COPY, SET, ...) with those\n"
           "                    attributes on the root module, as an operated surface object does, through\n"
           "                    the system set-up; once online, right after --fetch-params (repeatable)\n"
           "  --edit REF=TEXT   open the value dialog of the text element REF, type TEXT and confirm it,\n"
           "                    as a click on its field does; with the actions, in the order given\n";
}

bool hasModelSteps(const SessionOptions& options) {
    return !options.modelSteps.empty();
}

int runModelSteps(const SessionOptions& options, TypedAnswers& answers) {
    Modul* root = runModel().root.get();
    if (!root) {
        std::cerr << "ctr-session: the model has no root module to act on\n";
        // Without a root no step can be done, so each counts as failed: three steps answer 3.
        return static_cast<int>(options.modelSteps.size());
    }
    int failures = 0;
    for (const ModelStep& step : options.modelSteps) {
        const bool done = step.kind == ModelStep::Action ? runAction(step, *root) : runEdit(step, *root, answers);
        // A failed step is counted and the next one still runs.
        failures += done ? 0 : 1;
    }
    return failures;
}
