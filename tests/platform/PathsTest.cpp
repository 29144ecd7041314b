/*
 * Checks that names written the Windows way, with backslashes, any letter case and Windows-1252
 * bytes, lead to the files a Linux folder really holds. The fixture lays out a small project
 * folder; the tests resolve names against it and expect either a path or an error, not both. The
 * last test covers helpers that need no files on disk.
 */
#include "platform/Paths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A project folder as a Windows-made project leaves it: names in mixed letter case.
class PathsInProject : public ::testing::Test {
protected:
    PathsInProject() {
        dir.write("Doc/Sub/Index.HTM", "x");
        dir.write("Data/Values.txt", "x");
        dir.write("\xC3\x9C"
                  "bersicht.txt",
                  "x"); // "Übersicht.txt" as Linux names it, in UTF-8
    }
    TempFolder dir;
};

// Byte \xDC is Ü in Windows-1252 but \xC3\x9C in UTF-8, so that case passes only if the name is
// converted before letters are compared.
TEST_F(PathsInProject, ResolvesNamesIgnoringCaseAndSeparators) {
    struct Case {
        std::string name;
        // When set, a missing last component is kept as written: New.txt lands under Doc/Sub,
        // whose letter case is still matched.
        bool forCreating;
        std::string expected;
    } cases[] = {
        {"Doc/Sub/Index.HTM", false, "Doc/Sub/Index.HTM"},
        {"doc/SUB/index.htm", false, "Doc/Sub/Index.HTM"},
        {"doc\\sub\\index.htm", false, "Doc/Sub/Index.HTM"},
        {"DATA\\..\\doc\\Sub\\INDEX.htm", false, "Doc/Sub/Index.HTM"},
        {"\xDC"
         "BERSICHT.TXT",
         false,
         "\xC3\x9C"
         "bersicht.txt"},                                   // a Windows-1252 name
        {"doc\\sub\\INDEX.HTM", true, "Doc/Sub/Index.HTM"}, // an existing file is the one replaced
        {"doc\\sub\\New.txt", true, "Doc/Sub/New.txt"},
    };
    for (const auto& c : cases) {
        const ResolvedPath resolved = resolveIn(dir.path(), c.name, c.forCreating);
        EXPECT_EQ(resolved.path, dir / c.expected) << c.name;
        EXPECT_EQ(resolved.error, "") << c.name;
    }
}

TEST_F(PathsInProject, AbsoluteLinuxNameStays) {
    const std::string name = (dir / "doc/sub/index.htm").string();
    // The base folder plays no part for an absolute name, but its letter case is still matched to
    // the disk.
    EXPECT_EQ(resolveIn("/elsewhere", name, false).path, dir / "Doc/Sub/Index.HTM");
}

TEST_F(PathsInProject, UnresolvableNamesAreRefusedNamingThem) {
    struct Case {
        std::string name;
        bool forCreating;
    } cases[] = {
        {"doc\\sub\\missing.htm", false},
        {"doc\\missing\\new.txt", true}, // only the last component may be missing
        {"nofolder\\index.htm", false},
        {"C:\\x", false},
        {"c:/x", true},
        {"\\\\server\\x", false},
    };
    for (const auto& c : cases) {
        const ResolvedPath resolved = resolveIn(dir.path(), c.name, c.forCreating);
        EXPECT_TRUE(resolved.path.empty()) << c.name;
        // The error quotes the name exactly as it was passed in, backslashes included.
        EXPECT_NE(resolved.error.find("\"" + c.name + "\""), std::string::npos) << resolved.error;
    }
}

TEST(Paths, WindowsNamesAsOsPaths) {
    EXPECT_EQ(toOsPath("..\\doc\\x.htm"), std::filesystem::path("../doc/x.htm"));
    EXPECT_EQ(toOsPath("\xC4rger.txt"), std::filesystem::path("\xC3\x84rger.txt"));
    EXPECT_TRUE(isWindowsAbsolutePath("C:\\x"));
    EXPECT_TRUE(isWindowsAbsolutePath("z:"));
    EXPECT_TRUE(isWindowsAbsolutePath("\\\\server\\share"));
    // One leading backslash names neither drive nor server, and a drive is a single ASCII letter
    // before the colon, which rules out "doc" and Ä.
    EXPECT_FALSE(isWindowsAbsolutePath("\\doc\\x"));
    EXPECT_FALSE(isWindowsAbsolutePath("doc:x"));
    EXPECT_FALSE(isWindowsAbsolutePath("\xC4:x"));
}

} // namespace
