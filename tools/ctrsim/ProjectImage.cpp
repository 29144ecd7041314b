/*
 * Turns a project's struct.lst into byte images and moves values between text and those images.
 * load() gives each usable entry a block number and an offset and works out how long the images
 * are; state() creates them, zeroed apart from the parameter length. set() and value() then go
 * through place(), which finds an element's bytes and checks that they fit. Both follow the
 * memoryFormat and comStyle held in the state, so these must not change between writing a value
 * and reading it.
 */
#include "tools/ctrsim/ProjectImage.h"

#include "interfaces/struct_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ctrsim {

namespace {

// The list's entry types are compared with these as plain numbers, so the order is fixed: a name
// put in the middle would shift those behind it.
enum Type { Byte, Float, String, Date, Time, Short, Long, Double, Char, UShort, ULong };
enum Kind {
    Sim = 2,
    Par = 4,
    Di = 6,
    Do = 7,
    Ai = 8,
    Ao = 9,
    Cnt = 10,
    Msg = 14,
    Flag = 17,
    Ti = 18,
    Process = 19,
    System = 21
};

// The whole text has to be one finite number: "1,5", " 5", "+5", "5x", "inf" and an empty text all
// give none. The parsing does not depend on the locale.
std::optional<double> parseNumber(std::string_view text) {
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// The place the line's address names (parseImagePlace); none for a text that is no place.
std::optional<ProjectElement> placeOf(const struct_entry& entry) {
    const std::optional<ImagePlace> place = parseImagePlace(entry.address);
    if (!place) {
        return std::nullopt;
    }
    ProjectElement element;
    element.path = entry.path;
    element.type = entry.type;
    element.kind = entry.kind;
    element.size = entry.size;
    element.offset = place->offset;
    element.scale = place->scale.value_or(1.0);
    // set() divides by the scale, so a 0 is treated like a missing one.
    if (element.scale == 0.0) {
        element.scale = 1.0;
    }
    if (element.size == 1) {
        element.bit = place->bit;
    }
    switch (element.kind) {
    case Di:
    case Do:
    case Ai:
    case Ao:
    case Cnt:
    case Ti:
        element.block = 0;
        break;
    case Flag:
        element.block = 1;
        break;
    case Par:
        element.block = 2;
        break;
    case Process:
        element.block = 3;
        break;
    case System:
        element.block = 4;
        break;
    case Sim:
        element.block = 5;
        break;
    default:
        // The program exchanges no value of the other kinds (events, evaluations, ports ...).
        return std::nullopt;
    }
    return element;
}

// A template, so that set() gets a writable image and value() a const one from the same switch.
// Blocks 0 and 1 both end in the default, as flags share the status image.
template <typename State> auto& imageOf(State& state, int block) {
    switch (block) {
    case 2:
        return state.parameters;
    case 3:
        return state.process;
    case 4:
        return state.system;
    case 5:
        return state.simulation;
    default:
        return state.status;
    }
}

// Bytes the element takes in its image, as place() checks them and set() and value() copy them. A
// bit takes the one byte that holds it, whatever its type. A Float takes 4 or 2 bytes depending on
// its kind.
std::size_t widthOf(const ProjectElement& element, int comStyle) {
    if (element.bit) {
        return 1;
    }
    switch (element.type) {
    case Time:
        return comStyle == 0 ? 3 : 4;
    case Date:
    case Long:
    case ULong:
        return 4;
    case Float:
        return element.kind == Par || element.kind == Flag || element.kind == Cnt || element.kind == Ti ? 4 : 2;
    case Double:
        return 8;
    case Short:
    case UShort:
        return 2;
    case String:
        // At least 1, because set() computes width - 1 for strings.
        return static_cast<std::size_t>(std::max(element.size, 1));
    default:
        return 1;
    }
}

// Float counts as signed because it is kept as a whole number to be scaled, not in floating-point
// form.
bool isSigned(int type) {
    return type == Float || type == Short || type == Long || type == Char || type == Date;
}

} // namespace

std::optional<ProjectImage> ProjectImage::load(const std::filesystem::path& folder, std::string& error,
                                               std::vector<std::string>& warnings) {
    const std::filesystem::path file = folder / "struct.lst";
    if (!std::filesystem::is_regular_file(file)) {
        error = file.string() + ": no such file";
        return std::nullopt;
    }
    struct_header header;
    const struct_list list(file.string().c_str(), &header,
                           [&](const std::string& text, const std::string&, int16_t, int16_t) {
                               warnings.push_back(file.string() + ": " + text);
                           });
    if (!list.found()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    ProjectImage image;
    // A negative length would turn into a huge size when state() converts it, so it becomes 0.
    image.ioLength_ = std::max(0, header.ioLen(0));
    image.flagLength_ = std::max(0, header.flagLen(0));
    image.paramLength_ = std::max(0, header.paramLen(0));
    image.processLength_ = std::max(0, header.procLen(0));
    for (const struct_entry& entry : list.entries()) {
        if (entry.kind == Msg) {
            continue;
        }
        if (std::optional<ProjectElement> element = placeOf(entry)) {
            image.elements_.push_back(std::move(*element));
        } else if (!entry.address.empty() && entry.address.front() != ';') {
            // Only a text that is not empty is told: a line without an address has no place by
            // the compilation's word, or the reader has said why it took the address away.
            warnings.push_back(file.string() + ": element " + entry.path + " has no place (\"" + entry.address + "\")");
        }
    }
    // The images the list gives no length of reach to their last element's end.
    for (const ProjectElement& element : image.elements_) {
        // Measured in style 1, where a Time takes 4 bytes rather than 3, so the lengths suit
        // either style. A Long at offset 10 needs 14 bytes.
        const int end = element.offset + static_cast<int>(widthOf(element, 1));
        int* length = element.block == 3 ? &image.processLength_
                      : element.block == 4 ? &image.systemLength_
                      : element.block == 5 ? &image.simulationLength_
                                           : nullptr;
        if (length) {
            *length = std::max(*length, end);
        }
    }
    return image;
}

SerialControllerState ProjectImage::state(int memoryFormat, int comStyle) const {
    SerialControllerState state;
    state.memoryFormat = memoryFormat;
    state.comStyle = comStyle;
    state.ioLength = static_cast<uint16_t>(ioLength_);
    state.flagLength = static_cast<uint16_t>(flagLength_);
    state.status.assign(static_cast<std::size_t>(ioLength_ + flagLength_), 0);
    state.parameters.assign(static_cast<std::size_t>(paramLength_), 0);
    state.process.assign(static_cast<std::size_t>(processLength_), 0);
    state.system.assign(static_cast<std::size_t>(systemLength_), 0);
    state.simulation.assign(static_cast<std::size_t>(simulationLength_), 0);
    if (state.parameters.size() >= 2) {
        // A length of 300 is 0x012C: it is stored as 01 2C in format 1, otherwise as 2C 01.
        const int high = memoryFormat == 1 ? 0 : 1;
        state.parameters[static_cast<std::size_t>(1 - high)] = static_cast<uint8_t>(paramLength_);
        state.parameters[static_cast<std::size_t>(high)] = static_cast<uint8_t>(paramLength_ >> 8);
    }
    return state;
}

// Gives the element's start and width, or none if it would cross the end of its image. In style 0
// a flag's offset counts from the start of the status image, otherwise from behind the first
// ioLength bytes: with ioLength 64, offset 10 becomes 74.
std::optional<std::pair<std::size_t, std::size_t>> ProjectImage::place(const SerialControllerState& state,
                                                                       const ProjectElement& element) const {
    const std::size_t width = widthOf(element, state.comStyle);
    std::size_t at = static_cast<std::size_t>(element.offset);
    if (element.block == 1 && state.comStyle != 0) {
        at += state.ioLength;
    }
    if (at + width > imageOf(state, element.block).size()) {
        return std::nullopt;
    }
    return std::pair{at, width};
}

// Writes to the first element with this path. The bytes are touched after the checks have passed,
// so a failure sets `error` and leaves the state as it was.
bool ProjectImage::set(SerialControllerState& state, std::string_view name, std::string_view text,
                       std::string& error) const {
    const auto found =
        std::find_if(elements_.begin(), elements_.end(), [&](const ProjectElement& e) { return e.path == name; });
    if (found == elements_.end()) {
        error = "no element " + std::string(name) + " in struct.lst";
        return false;
    }
    const ProjectElement& element = *found;
    const auto where = place(state, element);
    if (!where) {
        error = "element " + std::string(name) + " lies outside the controller's images";
        return false;
    }
    uint8_t* bytes = imageOf(state, element.block).data() + where->first;
    const std::size_t width = where->second;
    if (element.type == String && !element.bit) {
        // Clearing first removes the tail of a longer old text. Copying at most width - 1 bytes
        // leaves a closing zero, so a field of 8 holds 7 characters.
        std::memset(bytes, 0, width);
        std::memcpy(bytes, text.data(), std::min(text.size(), width - 1));
        return true;
    }
    const std::optional<double> number = parseNumber(text);
    if (!number) {
        error = "value of " + std::string(name) + " is no number: " + std::string(text);
        return false;
    }
    if (element.bit) {
        const uint8_t mask = static_cast<uint8_t>(1U << *element.bit);
        bytes[0] = static_cast<uint8_t>(*number != 0.0 ? bytes[0] | mask : bytes[0] & ~mask);
        return true;
    }
    // The value is built low byte first whatever the target order; the last loop copies `width`
    // bytes of it, reversed for format 1.
    std::array<uint8_t, 8> little{};
    if (element.type == Double) {
        uint64_t bits = 0;
        std::memcpy(&bits, &*number, sizeof bits);
        for (std::size_t i = 0; i < 8; ++i) {
            little[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
    } else if (element.type == Time) {
        const int64_t ms = std::llround(*number);
        // 3723004 ms splits into 4 ms, 3 s, 2 min and 1 h. Before the byte order is applied that
        // is 4, 3, 2, 1, or 1, 2, 3 in style 0, which drops the milliseconds.
        const int64_t parts[4] = {ms % 1000, ms / 1000 % 60, ms / 60000 % 60, ms / 3600000};
        // The second style keeps milliseconds, seconds, minutes and hours, the first hours,
        // minutes and seconds.
        const std::array<int64_t, 4> order = state.comStyle == 0 ? std::array{parts[3], parts[2], parts[1], int64_t{0}}
                                                                 : std::array{parts[0], parts[1], parts[2], parts[3]};
        for (std::size_t i = 0; i < 4; ++i) {
            little[i] = static_cast<uint8_t>(order[i]);
        }
    } else {
        // 21.5 with a scale of 0.1 is stored as 215. Just the low `width` bytes are kept, so a raw
        // 70000 leaves 4464 in two bytes.
        const int64_t raw = std::llround(*number / element.scale);
        for (std::size_t i = 0; i < 8; ++i) {
            little[i] = static_cast<uint8_t>(static_cast<uint64_t>(raw) >> (8 * i));
        }
    }
    for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = little[state.memoryFormat == 1 ? width - 1 - i : i];
    }
    return true;
}

// Undoes set(): puts the bytes back in low-first order, decodes them by type and prints the
// number. The result is none when the element lies outside its image.
std::optional<std::string> ProjectImage::value(const SerialControllerState& state,
                                               const ProjectElement& element) const {
    const auto where = place(state, element);
    if (!where) {
        return std::nullopt;
    }
    const uint8_t* bytes = imageOf(state, element.block).data() + where->first;
    const std::size_t width = where->second;
    if (element.type == String && !element.bit) {
        // Stops at the first zero or at `width`, so a text that fills its field without a closing
        // zero is read no further.
        const std::size_t length = strnlen(reinterpret_cast<const char*>(bytes), width);
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }
    double number = 0.0;
    if (element.bit) {
        number = (bytes[0] >> *element.bit) & 1;
    } else {
        uint64_t raw = 0;
        for (std::size_t i = 0; i < width; ++i) {
            raw |= uint64_t{bytes[state.memoryFormat == 1 ? width - 1 - i : i]} << (8 * i);
        }
        if (element.type == Double) {
            std::memcpy(&number, &raw, sizeof number);
        } else if (element.type == Time) {
            auto part = [&](int i) { return static_cast<double>((raw >> (8 * i)) & 0xFF); };
            number = state.comStyle == 0 ? part(0) * 3600000.0 + part(1) * 60000.0 + part(2) * 1000.0
                                         : part(3) * 3600000.0 + part(2) * 60000.0 + part(1) * 1000.0 + part(0);
        } else {
            int64_t whole = static_cast<int64_t>(raw);
            // Extends the sign by hand: 0xFFFB in two bytes is 65531, and minus 65536 that is -5.
            // Eight-byte values are left out because the shift would then be by 64.
            if (isSigned(element.type) && width < 8 && (raw >> (8 * width - 1)) & 1) {
                whole -= int64_t{1} << (8 * width);
            }
            number = static_cast<double>(whole) * element.scale;
        }
    }
    char text[64];
    // Ten significant digits hide rounding noise from the scaling and still show an unscaled
    // 32-bit number in full, as 4294967295 has ten.
    std::snprintf(text, sizeof text, "%.10g", number);
    return std::string(text);
}

} // namespace ctrsim
