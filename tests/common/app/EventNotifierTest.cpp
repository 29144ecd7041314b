// The event notifier: its enciphered settings file, the checks, the text of a report, event.txt,
// the mail to a server on the loopback address and the program it starts.

#include "common/app/service/EventReporter.h"

#include "AppFakes.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugInModes.h"
#include "support/FakeSmtpServer.h"
#include "support/PlugInRunTest.h"
#include "support/WaitWithin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::filesystem::path dataFolder = VORLANE_DATA_DIR;
// A program of the test build that notes each of its runs: the folder it runs in, its further
// arguments and the event's text. Its first two arguments are the file to write and the event file
// to read.
const std::string recorder = std::string(TEST_BIN_DIR) + "/record_run";

// Stands in for the running application. What is logged piles up in one string, so a test that
// goes through several cases clears it before each.
class TestPorts : public NotifierPorts {
public:
    bool isOnline() override { return online; }
    std::u16string elementList() override { return list; }
    void log(std::string_view text) override { logged += std::string(text); }

    bool online = false;
    std::u16string list;
    std::string logged;
};

// Answers No unless a test sets yes, and keeps statements and questions apart, so a test can tell
// which of the two the notifier used.
class TestQuestions : public NotifierQuestions {
public:
    void tell(std::u16string_view text) override { told.emplace_back(text); }
    bool askYesNo(std::u16string_view text) override {
        asked.emplace_back(text);
        return yes;
    }
    bool yes = false;
    std::vector<std::u16string> told;
    std::vector<std::u16string> asked;
};

// Gives each test the real text files, empty project settings and the ports. The tests create the
// notifier themselves as a local object, because its constructor and destructor already report
// events; it is thus gone before the members it was built with.
class EventNotifierTest : public RunTest {
protected:
    EventNotifierTest() { menuTexts.setLanguage(1); }

    // The settings file as the notifier writes it under `key`.
    void writeSettings(const NotifierSettings& settings, std::string_view key = defaultMailSettingsKey) {
        dir.write(mailSettingsFileName, encipherMailSettings(settings, key));
    }
    // A plain settings text enciphered as the file holds it.
    void writePlain(const std::string& plain) {
        std::vector<char> buffer(plain.begin(), plain.end());
        buffer.resize((plain.size() / 8 + 1) * 8 + 1, '\0');
        ASSERT_TRUE(piEncode(buffer, buffer.size() - 1, defaultMailSettingsKey));
        dir.write(mailSettingsFileName, std::string(buffer.data(), buffer.size() - 1));
    }
    // All six events are on, so the program's start and end are reported as well and show up among
    // the runs.
    NotifierSettings programSettings(std::u16string parameter) {
        NotifierSettings settings;
        settings.report = {true, true, true, true, true, true};
        settings.useMail = false;
        settings.program = platform::utf8ToUtf16(recorder);
        settings.parameter = std::move(parameter);
        return settings;
    }
    // What the recording program wrote once its run for the program's end is in: each event starts
    // it anew, and a run that takes long on a busy machine goes on after the notifier has ended.
    std::string runsUntilTheEnd() const {
        std::string runs;
        // The result of the wait is not needed: if time runs out, the text read last is returned
        // and the caller's comparison fails and shows it.
        holdsWithin(peerAnswersSeconds, [&] {
            runs = dir.read("runs.txt");
            return runs.find("text=Programmende\n--\n") != std::string::npos;
        });
        return runs;
    }
    // The quotes keep a path with blanks in it together as one argument when the parameter is
    // split.
    std::u16string recordAndEvent() const {
        return platform::utf8ToUtf16("\"" + (dir / "runs.txt").string() + "\" \"" + (dir / "event.txt").string() +
                                     "\"");
    }

    CLang menuTexts{"menues.txt", dataFolder};
    CLang mailTexts{"Mail.txt", dataFolder};
    MapSettings projectSettings;
    TestPorts ports;
};

