/*
 * Runs the parameter commands by their menu numbers: fetch (32812), send (32813), load (32814),
 * save (32815) and CSV export (32822). A test sets the password levels, the link's state and the
 * file dialogs' answer in fakes, runs a command, and then reads the recorded messages, transfer
 * counts, dialog requests and settings. The fixture starts online with a set of 20 bytes in the
 * memory image, which a send needs. Records add up over several runs, so tests that loop over
 * cases clear them in between.
 */
#include "common/app/dialogs/ParameterCommands.h"

#include "../ProtocolFakes.h"
#include "AppFakes.h"

#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

namespace {

const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tP0\tPAR\tM.Short\t1.0000\t6\n";

// Stands in for the application around the commands: it answers the levels from its public fields
// and records messages and CSV paths in the order they arrive.
class FakeParameterCalls : public ParameterCommandCalls {
public:
    int16_t pwdLevelOfMenuItem(std::string_view accessId) override {
        // An item without a level of its own answers -1, which makes the commands fall back on the
        // general upload or download level.
        const auto found = itemLevels.find(std::string(accessId));
        return found == itemLevels.end() ? int16_t{-1} : found->second;
    }
    int16_t currentPwdLevel() override { return level; }
    void runtimeMessage(int32_t number) override { messages.push_back(number); }
    // A level equal to the needed one is enough.
    int16_t testPwdLevel(int16_t needed) override { return level >= needed ? 1 : 0; }
    int16_t parUploadPwdLevel() override { return uploadLevel; }
    int16_t parDownloadPwdLevel() override { return downloadLevel; }
    // Counts from one, so "TEXT33" in a test means that index 32 was asked for.
    std::string visText(int16_t n) override { return "TEXT" + std::to_string(n + 1); }
    // Answers the key itself, so a test sees which menu text was requested.
    std::u16string menuText(std::string_view key) override { return {key.begin(), key.end()}; }
    void writeParameterProt(const std::string& path) override { csvFiles.push_back(path); }

    std::map<std::string, int16_t> itemLevels;
    int16_t level = 0;
    int16_t uploadLevel = 0;
    int16_t downloadLevel = 0;
    std::vector<int32_t> messages;
    std::vector<std::string> csvFiles;
};

// Gives the same prepared answer for opening and saving, and keeps each request. An empty answer
// stands for a cancelled dialog.
class ScriptedFileDialogs : public ParameterFileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const ParameterFileRequest& request) override {
        asked.push_back(request);
        return answer;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const ParameterFileRequest& request) override {
        asked.push_back(request);
        return answer;
    }

    std::optional<std::filesystem::path> answer;
    std::vector<ParameterFileRequest> asked;
};

// The set-up's value interface, with a parameter length of 20.
struct RigSetup : ParameterSetup {
    explicit RigSetup(std::unique_ptr<CCommInterface>& comm) : comm(comm) {}
    CCommInterface* commInterface() override { return comm.get(); }
    int parameterLength() override { return 20; }
    // A reference to the fixture's pointer: commInterface() answers whatever it holds at the time
    // of the call, and the fixture's comm must outlive this object.
    std::unique_ptr<CCommInterface>& comm;
};

class ParameterCommandsTest : public ::testing::Test {
protected:
    ParameterCommandsTest()
        : comm(rig.make()), setup(comm), commands(calls, settings, dialogs, setup, rig.project.path()) {
        rig.application->start = 2;
        rig.connection.onlineState = 1;
        // A set fetched: its head announces the project's 20 bytes.
        holdSet(20);
    }
    // Writes only the 16-bit length at the start of the parameter area, low byte first. 0 means
    // that no set is held; 20 matches the length RigSetup answers.
    void holdSet(int16_t length) {
        platform::storeLittleEndian(rig.connection.memoryImage(CConnection::parameterArea), length);
    }

    ProtocolRig rig{structList};
    std::unique_ptr<CCommInterface> comm;
    FakeParameterCalls calls;
    MapSettings settings;
    ScriptedFileDialogs dialogs;
    RigSetup setup;
    // Declared last, since its constructor is handed the members above; it is therefore also
    // destroyed first.
    ParameterCommands commands;
};

