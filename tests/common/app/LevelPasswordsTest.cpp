/*
 * Drives PasswordCommands and CPasswdList over an in-memory settings map, with scripted answers
 * where a user would type. A test builds a Login, seeds the settings, has the list load them and
 * then triggers a command or asks the list directly. Outcomes are read back from the level and
 * messages held by the access fake, or from the stored settings. Seeding has to come before
 * load(), because the list takes its entries from the settings there. A second CPasswdList over
 * the same settings plays the next run of the program.
 */
#include "AppFakes.h"

#include "common/app/dialogs/PasswordCommands.h"
#include "common/app/state/CPasswdList.h"

#include <gtest/gtest.h>

namespace {

// Left untouched, it behaves like a user who cancels: both optionals are empty and the reset is
// not confirmed.
class ScriptedDialogs : public PasswordDialogs {
public:
    std::optional<std::u16string> askPassword() override { return entry; }
    bool confirmReset() override { return resetAnswer; }
    std::optional<std::vector<std::pair<int, std::u16string>>> askNewPasswords(int highestLevel,
                                                                              const NewPasswordCheck& check) override {
        // Noted before any answer is chosen, so a test can check the offered range even when the
        // dialog is cancelled.
        shownLevels = highestLevel;
        // The entries typed into the dialog, each confirmed in turn: the dialog keeps those the check
        // takes.
        if (!typed.empty()) {
            // Refused entries are dropped one by one: with 40 characters for level 1 and 38 for
            // level 2, only the pair for level 2 is returned. If all are refused, the result is an
            // empty list, which differs from the empty optional of a cancel.
            std::vector<std::pair<int, std::u16string>> kept;
            for (const auto& [level, text] : typed) {
                if (check(text)) {
                    kept.emplace_back(level, text);
                }
            }
            return kept;
        }
        // These pairs skip the check, which lets a test hand the command a password the dialog
        // should have refused.
        return changes;
    }

    std::optional<std::u16string> entry;
    bool resetAnswer = false;
    // Starts at -1 so that a dialog never opened can be told from one opened with highest level 0.
    int shownLevels = -1;
    std::optional<std::vector<std::pair<int, std::u16string>>> changes;
    std::vector<std::pair<int, std::u16string>> typed;
};

// Members are initialised in the order they are declared, so the settings must stand before the
// list, and commands, which takes the other four, must come last.
struct Login {
    MapSettings settings;
    CPasswdList list{settings};
    ScriptedDialogs dialogs;
    RecordingAccess access;
    PasswordCommands commands{list, settings, dialogs, access};

    // Writes into the map directly, past the list and without adding to the write count; the entry
    // takes effect at the next load().
    void store(int level, const std::string& password) {
        settings.values[MapSettings::name("Passwort", "Level" + std::to_string(level))] =
            CPasswdList::olderStoredForm(password);
    }
    // The fallback text tells a missing entry from a stored "0".
    std::string stored(int level) { return settings.read("Passwort", "Level" + std::to_string(level), "<none>"); }
};

TEST(LevelPasswords, LoginTakesTheLowestMatchingLevelAndTheServiceCodeOnlyWhenNoneMatched) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> stored;
        std::u16string entry;
        // The level in force before the entry; the next field is the level expected after it.
        int16_t before;
        int16_t level;
        std::vector<std::string> messages;
    };
    // Levels with nothing stored answer to their default, so "MIPZU6" gives level 6 on empty
    // settings. The levels are tried before the service code: 38716 stored for level 4 gives 4,
    // not 10.
    const std::vector<Case> cases = {
        {"capitals match lower case", {{3, "secret"}}, u"SECRET", 0, 3, {"30012 3"}},
        {"lower case matches mixed case", {{3, "SeCreT"}}, u"secret", 0, 3, {"30012 3"}},
        {"two levels share it: the lower wins", {{5, "same"}, {2, "same"}}, u"same", 0, 2, {"30012 2"}},
        {"the service code", {}, u"38716", 0, 10, {"30012 10"}},
        {"the service code as a level's password", {{4, "38716"}}, u"38716", 0, 4, {"30012 4"}},
        {"a wrong entry drops the level", {}, u"nothing", 7, 0, {"30041"}},
        {"the default password of a level", {}, u"MIPZU6", 0, 6, {"30012 6"}},
        {"letters beyond A to Z are not folded", {{1, "\xE4pfel"}}, u"\u00C4PFEL", 0, 0, {"30041"}},
    };
    for (const Case& c : cases) {
        Login login;
        for (const auto& [level, password] : c.stored) {
            login.store(level, password);
        }
        login.list.load();
        login.access.level = c.before;
        login.dialogs.entry = c.entry;
        login.commands.onPasswordEnter();
        EXPECT_EQ(login.access.level, c.level) << c.name;
        EXPECT_EQ(login.access.messages, c.messages) << c.name;
    }
}

