#pragma once

// The run-time messages of the main program on the screen: a top-most box of the toolkit with the
// buttons, default button and icon that the message's style asks for.

#include "lumeno/plugin/RuntimeMessageBox.h"

class wxWindow;

#include <string>

// A box of the toolkit with the text and OK over `owner`, titled as the owner; it shows at the next
// idle time, never inside the tick or yield that asked for it, and the caller does not wait for it.
void showOkBox(wxWindow& owner, const std::u16string& text);

class WxRuntimeMessageBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override;
};
