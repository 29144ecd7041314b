#pragma once

// The option header qlnum.h: the switches of the controller run-time that the generated program is
// built with. It is rewritten only when its text changes, so that an unchanged header does not
// make the controller program build again.

#include <cstdint>
#include <string>
#include <string_view>

class EmbDisplay;

// The type names of the images' signed and unsigned 4-byte members, which the header defines.
constexpr std::string_view imageLongType = "IMG_long";
constexpr std::string_view imageULongType = "IMG_ulong";

// The words of the header that open and close a header's packed declarations (see
// packedHeaderStart).
constexpr const char* packBegin = "QL_PACK_BEGIN";
constexpr const char* packEnd = "QL_PACK_END";
// What a generated header that declares data writes after its guard, and before its guard's end
// (packedHeaderEnd): the header is read on its own, and its declarations are packed as the images'
// offsets were counted while any header included after it is not.
std::string packedHeaderStart();
std::string packedHeaderEnd();

struct OptionHeaderInputs {
    int32_t alignment = 2; // AL, 4 with UU
    bool farPointers = false; // SMM
    bool embeddedHmi = true;  // EH
    bool attributes = true;   // EA
    bool forceMode = true;    // FM
    int32_t extendedCalibration = 0; // Desk LP
    bool usesProtocolModule = false; // the tree uses the definition "MProt"
    bool usesChipCardModule = false; // ... "MChipCard"
    // The newest display definition; null without one.
    const EmbDisplay* display = nullptr;
    // The option-header lines of the define list.
    std::string body;
};

// The header's text; the switches it sets are logged.
std::string optionHeaderText(const OptionHeaderInputs& inputs);

// Writes the text as qlnum.h of the output folder unless the file there holds it already (up to
// its end or a byte 0xFF, where an editor's leftovers begin). False, reported as -31, when the
// file cannot be written; the old one then stays.
bool writeOptionHeader(const std::string& text);
