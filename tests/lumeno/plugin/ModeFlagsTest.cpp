/*
 * Checks how command line calls build the mode word and whom they tell about languages. Each call
 * sets its own bit in one shared word, and the group queries read that word. The running jobs pass
 * the language to the simulation first and set their bit afterwards, which a recording host makes
 * visible by noting the word at each hand-over. HTML exports also set the documentation language
 * in the settings and in the display library. The word lasts for a run, so tables with several
 * cases open a new run for each.
 */
#include "lumeno/plugin/ModeFlags.h"

#include "fundel/Fundel.h"
#include "interfaces/PagoraHtml.h"
#include "interfaces/PlugInModes.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every hand-over of a documentation language to the simulation together with the mode word
// at the moment it happened.
class LanguageRecorder : public TestHost {
public:
    // Holds a reference, so the vector has to outlive the host.
    explicit LanguageRecorder(std::vector<std::string>& calls) : calls_(calls) {}
    void setSimulationDocumentationLanguage(int16_t number) override { calls_.push_back(say("sim", number)); }

private:
    // Reads the mode word during the hand-over itself. "sim 2 at 0" therefore means that language
    // 2 was passed while no bit was set yet.
    static std::string say(const char* who, int16_t n) {
        return std::string(who) + " " + std::to_string(n) + " at " + std::to_string(modeFlags());
    }

    std::vector<std::string>& calls_;
};

// The display library writes dates German ("03.05.2024") in documentation language 1 only.
bool germanDocumentationDate() {
    std::string date;
    html_getDateText(date);
    return date.size() == 10 && date[2] == '.';
}

class ModeFlagsTest : public RunTest {
protected:
    std::vector<std::string> calls;
};

TEST_F(ModeFlagsTest, CommandLineJobsBuildTheirWord) {
    struct Case {
        const char* job;
        std::vector<std::function<void()>> calls;
        uint16_t word;
    };
    // Each word is the union of its calls' bits. For /SIM these are 0x40 for the import, 0x01 for
    // the visualisation and 0x80 for the simulation, together 0x0C1. The last case shows that a
    // repeated call changes nothing, as the bits are not added up. The HTML calls take a language
    // and therefore need a lambda.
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
        // Bits only accumulate within these cases, so each one needs a run that starts with an
        // empty word.
        const CaseRun caseRun(lineSink);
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
    // A word counts as exporting through 0x02, 0x04, 0x10 or 0x200. The bits 0x08 and 0x20 in
    // 0x068 do not make it one, nor does 0x40 make it a running one. Simulating shows for 0x0C1
    // and 0x141, which have 0x01 together with 0x80 or 0x100.
    const Case cases[] = {
        {0x000, false, false, false}, {0x041, false, true, false},  {0x0C1, false, true, true},
        {0x141, false, true, true},   {0x044, true, false, false},  {0x042, true, false, false},
        {0x240, true, false, false},  {0x050, true, false, false},  {0x068, false, false, false},
        {0x400, false, false, false}, {0x800, false, false, false}, {0x840, false, false, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        setModeFlag(c.word);
        EXPECT_EQ(isExportMode(), c.exporting) << std::hex << c.word;
        EXPECT_EQ(isRunningMode(), c.running) << std::hex << c.word;
        EXPECT_EQ(isSimulationMode(), c.simulating) << std::hex << c.word;
    }
}

TEST_F(ModeFlagsTest, RunningJobsTellTheSimulationTheLanguageBeforeTheirBit) {
    const LanguageRecorder host(calls);
    // Without a setting the visualisation language is 2, which is what the first hand-over
    // carries.
    piCmdVISUALIZE();
    languageSettings()->setVisLanguageByCode("FR");
    piCmdSIMULATE();
    piCmdNOEMB();
    // The language's own change tells the simulation too, through the same host.
    EXPECT_EQ(calls, (std::vector<std::string>{"sim 2 at 0", "sim 3 at 1", "sim 3 at 1", "sim 3 at 129"}));
    EXPECT_EQ(modeFlags(), 0x181);
}

TEST_F(ModeFlagsTest, DocumentationExportsSetTheDocumentationLanguage) {
    struct Case {
        const char* language;
        bool quick;
        int16_t dokuLanguage;
        std::vector<std::string> calls;
        uint16_t word;
    };
    // A named language reaches the settings in both kinds of export, but the quick one does not
    // tell the simulation. The s of ITs is dropped, giving 4. An empty or null name leaves the
    // language at the 1 set before each case and tells nobody.
    const Case cases[] = {
        {"UK", false, 2, {"sim 2 at 0"}, 0x002},
        {"DE", true, 1, {}, 0x200},
        {"ITs", false, 4, {"sim 4 at 0"}, 0x002},
        {"", false, 1, {}, 0x002},
        {"", true, 1, {}, 0x200},
        {nullptr, false, 1, {}, 0x002},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        systemSettings().setDokuLanguage(1);
        calls.clear();
        const LanguageRecorder host(calls);
        // A language the export does not name, so that the hand-over shows.
        html_setDokuLang(2);
        if (c.quick) {
            piCmdEXPORTQHTML(c.language);
        } else {
            piCmdEXPORTHTML(c.language);
        }
        const std::string name = std::string(c.language ? c.language : "null") + (c.quick ? " quick" : "");
        EXPECT_EQ(calls, c.calls) << name;
        // The date turns German only if the export itself passed 1 on. With an empty or null name
        // the settings hold 1 too, yet the library stays at 2.
        EXPECT_EQ(germanDocumentationDate(), c.language && *c.language && c.dokuLanguage == 1) << name;
        EXPECT_EQ(systemSettings().getDokuLanguage(), c.dokuLanguage) << name;
        EXPECT_EQ(modeFlags(), c.word) << name;
    }
    EXPECT_EQ(errHandler().getErrorCount(), 0);
}

TEST_F(ModeFlagsTest, UnknownDocumentationLanguageIsReportedAndBecomesZero) {
    const LanguageRecorder host(calls);
    piCmdEXPORTHTML("XX");
    // An unknown code does not stop the job. Zero goes into the settings and to the simulation,
    // one error is counted, and the export bit is set all the same.
    EXPECT_EQ(systemSettings().getDokuLanguage(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"sim 0 at 0"}));
    EXPECT_FALSE(germanDocumentationDate());
    EXPECT_EQ(errHandler().getErrorCount(), 1);
    EXPECT_NE(dir.read("Common.log").find("Unbekannte Sprache: XX\r\n"), std::string::npos);
    EXPECT_EQ(modeFlags(), 0x002);
}

