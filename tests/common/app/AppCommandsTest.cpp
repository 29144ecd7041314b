// The application's commands with scripted dialogs and answers.

#include "FrameFakes.h"

#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Runs the application's commands by number and checks what they did to dialogs, settings,
// recording name and files. AppRig builds on FrameRig, whose members are constructed first and are
// then handed to AppCommands. A test scripts the answers to questions and the files the dialogs
// return, runs a command or calls the document directly, and then reads the rig's notes, the
// shared log in which calls, questions and file actions leave one text each. Scripts must be set
// before the command that uses them, and the notes cleared wherever an earlier command could have
// left the same text.
struct AppRig : FrameRig {
    explicit AppRig(StartMode mode = StartMode::Visualize, std::string projectFolder = "/project/")
        : FrameRig(mode, std::move(projectFolder)),
          commands(calls, settings, state, dialogs, document, services, frame) {
        frame.setSystemSetup(&setup);
        frame.createPanels(services, nullptr);
    }
    AppCommands commands;
};

// These are the values a scripted question returns. A further value, written as a plain 0 in the
// tests, stands for a question that nobody answered.
constexpr int yes = 6;
constexpr int no = 7;
constexpr int cancel = 2;

// Cancel has to stop New before its first effect, so the two notes that a completed New leaves,
// "back to temporary" and "piSetInitialZoom", must both be missing.
TEST(AppCommands, NewWithRecordsAsksAndCancelKeepsEverything) {
    AppRig rig;
    rig.panel->currentRecord = 12;
    rig.state.recordingName = "temporary.qlf";
    rig.calls.answers = {cancel};
    rig.commands.runCommand(57600);
    EXPECT_TRUE(holds(rig.notes, "question 30018 262147"));
    EXPECT_FALSE(holds(rig.notes, "back to temporary"));
    EXPECT_FALSE(holds(rig.notes, "piSetInitialZoom"));
}

TEST(AppCommands, NewAnsweredNoStartsANewTemporaryRecording) {
    AppRig rig;
    rig.panel->currentRecord = 12;
    rig.calls.answers = {no};
    rig.commands.runCommand(57600);
    EXPECT_TRUE(holds(rig.notes, "back to temporary"));
    EXPECT_TRUE(holds(rig.notes, "piSetInitialZoom"));
    // No means the records are given up, so not even the save dialog may have come up on the way.
    EXPECT_FALSE(holds(rig.notes, "save dialog /project/"));
}

TEST(AppCommands, NewAnsweredYesAsksForAFileFirst) {
    AppRig rig;
    rig.panel->currentRecord = 12;
    rig.calls.answers = {yes};
    // The folder does not exist, so no file of that name can be there and the overwrite question
    // stays out of this test.
    rig.dialogs.files = {std::string("/nonexistent-folder/kept.qlf")};
    rig.commands.runCommand(57600);
    // Both searches give positions in the same list, so comparing the iterators compares the order
    // of the two steps: the records must be written before New switches back to the temporary
    // recording.
    const auto save = std::find(rig.notes.begin(), rig.notes.end(), "save /nonexistent-folder/kept.qlf");
    const auto back = std::find(rig.notes.begin(), rig.notes.end(), "back to temporary");
    ASSERT_NE(save, rig.notes.end());
    EXPECT_LT(save, back);
    // The folder of the chosen file is remembered, here with its closing slash:
    // "/nonexistent-folder/kept.qlf" leaves "/nonexistent-folder/".
    EXPECT_EQ(rig.settings.values["General/PATH"], "/nonexistent-folder/");
}

TEST(AppCommands, SaveOnTheTemporaryRecordingIsSaveAsOnANamedOneWritesAtOnce) {
    AppRig rig;
    // One file name is scripted for two Saves. The first takes it from the dialog and makes it the
    // recording's name; the second has to manage without a dialog.
    rig.dialogs.files = {std::string("/nonexistent-folder/named.qlf")};
    rig.commands.runCommand(57603);
    EXPECT_TRUE(holds(rig.notes, "save dialog /project/"));
    EXPECT_TRUE(holds(rig.notes, "save /nonexistent-folder/named.qlf"));
    // The first Save left the same texts, so without clearing them the checks below could neither
    // prove that the dialog stayed away nor that the file was written a second time.
    rig.notes.clear();
    rig.commands.runCommand(57603);
    EXPECT_FALSE(holds(rig.notes, "save dialog /project/"));
    EXPECT_FALSE(holds(rig.notes, "question 30062 262403"));
    EXPECT_TRUE(holds(rig.notes, "save /nonexistent-folder/named.qlf"));
}