TEST(LevelPasswords, CancelKeepsTheLevelAndAConfirmationIsShownOnlyWhenTheProjectAsks) {
    Login login;
    login.list.load();
    login.access.level = 7;
    // No entry is scripted, so this is a cancel: level 7 stays, where a wrong entry would have
    // dropped it to 0.
    login.commands.onPasswordEnter();
    EXPECT_EQ(login.access.level, 7);
    EXPECT_TRUE(login.access.messages.empty());

    login.access.confirmLogin = false;
    login.dialogs.entry = u"mipzu2";
    login.commands.onPasswordEnter();
    EXPECT_EQ(login.access.level, 2);
    EXPECT_TRUE(login.access.messages.empty());
}

TEST(LevelPasswords, DefaultsAndServiceCodeAreSettings) {
    Login login;
    // Only the first %d takes the level number and the rest stays literal, so level 3 gets
    // "plant3%d%s".
    login.settings.values["Passwort/DefaultPasswordPattern"] = "plant%d%d%s";
    login.settings.values["Passwort/ServiceCode"] = "Open-Sesame";
    login.list.load();
    EXPECT_EQ(login.commands.levelOf("plant3%d%s"), 3);
    EXPECT_EQ(login.commands.levelOf("mipzu3"), 0);
    EXPECT_EQ(login.commands.levelOf("Open-Sesame"), 10);
    // The code counts only exactly as typed.
    EXPECT_EQ(login.commands.levelOf("open-sesame"), 0);
    EXPECT_EQ(login.commands.levelOf("38716"), 0);
}

TEST(LevelPasswords, StoredPasswordsAreSaltedHashesAndTheOlderFormIsRewrittenOnce) {
    Login login;
    login.store(2, "Pump");
    // A stored "0" means the level's default password, which is why mipzu3 matches level 3 further
    // down.
    login.settings.values["Passwort/Level3"] = "0";
    login.list.load();
    // The older entry was rewritten at once; the others wait for the end of the run.
    EXPECT_EQ(login.settings.writes, 1);
    const std::string level2 = login.stored(2);
    ASSERT_TRUE(level2.starts_with("#$y$")) << level2;
    EXPECT_EQ(level2.find("pump"), std::string::npos);
    EXPECT_TRUE(login.list.matches(2, "PUMP"));

    // The end of the run writes only a password set in it, hashed: the file keeps every other
    // level as it holds it, a level it lacks stays missing.
    login.settings.writes = 0;
    login.list.save();
    EXPECT_EQ(login.settings.writes, 0);
    for (int level : {1, 4, 5, 6, 7, 8, 9}) {
        EXPECT_EQ(login.stored(level), "<none>") << level;
    }
    EXPECT_EQ(login.stored(3), "0");
    EXPECT_EQ(login.stored(2), level2);
    ASSERT_TRUE(login.list.setPassword(5, "Valve"));
    login.list.save();
    EXPECT_EQ(login.settings.writes, 1);
    const std::string level5 = login.stored(5);
    EXPECT_TRUE(level5.starts_with("#$y$")) << level5;
    EXPECT_EQ(login.stored(3), "0");
    EXPECT_EQ(login.stored(2), level2);
    // The same password under two levels is salted apart.
    Login twice;
    twice.store(1, "same");
    twice.store(2, "same");
    twice.list.load();
    EXPECT_NE(twice.stored(1), twice.stored(2));

    // Read back: the hashes still match, and nothing needs rewriting.
    CPasswdList again(login.settings);
    login.settings.writes = 0;
    again.load();
    EXPECT_EQ(login.settings.writes, 0);
    EXPECT_TRUE(again.matches(2, "pump"));
    EXPECT_TRUE(again.matches(3, "mipzu3"));
    EXPECT_FALSE(again.matches(3, "mipzu4"));
}

// An empty password matches only while this list lives: save() writes it as "0", and a later
// load() reads that as the default, here mipzu4.
TEST(LevelPasswords, AnEmptyPasswordHoldsForTheRunAndReadsBackAsTheDefault) {
    Login login;
    login.list.load();
    ASSERT_TRUE(login.list.setPassword(4, ""));
    EXPECT_TRUE(login.list.matches(4, ""));
    login.list.save();
    EXPECT_EQ(login.stored(4), "0");
    CPasswdList again(login.settings);
    again.load();
    EXPECT_TRUE(again.matches(4, "mipzu4"));
}

