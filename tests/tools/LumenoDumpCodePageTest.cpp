// Characters of the code page's upper range (0x80 to 0x9F) have code points above U+00FF: a text
// that loses them on its way to a narrow string shows another character, so every view of the
// dump must print and draw them as the model gives them.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string dumpProgram = TEST_BIN_DIR "/lumeno-dump";

// € ‚ „ … ™ Œ š ž Ÿ, in UTF-8.
const std::string specials = "\u20AC\u201A\u201E\u2026\u2122\u0152\u0161\u017E\u0178";
// The same characters cut to their low bytes, as a truncating narrowing showed them, written for
// an XML attribute; the control characters of ‚ and „ (0x1A, 0x1E) cannot stand in XML and are left out.
const std::string lowBytes = "\u00AC&amp;&quot;Ra~x";
// Windows-1252 bytes of the same characters.
const std::string codePageBytes = "\x80\x82\x84\x85\x99\x8C\x9A\x9E\x9F";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A project whose unit, descriptions, selection texts, string standard value and surface text all
// hold `text` ("@" in the template), written in the declared encoding as the importer reads it.
void writeProject(const TempFolder& dir, const std::string& text, const std::string& encoding) {
    const std::string model = R"(<?xml version="1.0" encoding="ENCODING"?>
<MODEL>
  <DEVICEDEF>
    <ENUM DID="10" ID="TPrice" Digits="7" Dez="2" Unit="@/m³" Low="0" High="9999" Alarm1="0 9999" Alarm2="0 9999"/>
    <EBIN DID="11" ID="TMark" NumSel="2">
      <EB_ENTRY SelTxt="@" DescTxt="@" Define="FIRST"/>
      <EB_ENTRY SelTxt="x@" DescTxt="x@" Define="SECOND"/>
    </EBIN>
    <ESTR DID="12" ID="TNote" MaxChar="20"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL ID="System" Info="Preise">
      <ELEMENT DID="20" Name="Price" ID="TPrice" AssignType="PAR" FormatString="SV=0.25" Desc="@"/>
      <ELEMENT DID="21" Name="Mark" ID="TMark" AssignType="PAR" FormatString="SV=1" Desc="@"/>
      <ELEMENT DID="22" Name="Note" ID="TNote" AssignType="PAR" FormatString="SV=@" Desc="@"/>
      <SURFACE_VIS DID="30" Nr="1" BKCOL="FFFFFF">
        <TEXT DID="300" PosX="10" PosY="-10" Text="@" FontSize="20" Color="BLACK" ColorBk="NON"/>
        <ELEM DID="301" Name="Price" Darstellungsart="VNText1" xpos="10" ypos="-70" Option="MD=6"/>
        <ELEM DID="302" Name="Mark" Darstellungsart="VNText1" xpos="10" ypos="-110"/>
      </SURFACE_VIS>
    </MODUL>
  </MODULDEF>
</MODEL>
)";
    std::string xml = replaceAll(replaceAll(model, "ENCODING", encoding), "@", text);
    if (encoding == "windows-1252") {
        xml = replaceAll(replaceAll(xml, specials, codePageBytes), "m\u00B3", "m\xB3");
    }
    dir.write("modul.xml", xml);
    dir.write("statmach.txt", "###1 template\r\n");
}

struct Dump {
    int exitCode = -1;
    std::vector<std::string> lines;
};

Dump runDump(const TempFolder& dir, const std::string& switches) {
    const std::string command = dumpProgram + " --project '" + dir.path().string() + "' " + switches + " >'" +
                                (dir / "dump.out").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    Dump dump;
    dump.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(dir.read("dump.out"));
    for (std::string line; std::getline(out, line);) {
        dump.lines.push_back(line);
    }
    return dump;
}

std::string lineStartingWith(const Dump& dump, const std::string& start) {
    for (const std::string& line : dump.lines) {
        if (line.starts_with(start)) {
            return line;
        }
    }
    return "(no line " + start + ")";
}

TEST(LumenoDumpCodePage, UpperRangeCharactersKeepTheirMeaningInEveryView) {
    const std::string s = specials;
    struct Case {
        const char* view;
        const char* lineStart;
        std::string expected;
    };
    const Case cases[] = {
        // The unit in the value text and in the range text.
        {"--numeric", "System.Price\t",
         "System.Price\t   0.25 " + s + "/m\u00B3\t   0.00 ... 9999.00 " + s + "/m\u00B3\t3"},
        // A selection text of a binary element; an 8-bit string's C initialiser holds the code
        // page's bytes of the standard value.
        {"--values", "System.Mark\t", "System.Mark\tEBin\tx" + s + "\tx" + s + "\t{(unsigned char)1, }"},
        {"--values", "System.Note\t",
         "{(QL_char)128, (QL_char)130, (QL_char)132, (QL_char)133, (QL_char)153, (QL_char)140, (QL_char)154, "
         "(QL_char)158, (QL_char)159, (QL_char)0}"},
        // The elements' descriptions.
        {"--elements", "Root.Price\t", "\tdesc=" + s + "\t"},
        {"--elements", "Root.Note\t", "\tdesc=" + s + "\t"},
    };
    for (const char* encoding : {"UTF-8", "windows-1252"}) {
        const TempFolder dir;
        writeProject(dir, specials, encoding);
        for (const Case& c : cases) {
            const Dump dump = runDump(dir, c.view);
            EXPECT_EQ(dump.exitCode, 0) << encoding << " " << c.view;
            const std::string line = lineStartingWith(dump, c.lineStart);
            EXPECT_NE(line.find(c.expected), std::string::npos)
                << encoding << " " << c.view << ": " << line << "\nexpected within: " << c.expected;
        }
    }
}

// The surface draws the characters themselves: as the same project written in the code page
// draws them, and neither as question marks nor as the characters of their low bytes.
TEST(LumenoDumpCodePage, TheSurfaceDrawsUpperRangeCharacters) {
    struct Case {
        const char* what;
        std::string text;
        const char* encoding;
        bool sameAsUtf8;
    };
    const Case cases[] = {
        {"the same characters in the code page", specials, "windows-1252", true},
        {"question marks", std::string(9, '?'), "UTF-8", false},
        {"the low bytes", lowBytes, "UTF-8", false},
    };
    const auto render = [](const std::string& text, const std::string& encoding) {
        const TempFolder dir;
        writeProject(dir, text, encoding);
        const Dump dump = runDump(dir, "--render 1 --size 300x140 --png '" + (dir / "out.png").string() + "'");
        EXPECT_EQ(dump.exitCode, 0) << encoding;
        return dir.read("out.png");
    };
    const std::string drawn = render(specials, "UTF-8");
    ASSERT_FALSE(drawn.empty());
    for (const Case& c : cases) {
        const std::string other = render(c.text, c.encoding);
        ASSERT_FALSE(other.empty()) << c.what;
        EXPECT_EQ(other == drawn, c.sameAsUtf8) << c.what;
    }
}

} // namespace
