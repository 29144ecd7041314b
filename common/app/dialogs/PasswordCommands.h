#pragma once

// The commands of the password menu: log in (32801), give up the rights (32802) and change the
// level passwords (32803). The dialogs and the plug-in's access level are behind interfaces, so
// the rules run without windows.

#include "common/app/state/CPasswdList.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The dialogs the commands open; each answers nothing on cancel.
class PasswordDialogs {
public:
    virtual ~PasswordDialogs() = default;
    // The login dialog: the entered text.
    virtual std::optional<std::u16string> askPassword() = 0;
    // Whether the user confirmed giving up the rights.
    virtual bool confirmReset() = 0;
    // The change dialog over levels 1 to `highestLevel`: the new passwords the user set, by level.
    virtual std::optional<std::vector<std::pair<int, std::u16string>>> askNewPasswords(int highestLevel) = 0;
};

// The plug-in's side: the current level and the messages.
class AccessCalls {
public:
    virtual ~AccessCalls() = default;
    virtual void setPwdLevel(int16_t level) = 0;
    virtual int16_t getPwdLevel() = 0;
    virtual bool showPassLevelOKMesBox() = 0;
    virtual void runtimeMessage(int32_t number, std::string_view text) = 0;
};

class PasswordCommands {
public:
    static constexpr std::string_view serviceCodeKey = "ServiceCode";
    static constexpr std::string_view defaultServiceCode = "38716";
    static constexpr std::chrono::milliseconds longestPause{16000};

    using Sleep = std::function<void(std::chrono::milliseconds)>;

    PasswordCommands(CPasswdList& list, SettingsAccess& settings, PasswordDialogs& dialogs, AccessCalls& calls,
                     Sleep sleep);

    // The level an entry reaches: the lowest level whose password it is; else 10 when, exactly as
    // typed, it is the service code (setting "ServiceCode" of section "Passwort"); else 0.
    int16_t levelOf(std::string_view entry) const;

    void onPasswordEnter();
    void onPasswordReset();
    void onPasswordChange();

    // The pause before the next entry is checked: none at first, then growing with each wrong entry
    // in a row (1 s, 2 s, 4 s ... at most longestPause); a right entry ends it.
    std::chrono::milliseconds pauseBeforeCheck() const;

private:
    CPasswdList& list_;
    SettingsAccess& settings_;
    PasswordDialogs& dialogs_;
    AccessCalls& calls_;
    Sleep sleep_;
    int failures_ = 0;
};