// A recording opened to be looked at is written only when the operator says so: Save (also the
// save question's Yes) asks whether its files are to be replaced; No offers Save as, Cancel and no
// answer write nothing and keep the changes marked.
TEST(AppCommands, SaveOnAnOpenedRecordingAsksBeforeItsFilesAreWritten) {
    // The answers are used up in the order the questions come. For New and Close the first one
    // goes to the save question and the second to the question about replacing the files; for Save
    // there is only the latter. A null "written" means that no file may be written at all.
    struct Case {
        const char* what;
        int32_t command;
        std::vector<int> answers;
        std::vector<std::string> files;
        const char* written;
        bool keptModified;
    };
    const std::string opened = "/data/rec1.qlf";
    for (const Case& c : {
             Case{"Save, Yes", 57603, {yes}, {}, "save /data/rec1.qlf", false},
             Case{"Save, No", 57603, {no}, {"/data/rec2.qlf"}, "save /data/rec2.qlf", false},
             Case{"Save, No, dialog cancelled", 57603, {no}, {}, nullptr, true},
             Case{"Save, Cancel", 57603, {cancel}, {}, nullptr, true},
             Case{"Save, no answer", 57603, {0}, {}, nullptr, true},
             Case{"New, Yes, Yes", 57600, {yes, yes}, {}, "save /data/rec1.qlf", false},
             Case{"New, Yes, Cancel", 57600, {yes, cancel}, {}, nullptr, true},
             Case{"Close, Yes, no answer", 184, {yes, 0}, {}, nullptr, true},
         }) {
        AppRig rig;
        rig.dialogs.files = {opened};
        // The recording has to come in through Open, since that is what makes Save ask about its
        // files. A name put straight into the state, as other tests do, would not take this path.
        rig.commands.runCommand(57601);
        ASSERT_EQ(rig.state.recordingName, opened) << c.what;
        // Records and the changed mark are set after opening, so that they belong to the opened
        // recording and give New and Close a reason to ask.
        rig.panel->currentRecord = 318;
        rig.setup.modified = true;
        // The opening's own notes go away here, so the count of questions and the search for
        // writes below see nothing but the command under test.
        rig.notes.clear();
        rig.calls.answers = c.answers;
        rig.dialogs.files.assign(c.files.begin(), c.files.end());
        rig.commands.runCommand(c.command);
        EXPECT_EQ(countOf(rig.notes, "question 30062 262403"), 1u) << c.what;
        // The slash in "save /" matters: it matches a written file such as "save /data/rec1.qlf"
        // but not "save dialog /project/", which is allowed to appear when the dialog was opened
        // and then cancelled.
        const bool anySave = std::any_of(rig.notes.begin(), rig.notes.end(),
                                         [](const std::string& note) { return note.starts_with("save /"); });
        if (c.written) {
            EXPECT_TRUE(holds(rig.notes, c.written)) << c.what;
        } else {
            // When nothing was written, the name must still be the opened one and the temporary
            // recording must not have come back; otherwise New or Close would have gone on
            // although its save did not take place.
            EXPECT_FALSE(anySave) << c.what;
            EXPECT_EQ(rig.state.recordingName, opened) << c.what;
            EXPECT_FALSE(holds(rig.notes, "back to temporary")) << c.what;
        }
        if (c.keptModified) {
            EXPECT_TRUE(rig.setup.modified) << c.what;
        }
    }
}

// Once the operator agreed to replace the opened files, the next Save asks no more.
TEST(AppCommands, AnOpenedRecordingAgreedToBeWrittenIsSavedAgainWithoutAQuestion) {
    AppRig rig;
    rig.dialogs.files = {std::string("/data/rec1.qlf")};
    rig.commands.runCommand(57601);
    // This single Yes is for the first Save. The second Save gets no scripted answer, and the
    // check below is that it raises no question at all.
    rig.calls.answers = {yes};
    rig.commands.runCommand(57603);
    rig.notes.clear();
    rig.commands.runCommand(57603);
    EXPECT_FALSE(holds(rig.notes, "question 30062 262403"));
    EXPECT_TRUE(holds(rig.notes, "save /data/rec1.qlf"));
}

