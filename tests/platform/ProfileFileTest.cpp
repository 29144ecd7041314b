#include "platform/ProfileFile.h"
#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::readProfileString;
using platform::writeProfileString;

namespace {

const std::string sample = "; project settings\r\n"
                           "[General]\r\n"
                           "PORT = 3 \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "Half=\"open\r\n"
                           "port=second\r\n"
                           "\r\n"
                           "[Modem]\r\n"
                           "Name=Modem 1\r\n"
                           "[general]\r\n"
                           "Late=ignored\r\n";

TEST(ProfileFileRead, LookupRules) {
    TempFolder dir;
    dir.write("config.ini", sample);
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        const char* expected;
    } cases[] = {
        {"General", "PORT", "0", "3"},           // blanks around the value go
        {"GENERAL", "port", "0", "3"},           // names ignore letter case; the first key counts
        {" general ", " Port ", "0", "3"},       // blanks around the names too
        {"General", "Quoted", "", "  spaced  "}, // one pair of quotes goes, what they hold stays
        {"General", "Single", "", "x"},
        {"General", "Half", "", "\"open"},   // an unmatched quote stays
        {"General", "Late", "none", "none"}, // only the first section of a name is read
        {"Modem", "Name", "", "Modem 1"},
        {"Modem", "Missing", "dflt  ", "dflt"}, // the default loses its trailing blanks
        {"Nowhere", "PORT", "7", "7"},
        {"", "PORT", "7", "7"},
    };
    // A file read once answers every key as a reading of the file does.
    platform::ProfileFileCache cache;
    for (const Case& c : cases) {
        EXPECT_EQ(readProfileString(dir / "config.ini", std::string_view(c.section), c.key, c.defaultValue), c.expected)
            << c.section << "/" << c.key;
        EXPECT_EQ(cache.read(dir / "config.ini", platform::windows1252ToUtf16(c.section),
                             platform::windows1252ToUtf16(c.key), platform::windows1252ToUtf16(c.defaultValue)),
                  platform::windows1252ToUtf16(c.expected))
            << "read once: " << c.section << "/" << c.key;
    }
    EXPECT_EQ(readProfileString(dir / "missing.ini", std::string_view("General"), "PORT", "0"), "0");
    EXPECT_EQ(cache.read(dir / "missing.ini", u"General", u"PORT", u"0"), u"0");
}

// A file read once is read again whenever the file on disk changed, however it changed.
TEST(ProfileFileRead, AFileReadOnceIsReadAgainAfterEveryChange) {
    const struct {
        const char* name;
        void (*change)(const TempFolder& dir);
        const char16_t* expected;
    } cases[] = {
        {"another file put in its place",
         [](const TempFolder& dir) {
             dir.write("new.ini", "[General]\r\nPORT=5\r\n");
             std::filesystem::rename(dir / "new.ini", dir / "config.ini");
         },
         u"5"},
        {"written over in place, its size and modification time kept",
         [](const TempFolder& dir) {
             struct stat before {};
             ASSERT_EQ(::stat((dir / "config.ini").c_str(), &before), 0);
             std::fstream file(dir / "config.ini", std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(std::string("[General]\r\nPORT=").size()));
             file.put('6');
             file.close();
             const timespec times[] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "config.ini").c_str(), times, 0), 0);
         },
         u"6"},
        {"a write of its own", [](const TempFolder& dir) { writeProfileString(dir / "config.ini", "General", "PORT", "4"); },
         u"4"},
        {"removed", [](const TempFolder& dir) { std::filesystem::remove(dir / "config.ini"); }, u"0"},
    };
    for (const auto& c : cases) {
        const TempFolder dir;
        dir.write("config.ini", "[General]\r\nPORT=3\r\n");
        platform::ProfileFileCache cache;
        ASSERT_EQ(cache.read(dir / "config.ini", u"General", u"PORT", u"0"), u"3") << c.name;
        c.change(dir);
        EXPECT_EQ(cache.read(dir / "config.ini", u"General", u"PORT", u"0"), c.expected) << c.name;
    }
}

