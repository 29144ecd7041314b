// lumeno-dump --compile writes struct.lst with the target files after the export; put into the
// project, --read-struct-lst shows what the main program's reader takes of it and which of its
// paths the tree lacks.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string kind;
    std::string address;
    int count = 0;
};

// The entries that --read-struct-lst printed, by path.
std::map<std::string, Entry> entriesOf(const std::string& out) {
    std::map<std::string, Entry> entries;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, id, type, size, area, kind, path, address;
        words >> word >> id >> type >> size >> area >> kind >> path >> address;
        if (word == "entry") {
            Entry& entry = entries[path];
            entry.kind = kind;
            entry.address = address;
            ++entry.count;
        }
    }
    return entries;
}

// "<path>\tassign=<n>\t...\toffset=<n>" of --elements: the paths of the assign type, with offsets.
std::map<std::string, std::string> elementsOfType(const std::string& out, const std::string& assignType) {
    std::map<std::string, std::string> offsets;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find("\tassign=" + assignType + "\t") == std::string::npos) {
            continue;
        }
        const std::size_t offset = line.find("\toffset=");
        offsets[line.substr(0, tab)] = offset == std::string::npos ? "" : line.substr(offset + 8);
    }
    return offsets;
}

TEST(LumenoDumpStructList, TheSamplesCompilationListsEveryParameterAndEvaluatedElementOnce) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome compiled = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const std::string list = out.read("struct.lst");
    sample.write("struct.lst", list);
    EXPECT_EQ(occurrences(list, std::string(80, '-') + "\r\n"), 1u);
    // The root's target gave the one head record.
    EXPECT_EQ(occurrences(list, " CtrID\r\n"), 1u);

    const Outcome read = runDump(sample.path(), {"--read-struct-lst"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out.find("missing "), std::string::npos) << read.out;
    const std::map<std::string, Entry> entries = entriesOf(read.out);

    const Outcome elements = runDump(sample.path(), {"--elements"});
    ASSERT_EQ(elements.exitCode, 0) << elements.err;
    const std::map<std::string, std::string> parameters = elementsOfType(elements.out, "1");
    const std::map<std::string, std::string> evaluated = elementsOfType(elements.out, "3");
    ASSERT_FALSE(parameters.empty());
    ASSERT_FALSE(evaluated.empty());
    std::set<std::string> parameterOffsets;
    for (const auto& [path, offset] : parameters) {
        SCOPED_TRACE(path);
        ASSERT_EQ(entries.count(path), 1u);
        EXPECT_EQ(entries.at(path).count, 1);
        EXPECT_EQ(entries.at(path).kind, "4");
        // The offset is the one the target's parameter image gives the member; the view's own
        // offsets of the import need not be the same. The independent doser keeps its values in
        // its global structure and the reserve's elements lie behind a module pointer: neither
        // has a member in the image, so their lines name no offset.
        const std::string& address = entries.at(path).address;
        const std::string listed = address.substr(0, address.find(','));
        if (path.starts_with("Root.Doser.") || path.starts_with("Root.Reserve.")) {
            EXPECT_EQ(address, "");
        } else {
            EXPECT_TRUE(parameterOffsets.insert(listed).second) << "offset " << listed << " twice";
        }
    }
    for (const auto& [path, offset] : evaluated) {
        SCOPED_TRACE(path);
        ASSERT_EQ(entries.count(path), 1u);
        EXPECT_EQ(entries.at(path).count, 1);
        EXPECT_EQ(entries.at(path).kind, "1");
    }
    // A numeric parameter of one decimal carries its resolution.
    EXPECT_TRUE(entries.at("Root.level").address.ends_with(",0.1")) << entries.at("Root.level").address;
}

// A kind without a memory keyword of its own is written as "----", which the reader refuses; a path
// the tree does not have is shown.
TEST(LumenoDumpStructList, RefusedLinesFailTheReadingAndUnknownPathsAreShown) {
    const TempFolder sample;
    copySample(sample);
    sample.write("struct.lst", "1 CtrID\r\n" + std::string(80, '-') +
                                   "\r\n000001\tSHORT\t2\tP0\tPAR\tRoot.level\t1.0000\t154,0.1\r\n"
                                   "000002\tSHORT\t2\tM0\t----\tRoot.Model\t1.0000\tSIM_1\r\n"
                                   "000003\tBYTE\t1\tP0\tPAR\tRoot.Gone\t1.0000\t12\r\n");
    const Outcome read = runDump(sample.path(), {"--read-struct-lst"});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.out, "entry 1 5 2 2 4 Root.level 154,0.1\nentry 3 0 1 2 4 Root.Gone 12\nmissing Root.Gone\n");
    EXPECT_NE(read.err.find("unbekannte Art \"----\""), std::string::npos) << read.err;
}

} // namespace
