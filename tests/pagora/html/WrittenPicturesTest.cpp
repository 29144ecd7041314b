// The pictures that a documentation set wrote are listed in their documentation folder; the next
// set removes those of the list that it does not write again, and nothing else: not a user's file
// whatever its name, not what a link names, and nothing at all without a list that reads whole.

#include "pagora/Pagora.h"
#include "pagora/html/HtmlRun.h"
#include "pagora/html/WrittenFiles.h"

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

using WrittenPictures = HtmlRun;

TEST(WrittenFilesList, OnlyAWholeListNamesFiles) {
    struct Case {
        const char* text;
        std::optional<std::set<std::string>> files;
    };
    const Case cases[] = {
        {"written-files 1\njpg/A.png\njpg/B b.png\nend 2\n", std::set<std::string>{"jpg/A.png", "jpg/B b.png"}},
        {"written-files 1\nend 0\n", std::set<std::string>{}},
        {"", std::nullopt},
        // Cut before its end, or its end line cut.
        {"written-files 1\njpg/A.png\n", std::nullopt},
        {"written-files 1\njpg/A.png\nend 1", std::nullopt},
        {"written-files 1\njpg/A.png\nend 2\n", std::nullopt},
        {"written-files 1\njpg/A.png\nend +1\n", std::nullopt},
        {"written-files 1\njpg/A.png\nend 1\njpg/B.png\n", std::nullopt},
        {"written-files 2\njpg/A.png\nend 1\n", std::nullopt},
        // Nothing outside the folder, nothing that is not a plain path.
        {"written-files 1\n../A.png\nend 1\n", std::nullopt},
        {"written-files 1\njpg/../../A.png\nend 1\n", std::nullopt},
        {"written-files 1\n/etc/passwd\nend 1\n", std::nullopt},
        {"written-files 1\njpg//A.png\nend 1\n", std::nullopt},
        {"written-files 1\njpg\\A.png\nend 1\n", std::nullopt},
        {"written-files 1\njpg/A.png\r\nend 1\n", std::nullopt},
        {"written-files 1\n\nend 1\n", std::nullopt},
        {"written-files 1\njpg/A.png\njpg/A.png\nend 2\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseWrittenFiles(c.text), c.files) << c.text;
    }
    const std::set<std::string> files{"jpg/Tank4711.png", "jpg/\xC3\x9C.png", "signal1.png"};
    EXPECT_EQ(parseWrittenFiles(formatWrittenFiles(files)), files);
}

// Two sets over the same folders: the first writes four pictures (one of them through the
// export's own writer, as the surface pictures are), the second only one of them again.
TEST_F(WrittenPictures, TheNextSetRemovesOnlyThePicturesTheFirstWroteAndItDoesNot) {
    const fs::path outside = folder.parent_path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "Kept.png") << "a user's picture";
    std::ofstream(doc() / "jpg" / "Tank1.png") << "a user's picture";
    std::ofstream(doc2() / "jpg" / "Logo.png") << "a user's picture";

    make_smdoku(nullptr, 20, 20);
    html_ExportHtml(1);
    for (const char* name : {"..\\doc2\\jpg\\TankDef_Drain.", "..\\doc2\\jpg\\TankDef_Fill.", "..\\doc2\\jpg\\Link."}) {
        ASSERT_TRUE(save_smdoku(name, 10, 10)) << name;
    }
    std::ofstream(doc() / "jpg" / "Tank4711.png") << "a surface picture";
    html_fileWritten(docfolder::doc, "jpg/Tank4711.png");
    ASSERT_EQ(html_delete(), 0);
    // The user puts a link in the place of a picture of the set.
    fs::remove(doc2() / "jpg" / "Link.png");
    fs::create_symlink(outside / "Kept.png", doc2() / "jpg" / "Link.png");

    html_ExportHtml(1);
    ASSERT_TRUE(save_smdoku("..\\doc2\\jpg\\TankDef_Fill.", 10, 10));
    ASSERT_EQ(html_delete(), 0);

    const auto namesIn = [](const fs::path& pictures) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(pictures)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    EXPECT_EQ(namesIn(doc() / "jpg"), (std::set<std::string>{"Tank1.png"}));
    EXPECT_EQ(namesIn(doc2() / "jpg"), (std::set<std::string>{"Link.png", "Logo.png", "TankDef_Fill.png"}));
    EXPECT_TRUE(fs::is_symlink(doc2() / "jpg" / "Link.png"));
    EXPECT_EQ(bytesOf(outside / "Kept.png"), "a user's picture");
    // The lists name what the second set wrote, and only that.
    EXPECT_EQ(bytesOf(doc2() / "written-files.lst"), "written-files 1\njpg/TankDef_Fill.png\nend 1\n");
    EXPECT_EQ(bytesOf(doc() / "written-files.lst"), "written-files 1\nend 0\n");
}

// Without a list that reads whole nothing is removed, and a folder of the list that has become a
// link is not followed.
TEST_F(WrittenPictures, WithoutAWholeListOrThroughALinkNothingIsRemoved) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& doc2)> change;
    };
    const Case cases[] = {
        {"no list", [](const fs::path& d) { fs::remove(d / "written-files.lst"); }},
        {"a cut list",
         [](const fs::path& d) { std::ofstream(d / "written-files.lst") << "written-files 1\njpg/Old.png\n"; }},
        {"a list of bytes", [](const fs::path& d) { std::ofstream(d / "written-files.lst") << "\x01\x02\xFF"; }},
        {"a link as the list",
         [](const fs::path& d) {
             std::ofstream(d / "other") << "written-files 1\njpg/Old.png\nend 1\n";
             fs::remove(d / "written-files.lst");
             fs::create_symlink(d / "other", d / "written-files.lst");
         }},
        {"a link as the folder",
         [](const fs::path& d) {
             fs::rename(d / "jpg", d / "real");
             fs::create_symlink(d / "real", d / "jpg");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(doc2());
        fs::create_directories(doc2() / "jpg");
        make_smdoku(nullptr, 20, 20);
        html_ExportHtml(1);
        ASSERT_TRUE(save_smdoku("..\\doc2\\jpg\\Old.", 10, 10));
        ASSERT_EQ(html_delete(), 0);
        c.change(doc2());

        html_ExportHtml(1);
        ASSERT_EQ(html_delete(), 0);
        EXPECT_TRUE(fs::exists(doc2() / "jpg" / "Old.png"));
    }
}

} // namespace
