/*
 * Builds controller records field by field in the target's byte order. The layout given to a
 * record fixes its buffer size and link width for good, and its multi-byte puts go through one
 * bounds-checked store. The toTarget functions instead look up the run's settings at each call, so
 * they do not follow a record's own layout.
 */
#include "lumeno/surface/TargetRecord.h"

#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"

#include <bit>

namespace {

constexpr int16_t bigEndianOrder = 2;

bool targetIsBigEndian() {
    // Without settings the target counts as little-endian, so values pass through unchanged.
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->byteOrder == bigEndianOrder;
}

template <typename T> T toTarget(T value) {
    return targetIsBigEndian() ? platform::byteSwap(value) : value;
}

template <typename T> void store(std::string& bytes, std::size_t offset, T value, bool bigEndian) {
    // A field that would cross the end is dropped whole: in an 8-byte record a 4-byte value fits
    // at offset 4 but not at 5.
    if (offset + sizeof(T) > bytes.size()) {
        return;
    }
    if (bigEndian) {
        platform::storeBigEndian(bytes.data() + offset, value);
    } else {
        platform::storeLittleEndian(bytes.data() + offset, value);
    }
}

} // namespace

TargetLayout TargetLayout::ofRun() {
    TargetLayout layout;
    if (const SystemSettings* settings = systemSettingsIfAny()) {
        layout.bigEndian = settings->byteOrder == bigEndianOrder;
        layout.longLinks = settings->ulong4Offsets != 0;
    }
    return layout;
}

int16_t toTargetShort(int16_t value) {
    return toTarget(value);
}

uint16_t toTargetUShort(uint16_t value) {
    return toTarget(value);
}

int32_t toTargetLong(int32_t value) {
    return toTarget(value);
}

uint32_t toTargetULong(uint32_t value) {
    return toTarget(value);
}

float toTargetFloat(float value) {
    // The swap works on the bit pattern, so a swapped result is fit for storing but not for
    // arithmetic.
    return std::bit_cast<float>(toTarget(std::bit_cast<uint32_t>(value)));
}

TargetRecord::TargetRecord(std::size_t shortSize, std::size_t longSize, TargetLayout layout)
    : layout_(layout), bytes_(layout.longLinks ? longSize : shortSize, '\0') {}

void TargetRecord::setLink(int32_t link) {
    // Kept at full width beside the bytes: with 16-bit links 70000 is stored as 4464, yet getLink
    // still answers 70000.
    link_ = link;
    putLinkWide(0, link);
}

void TargetRecord::setType(int16_t type) {
    putShort(at(2, 4), type);
}

void TargetRecord::putShort(std::size_t offset, int32_t value) {
    store(bytes_, offset, static_cast<uint16_t>(value), layout_.bigEndian);
}

void TargetRecord::putLong(std::size_t offset, int32_t value) {
    store(bytes_, offset, static_cast<uint32_t>(value), layout_.bigEndian);
}

void TargetRecord::putLinkWide(std::size_t offset, int32_t value) {
    if (layout_.longLinks) {
        putLong(offset, value);
    } else {
        putShort(offset, value);
    }
}

void TargetRecord::putByte(std::size_t offset, int32_t value) {
    if (offset < bytes_.size()) {
        bytes_[offset] = static_cast<char>(static_cast<uint8_t>(value));
    }
}

void TargetRecord::putPcShort(std::size_t offset, int32_t value) {
    store(bytes_, offset, static_cast<uint16_t>(value), false);
}

void TargetRecord::putPcLong(std::size_t offset, int32_t value) {
    store(bytes_, offset, static_cast<uint32_t>(value), false);
}