TEST(EventNotifierSettingsFile, PaddingIsOneToEightZeroBytes) {
    struct Case {
        std::size_t plainLength;
        std::size_t fileLength;
    };
    for (const Case& c : {Case{16, 24}, Case{9, 16}, Case{15, 16}, Case{8, 16}}) {
        NotifierSettings settings;
        // Fifteen fields need 14 TABs and 7 flag digits; the server takes the rest.
        const std::size_t fixed = mailSettingsText(settings).size();
        if (c.plainLength < fixed) {
            continue;
        }
        settings.server.assign(c.plainLength - fixed, u'x');
        const std::string file = encipherMailSettings(settings, defaultMailSettingsKey);
        EXPECT_EQ(file.size(), c.fileLength) << c.plainLength;
        const std::optional<std::string> plain = decipherMailSettings(file, defaultMailSettingsKey);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->size(), c.plainLength);
    }
    NotifierSettings settings;
    // The defaults written out: six event flags at 0, the mail flag at 1 and eight empty texts,
    // fifteen fields joined by 14 TABs.
    EXPECT_EQ(mailSettingsText(settings), "0\t0\t0\t0\t0\t0\t1\t\t\t\t\t\t\t\t");
}

TEST(EventNotifierSettingsFile, FieldsReadAsTheyStand) {
    struct Case {
        std::string plain;
        std::array<bool, 6> report;
        bool useMail;
        std::u16string server;
        std::u16string parameter;
    };
    const std::array<bool, 6> none{};
    // A flag is on when its field reads as a number above zero: "2" and "+3" are on, while "-1",
    // "x" and an empty field are off. The parameter is the last field and keeps its blanks.
    const Case cases[] = {
        // Fewer fields: the flags keep their defaults, the missing texts are empty.
        {"1\t0", {true, false, false, false, false, false}, true, u"", u""},
        {"2\t-1\tx\t\t+3\t0\t0\tsmtp\ts\tu\tp\tr\tsub\tprog\t-x -y",
         {true, false, false, false, true, false},
         false,
         u"smtp",
         u"-x -y"},
        {"", none, true, u"", u""},
        {"1\t1\t1\t1\t1\t1\t1\tm\xFC"
         "nchen",
         {true, true, true, true, true, true},
         true,
         u"m\u00FCnchen",
         u""},
    };
    for (const Case& c : cases) {
        // Starts from fresh defaults, so a field missing from the text shows as its default: "1"
        // TAB "0" leaves useMail true.
        NotifierSettings settings;
        takeMailSettingsText(c.plain, settings);
        EXPECT_EQ(settings.report, c.report) << c.plain;
        EXPECT_EQ(settings.useMail, c.useMail) << c.plain;
        EXPECT_EQ(settings.server, c.server) << c.plain;
        EXPECT_EQ(settings.parameter, c.parameter) << c.plain;
    }
}

// The file is Windows-1252 both ways: a character of the code page above 0x7F is written as its
// own byte and reads back as itself, however often the settings are saved.
TEST(EventNotifierSettingsFile, CodePageCharactersSurviveEverySave) {
    NotifierSettings settings;
    settings.server = u"\u0192mail.example";
    settings.password = u"\u20ACuro\u2019s \u00FC";
    settings.parameter = u"\u0160\u017D";
    NotifierSettings current = settings;
    // Each round saves what the last one read, so a character that changed a little with every
    // save would show by the third.
    for (int save = 0; save < 3; ++save) {
        const std::string file = encipherMailSettings(current, defaultMailSettingsKey);
        ASSERT_FALSE(file.empty());
        const std::optional<std::string> text = decipherMailSettings(file, defaultMailSettingsKey);
        ASSERT_TRUE(text.has_value());
        // The characters whose code differs from their byte: U+0192 is 0x83, U+20AC is 0x80 and
        // U+2019 is 0x92 in Windows-1252. Cutting off the upper byte would give other values.
        EXPECT_NE(text->find("\x83mail.example\t"), std::string::npos);
        EXPECT_NE(text->find("\x80uro\x92s \xFC"), std::string::npos);
        NotifierSettings read;
        takeMailSettingsText(*text, read);
        EXPECT_EQ(read, settings) << "save " << save;
        current = read;
    }
}

TEST_F(EventNotifierTest, SavedSettingsReadBackUnderTheKeyOfTheProject) {
    projectSettings.values[MapSettings::name("EventNotifier", "MailSettingsKey")] = "K3y-0f-8";
    NotifierSettings edited;
    edited.server = u"mail.example";
    edited.sender = u"a@b";
    edited.userName = u"me";
    edited.password = u"secret";
    edited.recipient = u"c@d";
    {
        // The block ends this notifier before the next one is created, so the settings can reach
        // the second one only through the file.
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        TestQuestions questions;
        questions.yes = true;
        EXPECT_TRUE(notifier.apply(edited, questions));
    }
    const std::string file = dir.read(mailSettingsFileName);
    EXPECT_EQ(file.size() % 8, 0u);
    EXPECT_EQ(file.find("secret"), std::string::npos);
    // Under the wrong key the answer is no text at all, not a garbled one; the notifier relies on
    // this to tell a file it cannot use.
    EXPECT_FALSE(decipherMailSettings(file, defaultMailSettingsKey));
    EventReporter again(menuTexts, mailTexts, projectSettings, ports);
    // The second notifier takes the key from the same project settings and gets back all the
    // fields, the password among them.
    EXPECT_EQ(again.settings(), edited);
    EXPECT_EQ(ports.logged.find("secret"), std::string::npos);
}

