#pragma once

// Numbered run-time messages: everything the system tells the operator at run time. The number
// chooses the kind, the box title and the key of the text in the dialog text table, so the
// message appears in the operator's language. One box at a time; every shown message is also
// handed to the error handler, which logs it and passes it to the modelling tool.

#include "lumeno/plugin/RuntimeMessageBox.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RuntimeMessageKind { Error, Warning, Information };

struct RuntimeMessageClass {
    RuntimeMessageKind kind;
    // "ERROR%d", "WARNING%d" or "INFO%d" with the number modulo 10000.
    std::string key;
    std::u16string title;
};

// Up to 20000 errors, up to 30000 warnings, above that informations.
RuntimeMessageClass classifyRuntimeMessage(int32_t number);

// What a run keeps for its messages.
struct RuntimeMessageState {
    HeadlessMessageBox headless;
    RuntimeMessageBox* box = nullptr;
    std::optional<std::string> projectTitle;
    int16_t ns = 0;
    // Not 0 while a box of ours is open (its modal loop may run timers that raise more). Worker
    // threads raise messages too; claiming the box atomically keeps it to one at a time.
    std::atomic<uint16_t> openBoxes{0};
    // The once-rule: what each cause raised last and when (the clock's ticks), so that a cause that
    // raises the same message on every update cycle is heard once, not in a box after every box.
    struct Raised {
        const void* cause = nullptr;
        int32_t number = 0;
        std::u16string text;
        uint32_t at = 0;
    };
    std::vector<Raised> raised;

    // Where boxes go now: the one set, else the headless one.
    RuntimeMessageBox& currentBox() { return box ? *box : static_cast<RuntimeMessageBox&>(headless); }
};
// The current run's.
RuntimeMessageState& runtimeMessageState();

// --- Settings --------------------------------------------------------------------------------

// Null puts the headless box back.
void setRuntimeMessageBox(RuntimeMessageBox* box);
// The project title heads information boxes while the run-time system exists; nothing: no title.
void setRuntimeMessageProjectTitle(std::optional<std::string> title);
// The desk setting NS: 1 answers question 30018 with "no" without asking.
void setRuntimeMessageNS(int16_t ns);
int16_t getRuntimeMessageNS();

// --- Showing ---------------------------------------------------------------------------------

// Style 0 is a top-most box with an OK button. Answers the pressed button, or 0 when another
// message is open: the message is then dropped, and a question counts as unanswered.
int showRuntimeMessage(int32_t number, std::u16string_view extra1, std::u16string_view extra2, int32_t style);
// How long after a cause last raised a message the same message of the same cause stays unshown.
inline constexpr uint32_t sameCauseQuietMs = 3000;
// The same, raised by `cause` (the object whose work it reports), under the once-rule: a message
// whose box still stands is not shown again, and one that `cause` raises again within
// sameCauseQuietMs of its last raise of it is not shown either (each such raise renews the quiet).
// A message not shown answers 0 and is not logged again.
int showRuntimeMessageFrom(const void* cause, int32_t number, int32_t style = 0);
int showRuntimeMessageNr(int32_t number);
int showRuntimeMessageStyle(int32_t number, int32_t style);
// The 8-bit extra text is read in the code page.
void showRuntimeMessageText(int32_t number, std::string_view extra);
// The same as a top-most notice that waits for nobody (styleNotice).
void showRuntimeNotice(int32_t number, std::string_view extra);
int showRuntimeMessageWide(int32_t number, std::u16string_view extra);
// An element reference of an action that names nothing in its module.
void reportMessage10023(std::string_view elementText, std::string_view referenceText);

// The text that the box would show, without showing, counting or logging it. Answers 0.
int getRuntimeMessageText(int32_t number, std::u16string& text, std::u16string_view extra1, std::u16string_view extra2);
// The same in 8 bits: the extras and the result in the code page.
int getRuntimeMessageTextA(int32_t number, std::string& text, std::string_view extra1, std::string_view extra2);

// --- Numbered texts --------------------------------------------------------------------------

// TEXT1 to TEXT42 of the dialog text table for n from 0 to 41 in the language numbered `language`,
// in 8 bits; "Text fehlt" beyond. The documentation's texts come in its own language
// (lumeno/run/DocLanguage.h).
std::string getNumberedText(int n, int32_t language);
// The dialog table's text of `key` in `language`, in 8 bits; `absent` where the table has none.
std::string getDialogTextIn(std::string_view key, int32_t language, std::string_view absent);
// The same in the visualisation language, the one the run sets the dialog table to.
std::string getNumberedVisText(int n);
