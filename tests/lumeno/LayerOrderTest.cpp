/*
 * Checks that includes between the library's folders only go down or stay within a layer, as laid
 * down in layers.txt. The table text is parsed into folder ranks, the source tree is read into
 * path and text pairs, and findViolations compares the two. One test applies this to the real
 * library; the others use a small table to pin down the parser, the rules and the reading of a
 * tree.
 */
#include "support/LayerOrder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An unreadable file gives an empty text. For layers.txt this surfaces as an empty table, which
// the first test stops on.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string listed(const std::vector<layers::Violation>& violations) {
    std::string text;
    for (const layers::Violation& violation : violations) {
        // Paths are relative to the library's own folder, so the prefix is put back to make the
        // lines usable from the source root.
        text += "lumeno/" + violation.text() + "\n";
    }
    return text;
}

TEST(LayerOrder, EveryIncludeOfTheLibraryFollowsTheTable) {
    const std::filesystem::path root = LUMENO_SOURCE_DIR;
    const layers::LayerTable table = layers::parseLayerTable(readFile(root / "layers.txt"));
    ASSERT_FALSE(table.layerOf.empty()) << "no layer table in " << root;
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    const std::vector<layers::SourceFile> files = layers::readSourceTree(root);
    // An empty or wrong folder would have no violations either. The lower bound keeps the test
    // from passing without having looked at anything.
    ASSERT_GT(files.size(), 100U);
    const std::vector<layers::Violation> violations = layers::findViolations(table, files);
    EXPECT_TRUE(violations.empty()) << violations.size() << " includes against the layer order:\n"
                                    << listed(violations);
}

// Comments and blank lines take no rank: base is 0, left and right share 1, and top is 2 although
// it stands on the fifth line.
const char* const smallTable = "# bottom first\n"
                               "base      # the lowest\n"
                               "\n"
                               "left right  # one layer\n"
                               "top\n";

TEST(LayerOrder, TheTableGivesEachLineALayer) {
    const layers::LayerTable table = layers::parseLayerTable(smallTable);
    EXPECT_EQ(table.layerOf,
              (std::map<std::string, int, std::less<>>{{"base", 0}, {"left", 1}, {"right", 1}, {"top", 2}}));
    EXPECT_TRUE(table.faults.empty());
    // A repeated folder is a fault even on another line, since it would then have two ranks.
    EXPECT_EQ(layers::parseLayerTable("a\nb a\n").faults,
              std::vector<std::string>{"a is named twice in the layer table"});
}

TEST(LayerOrder, FindsIncludesAgainstTheOrderWithFileAndLine) {
    const layers::LayerTable table = layers::parseLayerTable(smallTable);
    struct Case {
        const char* label;
        std::vector<layers::SourceFile> files;
        std::vector<std::string> expected;
    };
    // Blanks before and after the # do not hide an include, and blank lines count towards the line
    // number, hence 4 for base/B.cpp. Includes outside lumeno/, such as platform/Dc.h, are not
    // judged. An unknown target folder is reported at its include, while an unknown source folder
    // is reported once without a line, even with two files in it.
    const std::vector<Case> cases = {
        {"down and within a folder pass",
         {{"top/A.cpp", "#include \"lumeno/top/A.h\"\n#include \"lumeno/left/L.h\"\n#include \"lumeno/base/B.h\"\n"},
          {"base/B.def", "#include \"lumeno/base/C.h\"\n"}},
         {}},
        {"folders of one layer include each other",
         {{"left/L.cpp", "#include \"lumeno/right/R.h\"\n"}, {"right/R.h", "# include \"lumeno/left/L.h\"\n"}},
         {}},
        {"an include up is named with file and line",
         {{"base/B.cpp", "#include <string>\n\n#include \"lumeno/base/B.h\"\n  #include \"lumeno/right/R.h\"\n"},
          {"left/L.h", "#pragma once\n#include \"lumeno/top/T.h\"\n"}},
         {"base/B.cpp:4: base may not include right", "left/L.h:2: left may not include top"}},
        {"an include of a folder outside the table",
         {{"left/L.cpp", "#include \"platform/Dc.h\"\n#include \"lumeno/nowhere/N.h\"\n"}},
         {"left/L.cpp:2: left may not include nowhere"}},
        {"a source folder outside the table, once",
         {{"extra/E.cpp", "#include \"lumeno/base/B.h\"\n"}, {"extra/F.cpp", ""}},
         {"extra/E.cpp: folder extra is not in the layer table"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const layers::Violation& violation : layers::findViolations(table, c.files)) {
            found.push_back(violation.text());
        }
        EXPECT_EQ(found, c.expected) << c.label;
    }
}

TEST(LayerOrder, ReadsATreeFromItsFolder) {
    TempFolder tree;
    tree.write("layers.txt", smallTable);
    tree.write("base/B.h", "#pragma once\n");
    tree.write("left/L.cpp", "#include \"lumeno/left/L.h\"\n\n#include \"lumeno/top/T.h\"\n");
    // This include would break the order, but the file is no source file. The count of two files
    // below shows that it is left out.
    tree.write("left/notes.txt", "#include \"lumeno/top/T.h\"\n");
    const std::vector<layers::SourceFile> files = layers::readSourceTree(tree.path());
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].path, "base/B.h");
    EXPECT_EQ(layers::findViolations(layers::parseLayerTable(tree.read("layers.txt")), files),
              (std::vector<layers::Violation>{{"left/L.cpp", 3, "left", "top"}}));
}

} // namespace