// A run keeps its settings file read once: the text once, and an index of a few bytes per line,
// not a copy of each line's parts. A file of 50 MB of short lines, each its own key, is held in
// at most four times its size at the most, in either encoding, and every key still answers.
TEST(ProfileFileRead, AFileReadOnceCostsAtMostFourTimesItsSize) {
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16" : "8-bit");
        const TempFolder dir;
        constexpr std::size_t size = 50 << 20;
        std::size_t lines = 0;
        {
            std::string text;
            text.reserve(size + 64);
            while (text.size() < (utf16 ? size / 2 : size)) {
                text += lines % 1000 == 0 ? "[s" + std::to_string(lines / 1000) + "]\r\n" : "";
                text += "k" + std::to_string(lines++) + "=v\r\n";
            }
            dir.write("config.ini",
                      utf16 ? platform::encodeUtf16Le(platform::windows1252ToUtf16(text), true) : text);
        }
        const std::uintmax_t bytes = std::filesystem::file_size(dir / "config.ini");
        // In a child of its own, whose highest resident size counts only from what it held before.
        const pid_t child = ::fork();
        if (child == 0) {
            rusage before {};
            ::getrusage(RUSAGE_SELF, &before);
            platform::ProfileFileCache cache;
            const std::u16string last = u"k" + platform::windows1252ToUtf16(std::to_string(lines - 1));
            const std::u16string lastSection = u"s" + platform::windows1252ToUtf16(std::to_string((lines - 1) / 1000));
            const bool answered = cache.read(dir / "config.ini", u"S0", u"K1", u"-") == u"v" &&
                                  cache.read(dir / "config.ini", lastSection, last, u"-") == u"v" &&
                                  cache.read(dir / "config.ini", u"s0", last, u"-") == u"-";
            rusage after {};
            ::getrusage(RUSAGE_SELF, &after);
            const long grown = (after.ru_maxrss - before.ru_maxrss) * 1024;
            ::_exit(!answered ? 2 : grown > static_cast<long>(4 * bytes) ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "a key read otherwise";
        EXPECT_NE(WEXITSTATUS(status), 3) << "more than four times the file's " << bytes << " bytes";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(ProfileFileRead, IntegersAsTheProfileFunctionsReadThem) {
    TempFolder dir;
    dir.write("a.ini", "[RATES]\nA=250\nB=-12ms\nC=abc\nD=\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"A", 250}, {"B", -12}, {"C", 0}, {"D", 0}, {"Missing", 42}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::readProfileInt(dir / "a.ini", "rates", c.key, 42), c.expected) << c.key;
    }
}

TEST(ProfileFileWrite, ChangesOnlyTheLineConcerned) {
    TempFolder dir;
    dir.write("config.ini", sample);
    ASSERT_TRUE(writeProfileString(dir / "config.ini", std::string_view("GENERAL"), "port", "4"));
    std::string expected = sample;
    expected.replace(expected.find("PORT = 3 "), 9, "PORT=4");
    EXPECT_EQ(dir.read("config.ini"), expected);
}

TEST(ProfileFileWrite, NewKeyEndsItsSectionBeforeTheBlankLines) {
    TempFolder dir;
    dir.write("config.ini", "[General]\r\nPORT=3\r\n\r\n[Modem]\r\nName=M\r\n");
    ASSERT_TRUE(writeProfileString(dir / "config.ini", std::string_view("general"), "PATH", "C:\\"));
    ASSERT_TRUE(writeProfileString(dir / "config.ini", std::string_view("Modem"), "CallNum", "p2"));
    EXPECT_EQ(dir.read("config.ini"), "[General]\r\nPORT=3\r\nPATH=C:\\\r\n\r\n[Modem]\r\nName=M\r\nCallNum=p2\r\n");
}

TEST(ProfileFileWrite, NewSectionAndNewFile) {
    TempFolder dir;
    ASSERT_TRUE(writeProfileString(dir / "new.ini", std::string_view("RATES"), "DisplayRate", "500"));
    EXPECT_EQ(dir.read("new.ini"), "[RATES]\r\nDisplayRate=500\r\n");

    dir.write("lf.ini", "[A]\nx=1"); // LF line ends and no line end at the end
    ASSERT_TRUE(writeProfileString(dir / "lf.ini", std::string_view("B"), "y", "2"));
    EXPECT_EQ(dir.read("lf.ini"), "[A]\nx=1\n[B]\ny=2\n");
}

TEST(ProfileFileWrite, OtherLinesKeepTheirOwnLineEnds) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value; // null removes the key
        const char* after;
    } cases[] = {
        // A line end of "\r\r\n" (a file converted twice) keeps both of its "\r": the first one
        // belongs to the value.
        {"[A]\nx=1\r\r\ny=2\n", "A", "y", "3", "[A]\nx=1\r\r\ny=3\n"},
        // Mixed line ends stay mixed; new lines take the first line's.
        {"[A]\nx=1\r\n[B]\r\n", "B", "y", "2", "[A]\nx=1\r\n[B]\r\ny=2\n"},
        {"[A]\r\nx=1\n\n[B]\n", "A", "x", "4", "[A]\r\nx=4\n\n[B]\n"},
        // A last line that ends in a lone "\r" gets a whole line end before a new line.
        {"[A]\r\nx=1\r", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"[A]\r\nx=1\r", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        // One whose text itself ends in "\r" keeps it, though new lines take a "\n" alone.
        {"[A]\nx=1\r\r", "B", "y", "2", "[A]\nx=1\r\r\n[B]\ny=2\n"},
        // Removing the last line leaves the line before it as it was.
        {"[A]\r\nx=1\r\ny=2", "A", "y", nullptr, "[A]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        dir.write("c.ini", c.before);
        const std::optional<std::string_view> value = c.value ? std::optional<std::string_view>(c.value) : std::nullopt;
        ASSERT_TRUE(writeProfileString(dir / "c.ini", std::string_view(c.section), c.key, value)) << c.before;
        EXPECT_EQ(dir.read("c.ini"), c.after) << c.before;
    }
    TempFolder dir;
    dir.write("c.ini", "[A]\nx=1\r\r\n");
    ASSERT_TRUE(writeProfileString(dir / "c.ini", std::string_view("A"), "y", "2"));
    EXPECT_EQ(readProfileString(dir / "c.ini", u"A", u"x", u""), u"1\r");
    EXPECT_EQ(readProfileString(dir / "c.ini", u"A", u"y", u""), u"2");
}

TEST(ProfileFileWrite, RemovesKeysAndSections) {
    TempFolder dir;
    dir.write("c.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(writeProfileString(dir / "c.ini", std::string_view("a"), "X", std::nullopt));
    EXPECT_EQ(dir.read("c.ini"), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(writeProfileString(dir / "c.ini", std::string_view("A"), std::nullopt, std::nullopt));
    EXPECT_EQ(dir.read("c.ini"), "[B]\r\nz=3\r\n");
    ASSERT_TRUE(writeProfileString(dir / "c.ini", std::string_view("Nowhere"), "q", std::nullopt));
    EXPECT_EQ(dir.read("c.ini"), "[B]\r\nz=3\r\n");
}

TEST(ProfileFileEncoding, EightBitFilesAreWindows1252) {
    TempFolder dir;
    dir.write("c.ini", "[General]\r\nPrice=5 \x80\r\n");
    EXPECT_EQ(readProfileString(dir / "c.ini", u"General", u"Price", u""), u"5 \u20AC");
    ASSERT_TRUE(writeProfileString(dir / "c.ini", u"General", u"Name", u"M\u00FCller \u20AC"));
    EXPECT_EQ(dir.read("c.ini"), "[General]\r\nPrice=5 \x80\r\nName=M\xFCller \x80\r\n");
}

TEST(ProfileFileEncoding, Utf16FilesStayUtf16) {
    TempFolder dir;
    const std::u16string text = u"[Sprache]\r\nName=\u65E5\u672C\r\n";
    ASSERT_TRUE(platform::writeUtf16LeFile(dir / "u.ini", text, true));
    EXPECT_EQ(readProfileString(dir / "u.ini", u"SPRACHE", u"name", u""), u"\u65E5\u672C");
    ASSERT_TRUE(writeProfileString(dir / "u.ini", u"Sprache", u"Code", u"JP"));
    EXPECT_EQ(platform::readUtf16LeFile(dir / "u.ini"), text + u"Code=JP\r\n");
    EXPECT_TRUE(platform::startsWithUtf16LeBom(dir.read("u.ini")));
}

TEST(ProfileFileWrite, FailureLeavesNothingBehind) {
    TempFolder dir;
    EXPECT_FALSE(writeProfileString(dir / "no-such-folder" / "c.ini", std::string_view("A"), "x", "1"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
