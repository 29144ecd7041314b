#pragma once

// The run-time messages of the main program on the screen: a top-most box of the toolkit with the
// buttons, default button and icon that the message's style asks for.

#include "common/app/state/SmallDialogTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"

class wxWindow;
class wxMessageDialogBase;

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A box of the toolkit with the text and OK over `owner`, titled as the owner; it shows at the next
// idle time, never inside the tick or yield that asked for it, and the caller does not wait for it.
void showOkBox(wxWindow& owner, const std::u16string& text);

// Gives the box's Yes, No, Cancel and OK buttons the menu table's words of the current language;
// a key the table lacks keeps the toolkit's word.
void labelAnswerButtons(wxMessageDialogBase& box, const TextOfKey& textOf);

// A run-time message with OK alone, raised while the desk runs its own loop, is a notice: it stands
// beside the main window, which goes on taking input (Live, Rec, the menus), and the caller is
// answered OK at once. Questions, and messages raised inside another dialog, wait for their answer.
// Escape answers a question as its safe button does: Cancel, or No where there is no Cancel.
class WxRuntimeMessageBox : public RuntimeMessageBox {
public:
    explicit WxRuntimeMessageBox(TextOfKey textOf) : textOf_(std::move(textOf)) {}
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override;
    bool stands(std::u16string_view text, std::u16string_view title) override;

    // Title and text of each notice that stands, shared with the notices, which leave it as they go;
    // a worker's message asks it too.
    struct Standing {
        std::mutex lock;
        std::vector<std::pair<std::u16string, std::u16string>> notices;
    };

private:
    TextOfKey textOf_;
    std::shared_ptr<Standing> standing_ = std::make_shared<Standing>();
};
