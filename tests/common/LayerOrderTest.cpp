/*
 * Checks the includes of a source tree against a table of layers. One test takes the real tree
 * below COMMON_SOURCE_DIR with its layers.txt and expects findViolations to return nothing; the
 * other passes a small table and four invented files to the same function and so fixes the wording
 * and order of the violations without a disk.
 */
#include "support/LayerOrder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are stored. A file that cannot be opened gives an empty
    // string, no error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LayerOrder, EveryIncludeOfTheProgramFollowsTheTable) {
    const std::filesystem::path root = COMMON_SOURCE_DIR;
    const layers::LayerTable table = layers::parseLayerTable(readFile(root / "layers.txt"));
    ASSERT_FALSE(table.layerOf.empty()) << "no layer table in " << root;
    // front() is evaluated only when the expectation fails, so an empty list of faults is not
    // touched.
    EXPECT_TRUE(table.faults.empty()) << table.faults.front();
    const std::vector<layers::SourceFile> files = layers::readSourceTree(root);
    // Without a floor on the file count, a wrong root with few sources would pass with nothing
    // found.
    ASSERT_GT(files.size(), 100U);
    std::string listed;
    for (const layers::Violation& violation : layers::findViolations(table, files, "common")) {
        listed += "common/" + violation.text() + "\n";
    }
    EXPECT_EQ(listed, "") << "includes against the layer order";
}

// The program's rooms lie also one below another (app/frame): a room is the whole folder of the
// file, and a file at the top belongs to no room.
TEST(LayerOrder, RoomsBelowAFolderAreTheirOwnLayers) {
    const layers::LayerTable table = layers::parseLayerTable("link\napp/state\napp/frame\n");
    const std::vector<layers::SourceFile> files = {
        {"app/frame/F.cpp", "#include \"common/app/state/S.h\"\n#include \"common/link/L.h\"\n"},
        {"app/state/S.cpp", "#include \"common/app/frame/F.h\"\n#include \"common/app/S2.h\"\n"},
        {"link/L.cpp", "#include \"common/app/state/S.h\"\n"},
        {"main.cpp", "#include \"common/link/L.h\"\n"},
    };
    std::vector<std::string> found;
    for (const layers::Violation& violation : layers::findViolations(table, files, "common")) {
        found.push_back(violation.text());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"app/state/S.cpp:1: app/state may not include app/frame",
                                               "app/state/S.cpp:2: app/state may not include app",
                                               "link/L.cpp:1: link may not include app/state",
                                               "main.cpp: folder common is not in the layer table"}));
}

} // namespace
