#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

class BinaryDataFile : public targetfiles::TargetFilesTest {};

// The blocks as they stand in the file at close, zero bytes up to each next multiple of BA, then
// 'e' up to a multiple of the target data alignment; doku.ini holds the same.
TEST_F(BinaryDataFile, TheFileAtCloseHoldsTheAlignedBlocksAndIsPadded) {
    struct Case {
        int32_t binaryAlignment;
        int32_t dataAlignment;
        std::vector<std::string> blocks;
        std::vector<int32_t> indices;
        std::string file;
    };
    const std::vector<Case> cases{
        {2, 2, {"abc", "defg"}, {0, 2}, "abc\0defg"s},
        {4, 2, {"abc", "defg"}, {0, 1}, "abc\0defg"s},
        {4, 8, {"abc"}, {0}, "abc\0eeee"s},
        {2, 4, {"abc", "de"}, {0, 2}, "abc\0deee"s},
        {4, 2, {}, {}, ""},
    };
    for (const Case& c : cases) {
        CodeWriter::Format format;
        format.binaryAlignment = c.binaryAlignment;
        format.dataAlignment = c.dataAlignment;
        auto writer = openWriter(format);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(writer->writeCtrBinData(c.blocks[i]), c.indices[i]);
            writer->writeDocBinData(c.blocks[i]);
        }
        writer.reset();
        EXPECT_EQ(dir.read("ctr.ini"), c.file) << c.binaryAlignment << " " << c.dataAlignment;
        EXPECT_EQ(dir.read("doku.ini"), c.file) << c.binaryAlignment << " " << c.dataAlignment;
    }
}

// A block that no longer fits is dropped, which the export reports as an error: the object that
// wrote it would name another object's data.
TEST_F(BinaryDataFile, ABlockThatDoesNotFitFailsTheExport) {
    CodeWriter::Format format;
    CodeWriter writer(format);
    const int errors = errHandler().getErrorCount();
    EXPECT_EQ(writer.writeCtrBinData(std::string(999990, 'x')), 0);
    EXPECT_EQ(errHandler().getErrorCount(), errors);
    EXPECT_EQ(writer.writeCtrBinData("0123456789"), 0);
    EXPECT_EQ(errHandler().getErrorCount(), errors + 1);
    EXPECT_TRUE(reported(ErrHandler::freeText, "Indexliste zu kurz: ctr.ini nimmt keinen Block von 10 Bytes mehr auf"));
    EXPECT_EQ(writer.ctrBinData().bytes().size(), 999990u);
}

} // namespace