// A zero character would end the text when the file is read: such a field is not saved, and the
// file keeps the settings it had.
TEST_F(EventNotifierTest, AFieldWithAZeroCharacterLeavesTheFileAsItWas) {
    NotifierSettings edited;
    edited.server = u"mail.example";
    edited.sender = u"a@b";
    edited.recipient = u"c@d";
    TestQuestions questions;
    questions.yes = true;
    {
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        ASSERT_TRUE(notifier.apply(edited, questions));
    }
    const std::string saved = dir.read(mailSettingsFileName);
    // The first password needs its length of 7, or the string would end at the zero after two
    // characters. The second holds U+0100, which Windows-1252 does not have; it is refused with
    // the same log text.
    for (const std::u16string& password : {std::u16string(u"se\0cret", 7), std::u16string(u"se\u0100cret")}) {
        NotifierSettings broken = edited;
        broken.password = password;
        // An empty result is how the encipherment refuses. It cannot be mistaken for a file, since
        // even the default settings have text to encipher.
        EXPECT_TRUE(encipherMailSettings(broken, defaultMailSettingsKey).empty());
        ports.logged.clear();
        // A new notifier for each password reads the saved file first, so an earlier refused
        // attempt has no part in the case.
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        notifier.apply(broken, questions);
        EXPECT_EQ(dir.read(mailSettingsFileName), saved);
        EXPECT_NE(ports.logged.find("mailsettings.txt: a field holds a zero character"), std::string::npos)
            << ports.logged;
    }
    EventReporter again(menuTexts, mailTexts, projectSettings, ports);
    EXPECT_EQ(again.settings(), edited);
}

TEST_F(EventNotifierTest, AnUnreadableFileLeavesTheDefaultsAndSaysWhy) {
    struct Case {
        std::string file;
        std::string logged;
    };
    NotifierSettings chosen = programSettings(u"");
    // Settings with all six events on, sound in themselves but enciphered under another key. Had
    // they been taken in spite of that, the comparison with the defaults below would fail.
    const std::string otherKey = encipherMailSettings(chosen, "another!");
    // An empty file has its own message. The others share one: 13 bytes are no whole number of
    // 8-byte blocks, the next has the wrong key, and the last has the right block size but was
    // never enciphered settings.
    const Case cases[] = {
        {"", "Recording options: couldn't read mailsettings.txtfor Init"},
        {otherKey.substr(0, 13), "mailsettings.txt: not readable"},
        {otherKey, "mailsettings.txt: not readable"},
        {std::string(16, '\x5A'), "mailsettings.txt: not readable"},
    };
    for (const Case& c : cases) {
        dir.write(mailSettingsFileName, c.file);
        ports.logged.clear();
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        EXPECT_EQ(notifier.settings(), NotifierSettings()) << c.logged;
        EXPECT_NE(ports.logged.find(c.logged), std::string::npos) << ports.logged;
    }
    // A missing file is logged in other words than an empty one, so the log tells the two apart.
    std::filesystem::remove(dir / mailSettingsFileName);
    ports.logged.clear();
    EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
    EXPECT_NE(ports.logged.find("couldn't open file mailsettings.txt"), std::string::npos);
}

TEST_F(EventNotifierTest, SettingsThatFailTheirCheckReportNothing) {
    NotifierSettings settings;
    // The first event is the program's start, which the constructor would report at once if the
    // settings passed.
    settings.report[0] = true;
    settings.server = u"mail";
    settings.sender = u"no-at-sign";
    settings.userName = u"me";
    settings.recipient = u"c@d";
    writeSettings(settings);
    EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
    // The failed check switches the events off but keeps the fields, so that the user finds the
    // entries again in the dialog and can correct them.
    EXPECT_FALSE(notifier.settings().anyReport());
    EXPECT_EQ(notifier.settings().server, u"mail");
    EXPECT_FALSE(std::filesystem::exists(dir / "event.txt"));
}

