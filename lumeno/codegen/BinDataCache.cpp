#include "lumeno/codegen/BinDataCache.h"

BinDataCache::~BinDataCache() {
    // A cache of a large model holds many blocks: the chain is freed in a loop, not by recursion.
    std::unique_ptr<BinDataCache> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

BinDataCache* BinDataCache::add(int32_t blockIndex, std::string_view bytes) {
    BinDataCache* node = end_;
    while (node->next_) {
        node = node->next_.get();
    }
    node->data_.assign(bytes);
    node->blockIndex_ = blockIndex;
    node->next_ = std::make_unique<BinDataCache>();
    end_ = node->next_.get();
    return node;
}

int32_t BinDataCache::find(std::string_view bytes) const {
    for (const BinDataCache* node = this; node->next_; node = node->next_.get()) {
        if (node->data_.size() == bytes.size() && node->data_ == bytes) {
            return node->blockIndex_;
        }
    }
    return notFound;
}