// Cancel (or no answer) on the save question of New or Close keeps a named recording's changes
// marked, so that the next command asks again; a No lets them go.
TEST(AppCommands, CancelOnNewOrCloseKeepsANamedRecordingsChangesToBeAskedAgain) {
    struct Case {
        int32_t command;
        int answer;
        bool keptModified;
    };
    for (const Case& c : {Case{57600, cancel, true}, Case{57600, 0, true}, Case{184, cancel, true}, Case{184, 0, true},
                          Case{57600, no, false}, Case{184, no, false}}) {
        AppRig rig;
        rig.panel->currentRecord = 12;
        // The name is set directly and not through Open, so the only question in play is the save
        // question of New and Close.
        rig.state.recordingName = "/data/day.qlf";
        rig.setup.modified = true;
        rig.calls.answers = {c.answer};
        rig.commands.runCommand(c.command);
        const std::string what = std::to_string(c.command) + " answered " + std::to_string(c.answer);
        EXPECT_EQ(rig.setup.modified, c.keptModified) << what;
        // Only a kept mark is followed up. A second New, answered with Cancel, must raise the save
        // question again, which shows that the mark still has its effect and was not merely left
        // standing.
        if (c.keptModified) {
            rig.notes.clear();
            rig.calls.answers = {cancel};
            rig.commands.runCommand(57600);
            EXPECT_EQ(countOf(rig.notes, "question 30018 262147"), 1u) << what << ": the next New asks nothing";
        }
    }
}

// A name typed into the save dialog without extension is saved as "NAME.qlf"; one with an
// extension, or one handed over by a program, is taken as it is.
TEST(AppCommands, SaveAsAddsTheRecordingsExtensionToANameWithoutOne) {
    // With "preset" the name comes from a program through presetRecordingName, otherwise from the
    // dialog. Only the dialog's name is completed, so "/data/rec1" is saved as "/data/rec1.qlf" in
    // one case and unchanged in the other. In "/data/day.2" the ".2" already counts as an
    // extension.
    struct Case {
        std::string chosen;
        bool preset;
        std::string saved;
    };
    for (const Case& c : {Case{"/data/rec1", false, "/data/rec1.qlf"}, Case{"/data/rec1.qlf", false, "/data/rec1.qlf"},
                          Case{"/data/day.2", false, "/data/day.2"}, Case{"/data/rec1", true, "/data/rec1"}}) {
        AppRig rig;
        if (c.preset) {
            rig.document.presetRecordingName = c.chosen;
        } else {
            rig.dialogs.files = {c.chosen};
        }
        // The result 1 means saved; the tests with Cancel or no answer expect 2.
        EXPECT_EQ(rig.document.saveRecordingAs(), 1) << c.chosen;
        EXPECT_TRUE(holds(rig.notes, "save " + c.saved)) << c.chosen;
        EXPECT_EQ(rig.state.recordingName, c.saved) << c.chosen;
    }
}

// The overwrite question looks at the name with its extension added.
TEST(AppCommands, SaveAsAsksAboutTheExistingFileTheExtensionNames) {
    TempFolder folder;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before Save as looks for it.
    std::ofstream(folder.path() / "old.qlf") << "kept";
    AppRig rig;
    // The dialog returns "old", which does not exist; only "old.qlf" does. A check made before the
    // extension is added would find nothing and ask nothing.
    rig.dialogs.files = {(folder.path() / "old").string()};
    rig.calls.answers = {cancel};
    EXPECT_EQ(rig.document.saveRecordingAs(), 2);
    EXPECT_EQ(countOf(rig.notes, "question 30062 262403"), 1u);
}

TEST(AppCommands, SaveAsOntoAnExistingFileAsksWhetherToOverwrite) {
    TempFolder folder;
    const std::string existing = (folder.path() / "old.qlf").string();
    std::ofstream(existing) << "x";
    const std::string other = (folder.path() / "new.qlf").string();
    {
        // No: the dialog again.
        AppRig rig;
        // The first name exists and is answered with No, which brings the dialog up again for the
        // second name. That one does not exist yet, so a single question is expected over both
        // rounds.
        rig.dialogs.files = {existing, other};
        rig.calls.answers = {no};
        rig.commands.runCommand(57604);
        EXPECT_EQ(countOf(rig.notes, "question 30062 262403"), 1u);
        EXPECT_TRUE(holds(rig.notes, "save " + other));
    }
    {
        AppRig rig;
        rig.dialogs.files = {existing};
        rig.calls.answers = {yes};
        rig.commands.runCommand(57604);
        EXPECT_TRUE(holds(rig.notes, "save " + existing));
    }
    {
        AppRig rig;
        rig.dialogs.files = {existing};
        rig.calls.answers = {cancel};
        rig.commands.runCommand(57604);
        EXPECT_FALSE(holds(rig.notes, "save " + existing));
        // The name must not change before the question is answered, so after Cancel the recording
        // is still the temporary one.
        EXPECT_EQ(rig.state.recordingName, "temporary.qlf");
    }
}