TEST(EventNotifierAddress, SomethingAtSomething) {
    // At least one character has to stand on each side of an @, whatever it is: in "@@@" the
    // middle one serves as the sign and its neighbours as the characters.
    for (const std::u16string good : {u"a@b", u"A.B@C.DE", u"@@@", u"x y@z"}) {
        EXPECT_TRUE(isMailAddressPattern(good)) << platform::utf16ToUtf8(good);
    }
    // The last one fails because a line feed right after the @ does not count as a character.
    for (const std::u16string bad : {u"", u"@b", u"a@", u"ab", u"a@\nb"}) {
        EXPECT_FALSE(isMailAddressPattern(bad)) << platform::utf16ToUtf8(bad);
    }
}

TEST_F(EventNotifierTest, TheDialogsCheckStopsAtTheFirstFailureInItsOrder) {
    EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
    NotifierSettings good;
    // One chosen event is needed, as the fields are not checked when there is nothing to report.
    good.report[2] = true;
    good.server = u"mail";
    good.sender = u"a@b";
    good.userName = u"me";
    good.recipient = u"c@d";
    good.subject = u"Anlage";
    struct Case {
        void (*change)(NotifierSettings&);
        NotifierField field;
        const char* key;
    };
    // The first and third cases break two fields at once and expect only the earlier one, which
    // fixes the order. With mail off the program is checked in place of the mail fields, and an
    // empty password is accepted.
    const Case cases[] = {
        {[](NotifierSettings& s) { s.server.clear(), s.sender.clear(); }, NotifierField::Server, "NoServer"},
        {[](NotifierSettings& s) { s.sender = u"ab"; }, NotifierField::Sender, "InvalidMailAddress"},
        {[](NotifierSettings& s) { s.userName.clear(), s.recipient.clear(); }, NotifierField::UserName, "NoUsername"},
        {[](NotifierSettings& s) { s.recipient = u"c@"; }, NotifierField::Recipient, "InvalidMailAddress"},
        {[](NotifierSettings& s) { s.useMail = false, s.program = u"/no/such/program"; }, NotifierField::Program,
         "NoProgram"},
        {[](NotifierSettings& s) { s.password.clear(); }, NotifierField::None, nullptr},
    };
    for (const Case& c : cases) {
        NotifierSettings edited = good;
        c.change(edited);
        TestQuestions questions;
        EXPECT_EQ(notifier.checkControls(edited, questions), c.field);
        // A case without a key has to pass, and then the user must not be told anything.
        if (c.key) {
            ASSERT_EQ(questions.told.size(), 1u);
            EXPECT_EQ(questions.told[0], menuTexts.getText(c.key));
        } else {
            EXPECT_TRUE(questions.told.empty());
        }
    }
    // No event chosen: empty fields pass.
    TestQuestions questions;
    EXPECT_EQ(notifier.checkControls(NotifierSettings(), questions), NotifierField::None);
    // An empty subject is a question; No keeps the dialog open.
    NotifierSettings noSubject = good;
    noSubject.subject.clear();
    EXPECT_EQ(notifier.checkControls(noSubject, questions), NotifierField::Subject);
    // The same settings pass once the user says Yes, so the empty subject is left to the user and
    // is not an error.
    questions.yes = true;
    EXPECT_EQ(notifier.checkControls(noSubject, questions), NotifierField::None);
    // One question from each of the two calls without a subject; the check with no event chosen,
    // made on the same object, asked nothing.
    EXPECT_EQ(questions.asked, (std::vector<std::u16string>(2, menuTexts.getText("NoSubject"))));
}