TEST_F(ParameterCommandsTest, SendingFollowsTheItemLevelOrElseTheDownloadLevel) {
    struct Case {
        const char* name;
        std::optional<int16_t> itemLevel;
        int16_t level;
        std::vector<int32_t> messages;
        int sends;
    };
    // An item's own level replaces the download level and does not add to it: with item level 3 a
    // user at 3 may send although the download level is 5. The refusals differ too, 30049 for the
    // download level and 20002 for the item's.
    const std::vector<Case> cases{
        {"download level 5, user at 4", std::nullopt, 4, {30049}, 0},
        {"download level 5, user at 5", std::nullopt, 5, {30072}, 1},
        {"item level 3, user at 3", 3, 3, {30072}, 1},
        {"item level 3, user at 2", 3, 2, {20002}, 0},
    };
    for (const Case& c : cases) {
        calls.messages.clear();
        calls.itemLevels.clear();
        if (c.itemLevel) {
            // "C2" is the access id under which the send command looks up its item level.
            calls.itemLevels["C2"] = *c.itemLevel;
        }
        calls.downloadLevel = 5;
        calls.level = c.level;
        rig.connection.parameterSends = 0;
        // True even for a refused send: the answer says that the command was handled, not that it
        // succeeded.
        EXPECT_TRUE(commands.run(32813));
        EXPECT_EQ(calls.messages, c.messages) << c.name;
        EXPECT_EQ(rig.connection.parameterSends, c.sends) << c.name;
    }
}

TEST_F(ParameterCommandsTest, FetchingIsRefusedBelowTheUploadLevel) {
    calls.uploadLevel = 2;
    calls.level = 1;
    commands.run(32812);
    EXPECT_EQ(calls.messages, std::vector<int32_t>{30050});
    EXPECT_EQ(rig.connection.parameterReads, 0);
    calls.level = 2;
    commands.run(32812);
    // The count was not reset, so 1 also confirms that the refused run read nothing.
    EXPECT_EQ(rig.connection.parameterReads, 1);
}

// A send says what came of it: acknowledged (30072), or cut short, when the controller may hold
// all, some or none of the set, with its set fetched again (30073) or not (30074); never "no
// connection" for a send that went out, and never "cut short" for one refused before it went
// (30075) or that found the link offline (30034).
TEST_F(ParameterCommandsTest, FetchingAndSendingTellTheOperatorWhatCameOfThem) {
    struct Case {
        const char* name;
        int32_t command;
        int32_t online;
        int32_t result;
        // What the fetch after a cut-short send answers; left empty in the cases without such a
        // fetch.
        std::optional<int32_t> fetchResult;
        std::vector<int32_t> messages;
        int reads;
        int sends;
    };
    // A successful fetch is silent, while a successful send reports 30072. After a send cut short
    // (-254) the command fetches by itself, so one run counts one send and one read. The refused
    // sends (-253, -252) count as sends because the connection was called, and no fetch follows
    // them.
    const std::vector<Case> cases{
        {"fetch offline", 32812, 0, 0, std::nullopt, {30034}, 0, 0},
        {"fetch without the parameters' answer", 32812, 1, -2, std::nullopt, {30034}, 1, 0},
        {"fetch", 32812, 1, 0, std::nullopt, {}, 1, 0},
        {"send offline", 32813, 0, 0, std::nullopt, {30034}, 0, 0},
        {"send cut short, the set fetched again", 32813, 1, -254, 0, {30073}, 1, 1},
        {"send cut short, nothing fetched", 32813, 1, -254, -2, {30074}, 1, 1},
        {"send refused, a negative length", 32813, 1, -253, std::nullopt, {30075}, 0, 1},
        {"send refused, longer than the project's", 32813, 1, -252, std::nullopt, {30075}, 0, 1},
        {"send offline meanwhile", 32813, 1, -1, std::nullopt, {30034}, 0, 1},
        {"send", 32813, 1, 0, std::nullopt, {30072}, 0, 1},
    };
    // The user's level and the needed levels all stay at 0 here, so no password check gets in the
    // way of the link's results.
    for (const Case& c : cases) {
        calls.messages.clear();
        rig.connection.parameterReads = 0;
        rig.connection.parameterSends = 0;
        rig.connection.onlineState = c.online;
        rig.connection.parameterResult = c.result;
        rig.connection.fetchResult = c.fetchResult;
        EXPECT_TRUE(commands.run(c.command));
        EXPECT_EQ(calls.messages, c.messages) << c.name;
        EXPECT_EQ(rig.connection.parameterReads, c.reads) << c.name;
        EXPECT_EQ(rig.connection.parameterSends, c.sends) << c.name;
    }
}