// A question raised while another box stands answers 0 at once: nobody answered, so nothing the
// question was about is dropped or replaced.
TEST(AppCommands, AnUnansweredSaveQuestionKeepsTheRecording) {
    struct Case {
        const char* what;
        int32_t command;
        bool named;
    };
    for (const Case& c : {Case{"New", 57600, false}, Case{"New", 57600, true}, Case{"Open", 57601, false},
                          Case{"Open", 57601, true}, Case{"Close", 184, false}, Case{"Close", 184, true}}) {
        AppRig rig;
        rig.panel->currentRecord = 12;
        // A named recording also gets the changed mark, while the temporary one is set up with
        // records alone. Both must lead to exactly one save question.
        if (c.named) {
            rig.state.recordingName = "/data/day.qlf";
            rig.setup.modified = true;
        }
        const std::string before = rig.state.recordingName;
        rig.calls.answers = {0};
        // A file is ready for the dialogs although none should open: if a command wrongly went on,
        // it would find a name and leave one of the traces searched for below.
        rig.dialogs.files = {std::string("/data/other.qlf")};
        rig.commands.runCommand(c.command);
        const std::string what = std::string(c.what) + (c.named ? " on a named recording" : "");
        EXPECT_EQ(countOf(rig.notes, "question 30018 262147"), 1u) << what;
        EXPECT_EQ(rig.state.recordingName, before) << what;
        for (const char* dropped : {"back to temporary", "piSetInitialZoom", "open dialog /project/",
                                    "save dialog /project/", "open /data/other.qlf"}) {
            EXPECT_FALSE(holds(rig.notes, dropped)) << what << ": " << dropped;
        }
    }
}

