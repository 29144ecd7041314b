/*
 * Sizes the channels' value blocks and brings burst records to the engine. In buffered use
 * beginBuffered opens the engine's burst and reserves the store, add copies records into it, and
 * endBuffered passes them on in the order they came and closes the burst. In direct use begin,
 * write and end go straight to the engine; without an engine they do nothing.
 */
#include "common/values/channel.h"

#include <algorithm>
#include <cstring>

namespace {

// A negative total length counts as 0, so a block has room for its stamp even then.
std::size_t blockSizeOf(const gid_vec& ids) {
    return static_cast<std::size_t>(std::max(ids.getTotalLength(), 0)) + 8;
}

} // namespace

channel::channel(ExchangeEngine* engine, const gid_vec& ids)
    : engine_(engine), ids_(ids), block_(blockSizeOf(ids_), 0) {}

channel::~channel() = default;

burst_write_channel::burst_write_channel(ExchangeEngine* engine, const gid_vec& ids)
    : channel(engine, ids), recordLength_(blockSizeOf(getIds())) {}

burst_write_channel::~burst_write_channel() = default;

void burst_write_channel::beginBuffered(int32_t reserved, int32_t capacity) {
    (void)reserved;
    if (ExchangeEngine* engine = getEngine()) {
        engine->beginBurst();
    }
    kept_ = 0;
    refused_ = 0;
    capacity_ = std::max(capacity, 0);
    store_.assign(static_cast<std::size_t>(capacity_) * recordLength_, 0);
}

// A null record counts as refused too. `record` must hold recordLength_ bytes, stamp included.
int32_t burst_write_channel::add(const char* record) {
    if (!record || kept_ >= capacity_) {
        ++refused_;
        return 0;
    }
    std::memcpy(store_.data() + static_cast<std::size_t>(kept_) * recordLength_, record, recordLength_);
    ++kept_;
    return 1;
}

void burst_write_channel::endBuffered() {
    ExchangeEngine* engine = getEngine();
    if (engine) {
        for (int32_t i = 0; i < kept_; ++i) {
            engine->writeBurstRecord(getIds(), store_.data() + static_cast<std::size_t>(i) * recordLength_);
        }
        engine->endBurst();
    }
    // The swap gives the memory back, which clear() would not. kept_ and refused_ stay, so the
    // caller can still ask for the counts.
    std::vector<char>().swap(store_);
    capacity_ = 0;
}

void burst_write_channel::begin() {
    if (ExchangeEngine* engine = getEngine()) {
        engine->beginBurst();
    }
}

void burst_write_channel::write(const char* record) {
    ExchangeEngine* engine = getEngine();
    if (engine && record) {
        engine->writeBurstRecord(getIds(), record);
    }
}

void burst_write_channel::end() {
    if (ExchangeEngine* engine = getEngine()) {
        engine->endBurst();
    }
}