TEST_F(EventNotifierTest, AReportCarriesTitleElementValueUnitAndList) {
    NotifierSettings settings = programSettings(u"");
    settings.program = u"/no/such/program";
    EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
    TestQuestions yes;
    // Settings without a subject are only applied if the question about it is answered with Yes.
    yes.yes = true;
    // The check refuses a program that is not there; the report's text does not depend on it.
    settings.useMail = true;
    settings.server = u"s";
    settings.sender = u"a@b";
    settings.userName = u"u";
    settings.recipient = u"c@d";
    ASSERT_TRUE(notifier.apply(settings, yes));
    ports.list = u"\nPumpe:\t\t1 [On]";
    ports.online = true;
    struct Case {
        int16_t event;
        bool withList;
        std::u16string text;
        std::u16string expected;
    };
    const std::u16string sysOn = mailTexts.getText("SysEvtOn");
    // The text is split at its line feeds into name, value and unit, and an empty unit leaves out
    // the brackets. The split comes before the escapes are resolved: the written-out \n in the
    // fourth text stays inside the name, which becomes "A", line feed, "B".
    const Case cases[] = {
        {5, false, u"Druck\n12.5\nbar", sysOn + u"\nDruck:\t12.5 [bar]"},
        {5, false, u"Druck\n12.5\n", sysOn + u"\nDruck:\t12.5"},
        {5, true, u"Druck\n12.5\nbar",
         sysOn + u"\nDruck:\t12.5 [bar]\n\n" + mailTexts.getText("XEElems") + u"\nPumpe:\t\t1 [On]"},
        {3, false, u"", mailTexts.getText("Online")},
        // Escapes in order: a doubled backslash first, then \n and \t.
        {4, false, u"A\\nB\nv\\tw\nC:\\\\x", mailTexts.getText("Offline") + u"\nA\nB:\tv\tw [C:\\x]"},
        // A text without line feeds: no name, no value, all of it is the unit.
        {6, false, u"solo", mailTexts.getText("SysEvtOff") + u"\n:\t [solo]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notifier.reportText(c.event, c.withList, c.text), c.expected) << platform::utf16ToUtf8(c.text);
    }
    // Offline, event 5 gives no text at all, while event 3, the change to online itself, is still
    // reported.
    ports.online = false;
    EXPECT_FALSE(notifier.reportText(5, false, u"Druck\n1\n"));
    EXPECT_TRUE(notifier.reportText(3, false, u""));
}

TEST_F(EventNotifierTest, AMailGoesToTheServerInFieldsWithEventTxtAsItsText) {
    FakeSmtpServer server;
    NotifierSettings settings;
    // The first two flags stand for the program's start and end, so a notifier that is created and
    // destroyed sends exactly two mails here.
    settings.report = {true, true, false, false, false, false};
    settings.server = platform::utf8ToUtf16(server.server());
    settings.sender = u"anlage@example.org";
    settings.userName = u"anlage";
    settings.password = u"geheim";
    settings.recipient = u"dienst@example.org";
    settings.subject = u"Meldung -f x";
    writeSettings(settings);
    {
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        // Waits inside the block, while event.txt still holds the start's text; leaving the block
        // reports the end and writes the file anew.
        ASSERT_TRUE(server.waitForMails(1)) << ports.logged;
        EXPECT_EQ(platform::windows1252ToUtf16(dir.read("event.txt")), mailTexts.getText("ProgStart"));
    }
    ASSERT_TRUE(server.waitForMails(2));
    const std::vector<FakeSmtpServer::Mail> mails = server.mails();
    EXPECT_EQ(mails[0].from, "<anlage@example.org>");
    EXPECT_EQ(mails[0].to, "<dienst@example.org>");
    // "\0anlage\0geheim" in base64.
    EXPECT_EQ(mails[0].login, "AGFubGFnZQBnZWhlaW0=");
    // The "-f x" in the subject arrives as it was typed: it is text of the mail and not an option
    // to whatever sends it.
    EXPECT_NE(mails[0].data.find("Subject: Meldung -f x\n"), std::string::npos) << mails[0].data;
    EXPECT_NE(mails[1].data.find("\n\nProgrammende\n"), std::string::npos) << mails[1].data;
    EXPECT_EQ(platform::windows1252ToUtf16(dir.read("event.txt")), mailTexts.getText("ProgEnd"));
    EXPECT_EQ(ports.logged.find("geheim"), std::string::npos);
}

TEST_F(EventNotifierTest, AddressesThatCouldCarryMoreAreRefusedAndLogged) {
    FakeSmtpServer server;
    // Each of these has something on both sides of an @ and so passes the check of the settings;
    // the refusal comes only when the mail is about to be sent. They hold a blank with an option,
    // quotes, and brackets with a comma for a second address.
    for (const std::u16string recipient : {u"a@b -pw x", u"\"a\"@b", u"a@b>,<c@d"}) {
        NotifierSettings settings;
        settings.report[0] = true;
        settings.server = platform::utf8ToUtf16(server.server());
        settings.sender = u"x@y";
        settings.userName = u"u";
        settings.recipient = recipient;
        settings.subject = u"s";
        writeSettings(settings);
        ports.logged.clear();
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        EXPECT_NE(ports.logged.find("Event report not sent: mail address refused"), std::string::npos) << ports.logged;
    }
    // One server serves all three cases, so an empty list here covers each of them.
    EXPECT_TRUE(server.mails().empty());
}

TEST_F(EventNotifierTest, AFailedMailIsLogged) {
    NotifierSettings settings;
    settings.report[0] = true;
    // Nobody listens on port 1 of the loopback address.
    settings.server = u"127.0.0.1:1";
    settings.sender = u"x@y";
    settings.userName = u"u";
    settings.recipient = u"a@b";
    settings.subject = u"s";
    writeSettings(settings);
    EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
    // The log is read straight after the constructor, so the failure has to be known by the time
    // it returns. The entry names recipient and server, which is enough to find the wrong setting.
    EXPECT_NE(ports.logged.find("Event report not sent: mail to a@b via smtp://127.0.0.1:1 failed"), std::string::npos)
        << ports.logged;
}

TEST_F(EventNotifierTest, TheProgramRunsByItsPathInItsFolderWithTheParameterSplit) {
    // The first two arguments are for the recorder itself; the rest has to arrive as three: -x,
    // the quoted words as one, and ;echo unchanged, as no shell takes part.
    writeSettings(programSettings(recordAndEvent() + u" -x \"two words\" ;echo"));
    {
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        // Event 5 is reported only while online, so this has to come before the event.
        ports.online = true;
        notifier.onEvent(5, false, u"Druck\n3\nbar");
    }
    const std::string runs = runsUntilTheEnd();
    // The program runs in the folder it lies in, not in the one the notifier was started from.
    const std::string folder = "cwd=" + std::filesystem::path(recorder).parent_path().string() + "\n";
    const std::string arguments = "[-x]\n[two words]\n[;echo]\n";
    // Three runs in the order of the events: the start from the constructor, the event sent above,
    // and the end from the destructor. Each is closed by a line of two dashes, which
    // runsUntilTheEnd() looks for after the last text.
    EXPECT_EQ(runs, folder + arguments + "text=Programmstart\n--\n" + folder + arguments +
                        "text=SysEvent aktiviert\nDruck:\t3 [bar]\n--\n" + folder + arguments +
                        "text=Programmende\n--\n");
}

TEST_F(EventNotifierTest, AProgramThatCannotStartIsLogged) {
    // Both can be read, so the start's check lets them by; neither runs.
    struct Case {
        std::string file;
        std::string logged;
    };
    // The text file is tried and fails to start, whereas the path with a quote in it is refused
    // before any attempt; the log words the two differently.
    const Case cases[] = {
        {"notes.txt", "Event report not started: \"" + (dir / "notes.txt").string() + "\""},
        {"quote\"d", "Event report not started: program \"" + (dir / "quote\"d").string() + "\" refused"},
    };
    for (const Case& c : cases) {
        dir.write(c.file, "text");
        NotifierSettings settings = programSettings(u"");
        settings.program = platform::utf8ToUtf16((dir / c.file).string());
        writeSettings(settings);
        ports.logged.clear();
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        // The events are still on, which shows that the settings passed their check and that the
        // log entry comes from the start of the program.
        EXPECT_TRUE(notifier.settings().anyReport());
        EXPECT_NE(ports.logged.find(c.logged), std::string::npos) << ports.logged;
    }
}

TEST_F(EventNotifierTest, TheCallbackReachesTheLivingNotifier) {
    writeSettings(programSettings(recordAndEvent()));
    // With no notifier alive the call has to do nothing, although a valid settings file lies
    // ready.
    eventNotifierCallback(3, false, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "runs.txt"));
    {
        EventReporter notifier(menuTexts, mailTexts, projectSettings, ports);
        // Event 4 is the change to offline and is reported although the ports say offline. The
        // missing text is accepted, and the report is its title alone.
        eventNotifierCallback(4, false, nullptr);
    }
    const std::string runs = runsUntilTheEnd();
    EXPECT_NE(runs.find("text=Wechsel auf Offline\n"), std::string::npos) << runs;
    // The positions in the file show the order of the runs: the callback's report comes after the
    // one the constructor made.
    EXPECT_LT(runs.find("text=Programmstart"), runs.find("text=Wechsel auf Offline"));
    EXPECT_LT(runs.find("text=Wechsel auf Offline"), runs.find("text=Programmende"));
}

} // namespace
