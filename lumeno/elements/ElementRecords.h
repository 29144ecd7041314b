#pragma once

// What the element kinds' constants share: the blocks of their binary data and the pointer to
// their record in the module's descriptor.

#include "lumeno/codegen/CodeWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

class Assign;
class Element;
class Modul;

// A block of an element constant's binary data, written in the target's or the host's byte order.

class ConstantBlock {
public:
    explicit ConstantBlock(bool bigEndian) : bigEndian_(bigEndian) {}
    void put8(uint32_t value) { bytes_ += static_cast<char>(value & 0xFF); }
    void put16(uint32_t value) { put(value, 2); }
    void put32(uint32_t value) { put(value, 4); }
    const std::string& bytes() const { return bytes_; }

private:
    void put(uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
            bytes_ += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    std::string bytes_;
    bool bigEndian_;
};

// The record pointer of an element in its module's descriptor: `recordType` is the record's C type
// ("CENum" …), `prefix` what stands before the C name of the record ("_" for IO records).
struct RecordPointer {
    const char* recordType = "";
    std::string name;
    std::string cName;
    const char* prefix = "";
    std::string constQualifier;
    std::string globalPath;
    bool useFlag = false;
    bool declares = false;
    // False when the element got no record: its pointers are 0.
    bool written = false;
};
// Declares and initialises the pointer (and the use flag's second one) and writes the record's
// extern to project.io's embedded-HMI block. False when the element got no record.
bool writeRecordPointer(CodeWriter& writer, const RecordPointer& record);

// Puts the element's initial value into the initial image of its assign type: parameters, system
// parameters, process data and the flag-like types. False for every other type, whose caller
// decides.
bool addImageInit(CodeWriter& writer, int16_t assignType, std::string_view init, std::string_view name,
                  bool communicated);

// The initialiser of an array of `count` entries that each start at `entry`, a C expression.
std::string filledArrayInit(std::string_view entry, int count);

// The C initialiser of an array's start values from their text and the element's entry-by-entry
// conversion of it: the text as it stands where it already is that initialiser with the values the
// element reads from it (a brace list of `count` C constants: whole numbers, decimal without a
// leading zero, which C would read as octal, or hexadecimal, that the element's C type of
// `byteSize` bytes holds, and with `floating` decimal fractions too), else the conversion.
std::string arrayInitOf(std::u16string_view text, const std::u16string& converted, int count, bool floating,
                        int byteSize, bool isSigned);

// Whether the IO table row of the assign's kind writes its row number into the element's block of
// binary data: such a block describes one element alone and is never shared.
bool blockTakesRowNumber(int16_t assignType);

// Whether an element of the assign kind (-1 without an assign) has a record of its own: the kinds
// without a value in an image (none, 2, 3, 23) and the constants (25) have none, so that nothing
// may point at one.
bool kindHasRecord(int16_t assignType);

// Tells the writer which element is being written: `declared` gets its name, index, address and
// texts and whether it is in use inside an independent module, and the writer a copy of them.
void beginElementConstants(CodeWriter& writer, Element& element, CodeWriter::DeclaredElement& declared);

// The element's path in the global structure of the independent module `modul`, whose access name
// the element's C name may carry a lead before; the CANopen entry of `assign` addresses its data
// through it. It also becomes the writer's address of the element, under which its members are
// declared: the structure's members are then named without the independent module's own name in
// front, as the path reaches them.
std::string independentGlobalPath(Modul& modul, const std::string& cName, const std::string& name, Assign& assign,
                                  CodeWriter& writer);
