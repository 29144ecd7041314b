#pragma once

// The commands of the password menu: log in (32801), give up the rights (32802) and change the
// level passwords (32803). The dialogs and the plug-in's access level are behind interfaces, so
// the rules run without windows.

#include "common/app/state/CPasswdList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Asked for each new password as the user confirms it: false refuses it (the user was told why),
// and the level keeps the password it had.
using NewPasswordCheck = std::function<bool(std::u16string_view text)>;

// The dialogs the commands open; each answers nothing on cancel.
class PasswordDialogs {
public:
    virtual ~PasswordDialogs() = default;
    // The login dialog: the entered text.
    virtual std::optional<std::u16string> askPassword() = 0;
    // Whether the user confirmed giving up the rights.
    virtual bool confirmReset() = 0;
    // The change dialog over levels 1 to `highestLevel`: the new passwords the user set, by level,
    // each one that `check` took.
    virtual std::optional<std::vector<std::pair<int, std::u16string>>>
    askNewPasswords(int highestLevel, const NewPasswordCheck& check) = 0;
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

    PasswordCommands(CPasswdList& list, SettingsAccess& settings, PasswordDialogs& dialogs, AccessCalls& calls);

    // The level an entry reaches: the lowest level whose password it is; else 10 when, exactly as
    // typed, it is the service code (setting "ServiceCode" of section "Passwort"); else 0.
    int16_t levelOf(std::string_view entry) const;

    // Each entry is checked as soon as it is confirmed, however many went wrong before: the desk
    // goes on drawing and exchanging meanwhile. A pause would guard nothing the operator's account
    // cannot reach anyway, since the stored passwords lie in the project's own settings file.
    void onPasswordEnter();
    void onPasswordReset();
    void onPasswordChange();

    // Whether the list can store `text` as a password; when not, the user is told and false comes
    // back. A password the list cannot store must not look changed: the user would log in with it
    // and drop to level 0.
    bool acceptNewPassword(std::u16string_view text);

private:
    CPasswdList& list_;
    SettingsAccess& settings_;
    PasswordDialogs& dialogs_;
    AccessCalls& calls_;
};
