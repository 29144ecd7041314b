#pragma once

// The run-time messages of the main program on the screen: a top-most box of the toolkit with the
// buttons, default button and icon that the message's style asks for.

#include "common/app/state/SmallDialogTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"

class wxWindow;
class wxMessageDialogBase;

#include <string>
#include <utility>

// A box of the toolkit with the text and OK over `owner`, titled as the owner; it shows at the next
// idle time, never inside the tick or yield that asked for it, and the caller does not wait for it.
void showOkBox(wxWindow& owner, const std::u16string& text);

// Gives the box's Yes, No, Cancel and OK buttons the menu table's words of the current language;
// a key the table lacks keeps the toolkit's word.
void labelAnswerButtons(wxMessageDialogBase& box, const TextOfKey& textOf);

class WxRuntimeMessageBox : public RuntimeMessageBox {
public:
    explicit WxRuntimeMessageBox(TextOfKey textOf) : textOf_(std::move(textOf)) {}
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override;

private:
    TextOfKey textOf_;
};
