#pragma once

// The engine's data source while no controller channel is attached: its value block is the image
// of its elements, written and read as raw bytes. It is never online, so the engine runs no data
// cycle over it.

#include "common/values/channel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class loopback_io_channel : public io_channel {
public:
    loopback_io_channel(ExchangeEngine* engine, const gid_vec& ids);

    int16_t isOnline() override { return 0; }
    // An id without entry still gets an array, of 4 zero bytes, and the answer false.
    bool readString(int32_t id, std::vector<char>& text) override;
    bool readChar(int32_t id, int8_t& value) override;
    bool readShort(int32_t id, int16_t& value) override;
    bool readDouble(int32_t id, double& value) override;
    bool readLong(int32_t id, int32_t& value) override;
    bool writeString(int32_t id, const char* text) override;
    bool writeText(int32_t id, std::string_view bytes) override;
    bool writeChar(int32_t id, int8_t value) override;
    bool writeDouble(int32_t id, double value) override;
    bool writeShort(int32_t id, int16_t value) override;
    bool writeLong(int32_t id, int32_t value) override;
    uint8_t* getParameterBuffer() override { return nullptr; }
    uint8_t* getSystemBuffer() override { return nullptr; }
    uint8_t* getStatusBuffer() override { return nullptr; }
    void setName(std::string) override {}
    void reservedA() override {}
    void reservedB() override {}

private:
    // The element's place in the block, at 8 plus its offset; null for an id without offset.
    char* placeOf(int32_t id, std::size_t& size);
    // The element's bytes, as far as the caller's storage reaches, unconverted.
    bool copyOut(int32_t id, void* out, std::size_t outSize);
    bool copyIn(int32_t id, const void* in, std::size_t inSize);
};
