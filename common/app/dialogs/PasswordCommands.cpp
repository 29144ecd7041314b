/*
 * Turns what the user enters in the password dialogs into an access level or into new level
 * passwords. Login maps the text to a level through levelOf and hands that level on, reset hands
 * on level 0, and a change writes the texts that came back from the dialog into the list. Text
 * arrives as UTF-16 and is converted to Windows-1252 before it is compared, measured or stored.
 */
#include "common/app/dialogs/PasswordCommands.h"

#include "platform/Codec.h"

#include <algorithm>

namespace {

// "The password is too long"; the longest the list takes follows.
constexpr int32_t messagePasswordTooLong = 30078;

} // namespace

PasswordCommands::PasswordCommands(CPasswdList& list, SettingsAccess& settings, PasswordDialogs& dialogs,
                                   AccessCalls& calls)
    : list_(list), settings_(settings), dialogs_(dialogs), calls_(calls) {}

int16_t PasswordCommands::levelOf(std::string_view entry) const {
    // The folded text serves only the comparison with the list; the service code below is compared
    // with the entry as typed.
    const std::string folded = CPasswdList::foldCase(entry);
    for (int level = 1; level <= CPasswdList::levelCount; ++level) {
        if (list_.matches(level, folded)) {
            return static_cast<int16_t>(level);
        }
    }
    const std::string code = settings_.read(CPasswdList::section, serviceCodeKey, defaultServiceCode);
    // Without the test for an empty code, an empty entry would equal it and reach level 10.
    if (!code.empty() && entry == code) {
        return 10;
    }
    return 0;
}

void PasswordCommands::onPasswordEnter() {
    const std::optional<std::u16string> entry = dialogs_.askPassword();
    if (!entry) {
        return;
    }
    const int16_t level = levelOf(platform::utf16ToWindows1252(*entry));
    // Every confirmed entry sets the level: a wrong one takes away the rights the user had.
    calls_.setPwdLevel(level);
    if (level == 0) {
        calls_.runtimeMessage(30041, {});
        return;
    }
    if (calls_.showPassLevelOKMesBox()) {
        calls_.runtimeMessage(30012, std::to_string(level));
    }
}

void PasswordCommands::onPasswordReset() {
    if (dialogs_.confirmReset()) {
        calls_.setPwdLevel(0);
    }
}

void PasswordCommands::onPasswordChange() {
    // The service code can give level 10, so the level is capped at the number of levels the list
    // has.
    const int highest = std::min<int>(calls_.getPwdLevel(), CPasswdList::levelCount);
    const auto changes = dialogs_.askNewPasswords(
        std::max(highest, 0), [this](std::u16string_view text) { return acceptNewPassword(text); });
    if (!changes) {
        return;
    }
    for (const auto& [level, text] : *changes) {
        // A text the list refuses is reported and the loop goes on, so the other levels are still
        // stored.
        if (level >= 1 && level <= highest && !list_.setPassword(level, platform::utf16ToWindows1252(text))) {
            calls_.runtimeMessage(messagePasswordTooLong, std::to_string(CPasswdList::maxLength));
        }
    }
}

bool PasswordCommands::acceptNewPassword(std::u16string_view text) {
    // The length counts after the conversion, in the form that is stored; exactly maxLength still
    // fits.
    if (platform::utf16ToWindows1252(text).size() <= CPasswdList::maxLength) {
        return true;
    }
    calls_.runtimeMessage(messagePasswordTooLong, std::to_string(CPasswdList::maxLength));
    return false;
}