// Before a set was fetched or loaded the image holds none: a send would put out no piece and be
// reported as acknowledged. It is refused with its reason (30079) and sends nothing.
TEST_F(ParameterCommandsTest, ASendWithNoSetFetchedOrLoadedIsRefused) {
    // Overwrites the 20 from the fixture. Link and levels would allow the send, so the length
    // alone causes the refusal.
    holdSet(0);
    EXPECT_TRUE(commands.run(32813));
    EXPECT_EQ(calls.messages, std::vector<int32_t>{30079});
    EXPECT_EQ(rig.connection.parameterSends, 0);
    // The same command goes through once a length is there.
    holdSet(20);
    calls.messages.clear();
    EXPECT_TRUE(commands.run(32813));
    EXPECT_EQ(calls.messages, std::vector<int32_t>{30072});
    EXPECT_EQ(rig.connection.parameterSends, 1);
}

TEST_F(ParameterCommandsTest, ALoadRemembersTheFileAndItsFolderForTheNextOne) {
    // First the defaults of another system's drive: the project folder.
    dialogs.answer.reset();
    commands.run(32814);
    ASSERT_EQ(dialogs.asked.size(), 1U);
    // The appended "" gives the path a trailing separator, and paths with and without one compare
    // as different.
    EXPECT_EQ(dialogs.asked[0].folder, rig.project.path() / "");
    EXPECT_EQ(dialogs.asked[0].fileName, (rig.project.path() / "parameter.xml").string());
    EXPECT_EQ(dialogs.asked[0].title, u"TEXT33");
    // The descriptions come from the menu table, which this one answers with the keys.
    EXPECT_EQ(dialogs.asked[0].filter, u"Parameter (*.xml;*.par)|*.xml;*.par|Filter_Alle|*.*");
    // A cancelled dialog must leave the settings untouched.
    EXPECT_EQ(settings.writes, 0);

    const std::filesystem::path chosen = rig.project.path() / "sets" / "a.par";
    // As long as the project's set, but all zero, so the length in its head is 0 and not 20.
    rig.project.write("sets/a.par", std::string(20, '\0'));
    dialogs.answer = chosen;
    commands.run(32814);
    // Folder and file are remembered under separate keys, even though this file draws a message.
    EXPECT_EQ(settings.values["General/PATH"], (rig.project.path() / "sets").string());
    EXPECT_EQ(settings.values["General/PARFILE"], chosen.string());
    // The file was loaded: its head does not fit the project.
    EXPECT_EQ(rig.application->messages.size(), 1U);

    // Cancelled again: this run only shows that the next request starts from the stored folder and
    // file.
    dialogs.answer.reset();
    commands.run(32814);
    EXPECT_EQ(dialogs.asked.back().folder, rig.project.path() / "sets");
    EXPECT_EQ(dialogs.asked.back().fileName, chosen.string());
}

TEST_F(ParameterCommandsTest, TheCsvExportGoesToThePlugInAndIsRemembered) {
    dialogs.answer.reset();
    commands.run(32822);
    EXPECT_TRUE(calls.csvFiles.empty());
    EXPECT_EQ(dialogs.asked.back().title, u"ParASCIIsave");
    EXPECT_EQ(dialogs.asked.back().fileName, (rig.project.path() / "par.csv").string());

    dialogs.answer = rig.project.path() / "out.csv";
    commands.run(32822);
    // The command writes no file itself here; it passes the chosen path on to writeParameterProt.
    EXPECT_EQ(calls.csvFiles, std::vector<std::string>{(rig.project.path() / "out.csv").string()});
    // The CSV file has its own key, while PATH is the one that loading uses as well. An export
    // therefore also moves the folder in which the next load starts.
    EXPECT_EQ(settings.values["General/TXTFILE"], (rig.project.path() / "out.csv").string());
    EXPECT_EQ(settings.values["General/PATH"], rig.project.path().string());
}

TEST_F(ParameterCommandsTest, SavingHandsTheListToThePlugIn) {
    commands.run(32815);
    // Counted at the rig's protocol plug-in, not in FakeParameterCalls, which takes the CSV
    // export.
    EXPECT_EQ(rig.protocolPlugIn->exports, 1);
}

TEST(ParameterCommandsMenu, TheFiveItemsAreGreyDuringABurst) {
    // The numbers are not one unbroken range: four follow each other and 32822 stands apart. 32816
    // below lies in the gap, so a check from the lowest to the highest number would wrongly claim
    // it.
    for (const int32_t command : {32812, 32813, 32814, 32815, 32822}) {
        EXPECT_TRUE(ParameterCommands::isEnabled(command, false)) << command;
        EXPECT_FALSE(ParameterCommands::isEnabled(command, true)) << command;
    }
    EXPECT_FALSE(ParameterCommands::handles(32816));
}

} // namespace
