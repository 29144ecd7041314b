// memio.dok, the memory map of a target, gives on each line the bytes of the element's own member:
// what gcc gives the member in its image (all entries of an array), and in the IO memory 2 bytes
// for an analog value and 4 for a counter or a timer.

#include "support/StructListCheck.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// `text` inserted into the model in front of `anchor`, which the model must hold.
void insertBefore(const TempFolder& project, const std::string& anchor, const std::string& text) {
    std::string model = project.read("modul.xml");
    const std::size_t at = model.find(anchor);
    ASSERT_NE(at, std::string::npos) << anchor;
    model.insert(at, text);
    project.write("modul.xml", model);
}

// One listing line: the section, the member's name and the length column.
struct Line {
    std::string section;
    std::string name;
    std::string length;
};

std::vector<Line> listingLines(const std::string& memio) {
    std::vector<Line> lines;
    std::istringstream in(memio);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        if (fields.size() >= 2 && fields[1] == "Element") {
            section = fields[0];
        } else if (fields.size() >= 5 && fields[0].empty()) {
            lines.push_back({section, fields[1], fields[4]});
        }
    }
    return lines;
}

TEST(CompileTruth, TheMemoryMapGivesEachMemberItsOwnSize) {
    const TempFolder project;
    fs::copy_file(std::string(FIXTURES_DIR) + "/base-instance/modul.xml", project / "modul.xml");
    // The pumps get a counter, a timer and an analog output, the root an array of three bytes.
    insertBefore(project, "<FUNCTION DID=\"27\"",
                 "<ELEMENT DID=\"50\" Name=\"Cycles\" ID=\"TCount\" AssignType=\"CNT\" "
                 "AssignString=\"CTR4,0,1,1,0,1000,0\"/>\n      "
                 "<ELEMENT DID=\"51\" Name=\"Delay\" ID=\"TCount\" AssignType=\"TI\" AssignString=\"CTR5,0,UP,0.5\"/>\n"
                 "      <ELEMENT DID=\"52\" Name=\"Drive\" ID=\"TLevel\" AssignType=\"AO\" "
                 "AssignString=\"CTR1,0,0,1,0,100\" FormatString=\"SV=0\"/>\n      ");
    insertBefore(project, "<SUBMODUL DID=\"14\"",
                 "<ELEMENT DID=\"53\" Name=\"Levels\" ID=\"TLevel\" AssignType=\"PAR\" Array=\"3\" "
                 "FormatString=\"SV={1, 2, 3}\"/>\n      ");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const structlistcheck::Layout layout = structlistcheck::compiledLayout(out.path());
    const std::map<std::string, std::string> images = {
        {"Flags:", "FLAG"}, {"Parameter:", "PARAM"}, {"Processdaten:", "QL_PROC"}, {"Systemparameter:", "SYSTEM"}};
    // The IO values of the pumps, by the element's name.
    const std::map<std::string, std::string> ioSizes = {{"Temp", "2"}, {"Drive", "2"}, {"Cycles", "4"}, {"Delay", "4"}};
    std::map<std::string, int> checked;
    for (const Line& line : listingLines(out.read("memio.dok"))) {
        SCOPED_TRACE(line.section + " " + line.name);
        if (line.length.starts_with("Bit ")) {
            continue;
        }
        if (line.section == "IOs:") {
            const std::string element = line.name.substr(line.name.rfind('_') + 1);
            ASSERT_TRUE(ioSizes.contains(element));
            EXPECT_EQ(line.length, ioSizes.at(element));
            ++checked[element];
            continue;
        }
        ASSERT_TRUE(images.contains(line.section));
        const std::string image = images.at(line.section);
        ASSERT_TRUE(layout.members.contains(image));
        bool found = false;
        for (const structlistcheck::ImageMember& member : layout.members.at(image)) {
            if (member.name == line.name) {
                EXPECT_EQ(line.length, std::to_string(member.size));
                found = true;
            }
        }
        EXPECT_TRUE(found);
        ++checked[line.name];
    }
    // Both pumps' IO values, and the members of every width.
    for (const auto& [element, size] : ioSizes) {
        EXPECT_EQ(checked[element], 2) << element;
    }
    for (const char* member : {"Feed_Speed", "Runtime", "Total", "Levels", "Feed_Run", "size"}) {
        EXPECT_GE(checked[member], 1) << member;
    }
}

} // namespace
