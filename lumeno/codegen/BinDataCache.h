#pragma once

// The data blocks that element writers have already written to the controller's binary data, so
// that an element with the same bytes names the existing block instead of writing it again. A
// chain of nodes that always ends in one empty node; each node owns the rest of the chain.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class BinDataCache {
public:
    static constexpr int32_t notFound = -1;

    // The empty end node.
    BinDataCache() = default;
    ~BinDataCache();
    BinDataCache(const BinDataCache&) = delete;
    BinDataCache& operator=(const BinDataCache&) = delete;

    // Fills the end node with a copy of the bytes and the block index and appends a new empty
    // end node; answers the filled node.
    BinDataCache* add(int32_t blockIndex, std::string_view bytes);
    // The block index of the first node from this one on whose bytes equal `bytes` in size and
    // content; notFound when none does.
    int32_t find(std::string_view bytes) const;

    int32_t getBlockIndex() const { return blockIndex_; }
    const BinDataCache* getNext() const { return next_.get(); }

private:
    std::unique_ptr<BinDataCache> next_;
    int32_t blockIndex_ = notFound;
    std::string data_;
    // The filled node's end node, so that adding does not walk the chain.
    BinDataCache* end_ = this;
};
