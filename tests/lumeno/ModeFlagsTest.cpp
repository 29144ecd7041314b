/*
 * Checks how the command-line jobs build up the shared 16-bit mode word and when they pass a
 * language on. Each piCmd function adds its bit, and some first call functions held in the global
 * ModeLanguageLinks. The tests put recording functions there, which note the mode word at the
 * moment of the call, so the order of hand-over and bit can be seen. Word and links outlive a
 * test, so the fixture puts both back.
 */
#include "lumeno/plugin/ModeFlags.h"
#include "interfaces/PlugInModes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ModeFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModeFlagsForTests();
        saved = modeLanguageLinks();
    }
    void TearDown() override {
        // The recording functions hold a pointer to this fixture. Left in place, they would be
        // called by a later test after the fixture is gone.
        modeLanguageLinks() = saved;
        resetModeFlagsForTests();
    }

    // Records every hand-over together with the mode word at the moment it happened.
    void recordLinks(uint16_t visLanguage) {
        ModeLanguageLinks& links = modeLanguageLinks();
        links.visLanguage = [visLanguage] { return visLanguage; };
        links.languageNumber = [](const std::string& code) -> uint16_t {
            // Unknown codes give 0, which lets a test tell an unknown language from a hand-over
            // that did not happen.
            return code == "UK" ? 2 : code == "DE" ? 1 : 0;
        };
        links.setDokuLanguage = [this](uint16_t n) { calls.push_back(say("doku", n)); };
        links.htmlSetDokuLang = [this](uint16_t n) { calls.push_back(say("html", n)); };
        links.simSetDokuLang = [this](uint16_t n) { calls.push_back(say("sim", n)); };
    }
    static std::string say(const char* who, uint16_t n) {
        // The word is read while the call runs and printed in decimal, so 0x081 appears as 129.
        return std::string(who) + " " + std::to_string(n) + " at " + std::to_string(modeFlags());
    }

    ModeLanguageLinks saved;
    std::vector<std::string> calls;
};

TEST_F(ModeFlagsTest, CommandLineJobsBuildTheirWord) {
    struct Case {
        const char* job;
        std::vector<std::function<void()>> calls;
        uint16_t word;
    };
    // The words are the bits of the calls put together: import gives 0x040 and visualize 0x001, so
    // /VIS is 0x041; simulate adds 0x080 and makes it 0x0C1. The last case shows that a repeated
    // call leaves the word as it is, which adding the values would not.
    const Case cases[] = {
        {"/VIS", {piCmdIMPORTXML, piCmdVISUALIZE}, 0x041},
        {"/SIM", {piCmdIMPORTXML, piCmdVISUALIZE, piCmdSIMULATE}, 0x0C1},
        {"/PCAPPL", {piCmdIMPORTXML, piCmdVISUALIZE, piCmdNOEMB}, 0x141},
        {"/EXPCTR", {piCmdIMPORTXML, piCmdEXPORTCTR}, 0x044},
        {"/EXPCTR /NO_STATUS", {piCmdIMPORTXML, piCmdEXPORTCTR, piCmdNOSTATUS}, 0x844},
        {"/EXPHTML", {piCmdIMPORTXML, [] { piCmdEXPORTHTML(""); }}, 0x042},
        {"/EXPQHTML", {piCmdIMPORTXML, [] { piCmdEXPORTQHTML(""); }}, 0x240},
        {"/EXPJAVA /EXPJPG", {piCmdIMPORTXML, piCmdEXPORTJAVA, piCmdEXPORTJPG}, 0x068},
        {"/VIS /EXPXML /REC_FILE=", {piCmdIMPORTXML, piCmdVISUALIZE, piCmdEXPORTXML, piCmdREC_FILE}, 0x451},
        {"every call twice", {piCmdIMPORTXML, piCmdIMPORTXML, piCmdVISUALIZE, piCmdVISUALIZE}, 0x041},
    };
    for (const Case& c : cases) {
        resetModeFlagsForTests();
        for (const auto& call : c.calls) {
            call();
        }
        EXPECT_EQ(modeFlags(), c.word) << c.job;
    }
}