// The overwrite question unanswered ends Save as, from the dialog or with the dispatcher's name.
TEST(AppCommands, AnUnansweredOverwriteQuestionEndsSaveAs) {
    TempFolder folder;
    const std::string existing = (folder.path() / "old.qlf").string();
    std::ofstream(existing) << "kept";
    for (const bool preset : {false, true}) {
        AppRig rig;
        if (preset) {
            rig.document.presetRecordingName = existing;
        } else {
            rig.dialogs.files = {existing};
        }
        rig.calls.answers = {0};
        EXPECT_EQ(rig.document.saveRecordingAs(), 2) << preset;
        EXPECT_EQ(countOf(rig.notes, "question 30062 262403"), 1u) << preset;
        EXPECT_FALSE(holds(rig.notes, "save " + existing)) << preset;
        EXPECT_EQ(rig.state.recordingName, "temporary.qlf") << preset;
    }
    // The file is read back from disk because a missing "save" note alone would not show that its
    // content is still the same after both rounds.
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST(AppCommands, SaveAsRefusesAReadOnlyFileBeforeAnythingIsWritten) {
    TempFolder folder;
    const std::string locked = (folder.path() / "locked.qlf").string();
    std::ofstream(locked) << "kept";
    // The permissions are replaced, not added to, so the owner may only read the file from here
    // on.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    const std::string other = (folder.path() / "other.qlf").string();
    struct Case {
        std::vector<std::optional<std::string>> files;
        std::string saved;
    };
    // Both cases choose the locked file first, and its refusal brings the dialog up again. The
    // empty entry then cancels, so nothing is saved; the other case names a free file, which is
    // saved.
    for (const Case& c : {Case{{locked, std::nullopt}, ""}, Case{{locked, other}, other}}) {
        AppRig rig;
        rig.dialogs.files = c.files;
        rig.commands.runCommand(57604);
        // The refusal gives the full path and then the reason. Only the start and the end of the
        // note are compared, so the text between "note " and the path is left open.
        const std::string note = locked + "\nDie Datei ist schreibgesch\u00fctzt. W\u00e4hlen Sie einen anderen Namen.";
        EXPECT_EQ(
            std::count_if(rig.notes.begin(), rig.notes.end(),
                          [&](const std::string& line) { return line.starts_with("note ") && line.ends_with(note); }),
            1);
        // The lock has to be found before the overwrite question, since a Yes there could not be
        // carried out.
        EXPECT_EQ(countOf(rig.notes, "question 30062 262403"), 0u) << "overwriting a read-only file was offered";
        EXPECT_FALSE(holds(rig.notes, "save " + locked));
        EXPECT_EQ(rig.state.recordingName, c.saved.empty() ? "temporary.qlf" : c.saved);
        if (!c.saved.empty()) {
            EXPECT_TRUE(holds(rig.notes, "save " + c.saved));
        }
    }
    std::ifstream kept(locked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST(AppCommands, ThePresetNameSkipsTheDialogAndNoFileNameCancels) {
    AppRig rig;
    rig.document.presetRecordingName = "/nonexistent-folder/p.qlf";
    EXPECT_EQ(rig.document.chooseRecordingFile(false), 1);
    EXPECT_EQ(rig.state.recordingName, "/nonexistent-folder/p.qlf");
    // This special name stands for a program that hands over no file. It ends the choice with 2,
    // like a cancelled dialog, and again no dialog opens.
    rig.document.presetRecordingName = std::string(RecordingDocument::noFileName);
    EXPECT_EQ(rig.document.chooseRecordingFile(false), 2);
    EXPECT_FALSE(holds(rig.notes, "open dialog /project/"));
}

TEST(AppCommands, OpenInsideOpenIsRefused) {
    AppRig rig;
    // This dialog calls back into the document while its own call is still running, which puts a
    // second Open inside the first. If the second were not refused, it would reach the dialog
    // again and the calls would nest without end.
    struct Reentering : ScriptedDialogs {
        using ScriptedDialogs::ScriptedDialogs;
        std::optional<std::string> chooseRecordingFile(bool, const std::u16string&, const std::string&) override {
            inner();
            return std::nullopt;
        }
        std::function<void()> inner;
    };
    Reentering dialogs(rig.notes);
    // A document of its own is needed here, because the rig's document was built with the rig's
    // dialogs and would never reach this one.
    RecordingDocument document(rig.calls, rig.settings, rig.state, dialogs, rig, "/project/");
    // The document needs the dialog to be built and the dialog's callback needs the document, so
    // the callback is filled in last.
    dialogs.inner = [&] { document.openRecording(); };
    document.openRecording();
    EXPECT_TRUE(holds(rig.notes, "message 30052"));
}

TEST(AppCommands, OpenRunsItsStepsInOrder) {
    AppRig rig;
    rig.dialogs.files = {std::string("/data/b.qlf")};
    rig.commands.runCommand(57601);
    const Notes expected{"open dialog /project/", "piOpenGrSurface", "open /data/b.qlf", "piClearModul",
                         "piSetVMNumUpdateall 1"};
    // Just the last five notes are compared, order included; whatever was noted before the command
    // stays out of it.
    EXPECT_EQ(Notes(rig.notes.end() - 5, rig.notes.end()), expected);
}

TEST(AppCommands, MenuStates) {
    AppRig rig;
    rig.panel->currentRecord = 1;
    EXPECT_TRUE(rig.commands.commandState(57600)->enabled);
    rig.panel->currentRecord = 0;
    EXPECT_FALSE(rig.commands.commandState(57601)->enabled);
    EXPECT_FALSE(rig.commands.commandState(57603)->enabled);
    EXPECT_FALSE(rig.commands.commandState(57604)->enabled);
    EXPECT_FALSE(rig.commands.commandState(189)->enabled);
    // A greyed Help says why.
    EXPECT_EQ(rig.commands.commandState(189)->note, rig.state.menuTexts->getText("HilfeOhneDatei"));
    EXPECT_FALSE(rig.commands.commandState(189)->note.empty());
    // Mode, records, changed mark and help file are switched together, so the states below hold
    // for the combination and do not show which of them an item depends on.
    rig.panel->mode = 2;
    rig.panel->currentRecord = 1;
    rig.setup.modified = true;
    rig.settings.values["General/HELPFILE"] = "help.pdf";
    EXPECT_FALSE(rig.commands.commandState(57600)->enabled);
    EXPECT_TRUE(rig.commands.commandState(57601)->enabled);
    EXPECT_TRUE(rig.commands.commandState(57603)->enabled);
    EXPECT_TRUE(rig.commands.commandState(57604)->enabled);
    EXPECT_TRUE(rig.commands.commandState(189)->enabled);
    EXPECT_EQ(rig.commands.commandState(189)->note, u"");
    EXPECT_TRUE(rig.commands.commandState(32794)->enabled);
    // The port item depends on how the program was started: enabled when visualizing, greyed when
    // simulating.
    AppRig simulation(StartMode::Simulate);
    EXPECT_FALSE(simulation.commands.commandState(32794)->enabled);
    // For a number that is no command the state itself is empty, so callers have to test it before
    // they look at "enabled".
    EXPECT_FALSE(rig.commands.commandState(4711));
}

// New and Close are greyed where they would change nothing the operator can see: the live
// recording is current and empty (New; a burst still starts again), or it is current at all (Close).
TEST(AppCommands, NewAndCloseAreGreyedWhereTheyWouldChangeNothing) {
    struct Case {
        const char* recording;
        int records;
        int receiveState;
        bool newEnabled;
        bool closeEnabled;
    };
    // The third row is the burst: no records yet, but receive state 2, so New is enabled while
    // Close stays greyed. For "/data/kept.qlf" both are enabled even with no records, as there is
    // always the way back to the live recording.
    const Case cases[] = {
        {"temporary.qlf", 0, 0, false, false}, {"temporary.qlf", 5, 0, true, false},
        {"temporary.qlf", 0, 2, true, false},  {"/data/kept.qlf", 0, 0, true, true},
        {"/data/kept.qlf", 5, 0, true, true},
    };
    for (const Case& c : cases) {
        AppRig rig;
        rig.state.recordingName = c.recording;
        rig.panel->currentRecord = c.records;
        rig.panel->receive = c.receiveState;
        EXPECT_EQ(rig.commands.commandState(57600)->enabled, c.newEnabled) << c.recording << " " << c.records;
        EXPECT_EQ(rig.commands.commandState(184)->enabled, c.closeEnabled) << c.recording << " " << c.records;
    }
}

TEST(AppCommands, ModeItemsLeaveTheMenu) {
    struct Case {
        StartMode mode;
        bool systemTime;
        bool sequence;
    };
    for (const Case& c : {Case{StartMode::Visualize, false, false}, Case{StartMode::Simulate, true, true},
                          Case{StartMode::PcApplication, true, false}}) {
        Menu menu = childMenu130();
        const std::size_t settingsItems = menu.tops[3].items.size();
        removeModeItems(menu, c.mode);
        // The second call is on purpose: removing the items again must change nothing, or the
        // count below would come out lower.
        removeModeItems(menu, c.mode);
        EXPECT_EQ(menu.holds(108), c.systemTime);
        EXPECT_EQ(menu.holds(32847), c.sequence);
        // Without the system time the fourth menu loses two entries, not just item 108.
        EXPECT_EQ(menu.tops[3].items.size(), c.systemTime ? settingsItems : settingsItems - 2);
    }
}

TEST(AppCommands, SystemTimeIsPackedForTheSimulation) {
    const SimClock clock = simClockOf({2015, 12, 31, 23, 59, 58});
    // Each part takes its own bits: 2015 is 0x7DF, 12 is 0x0C and 31 is 0x1F, which gives
    // 0x7DF0C1F. The time works alike, with 23, 59 and 58 as 0x17, 0x3B and 0x3A above a low byte
    // of zero.
    EXPECT_EQ(clock.packedDate(), 0x7DF0C1F);
    EXPECT_EQ(clock.packedTime(), 0x173B3A00);
    AppRig rig;
    rig.dialogs.clock = SimClockValue{2015, 12, 31, 23, 59, 58};
    rig.commands.runCommand(108);
    // The time is passed before the date.
    EXPECT_TRUE(holds(rig.notes, "setSimRTC 0x173B3A00 0x7DF0C1F"));
}

TEST(AppCommands, PrintPreviewPortRatesSequenceAndHelp) {
    AppRig rig;
    // With no printer selected, both print and preview must answer with a message instead of going
    // on.
    rig.calls.printSelected = false;
    rig.commands.runCommand(57607);
    rig.commands.runCommand(57609);
    EXPECT_TRUE(holds(rig.notes, "message 30008"));
    EXPECT_TRUE(holds(rig.notes, "message 30010"));
    rig.calls.printSelected = true;
    rig.dialogs.printOutcome = AppDialogs::PrintOutcome::NoPrinter;
    rig.commands.runCommand(32788);
    EXPECT_TRUE(holds(rig.notes, "message 10006"));
    // Where the printer writes files, the page is offered as the project's "Output".
    EXPECT_EQ(rig.dialogs.printFile, std::filesystem::path("/project/Output.pdf"));

    // The dialog starts from 0 and returns 2, and the setting stores that number unchanged as
    // text.
    rig.dialogs.port = 2;
    rig.commands.runCommand(32794);
    EXPECT_TRUE(holds(rig.notes, "port dialog 0"));
    EXPECT_TRUE(holds(rig.notes, "message 30011"));
    EXPECT_EQ(rig.settings.values["General/PORT"], "2");

    // No edited rates are scripted yet, so this run counts as a cancelled dialog and must not set
    // anything. The same command is then repeated with rates.
    rig.commands.runCommand(186);
    EXPECT_FALSE(holds(rig.notes, "piSetRates"));
    rig.dialogs.editedRates = Rates{1, 2, 3, 4, 5, 6};
    rig.commands.runCommand(186);
    EXPECT_EQ(rig.calls.rates, (Rates{1, 2, 3, 4, 5, 6}));

    rig.dialogs.sequence = "/seq/steps.csv";
    rig.commands.runCommand(32847);
    // Unlike the path remembered for a recording, this one has no closing slash.
    EXPECT_EQ(rig.settings.values["General/PATH"], "/seq");
    EXPECT_TRUE(holds(rig.notes, "piOpenSequence /seq/steps.csv"));

    rig.settings.values["General/HELPFILE"] = "missing-help.pdf";
    rig.commands.runCommand(189);
    EXPECT_TRUE(holds(rig.notes, "message 10001 missing-help.pdf"));
}

// The preview's window is titled by the menu item's text without the mark of its access key, and
// shows the page on the sheet the print set-up prints on: the printer's paper at first, the one a
// print chose from then on, also in a preview already open.
TEST(AppCommands, ThePreviewIsTitledWithoutAccessMarkAndShowsThePrintSetUpsSheet) {
    // Opening and changing the sheet both add to the same list, so the list shows the order in
    // which the preview was told its sheets. The lists belong to the test because the preview
    // itself is handed over to the services.
    struct Preview : PrintPreviewSeam {
        Preview(std::vector<std::u16string>& titles, std::vector<PaperSheet>& sheets)
            : titles_(titles), sheets_(sheets) {}
        void open(const std::u16string& title, const PaperSheet& sheet) override {
            titles_.push_back(title);
            sheets_.push_back(sheet);
        }
        void showSheet(const PaperSheet& sheet) override { sheets_.push_back(sheet); }
        void place(const platform::Rect&) override {}
        std::vector<std::u16string>& titles_;
        std::vector<PaperSheet>& sheets_;
    };
    std::vector<std::u16string> titles;
    std::vector<PaperSheet> sheets;
    AppRig rig;
    rig.services.printPreview = std::make_unique<Preview>(titles, sheets);
    rig.calls.printSelected = true;
    // Sheets are given as width and height in tenths of a millimetre: Letter is 215.9 by 279.4 mm,
    // and A4 lying on its side is 297 by 210 mm.
    const PaperSheet letter{2159, 2794};
    const PaperSheet a4Landscape{2970, 2100};
    rig.dialogs.sheet = letter;
    rig.commands.runCommand(57609);
    ASSERT_EQ(titles.size(), 1u);
    // Either language is accepted, but in both the text must be free of the access key's mark.
    EXPECT_TRUE(titles[0] == u"Seitenansicht" || titles[0] == u"Print preview") << platform::utf16ToUtf8(titles[0]);
    rig.dialogs.chosenSheet = a4Landscape;
    rig.commands.runCommand(32788);
    EXPECT_EQ(sheets, (std::vector<PaperSheet>{letter, a4Landscape}));
}

// The help file is named as the project's settings write it: relative to the project, with
// backslashes and in any letter case; the desktop's opener gets the file that exists.
TEST(AppCommands, HelpOpensTheProjectsHelpFileOrSaysWhichIsMissing) {
    TempFolder project;
    project.write("Doku/Hilfe.htm", "<html></html>");
    // Three spellings lead to the same existing file: with a backslash, in other letter case and
    // as a full path. When no file is found, the message repeats the setting exactly as it was
    // written, so the operator can recognize it.
    struct Case {
        std::string setting;
        std::string note;
    };
    const std::string opened = "xdg-open " + (project.path() / "Doku" / "Hilfe.htm").string();
    for (const Case& c : {Case{"Doku\\Hilfe.htm", opened}, Case{"doku/HILFE.HTM", opened},
                          Case{(project.path() / "Doku" / "Hilfe.htm").string(), opened},
                          Case{"Doku\\Fehlt.htm", "message 10001 Doku\\Fehlt.htm"},
                          Case{"C:\\Hilfe\\Hilfe.htm", "message 10001 C:\\Hilfe\\Hilfe.htm"}}) {
        AppRig rig(StartMode::Visualize, project.path().string() + "/");
        rig.settings.values["General/HELPFILE"] = c.setting;
        // Help is enabled as soon as the setting names a file, even a missing one; that the file
        // is not there is only told when the command runs.
        EXPECT_TRUE(rig.commands.commandState(189)->enabled);
        rig.commands.runCommand(189);
        EXPECT_EQ(rig.notes.back(), c.note) << c.setting;
    }
}

TEST(AppCommands, TheModemRunsOnlyOnTheLibraryConnection) {
    for (const std::string kind : {"SERIAL", "DLLCONNECTION"}) {
        AppRig rig;
        Notes asked;
        // This modem records what it was asked and returns the request with another call number,
        // so the test can tell the number that came back from the one that went in.
        struct Modem : ModemSeam {
            explicit Modem(Notes& notes) : notes(notes) {}
            ModemRequest run(const ModemRequest& request) override {
                notes.push_back("modem port " + std::to_string(request.port) + " " +
                                platform::utf16ToUtf8(request.callNumber));
                ModemRequest result = request;
                result.callNumber = u"0815";
                return result;
            }
            Notes& notes;
        };
        rig.services.modem = std::make_unique<Modem>(asked);
        rig.setup.link.kind = kind;
        rig.settings.values["General/PORT"] = "2";
        rig.commands.runCommand(32775);
        if (kind == "SERIAL") {
            EXPECT_TRUE(asked.empty());
            // Nothing opens, and the operator is told why.
            EXPECT_EQ(rig.notes.back(), "note Modem...: Ein Modem wird nur über die Verbindungsbibliothek "
                                        "angesprochen, die dieses Projekt nicht verwendet.");
        } else {
            // The setting counts ports from 0 and the modem from 1, so "2" becomes port 3. The
            // returned number, not the requested one, ends up in the settings.
            EXPECT_EQ(asked, (Notes{"modem port 3 p2"}));
            EXPECT_EQ(rig.settings.values["Modem/CallNum"], "0815");
            EXPECT_TRUE(holds(rig.notes, "connection locked"));
            EXPECT_TRUE(holds(rig.notes, "connection unlocked"));
        }
    }
}

} // namespace

// Return at the overwrite question takes its default button, which must be No: on Save of an
// opened recording and on Save as onto an existing file, a stray Return replaces no file.
TEST(AppCommands, ReturnAtTheOverwriteQuestionReplacesNoFile) {
    TempFolder folder;
    const std::string existing = (folder.path() / "old.qlf").string();
    std::ofstream(existing) << "kept";
    // The answer of a Yes/No/Cancel box's default button, as the style names it.
    const auto defaultAnswer = [](const std::vector<std::string>& notes) {
        const std::string asked = "question 30062 ";
        for (const std::string& note : notes) {
            if (note.starts_with(asked)) {
                // The default button is read from bits 8 to 11 of the style. For 262403, which is
                // 0x40103, this gives 1 and so No; 262147, which is 0x40003, would give 0 and so
                // Yes. The upper limit of 2 keeps the index inside the array.
                const int style = std::stoi(note.substr(asked.size()));
                const int answers[] = {yes, no, cancel};
                return answers[std::min((style >> 8) & 0xF, 2)];
            }
        }
        // If the question was never asked, the result is 0, which differs from No and fails the
        // check below.
        return 0;
    };
    for (const int32_t command : {57603, 57604}) {
        AppRig rig;
        // Save raises this question only for a recording that was opened, so it is opened first.
        // Save as asks because the chosen file exists and needs no such preparation.
        if (command == 57603) {
            rig.dialogs.files = {existing};
            rig.commands.runCommand(57601);
            rig.setup.modified = true;
        }
        rig.notes.clear();
        // The question stays unanswered, so the command ends there; what counts here is the style
        // it was asked with.
        rig.calls.answers = {0};
        rig.dialogs.files = {existing};
        rig.commands.runCommand(command);
        ASSERT_EQ(defaultAnswer(rig.notes), no) << command;
    }
}
