#pragma once

// The exchange engine's data source while a controller is connected: each typed read and write of
// an element goes to the value interface, which reaches the controller through the connection.
// The connection converts between the controller's byte order and the PC's, so the values that
// pass here, and the engine's blocks they end in, are in the PC's order.

#include "common/values/channel.h"

#include <string>

class CCommInterface;

class comm_io_channel : public io_channel {
public:
    // `commInterface` is not owned and must outlive the channel.
    comm_io_channel(ExchangeEngine* engine, const gid_vec& ids, CCommInterface* commInterface);

    // The connection's online state; 0 without connection.
    int16_t isOnline() override;
    // The connection's; -1 without connection.
    int64_t valuesAgeMs() override;
    // The reads answer true whatever the interface answered: the engine keeps what it got.
    bool readString(int32_t id, std::vector<char>& text) override;
    // 255 for an element without value, else the value cut to one byte.
    bool readChar(int32_t id, int8_t& value) override;
    bool readShort(int32_t id, int16_t& value) override;
    // The incoming value is the read mode.
    bool readDouble(int32_t id, double& value) override;
    bool readLong(int32_t id, int32_t& value) override;
    // The writes answer true only when the interface wrote the value.
    bool writeString(int32_t id, const char* text) override;
    bool writeText(int32_t id, std::string_view bytes) override;
    // The byte sign-extended.
    bool writeChar(int32_t id, int8_t value) override;
    bool writeDouble(int32_t id, double value) override;
    bool writeShort(int32_t id, int16_t value) override;
    bool writeLong(int32_t id, int32_t value) override;
    uint8_t* getParameterBuffer() override;
    uint8_t* getSystemBuffer() override;
    uint8_t* getStatusBuffer() override;
    void setName(std::string name) override;
    void reservedA() override {}
    void reservedB() override {}

private:
    CCommInterface* commInterface_;
};
