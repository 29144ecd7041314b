/*
 * Runs the dump tool on a temporary copy of the sample project and checks the text it prints for
 * the --icons, --action-records and --run-actions views. Each test fills a TempFolder through
 * copySampleAdding, which can splice extra XML into the model, and then gets the output as lines
 * from dumpLines, so the copy must come before the dump. In the two action views a heading is
 * followed by lines indented by two blanks: section cuts out one such block, and labels,
 * blockIndex and linkOf take its lines apart.
 */
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A copy of the sample project, so that the run's log stays out of the source tree; `addition` goes
// in front of the root definition's surface 113.
void copySampleAdding(const TempFolder& folder, const std::string& addition = {}) {
    const std::filesystem::path sample = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo";
    for (const char* name : {"config.ini", "statmach.txt"}) {
        std::filesystem::copy_file(sample / name, folder / name);
    }
    // Without a recursive option this takes the files directly in bmp but not the contents of
    // folders below it.
    std::filesystem::copy(sample / "bmp", folder / "bmp");
    std::ifstream in(sample / "modul.xml", std::ios::binary);
    std::string model{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!addition.empty()) {
        // The marker is matched as plain text, so its spelling and attribute order in the sample's
        // modul.xml matter. If it is absent the addition goes to the very start, because inserting
        // at npos would throw.
        const std::size_t at = model.find("<SURFACE_VIS DID=\"113\"");
        model.insert(at == std::string::npos ? 0 : at, addition);
    }
    // Written even without an addition, since the copy loop above leaves modul.xml out.
    folder.write("modul.xml", model);
}

// A final newline adds no empty last entry, and empty text gives an empty list.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Compares whole lines, so a line with extra text before or after the expected one does not count.
bool holdsLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The indented lines under `heading`, up to the next heading.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading) {
    std::vector<std::string> body;
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) {
        // A missing heading gives one entry instead of an empty list, so a failed comparison names
        // the heading and back() on the result stays valid.
        return {heading + " missing"};
    }
    // An empty line ends the block as well as a heading does, and only two blanks are cut, so
    // deeper indentation stays in the text.
    for (++at; at != lines.end() && at->starts_with("  "); ++at) {
        body.push_back(at->substr(2));
    }
    return body;
}

// The first word of each line.
std::vector<std::string> labels(const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        // In a line without a blank, find gives npos and substr returns the whole line.
        words.push_back(line.substr(0, line.find(' ')));
    }
    return words;
}

std::vector<std::string> dumpLines(const TempFolder& project, const std::string& view) {
    const Outcome outcome = runDump(project.path(), {view});
    // A failed run is reported with the tool's error text but does not stop the test; the caller
    // still gets whatever was printed.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return linesOf(outcome.out);
}

TEST(LumenoDumpIcons, EachIconOfTheSampleSaysWhatItShows) {
    const TempFolder project;
    copySampleAdding(project);
    const std::vector<std::string> lines = dumpLines(project, "--icons");
    for (const char* expected : {
             "Root.Tank/ICON:0 surface objects=2",
             "Root.Pump.Motor/SIGICON:0 surface objects=1",
             "Root/110 12 name=Tank module=Root.Tank objects=2 shows=ICON:0 offset=(20,-20) zoom=100 label=(0,-60) "
             "level=2",
             "Root/110 14 name=Tank module=Root.Tank objects=1 shows=0 offset=(100,-20) zoom=100 size=30x40",
             "Root/110 22 display=0 name=Bedien at=(160,-10) size=128x64 zoom=1",
             "Root/CTR:111 14 name=Tank module=Root.Tank objects=1 shows=0 offset=(0,0) zoom=100 size=30x40",
             "Root.Pump2/SIGNAL:Flow 25 name=Motor module=Root.Pump2.Motor objects=1 shows=SIGICON:0 "
             "offset=(100,-20) zoom=100",
         }) {
        EXPECT_TRUE(holdsLine(lines, expected)) << expected;
    }
}

