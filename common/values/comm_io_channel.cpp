/*
 * Passes the engine's typed reads and writes on to the value interface and turns its answer 0 into
 * true. The interface is asked for bytes as doubles, and both bytes and shorts are written as
 * doubles, so this code converts between their bits and a number. For that it looks up the
 * element's type in the interface's value table. The connection is fetched anew for each question
 * about its state, as there may be none.
 */
#include "common/values/comm_io_channel.h"

#include "common/values/CCommInterface.h"
#include "common/values/ElementAddress.h"

#include <optional>

namespace {

// As a byte this is 0xFF, which an unsigned reader takes as 255.
constexpr int8_t noByteValue = -1;

// The bits of a byte or a short as the element's own type reads them: 0xFE is 254 of a BYTE and -2
// of a CHAR; signed where the element is unknown.
double valueOfBits(CCommInterface& comm, int32_t id, uint16_t bits, int size) {
    // Low byte first, the PC's order: 0x1234 becomes 0x34, 0x12. With size 1 only the first byte
    // counts.
    const uint8_t bytes[2] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)};
    const auto found = comm.valueTable().find(id);
    const int type = found != comm.valueTable().end() ? found->second.typeIndex : structShort;
    const std::optional<double> value = storedNumber({type, size, 0, 0}, bytes);
    // When the element's own type gives no number for this size, the bits are read as a signed
    // type of that size, and 0 is the last resort.
    return value ? *value : storedNumber({size == 1 ? structChar : structShort, size, 0, 0}, bytes).value_or(0.0);
}

} // namespace

comm_io_channel::comm_io_channel(ExchangeEngine* engine, const gid_vec& ids, CCommInterface* commInterface)
    : io_channel(engine, ids), commInterface_(commInterface) {}

int16_t comm_io_channel::isOnline() {
    CConnection* connection = commInterface_->connection();
    return connection ? static_cast<int16_t>(connection->getOnlineState()) : 0;
}

int64_t comm_io_channel::valuesAgeMs() {
    CConnection* connection = commInterface_->connection();
    return connection ? connection->valuesAgeMs() : -1;
}

// Each read answers false for an element the connection has no address for, which the engine
// records as no value.
bool comm_io_channel::readString(int32_t id, std::vector<char>& text) {
    return commInterface_->readString(id, text) == 0;
}

bool comm_io_channel::readChar(int32_t id, int8_t& value) {
    // The 0 is also the read mode that goes in: neither 1 (the bytes as a float) nor 2 (the
    // integer times the scale).
    double read = 0.0;
    if (commInterface_->readDouble(id, read) != 0) {
        return false;
    }
    // The exact comparison holds because 2^63 has an exact double. It must come before the cut to
    // one byte, which would lose the marker.
    if (read == connectionNoValue) {
        // A CHAR has a marker of its own; 255 would be a value of it.
        const auto& values = commInterface_->valueTable();
        const auto found = values.find(id);
        const bool isChar = found != values.end() && found->second.typeIndex == typeChar;
        value = isChar ? commInterface_->plugInMarkers().charMarker : noByteValue;
    } else {
        // Going through 32 bits keeps the low byte for signed and unsigned values alike: 200
        // becomes 0xC8, which is -56 in `value` but still 200 to a reader of a BYTE.
        value = static_cast<int8_t>(static_cast<uint32_t>(truncateToInt32(read)) & 0xFFU);
    }
    return true;
}

bool comm_io_channel::readShort(int32_t id, int16_t& value) {
    return commInterface_->readShort(id, value) == 0;
}

bool comm_io_channel::readDouble(int32_t id, double& value) {
    return commInterface_->readDouble(id, value) == 0;
}

bool comm_io_channel::readLong(int32_t id, int32_t& value) {
    return commInterface_->readLong(id, value) == 0;
}

bool comm_io_channel::writeString(int32_t id, const char* text) {
    return commInterface_->writeString(id, text) == 0;
}

// Passes the length along, so zeros inside a text of 16-bit characters survive; the base class's
// version would cut the text at the first one.
bool comm_io_channel::writeText(int32_t id, std::string_view bytes) {
    return commInterface_->writeText(id, bytes) == 0;
}

bool comm_io_channel::writeChar(int32_t id, int8_t value) {
    // The cast to uint8_t passes on the bare bits: -2 arrives as 0xFE, and the element's type
    // decides whether 254 or -2 is written.
    return commInterface_->writeDouble(id, valueOfBits(*commInterface_, id, static_cast<uint8_t>(value), 1)) == 0;
}

bool comm_io_channel::writeDouble(int32_t id, double value) {
    return commInterface_->writeDouble(id, value) == 0;
}

bool comm_io_channel::writeShort(int32_t id, int16_t value) {
    return commInterface_->writeDouble(id, valueOfBits(*commInterface_, id, static_cast<uint16_t>(value), 2)) == 0;
}

bool comm_io_channel::writeLong(int32_t id, int32_t value) {
    return commInterface_->writeLong(id, value) == 0;
}

uint8_t* comm_io_channel::getParameterBuffer() {
    return reinterpret_cast<uint8_t*>(commInterface_->getParameterBuffer());
}

uint8_t* comm_io_channel::getSystemBuffer() {
    return commInterface_->getSystemBuffer();
}

uint8_t* comm_io_channel::getStatusBuffer() {
    return commInterface_->getStatusBuffer();
}

void comm_io_channel::setName(std::string name) {
    commInterface_->setName(std::move(name));
}
