#pragma once

// A program around the library connection that shows nothing and answers as a project without
// defines does.

#include "common/link/CDllConnection.h"

class SilentDllHost : public DllConnectionHost {
public:
    void raiseMessage(int32_t, const std::string&) override {}
    std::u16string messageText(int32_t) override { return {}; }
    void postMainWindowMessage(int32_t) override {}
    bool keyLocked() override { return false; }
    bool getParamCheck(int32_t&, int32_t&) override { return false; }
    std::u16string menuText(std::string_view) override { return {}; }
    int displayOrientation() override { return 0; }
    void clearDisplay() override {}
    void setDisplayText(int, int, const std::string&, int, int) override {}
    void setDisplayPixel(int, int) override {}
};