TEST_F(ModeFlagsTest, ModeGroups) {
    struct Case {
        uint16_t word;
        bool exporting;
        bool running;
        bool simulating;
    };
    // Being an export is not a matter of the job's name: 0x068, the word of /EXPJAVA /EXPJPG
    // above, falls in none of the groups. Simulating holds for 0x0C1 and also for 0x141, the word
    // of the job with piCmdNOEMB. The import bit 0x040 decides nothing, as 0x840 shows.
    const Case cases[] = {
        {0x000, false, false, false}, {0x041, false, true, false},  {0x0C1, false, true, true},
        {0x141, false, true, true},   {0x044, true, false, false},  {0x042, true, false, false},
        {0x240, true, false, false},  {0x050, true, false, false},  {0x068, false, false, false},
        {0x400, false, false, false}, {0x800, false, false, false}, {0x840, false, false, false},
    };
    for (const Case& c : cases) {
        resetModeFlagsForTests();
        // Whole words with several bits are set at once. Bits are only added, so the reset before
        // it is needed to drop those of the previous case.
        setModeFlag(c.word);
        EXPECT_EQ(isExportMode(), c.exporting) << std::hex << c.word;
        EXPECT_EQ(isRunningMode(), c.running) << std::hex << c.word;
        EXPECT_EQ(isSimulationMode(), c.simulating) << std::hex << c.word;
    }
}

TEST_F(ModeFlagsTest, RunningJobsTellTheSimulationTheLanguageBeforeTheirBit) {
    recordLinks(5);
    piCmdVISUALIZE();
    piCmdSIMULATE();
    piCmdNOEMB();
    // Each hand-over sees the word without the bit of its own job: 0, then 1, then 0x001 + 0x080 =
    // 129. The bit 0x100 of the third job appears only in the final word 0x181.
    EXPECT_EQ(calls, (std::vector<std::string>{"sim 5 at 0", "sim 5 at 1", "sim 5 at 129"}));
    EXPECT_EQ(modeFlags(), 0x181);
}

TEST_F(ModeFlagsTest, DocumentationExportsSetTheDocumentationLanguage) {
    struct Case {
        const char* language;
        bool quick;
        std::vector<std::string> calls;
        uint16_t word;
    };
    // An empty or null language skips the hand-over but still sets the bit. The unknown code XX is
    // passed on as 0. The quick export tells the documentation and HTML sides, but not the
    // simulation.
    const Case cases[] = {
        {"UK", false, {"doku 2 at 0", "html 2 at 0", "sim 2 at 0"}, 0x002},
        {"DE", true, {"doku 1 at 0", "html 1 at 0"}, 0x200},
        {"XX", false, {"doku 0 at 0", "html 0 at 0", "sim 0 at 0"}, 0x002},
        {"", false, {}, 0x002},
        {"", true, {}, 0x200},
        {nullptr, false, {}, 0x002},
    };
    for (const Case& c : cases) {
        resetModeFlagsForTests();
        calls.clear();
        // The visualization language is 7, a number no case expects, so a job that used it in
        // place of its argument would be noticed.
        recordLinks(7);
        if (c.quick) {
            piCmdEXPORTQHTML(c.language);
        } else {
            piCmdEXPORTHTML(c.language);
        }
        EXPECT_EQ(calls, c.calls) << (c.language ? c.language : "null") << (c.quick ? " quick" : "");
        EXPECT_EQ(modeFlags(), c.word);
    }
}

TEST_F(ModeFlagsTest, JobsWithoutLinksOnlySetTheirBits) {
    // With no functions linked, the jobs have nobody to tell and must still set their bits: 0x001,
    // 0x002 and 0x200 make 0x203.
    modeLanguageLinks() = ModeLanguageLinks{};
    piCmdVISUALIZE();
    piCmdEXPORTHTML("UK");
    piCmdEXPORTQHTML("UK");
    EXPECT_EQ(modeFlags(), 0x203);
}

TEST_F(ModeFlagsTest, CommandPathIsKeptWholeAndReplaced) {
    EXPECT_EQ(commandPath(), "");
    // The path is 11 + 150 + 8 = 169 characters long, so a cut to a shorter fixed length would
    // show.
    const std::string longPath = "/home/user/" + std::string(150, 'p') + "/Projekt";
    piSetCmdPath(longPath.c_str());
    EXPECT_EQ(commandPath(), longPath);
    piSetCmdPath("nopath");
    EXPECT_EQ(commandPath(), "nopath");
    // Null is accepted and clears the path, just as a new path replaces the old one. None of these
    // calls touches the mode word.
    piSetCmdPath(nullptr);
    EXPECT_EQ(commandPath(), "");
    EXPECT_EQ(modeFlags(), 0);
}

} // namespace
