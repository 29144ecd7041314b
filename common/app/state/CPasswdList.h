#pragma once

// The nine level passwords of the project. They are kept in section "Passwort" of config.ini, keys
// "Level1" to "Level9", as salted hashes (a "#" before the hash's text), so the file never gives a
// password back. An entry of the older, reversible form (a "~", then one character per password
// character) is still taken once: it is rewritten as a hash when the list is loaded.
//
// A level without a stored password has its default password, made from the setting
// "DefaultPasswordPattern" of that section ("mipzu%d" unless set) with the level number in place of
// "%d". Passwords are compared ignoring the case of the letters A to Z only.

#include "common/app/state/SettingsAccess.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CPasswdList {
public:
    static constexpr int levelCount = 9;
    // The longest password the list stores.
    static constexpr std::size_t maxLength = 38;
    static constexpr std::string_view section = "Passwort";
    static constexpr std::string_view patternKey = "DefaultPasswordPattern";
    static constexpr std::string_view defaultPattern = "mipzu%d";

    explicit CPasswdList(SettingsAccess& settings);
    virtual ~CPasswdList() = default;

    // Reads the nine entries; an entry in the older form is rewritten as a hash at once.
    void load();
    // Writes the levels whose password was set in this run, as a hash ("0" for an empty one); the
    // other levels' keys are left as the file holds them. Loads first when never loaded.
    void save();
    bool isLoaded() const { return loaded_; }

    // Whether `entry` is the password of `level` (1 to 9); false for any other level.
    bool matches(int level, std::string_view entry) const;
    // Stores the lower-cased text as the password of `level` (1 to 9). False, changing nothing, for
    // another level or a text longer than maxLength.
    bool setPassword(int level, std::string_view text);

    // The older stored form of a password, as the list still reads it.
    static std::string olderStoredForm(std::string_view password);
    // The letters A to Z made small; every other character stays.
    static std::string foldCase(std::string_view text);

private:
    struct Entry {
        // A password known in clear (a default, one read in the older form, one set in this run),
        // lower-cased where it was set.
        std::string plain;
        // Else the stored hash.
        std::string hash;
        bool hashed = false;
        bool setInThisRun = false;
    };

    std::string defaultPassword(int level) const;
    static std::string keyOf(int level);
    static std::string storedForm(const Entry& entry);

    SettingsAccess& settings_;
    std::array<Entry, levelCount> entries_;
    bool loaded_ = false;
};
