#include "lumeno/codegen/BinDataCache.h"
#include "lumeno/codegen/CodeWriter.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// A block is found by its size and bytes together; the empty cache finds nothing.
TEST(BinDataCache, FindsTheFirstBlockOfEqualSizeAndBytes) {
    BinDataCache cache;
    EXPECT_EQ(cache.find(""), BinDataCache::notFound);
    EXPECT_EQ(cache.find("abc"), BinDataCache::notFound);
    const std::string twelve = "0123456789ab";
    cache.add(7, twelve);
    cache.add(9, twelve.substr(0, 11));
    cache.add(12, twelve);
    EXPECT_EQ(cache.find(twelve), 7);
    EXPECT_EQ(cache.find(twelve.substr(0, 11)), 9);
    EXPECT_EQ(cache.find(twelve.substr(0, 10)), BinDataCache::notFound);
    EXPECT_EQ(cache.find("0123456789aB"), BinDataCache::notFound);
    // Zero bytes inside a block count like any other.
    cache.add(4, "\0\0"s);
    EXPECT_EQ(cache.find("\0\0"s), 4);
    EXPECT_EQ(cache.find("\0"s), BinDataCache::notFound);
}

TEST(BinDataCache, ALongChainIsFreedWithoutDeepRecursion) {
    auto cache = std::make_unique<BinDataCache>();
    for (int32_t i = 1; i <= 200000; ++i) {
        cache->add(i, std::to_string(i));
    }
    EXPECT_EQ(cache->find("200000"), 200000);
    cache.reset();
}

class BinDataCacheWriter : public RunTest {};

// The writer's cached write: the second element with the same lookup bytes names the first one's
// block and writes nothing; a block written at index 0 is never shared, so the next identical one
// is written again.
TEST_F(BinDataCacheWriter, IdenticalBlocksAreWrittenOnceUnlessAtIndexZero) {
    CodeWriter::Format format;
    format.binaryAlignment = 2;
    CodeWriter writer(format);
    const std::string key(12, 't');
    const std::string record = key + std::string(12, 'r');
    EXPECT_EQ(writer.writeCachedBinData(key, record), 0);
    EXPECT_EQ(writer.writeCachedBinData(key, record), 12);
    EXPECT_EQ(writer.writeCachedBinData(key, record), 12);
    EXPECT_EQ(writer.writeCachedBinData(key.substr(1), record), 24);
    EXPECT_EQ(writer.ctrBinData().blocks().size(), 3u);
    ASSERT_NE(writer.docBinData(), nullptr);
    EXPECT_EQ(writer.docBinData()->bytes(), writer.ctrBinData().bytes());
    ASSERT_NE(writer.binDataCache(), nullptr);
    EXPECT_EQ(writer.binDataCache()->find(key), 12);
}

} // namespace
