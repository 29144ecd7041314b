#pragma once

// The run-time messages of the main program on the screen: a top-most box of the toolkit with the
// buttons, default button and icon that the message's style asks for.

#include "lumeno/plugin/RuntimeMessageBox.h"

class wxWindow;

class WxRuntimeMessageBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view text, std::u16string_view title, int32_t style) override;
};
