#pragma once

// The small objects through which values travel between the exchange engine and the rest of the
// program. Each holds the engine, its own copy of an element-id list and a value block laid out by
// that list: 8 bytes of time stamp, then each element's value at 8 plus its offset.

#include "common/values/ExchangeEngine.h"
#include "interfaces/gid_vec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class channel {
public:
    channel(ExchangeEngine* engine, const gid_vec& ids);
    virtual ~channel();
    channel(const channel&) = delete;
    channel& operator=(const channel&) = delete;

    ExchangeEngine* getEngine() const { return engine_; }
    const gid_vec& getIds() const { return ids_; }
    // The list's total length plus the 8 bytes of stamp, zeroed at construction.
    char* valueBlock() { return block_.data(); }
    const char* valueBlock() const { return block_.data(); }
    std::size_t valueBlockSize() const { return block_.size(); }

private:
    ExchangeEngine* engine_;
    gid_vec ids_;
    std::vector<char> block_;
};

// The engine's data source: typed access to one element by id. Exactly one is attached to the
// engine at a time.
class io_channel : public channel {
public:
    using channel::channel;

    // 0 offline, anything else online.
    virtual int16_t isOnline() { return 0; }
    // Milliseconds since the values that the reads give arrived from the controller; -1 when the
    // source does not tell.
    virtual int64_t valuesAgeMs() { return -1; }
    // Hands over the element's text in `text`.
    virtual bool readString(int32_t id, std::vector<char>& text) = 0;
    virtual bool readChar(int32_t id, int8_t& value) = 0;
    virtual bool readShort(int32_t id, int16_t& value) = 0;
    // `value` comes in as the reading mode and goes out as the value.
    virtual bool readDouble(int32_t id, double& value) = 0;
    virtual bool readLong(int32_t id, int32_t& value) = 0;
    virtual bool writeString(int32_t id, const char* text) = 0;
    // The text element's bytes as the controller keeps them, ended by their length; a channel that
    // takes only 8-bit texts gets them up to their first zero.
    virtual bool writeText(int32_t id, std::string_view bytes) {
        return writeString(id, std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size()))).c_str());
    }
    virtual bool writeChar(int32_t id, int8_t value) = 0;
    virtual bool writeDouble(int32_t id, double value) = 0;
    virtual bool writeShort(int32_t id, int16_t value) = 0;
    virtual bool writeLong(int32_t id, int32_t value) = 0;
    // The connection's images, null without one.
    virtual uint8_t* getParameterBuffer() = 0;
    virtual uint8_t* getSystemBuffer() = 0;
    virtual uint8_t* getStatusBuffer() = 0;
    virtual void setName(std::string name) = 0;
    virtual void reservedA() = 0;
    virtual void reservedB() = 0;
};

// Brings protocol and burst records into the recording. A record has the layout of the channel's
// list: 8 bytes of stamp, then the values at the list's offsets.
class burst_write_channel : public channel {
public:
    burst_write_channel(ExchangeEngine* engine, const gid_vec& ids);
    ~burst_write_channel() override;

    // Buffered use (a protocol download): the records are kept until endBuffered hands them to the
    // engine in one burst. `reserved` is not used.
    void beginBuffered(int32_t reserved, int32_t capacity);
    // 1 when the record was kept, 0 once the capacity is reached.
    int32_t add(const char* record);
    void endBuffered();
    // The records that add refused since beginBuffered: what a download lost.
    int32_t getRefusedCount() const { return refused_; }
    int32_t getKeptCount() const { return kept_; }

    // Direct use (burst recording): each record goes to the engine at once.
    void begin();
    void write(const char* record);
    void end();

    // The list's total length plus the 8 bytes of stamp.
    std::size_t getRecordLength() const { return recordLength_; }

private:
    std::vector<char> store_;
    std::size_t recordLength_ = 0;
    int32_t capacity_ = 0;
    int32_t kept_ = 0;
    int32_t refused_ = 0;
};
