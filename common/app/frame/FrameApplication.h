#pragma once

// What the main window asks of the application: the commands that are not the frame's own
// (passwords, about), the access check of a command, the menu states of the application's
// commands and the menu texts in the current language.

#include "common/app/frame/FrameCalls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class FrameApplication {
public:
    virtual ~FrameApplication() = default;
    // Runs a command the frame does not handle itself; false when nobody handles it.
    virtual bool runApplicationCommand(int32_t command) = 0;
    // Whether a command's access id allows it now.
    virtual bool mayRun(std::string_view accessId) = 0;
    // The menu state of a command the frame does not decide; none when nobody does.
    virtual std::optional<CommandState> applicationCommandState(int32_t command) = 0;
    // A text of the menu text table in the current language.
    virtual std::u16string menuText(std::string_view key) = 0;
};
