#pragma once

// The binary records that surface objects write for the controller: a zero-filled buffer of the
// kind's size in one of two layouts (16-bit links, or 32-bit links with the fields moved), every
// multi-byte field in the target's byte order. The first field is the link to the record of the
// next object; most kinds follow it with their type number.

#include <cstddef>
#include <cstdint>
#include <string>

// The run's target byte order and link width (controller settings MF and UU).
struct TargetLayout {
    bool bigEndian = false;
    bool longLinks = false;
    static TargetLayout ofRun();
};

// The value in target byte order: reversed with the big-endian setting, else unchanged.
int16_t toTargetShort(int16_t value);
uint16_t toTargetUShort(uint16_t value);
int32_t toTargetLong(int32_t value);
uint32_t toTargetULong(uint32_t value);
float toTargetFloat(float value);

class TargetRecord {
public:
    TargetRecord(std::size_t shortSize, std::size_t longSize, TargetLayout layout);

    bool longLinks() const { return layout_.longLinks; }
    // The offset of a field in the record's layout.
    std::size_t at(std::size_t shortOffset, std::size_t longOffset) const {
        return layout_.longLinks ? longOffset : shortOffset;
    }
    // The link at offset 0, 16 or 32 bits wide.
    void setLink(int32_t link);
    int32_t getLink() const { return link_; }
    // The type number right after the link (offset 2 or 4).
    void setType(int16_t type);
    // The low 16 bits of the value.
    void putShort(std::size_t offset, int32_t value);
    void putLong(std::size_t offset, int32_t value);
    // 16 or 32 bits by the link width.
    void putLinkWide(std::size_t offset, int32_t value);
    void putByte(std::size_t offset, int32_t value);
    // Always in the PC's little-endian order, whatever the target's.
    void putPcShort(std::size_t offset, int32_t value);
    void putPcLong(std::size_t offset, int32_t value);

    const std::string& bytes() const { return bytes_; }
    TargetLayout layout() const { return layout_; }

private:
    TargetLayout layout_;
    std::string bytes_;
    int32_t link_ = 0;
};