TEST(LumenoDumpActionRecords, EachRecordIsNamedByTheActionThatWroteItLastActionFirst) {
    const TempFolder project;
    copySampleAdding(project);
    const std::vector<std::string> lines = dumpLines(project, "--action-records");
    struct Case {
        std::string heading;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"chain Root/CTR:112 1121 17 AKEY", {"PSWD_CLR", "CLOSE", "OPEN", "PASSWORD", "record", "C", "M"}},
        {"chain Root/CTR:112 1120 17 AKEY", {"GOTOPAGE", "AEDIT", "DEC", "ASKOK", "record", "C"}},
        {"chain Root/CTR:109 - 27 TOUCHKEY", {"record", "C"}},
        {"chain Root/CTR:107 1077 26 ACOND", {"RES", "record", "C"}},
        {"chain Root/CTR:108 1082 29 CARD", {"record", "C"}},
    };
    for (const Case& c : cases) {
        // A missing chain fails here too: the entry section returns for it has the label "chain",
        // which no case lists.
        EXPECT_EQ(labels(section(lines, c.heading)), c.labels) << c.heading;
    }
    EXPECT_EQ(section(lines, "chain Root/CTR:112 1121 17 AKEY").back(),
              "M (struct S_Modul QL_MROM *)&Root,// ActionOpen");
}

TEST(LumenoDumpActionRecords, AProcedureCallShowsTheDoAcnProcCaseItAdded) {
    const TempFolder project;
    copySampleAdding(project, R"xml(<SURFACE_CTR DID="121" Nr="121">
        <AKEY DID="1210" key="F8">
          <ACN_PROC DID="12100" Proc="go()" Desc="Los"/>
          <SET DID="12101" ID="pump"/>
        </AKEY>
      </SURFACE_CTR>
      )xml");
    // section copies the strings it returns, so the list from dumpLines may be destroyed at the
    // end of this statement.
    const std::vector<std::string> chain =
        section(dumpLines(project, "--action-records"), "chain Root/CTR:121 1210 17 AKEY");
    // SET comes after ACN_PROC in the XML above but first here, because a chain lists its last
    // action first.
    EXPECT_EQ(labels(chain), (std::vector<std::string>{"SET", "ACN_PROC", "record", "C", "P", "P", "P"}));
    const auto caseLine = std::find_if(chain.begin(), chain.end(),
                                       [](const std::string& line) { return line.starts_with("P case 0 : return"); });
    // Must stop the test, since the next check dereferences the iterator.
    ASSERT_NE(caseLine, chain.end());
    EXPECT_TRUE(caseLine->ends_with("go();")) << *caseLine;
}

// A record's index as the line gives it ("<label> <index>: <hex>").
int blockIndex(const std::string& line) {
    const std::size_t blank = line.find(' ');
    // For "SET 318: 3e01" the blank is at 3 and the colon at 7, so three characters from position
    // 4 give 318. Text that is not a number makes stoi throw.
    return std::stoi(line.substr(blank + 1, line.find(':') - blank - 1));
}

// The sample's controller links are 16 bits wide, low byte first.
int linkOf(const std::string& line) {
    const std::string hex = line.substr(line.find(": ") + 2);
    // Swaps the first two bytes: "3e01" becomes "013e", which is 318. Digits after the first four
    // are ignored.
    return std::stoi(hex.substr(2, 2) + hex.substr(0, 2), nullptr, 16);
}

TEST(LumenoDumpActionRecords, ActionRecordsLinkToTheOneBeforeAndTheCLineNamesTheObjectsRecord) {
    const TempFolder project;
    copySampleAdding(project);
    const std::vector<std::string> lines = dumpLines(project, "--action-records");
    int chains = 0;
    for (const std::string& heading : lines) {
        if (!heading.starts_with("chain ")) {
            continue;
        }
        ++chains;
        // The first action line of a chain must link to 0, and each later one to the index on the
        // action line before it: with indexes 300 and 310 the links are 0 and 300.
        int previous = 0;
        int record = -1;
        for (const std::string& line : section(lines, heading)) {
            const std::string label = line.substr(0, line.find(' '));
            if (label == "record") {
                record = blockIndex(line);
            } else if (label == "C") {
                // The C line must end an argument list with the index of the record line above it,
                // such as ", 318)". If no record line came first, record is still -1 and the check
                // looks for ", -1)".
                EXPECT_NE(line.find(", " + std::to_string(record) + ")"), std::string::npos) << heading << ": " << line;
            } else if (label != "data" && label != "M" && label != "P") {
                EXPECT_EQ(linkOf(line), previous) << heading << ": " << line;
                previous = blockIndex(line);
            }
        }
        EXPECT_GE(record, 0) << heading;
    }
    // Keeps the test from passing on output with few or no chains, where the loop would check
    // little or nothing.
    EXPECT_GE(chains, 13);
}