TEST(LevelPasswords, LevelsOutsideOneToNineHoldNoPassword) {
    Login login;
    login.list.load();
    EXPECT_FALSE(login.list.setPassword(10, "x"));
    EXPECT_FALSE(login.list.setPassword(0, "x"));
    EXPECT_FALSE(login.list.matches(0, "mipzu0"));
    EXPECT_FALSE(login.list.matches(10, "mipzu10"));
    // The limit lies between these two lengths: 39 characters are refused and 38 are taken.
    EXPECT_FALSE(login.list.setPassword(1, std::string(39, 'a')));
    EXPECT_TRUE(login.list.setPassword(1, std::string(38, 'a')));
}

TEST(LevelPasswords, ChangeOffersTheLevelsUpToTheCurrentOneAndStoresThemLowerCased) {
    Login login;
    login.list.load();
    login.access.level = 3;
    // Level 5 lies above the current level 3, so its pair is ignored and mipzu5 still matches.
    login.dialogs.changes = std::vector<std::pair<int, std::u16string>>{{2, u"NewTwo"}, {5, u"beyond"}};
    login.commands.onPasswordChange();
    EXPECT_EQ(login.dialogs.shownLevels, 3);
    EXPECT_TRUE(login.list.matches(2, "newtwo"));
    EXPECT_TRUE(login.list.matches(5, "mipzu5"));

    // Level 10 has no password of its own, so the offer is capped at 9. The dialog is cancelled
    // this time, and level 2 keeps the password set before.
    login.access.level = 10;
    login.dialogs.changes.reset();
    login.commands.onPasswordChange();
    EXPECT_EQ(login.dialogs.shownLevels, 9);
    EXPECT_TRUE(login.list.matches(2, "newtwo"));

    login.access.level = 0;
    login.commands.onPasswordChange();
    EXPECT_EQ(login.dialogs.shownLevels, 0);
}

// The first call runs with the default answer, which is no. A confirmed reset goes to level 0
// without any message.
TEST(LevelPasswords, ResetDropsTheLevelOnlyWhenConfirmed) {
    Login login;
    login.access.level = 6;
    login.commands.onPasswordReset();
    EXPECT_EQ(login.access.level, 6);
    login.dialogs.resetAnswer = true;
    login.commands.onPasswordReset();
    EXPECT_EQ(login.access.level, 0);
    EXPECT_TRUE(login.access.messages.empty());
}

// However many entries went wrong before, each is answered as it comes, and the right one logs in.
TEST(LevelPasswords, WrongEntriesInARowAreEachAnsweredAndTheRightOneStillLogsIn) {
    Login login;
    login.list.load();
    login.dialogs.entry = u"wrong";
    for (int i = 0; i < 7; ++i) {
        // Raised again in each round, since a level already at 0 could not show that this entry
        // dropped it.
        login.access.level = 5;
        login.commands.onPasswordEnter();
        EXPECT_EQ(login.access.level, 0) << i;
    }
    EXPECT_EQ(login.access.messages, std::vector<std::string>(7, "30041"));
    login.dialogs.entry = u"mipzu1";
    login.commands.onPasswordEnter();
    EXPECT_EQ(login.access.level, 1);
    EXPECT_EQ(login.access.messages.back(), "30012 1");
}

} // namespace

// A new password longer than the list stores is refused where it is typed, with the longest length
// the list takes, and the level keeps the password it had: the user never leaves believing it
// changed. Where a dialog let one through anyway, the change says so as well.
TEST(LevelPasswords, APasswordTooLongToStoreIsRefusedAndTheOldOneKept) {
    const std::u16string tooLong(40, u'a');
    const std::u16string longest(38, u'b');
    {
        Login login;
        login.list.load();
        login.access.level = 3;
        // The check refuses level 1 inside the dialog and reports the limit of 38 once; level 2,
        // exactly at the limit, is still stored.
        login.dialogs.typed = {{1, tooLong}, {2, longest}};
        login.commands.onPasswordChange();
        EXPECT_EQ(login.access.messages, std::vector<std::string>{"30078 38"});
        EXPECT_TRUE(login.list.matches(1, "mipzu1"));
        EXPECT_TRUE(login.list.matches(2, std::string(38, 'b')));
    }
    {
        Login login;
        login.list.load();
        login.access.level = 3;
        // Here the pair arrives unchecked, so the refusal has to come from the command when it
        // stores the password.
        login.dialogs.changes = std::vector<std::pair<int, std::u16string>>{{1, tooLong}};
        login.commands.onPasswordChange();
        EXPECT_EQ(login.access.messages, std::vector<std::string>{"30078 38"});
        EXPECT_TRUE(login.list.matches(1, "mipzu1"));
    }
}
