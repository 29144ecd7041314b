#include "lumeno/codegen/DataSegmenter.h"
#include "lumeno/codegen/CodeWriter.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string wrapped(const std::string& text) {
    return "\r\n#ifdef ___CTR___\r\n" + text + "\r\n#endif\r\n";
}

TEST(DataSegmenter, ANewSectionStartsWhenTheSizeWouldPassTheLimit) {
    DataSegmenter segmenter("#PRAGMAIDATA", "#PRAGMAIDATAEND", 100);
    EXPECT_EQ(segmenter.segmentText(DataSegmenter::begin, 40), wrapped("#PRAGMAIDATA(1)"));
    EXPECT_EQ(segmenter.segmentText(DataSegmenter::add, 60), "");
    EXPECT_EQ(segmenter.segmentText(DataSegmenter::add, 1), wrapped("#PRAGMAIDATAEND\r\n#PRAGMAIDATA(2)"));
    EXPECT_EQ(segmenter.size(), 1);
    EXPECT_EQ(segmenter.segmentText(DataSegmenter::end, 500), wrapped("#PRAGMAIDATAEND"));
    EXPECT_EQ(segmenter.segmentText(7, 1), "");
}

TEST(DataSegmenter, ABeginLargerThanTheLimitIsAlreadyTheSecondSection) {
    DataSegmenter segmenter("#PRAGMAUDATA", "#PRAGMAUDATAEND", 100);
    EXPECT_EQ(segmenter.segmentText(DataSegmenter::begin, 101), wrapped("#PRAGMAUDATA(2)"));
}

class DataSegmenterFiles : public targetfiles::TargetFilesTest {};

// Only a section size above 0 gives the writer its segmenters; without them the sources hold no
// marker, with them the variable pools are put in their segments.
TEST_F(DataSegmenterFiles, WithoutASectionSizeNoMarkerIsWritten) {
    for (const int32_t size : {0, -5, 100}) {
        CodeWriter::Format format;
        format.dataSegmentSize = size;
        {
            const auto writer = openWriter(format);
            EXPECT_EQ(writer->dataSegmenter(true) != nullptr, size > 0) << size;
            EXPECT_EQ(writer->dataSegmenter(false) != nullptr, size > 0) << size;
        }
        // module.c's markers bracket the embedded HMI's memory behind the remanent functions.
        EXPECT_EQ(dir.read("module.c").find("#PRAGMA") != std::string::npos, size > 0) << size;
        EXPECT_EQ(dir.read("source.c").find("#PRAGMA") != std::string::npos, size > 0) << size;
    }
}

} // namespace
