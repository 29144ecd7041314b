// The modem directory MdmList.txt, the directory's list rules and the modem's AT commands, and
// their dialogs on the test's display.

#include "common/app/service/ModemDirectory.h"
#include "common/app/service/ModemDirectoryDialogs.h"

#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// Checks the modem directory from the bytes of its list file up to its dialogs. Lists are parsed
// and written back, looked up in the user's folder before the tool folder, and edited through an
// index of the current entry. Tests that touch files first create ModemFolders, which points both
// folders into a temporary one through environment variables. The dialog tests run real modal
// loops, are skipped without a display, and take their texts from this data folder.
const std::filesystem::path dataFolder = VORLANE_DATA_DIR;

// The user's folder and the tool folder of one test.
struct ModemFolders {
    // Declared first because the two variables below build their values from its path, and members
    // are initialised in order of declaration.
    TempFolder folder;
    ScopedVariable config{"XDG_CONFIG_HOME", (folder.path() / "config").c_str()};
    ScopedVariable tools{"KSML_SYS", (folder.path() / "tools").c_str()};
    // Relative to the temporary folder, as its read and write take them.
    std::string userFile() const { return "config/vorlane/MdmList.txt"; }
    std::string toolFile() const { return "tools/MdmList.txt"; }
};

TEST(ModemDirectoryFile, LinesArePairsOfNameAndNumber) {
    struct Case {
        std::string bytes;
        std::vector<ModemEntry> entries;
    };
    const Case cases[] = {
        {"Office\r\n123\r\nHome\r\n456\r\n", {{u"Office", u"123"}, {u"Home", u"456"}}},
        {"M\xFCller\r\n7\r\n", {{u"M\u00FCller", u"7"}}},
        // A last line without LF is left out; a name without number line has no number.
        {"A\r\n1\r\nB\r\n2", {{u"A", u"1"}, {u"B", u""}}},
        {"A\r\n", {{u"A", u""}}},
        {"", {}},
        // A line ended by LF alone keeps its last character.
        {"Ab\n12\n", {{u"Ab", u"12"}}},
        {std::string(300, 'n') + "\r\n1\r\n", {{std::u16string(254, u'n'), u"1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseModemList(c.bytes), c.entries) << c.bytes;
    }
}

TEST(ModemDirectoryFile, WritesWindows1252LinesWithCrLf) {
    const std::vector<ModemEntry> entries{{u"M\u00FCller", u"0815"}, {u"\u20ACuro", u""}};
    // An empty number still gets its own line, hence the two line ends after "\x80uro". Without it
    // the pairs that follow would shift by one line.
    EXPECT_EQ(modemListBytes(entries), "M\xFCller\r\n0815\r\n\x80uro\r\n\r\n");
    EXPECT_EQ(modemListBytes({}), "");
    EXPECT_EQ(parseModemList(modemListBytes(entries)), entries);
}

TEST(ModemDirectoryFile, TheUsersFileComesFirstThenTheToolFolders) {
    ModemFolders folders;
    // With neither file present the list is empty.
    EXPECT_TRUE(loadModemList().empty());
    folders.folder.write(folders.toolFile(), "Tool\r\n1\r\n");
    EXPECT_EQ(loadModemList(), (std::vector<ModemEntry>{{u"Tool", u"1"}}));
    ASSERT_TRUE(saveModemList({{u"User", u"2"}}));
    EXPECT_EQ(folders.folder.read(folders.userFile()), "User\r\n2\r\n");
    // The user's list replaces the tool's list as a whole; the two are not merged.
    EXPECT_EQ(loadModemList(), (std::vector<ModemEntry>{{u"User", u"2"}}));
    EXPECT_EQ(folders.folder.read(folders.toolFile()), "Tool\r\n1\r\n");
}

TEST(ModemDirectoryList, ChangeAndDeleteNeedACurrentEntry) {
    ModemDirectory directory({{u"Office", u"123"}, {u"Home", u"456"}});
    // No entry is current after construction, so this change and the remove after it leave both
    // entries alone.
    directory.change({u"X", u"9"});
    directory.remove();
    EXPECT_EQ(directory.entries().size(), 2u);
    directory.makeCurrent(1);
    EXPECT_EQ(directory.currentEntry()->name, u"Home");
    directory.change({u"Haus", u"457"});
    EXPECT_EQ(directory.entries()[1], (ModemEntry{u"Haus", u"457"}));
    // Adding appends the entry but does not make it current: index 1 still means "Haus", which the
    // next remove takes out.
    directory.add({u"Neu", u"1"});
    directory.remove();
    // The index stays: the entry after the deleted one is current now.
    EXPECT_EQ(directory.current(), 1);
    EXPECT_EQ(directory.entries(), (std::vector<ModemEntry>{{u"Office", u"123"}, {u"Neu", u"1"}}));
    // Takes out "Neu" at index 1. "Office" is left at index 0 and has to be made current before it
    // can be removed.
    directory.remove();
    directory.makeCurrent(0);
    directory.remove();
    EXPECT_TRUE(directory.entries().empty());
    EXPECT_EQ(modemListBytes(directory.entries()), "");
}

TEST(ModemDirectoryList, TheDeleteQuestionUsesItsFormatOnlyForTheName) {
    EXPECT_EQ(ModemDirectory::deleteQuestion(u"Eintrag \"%s\" l\u00F6schen?", u"Home"),
              u"Eintrag \"Home\" l\u00F6schen?");
    // Only the first %s is replaced. Other placeholders stay as plain text, so a format with %d or
    // %n asks for no argument that was not passed.
    EXPECT_EQ(ModemDirectory::deleteQuestion(u"%d %n %s %s", u"A"), u"%d %n A %s");
    EXPECT_EQ(ModemDirectory::deleteQuestion(u"%s", std::u16string(300, u'x')).size(), 159u);
}

TEST(ModemDirectoryList, EntryNumbersAreDigitsOnly) {
    EXPECT_TRUE(isModemNumberText(u"0815"));
    // Empty text passes, since an entry may have no number.
    EXPECT_TRUE(isModemNumberText(u""));
    EXPECT_FALSE(isModemNumberText(u"08a"));
    EXPECT_FALSE(isModemNumberText(u"t0123"));
}

TEST(ModemDirectoryCommands, DefaultsAndWhatTheDialogWrites) {
    ModemFolders folders;
    // Fetched after ModemFolders has set the variables, so the profile lies in the temporary
    // folder. It does not exist yet, and the first read answers the defaults.
    const std::filesystem::path profile = applicationProfilePath();
    ModemCommands commands = readModemCommands(profile);
    EXPECT_EQ(commands.dial1, u"ATXD");
    EXPECT_EQ(commands.dial2, u"");
    EXPECT_EQ(commands.init, u"AT &D0 S0=0 V1");
    EXPECT_EQ(commands.ctrIdRequest, 0);
    commands.dial1 = u"ATD";
    commands.init = u"ATQ0";
    writeModemCommands(profile, commands, false);
    const ModemCommands read = readModemCommands(profile);
    EXPECT_EQ(read.dial1, u"ATD");
    EXPECT_EQ(read.init, u"ATQ0");
    EXPECT_EQ(read.ctrIdRequest, 0);
    // Reading gives 0 for a missing key too, so only the file's text shows that the key was
    // written.
    EXPECT_NE(folders.folder.read("config/vorlane/Common.ini").find("CtrIDRequest=0"), std::string::npos);
}

class ModemDirectoryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wx.ok()) {
            GTEST_SKIP() << "no display";
        }
        // Must come before a dialog is built: the last test expects a German label.
        texts.setLanguage(1);
    }
    // Runs `act` once the dialog's modal loop runs, and answers how the dialog ended.
    template <typename Dialog, typename Act> int runModal(Dialog& dialog, Act act) {
        // CallAfter only queues the call; it runs once ShowModal handles events. The dialog is
        // captured by reference, which holds because ShowModal blocks until the dialog ends.
        // Something in `act` must lead to that end, or the test hangs.
        wxTheApp->CallAfter([&dialog, act] { act(dialog); });
        return dialog.ShowModal();
    }

    ModemFolders folders;
    WxSession wx;
    CLang texts{"ModemTexte.txt", dataFolder};
};