TEST(LumenoDumpActionRecords, GlobalKeyRowsNameTheKeyObjectAsItsCLineDoes) {
    const TempFolder project;
    copySampleAdding(project);
    const std::vector<std::string> lines = dumpLines(project, "--action-records");
    EXPECT_TRUE(holdsLine(lines, "key {(struct S_Modul QL_MROM *)&Root, 5000, 0, NULL, 1},"));
    const std::vector<std::string> global = section(lines, "chain Root/CTR:109 1054 17 AKEYGLOBAL");
    // Stops the test unless the chain has exactly these three lines, which also makes back() the C
    // line.
    ASSERT_EQ(labels(global), (std::vector<std::string>{"CALLSURFACE", "record", "C"}));
    const std::string cLine = global.back();
    const std::size_t name = cLine.find("Root_");
    ASSERT_NE(name, std::string::npos);
    // Takes the name from "Root_" up to the next blank and puts the address sign in front, as the
    // key row writes it.
    const std::string cName = "&" + cLine.substr(name, cLine.find(' ', name) - name);
    EXPECT_TRUE(holdsLine(lines, "key {(struct S_Modul QL_MROM *)&Root, 109, 318, " + cName + ", 1},")) << cName;
}

TEST(LumenoDumpRunActions, TheSampleViewOpensIsClickedAndClosesInThatOrder) {
    const TempFolder project;
    copySampleAdding(project);
    const std::vector<std::string> lines = dumpLines(project, "--run-actions");
    const std::vector<std::string> expected{
        "Root/101 open",
        "  PUT Root.level num 25 -> 25",
        "Root/101 click 373 at=(400,-60)",
        "  SET Root.pump bin 0 -> 1",
        "Root/101 close",
        "  RES Root.pump bin 1 -> 0",
    };
    // Looks for the six lines as one unbroken run, so a line in between or a changed order fails,
    // which separate holdsLine checks would miss.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
}

TEST(LumenoDumpRunActions, OnlyElementChangesAreCarriedOutAndTheOthersAreDescribed) {
    const TempFolder project;
    copySampleAdding(project, R"(<SURFACE_VIS DID="120" Nr="120">
        <AICON DID="1200" posx="10" posy="-10" key="F9">
          <COPY DID="12000" Src="Tank.Level" Dst="level"/>
          <INC DID="12001" ID="mode"/>
          <DEC DID="12002" ID="level"/>
          <USERFUNC DID="12003" FuncNr="259"/>
          <PSWD_CLR DID="12004"/>
          <ASKOK DID="12005" DISTANCE="10" TYPE="2"/>
          <CLOSE DID="12006"/>
          <SET DID="12007" ID="~Pressure"/>
        </AICON>
      </SURFACE_VIS>
      )");
    const std::vector<std::string> lines = dumpLines(project, "--run-actions");
    // Actions run in XML order and each sees the values left by those before: COPY raises level
    // from 25 to 50, so DEC goes from 50 to 49. CLOSE is only described, and the SET after it is
    // still carried out.
    EXPECT_EQ(section(lines, "Root/120 click 1200 at=(10,-10)"),
              (std::vector<std::string>{
                  "COPY Root.level num 25 -> 50 from Root.Tank.Level",
                  "INC Root.mode num 0 -> 1",
                  "DEC Root.level num 50 -> 49",
                  "USERFUNC asks the main program for mode 3",
                  "PSWD_CLR tells the operator and drops the access level to 0",
                  "ASKOK tells the operator (10,2) and goes on without an answer",
                  "CLOSE closes the view",
                  "SET Root.Tank.Pressure num novalue -> 1",
              }));
}

} // namespace