// The documentation library hears the language without a main program; a run that does not simulate
// has no simulation to tell. The jobs set their bits and the settings' documentation language.
TEST_F(ModeFlagsTest, JobsWithoutAHostSetTheirBitsAndTellTheDocumentationLibrary) {
    piCmdVISUALIZE();
    piCmdEXPORTHTML("DE");
    EXPECT_TRUE(germanDocumentationDate());
    piCmdEXPORTHTML("UK");
    piCmdEXPORTQHTML("FR");
    EXPECT_FALSE(germanDocumentationDate());
    // The last export decides the language, here FR with 3, while the bits of all jobs stay:
    // 0x001, 0x002 and 0x200 make 0x203.
    EXPECT_EQ(systemSettings().getDokuLanguage(), 3);
    EXPECT_EQ(modeFlags(), 0x203);
    EXPECT_TRUE(lineSink->toolLines.empty());
    EXPECT_EQ(errHandler().getErrorCount(), 0);
}

TEST_F(ModeFlagsTest, CommandPathIsKeptWholeAndReplaced) {
    EXPECT_EQ(commandPath(), "");
    // A path well over 150 characters shows that nothing is cut. The shorter one after it must
    // leave no rest of the long one behind.
    const std::string longPath = "/home/user/" + std::string(150, 'p') + "/Projekt";
    piSetCmdPath(longPath.c_str());
    EXPECT_EQ(commandPath(), longPath);
    piSetCmdPath("nopath");
    EXPECT_EQ(commandPath(), "nopath");
    // Null is allowed and clears the path. None of these calls touches the mode word.
    piSetCmdPath(nullptr);
    EXPECT_EQ(commandPath(), "");
    EXPECT_EQ(modeFlags(), 0);
}

} // namespace
