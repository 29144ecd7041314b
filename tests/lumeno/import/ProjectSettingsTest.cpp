/*
 * Exercises the plug-in's project settings against real files in the fixture's temporary folder:
 * the text file config.ini, read and written through the pi functions, and the binary
 * Windowstates.txt, which keeps a window placement with the desktop size it belongs to. The
 * config.ini tests write a file, ask for a key and compare the answer with a literal or with
 * platform::readProfileString on the same file. The window tests pass a placement through
 * encodeWindowStates or writeWindowStates and read it back into systemSettings(), where
 * windowStateLoad tells the outcome: -1 for nothing loaded, 0 for an equal desktop size, 1 for a
 * different one.
 */
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "lumeno/import/WindowStates.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include "platform/ProfileFile.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

class ProjectSettingsTest : public RunTest {};

TEST_F(ProjectSettingsTest, ReadsConfigIniOfTheProjectFolder) {
    dir.write("config.ini", "[GENERAL]\r\nPORT=3\r\nPATH=D:\\Daten\\\r\nLong=" + std::string(600, 'x') + "\r\n");
    EXPECT_EQ(piGetProjectIniString("General", "PORT", "0"), "3");
    EXPECT_EQ(piGetProjectIniString("General", "PATH", "C:\\"), "D:\\Daten\\");
    EXPECT_EQ(piGetProjectIniString("General", "Retries", "5"), "5");
    // Of the 600 characters in the file 499 come back: a longer value is cut, not refused.
    EXPECT_EQ(piGetProjectIniString("General", "Long", ""), std::string(499, 'x'));
}

TEST_F(ProjectSettingsTest, WritesKeepEveryCharacterOfTheCodePage) {
    dir.write("config.ini", "; keep me\r\n[General]\r\nPORT=3\r\n");
    // GENERAL matches the existing [General] regardless of case, so the new key is appended there
    // instead of opening a second section. The UTF-16 text is stored one byte per character:
    // U+00DC becomes DC and U+20AC becomes 80.
    piWriteProjectIniString(u"GENERAL", u"GR_SURF", u"Pumpe,\u00DCbersicht \u20AC");
    // The literal is split after \xDC because the following b is a hex digit and would otherwise
    // be read as part of the escape.
    EXPECT_EQ(piGetProjectIniString("general", "gr_surf", "NULL"), "Pumpe,\xDC"
                                                                   "bersicht \x80");
    EXPECT_EQ(dir.read("config.ini"), "; keep me\r\n[General]\r\nPORT=3\r\nGR_SURF=Pumpe,\xDC"
                                      "bersicht \x80\r\n");
}

TEST_F(ProjectSettingsTest, MissingConfigGivesDefaultsAndOneLogLine) {
    EXPECT_EQ(piGetProjectIniString("General", "VisLanguage", "-1"), "-1");
    EXPECT_EQ(piGetProjectIniString("Modem", "CallNum", "p2"), "p2");
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("config.ini"), std::string::npos);
    // Two reads have missed the file by now, but the missing file is reported once per run.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// The run keeps the file as read; whatever answers a read must be what the file holds now.
TEST_F(ProjectSettingsTest, EveryChangeOfTheFileIsSeenAtTheNextRead) {
    struct Case {
        const char* name;
        std::function<void(TempFolder&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"the program's own write", [](TempFolder&) { piWriteProjectIniString(u"General", u"PORT", u"4"); }, "4"},
        {"another file put in its place",
         [](TempFolder& folder) {
             folder.write("config.new", "[General]\r\nPORT=5\r\n");
             std::filesystem::rename(folder / "config.new", folder / "config.ini");
         },
         "5"},
        {"written over in place with its size and modification time kept",
         [](TempFolder& folder) {
             struct stat before {};
             // A failing ASSERT in here leaves only the lambda; the loop below still goes on to
             // its own checks.
             ASSERT_EQ(::stat((folder / "config.ini").c_str(), &before), 0);
             std::fstream file(folder / "config.ini", std::ios::in | std::ios::out | std::ios::binary);
             // The header and key take 16 bytes, so the write lands on the digit 3 and replaces
             // one byte, which keeps the file length.
             file.seekp(static_cast<std::streamoff>(std::string("[General]\r\nPORT=").size()));
             file.put('6');
             file.close();
             const timespec times[] = {before.st_atim, before.st_mtim};
             // With size and modification time put back, a check that compares only those two
             // would still answer 3. The file's status change time cannot be set by this call and
             // does move.
             ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "config.ini").c_str(), times, 0), 0);
         },
         "6"},
        {"removed", [](TempFolder& folder) { std::filesystem::remove(folder / "config.ini"); }, "0"},
    };
    for (const Case& c : cases) {
        dir.write("config.ini", "[General]\r\nPORT=3\r\n");
        const CaseRun caseRun(lineSink);
        // This read has to come before the change: it makes the run hold the old content, without
        // which the next read could not return a stale value.
        ASSERT_EQ(piGetProjectIniString("General", "PORT", "0"), "3") << c.name;
        c.change(dir);
        EXPECT_EQ(piGetProjectIniString("General", "PORT", "0"), c.expected) << c.name;
        // After the case that removes the file this also shows that a file which reappears is
        // picked up.
        dir.write("config.ini", "[General]\r\nPORT=7\r\n");
        EXPECT_EQ(piGetProjectIniString("General", "PORT", "0"), "7") << c.name << ", then written again";
    }
}