TEST_F(ModemDirectoryDialogs, ADoubleClickChoosesTheEntryAndTheMethod) {
    folders.folder.write(folders.toolFile(), "Office\r\n123\r\nHome\r\n456\r\n");
    CNumListDlg dialog(nullptr, texts, 1);
    // Sends the list's activation event by hand for row 1, "Home". The lambda does not end the
    // dialog itself, so wxID_OK has to come from the dialog's own handling of the event.
    const int result = runModal(dialog, [](CNumListDlg& d) {
        auto* list = dynamic_cast<wxListCtrl*>(d.FindWindow(CListOfNums::id));
        wxListEvent click(wxEVT_LIST_ITEM_ACTIVATED, CListOfNums::id);
        click.m_itemIndex = 1;
        click.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.currentName(), u"Home");
    EXPECT_EQ(dialog.currentNumber(), u"456");
    EXPECT_EQ(dialog.method(), 1);
}

TEST_F(ModemDirectoryDialogs, CancellingTheDirectoryStillKeepsWhatWasAdded) {
    {
        // The inner block destroys the dialog before the file is read, so the check also holds if
        // the list is saved only on destruction.
        CNumListDlg dialog(nullptr, texts, 1);
        dialog.directory().add({u"B\u00FCro", u"99"});
        EXPECT_EQ(runModal(dialog, [](CNumListDlg& d) { d.EndModal(wxID_CANCEL); }), wxID_CANCEL);
    }
    EXPECT_EQ(folders.folder.read(folders.userFile()), "B\xFCro\r\n99\r\n");
}

TEST_F(ModemDirectoryDialogs, TheEntrysNumberRefusesLettersTheCallbackNumberTakesThem) {
    CEntryDlg entry(nullptr, texts, {u"Office", u"123"});
    auto* number = dynamic_cast<wxTextCtrl*>(entry.FindWindow(1006));
    ASSERT_NE(number, nullptr);
    auto* digits = dynamic_cast<wxTextValidator*>(number->GetValidator());
    ASSERT_NE(digits, nullptr);
    // IsValid answers an error text; an empty one means the value is accepted.
    EXPECT_TRUE(digits->IsValid("0815").empty());
    EXPECT_FALSE(digits->IsValid("12a").empty());
    EXPECT_EQ(entry.entry(), (ModemEntry{u"Office", u"123"}));
    CEntryCallbackDlg callback(nullptr, texts, 0);
    auto* callbackNumber = dynamic_cast<wxTextCtrl*>(callback.FindWindow(1005));
    EXPECT_EQ(callbackNumber->GetValidator(), nullptr);
    // ChangeValue sends no text event, so number() cannot depend on one.
    callbackNumber->ChangeValue("t0123");
    EXPECT_EQ(callback.number(), u"t0123");
    EXPECT_EQ(callback.method(), 0);
}

TEST_F(ModemDirectoryDialogs, ParameterAlwaysOpensWithTheIdentificationChecked) {
    // Stores the identification as off, so the checked box below cannot come from the profile.
    writeModemCommands(applicationProfilePath(), ModemCommands(), false);
    CParamDlg dialog(nullptr, texts, readModemCommands(applicationProfilePath()));
    EXPECT_TRUE(dialog.ctrIdRequest());
    EXPECT_EQ(dialog.commands().init, u"AT &D0 S0=0 V1");
    EXPECT_EQ(dynamic_cast<wxCheckBox*>(dialog.FindWindow(1003))->GetLabel(), "Steuerungskennunganforderung");
}

} // namespace