// The run answers from the file as read once; each answer must be the one a reading of the file
// itself gives, under the rules of names, blanks, quotes and repeated sections and keys.
TEST_F(ProjectSettingsTest, ReadsAnswerAsTheFileReadForEachKey) {
    const std::string text = "; comment\r\n"
                             "[General]\r\n"
                             "  Port = 3 \r\n"
                             "PORT=4\r\n"
                             "Path=\"C:\\x y\"\r\n"
                             "Quoted='z'\r\n"
                             "Empty=\r\n"
                             "[ Rates ]\r\n"
                             "Display=250\n"
                             "[GENERAL]\r\n"
                             "Later=1\r\n"
                             "[\xC4mter]\r\n"
                             "\xDC" "ber=\xE4\r\n"
                             "no entry line\r\n"
                             "Last=end";
    dir.write("config.ini", text);
    // The pairs vary case and blanks on purpose. E4 and C4, like FC and DC, are the small and
    // capital form of one umlaut in the code page, so folding limited to ASCII letters would miss
    // them.
    const std::pair<const char*, const char*> asked[] = {
        {"general", "port"}, {"General", "Path"},  {"General", "Quoted"}, {"General", "Empty"},
        {"rates", "DISPLAY"}, {"General", "Later"}, {"\xE4mter", "\xFC" "BER"}, {"\xC4mter", "Last"},
        {" General ", " Port "}, {"Missing", "Port"}, {"General", "Missing"},
    };
    for (const auto& [section, key] : asked) {
        // No expected values are spelled out; both ways of reading must agree. The default ends in
        // a blank so that a difference in how it is trimmed shows too.
        EXPECT_EQ(piGetProjectIniString(section, key, "default "),
                  platform::readProfileString(dir / "config.ini", section, key, "default "))
            << section << " " << key;
    }
}

// Negative numbers and numbers above 255 make sign and byte order visible in the encoded file:
// 1034 is 0x040A and must appear as 0A 04 00 00.
WindowPlacement samplePlacement() {
    WindowPlacement p;
    p.flags = 2;
    p.showCmd = 3;
    p.minPositionX = -1;
    p.minPositionY = -1;
    p.maxPositionX = -8;
    p.maxPositionY = -30;
    p.normalLeft = 10;
    p.normalTop = 20;
    p.normalRight = 1034;
    p.normalBottom = 788;
    return p;
}

TEST_F(ProjectSettingsTest, WindowStateFileBytes) {
    const std::string bytes = encodeWindowStates(1280, 1024, samplePlacement());
    // Four bytes of desktop size and 44 of placement make 48, low byte first. The explicit length
    // is needed because the text contains zero bytes; without it the string would end at the very
    // first one.
    const std::string expected("\x00\x05\x00\x04"                                 // desktop 1280 x 1024
                               "\x2C\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00" // length 44, flags, show
                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"                 // minimised at (-1, -1)
                               "\xF8\xFF\xFF\xFF\xE2\xFF\xFF\xFF"                 // maximised at (-8, -30)
                               "\x0A\x00\x00\x00\x14\x00\x00\x00"                 // normal left, top
                               "\x0A\x04\x00\x00\x14\x03\x00\x00",                // normal right, bottom
                               48);
    EXPECT_EQ(bytes, expected);
}

TEST_F(ProjectSettingsTest, WindowStatesRoundTripAndDesktopComparison) {
    EXPECT_EQ(piIsWindowPlacementLoaded(), 0);
    readWindowStates(systemSettings()); // no file yet
    EXPECT_EQ(systemSettings().windowStateLoad, -1);

    piSetDesktopSize(1280, 1024);
    const WindowPlacement placement = samplePlacement();
    piSetWindowPlacement(&placement);
    ASSERT_EQ(writeWindowStates(systemSettings(), true), WindowStateWrite::Written);
    EXPECT_EQ(std::filesystem::file_size(dir / "Windowstates.txt"), 48u);

    struct Case {
        short width, height;
        int16_t load;
    } cases[] = {{1280, 1024, 0}, {1920, 1080, 1}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The desktop size must be set before the read, since the read is what compares it with
        // the stored one. A different size still loads the placement.
        piSetDesktopSize(c.width, c.height);
        readWindowStates(systemSettings());
        EXPECT_EQ(systemSettings().windowStateLoad, c.load);
        EXPECT_EQ(piIsWindowPlacementLoaded(), 1);
        WindowPlacement read;
        piGetWindowPlacement(&read);
        EXPECT_EQ(read, placement);
    }
}

TEST_F(ProjectSettingsTest, WindowStateFileOfAnotherSizeIsIgnored) {
    const std::string whole = encodeWindowStates(1280, 1024, samplePlacement());
    // One byte short, one byte too many and empty: 47, 49 and 0 bytes.
    for (const std::string& bytes : {whole.substr(0, 47), whole + "x", std::string()}) {
        dir.write("Windowstates.txt", bytes);
        const CaseRun caseRun(lineSink);
        readWindowStates(systemSettings());
        EXPECT_EQ(systemSettings().windowStateLoad, -1) << bytes.size();
        // A rejected file must leave the placement at its defaults, not partly filled.
        EXPECT_EQ(systemSettings().windowPlacement, WindowPlacement{}) << bytes.size();
    }
    EXPECT_NE(dir.read("Common.log").find("Windowstates.txt hat 47 statt 48 Bytes"), std::string::npos);
}

TEST_F(ProjectSettingsTest, WindowStateWriteNeverLosesTheStoredFile) {
    dir.write("Windowstates.txt", "stored placement");
    EXPECT_EQ(writeWindowStates(systemSettings(), false), WindowStateWrite::NothingToWrite);
    EXPECT_EQ(dir.read("Windowstates.txt"), "stored placement");

    // A project folder that does not exist makes the write fail, and the result has to say so.
    FDsetProjectFolder(dir / "gone");
    EXPECT_EQ(writeWindowStates(systemSettings(), true), WindowStateWrite::Failed);
}

} // namespace
