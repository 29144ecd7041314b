// The serial connection's access to single element values, and its reading of a plain protocol.
// The controller holds most numbers as scaled integers: the address text gives the scale, bits sit
// inside bytes, times are stored as bytes.

#include "common/link/CSerialConnection.h"
#include "common/values/CCommInterface.h"
#include "common/values/ElementAddress.h"
#include "common/values/ElementCodes.h"
#include "interfaces/ElementValueCodec.h"
#include "platform/ByteOrder.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

namespace {

using namespace elementcode;
constexpr std::array<int, 8> plainBlockOffsets{0, 6, 9, 10, 18, 18, 22, 30};
constexpr std::size_t plainStatusLength = 256;
constexpr std::size_t recordHead = 8;

const double noValue = std::ldexp(1.0, 63);

// The controller's integer types other than BYTE and FLOAT, as their own C type.
std::optional<ValueLayout> integerLayout(int32_t type) {
    switch (type) {
    case typeShort:
    case typeUShort:
        return ValueLayout{type, 2, 0, 0};
    case typeLong:
    case typeULong:
        return ValueLayout{type, 4, 0, 0};
    case typeChar:
        return ValueLayout{type, 1, 0, 0};
    default:
        return std::nullopt;
    }
}

// How the parameter image and a write keep an element's number: a FLOAT as the float it is forced
// to or as the controller's 32-bit integer (with the controller's no-value marker of its kind), a
// DOUBLE as the double it is forced to or as a 32-bit integer, the whole types as their own C type.
std::optional<ValueLayout> writtenLayout(const comm_element& element) {
    switch (element.typeIndex) {
    case typeFloat:
        return element.forcedType == forcedFloat ? ValueLayout{structFloat, 4, forcedTypeFloat, 0}
                                                 : ValueLayout{structFloat, 4, 0, 0, element.kindIndex};
    case typeDouble:
        return element.forcedType == forcedDouble ? ValueLayout{structDouble, 8, forcedTypeDouble, 0}
                                                  : ValueLayout{structLong, 4, 0, 0};
    case typeByte:
        return ValueLayout{structByte, 1, 0, 0};
    default:
        return integerLayout(element.typeIndex);
    }
}

} // namespace

CSerialConnection::Address CSerialConnection::parseAddress(const comm_element& element) {
    const ElementAddress parsed = parseElementAddress(element, BitRule::AnyText);
    return Address{parsed.offset, parsed.bit, parsed.scale};
}

const uint8_t* CSerialConnection::areaPlace(int16_t areaClass, int32_t offset, std::size_t width) const {
    const bool status = areaClass == 0 || areaClass == 1;
    const std::size_t start =
        static_cast<std::size_t>(areaClass == 1 ? flagOffset_.load() : 0) + static_cast<std::size_t>(offset);
    if (offset < 0 || start + width > memoryImageSize) {
        return nullptr;
    }
    return memoryImage(status ? statusArea : parameterArea) + start;
}

// --- Reading ---------------------------------------------------------------------------------

bool CSerialConnection::readsNoValue(const comm_element& element) const {
    // The line carries the status image and the parameters; the process, system and simulation
    // values have no image on it, and the bytes at their offsets belong to other values.
    if (element.areaClass != 0 && element.areaClass != 1 && element.areaClass != 2) {
        return true;
    }
    // Before a fetch the image holds zeros, or what was written into it: never the controller's.
    return !linkUp() || (element.areaClass == 2 && !parametersFetched_);
}

void CSerialConnection::readValue(const comm_element& element, double& value) {
    const int mode = static_cast<int>(std::isfinite(value) ? std::trunc(value) : 0.0);
    if (readsNoValue(element)) {
        value = noValue;
        return;
    }
    const Address address = parseAddress(element);
    if (address.offset < 0) {
        value = -1.0;
        return;
    }
    std::lock_guard images(imageLock_);
    value = readElement(element, address, mode);
}

double CSerialConnection::readElement(const comm_element& element, const Address& address, int mode) {
    // The bytes the value may take at its place; a place that reaches past the image has none.
    std::size_t width = static_cast<std::size_t>(std::max(element.size, 1));
    if (mode == 1 || element.typeIndex == typeTime || element.typeIndex == typeDate || element.typeIndex == typeFloat) {
        width = std::max<std::size_t>(width, 4);
    }
    if (element.typeIndex == typeDouble) {
        width = std::max<std::size_t>(width, 8);
    }
    const uint8_t* at = areaPlace(element.areaClass, address.offset, width);
    if (!at) {
        return noValue;
    }
    const bool reversed = reversedOrder();
    auto load32 = [&] {
        const uint32_t raw = platform::loadLittleEndian<uint32_t>(at);
        return reversed ? platform::byteSwap(raw) : raw;
    };
    auto load64 = [&] {
        const uint64_t raw = platform::loadLittleEndian<uint64_t>(at);
        return reversed ? platform::byteSwap(raw) : raw;
    };

    if (element.typeIndex == typeTime) {
        int h = 0, m = 0, s = 0, ms = 0;
        if (options_.comStyle != 0) {
            ms = reversed ? at[3] : at[0];
            s = reversed ? at[2] : at[1];
            m = reversed ? at[1] : at[2];
            h = reversed ? at[0] : at[3];
        } else {
            h = reversed ? at[2] : at[0];
            m = at[1];
            s = reversed ? at[0] : at[2];
        }
        return ms + s * 1000.0 + m * 60000.0 + h * 3600000.0;
    }
    if (element.typeIndex == typeDate) {
        return static_cast<int32_t>(load32());
    }
    if (address.bit) {
        return (at[0] >> *address.bit) & 1 ? 1.0 : 0.0;
    }
    switch (element.typeIndex) {
    case typeByte:
        return at[0] * address.scale;
    case typeFloat:
        // The controller's integer of the kind, or the float: no value and number by the one rule.
        return controllerFloatValue(element, at, reversed, mode, address.scale);
    case typeDouble:
        return platform::doubleFromBits(load64());
    default:
        break;
    }
    // The other integer types are read as their own C type says, so that no element reads as a
    // constant 0 and none as another sign.
    if (const std::optional<ValueLayout> layout = integerLayout(element.typeIndex)) {
        const double raw =
            storedNumber(*layout, bytesInOrder({at, static_cast<std::size_t>(layout->size)}, reversed)).value_or(0.0);
        return mode == 2 ? raw * address.scale : raw;
    }
    return 0.0;
}

int32_t CSerialConnection::readString(const comm_element& element, char* out, int32_t length) {
    if (length <= 0 || !out) {
        return 0;
    }
    if (readsNoValue(element)) {
        std::memset(out, '-', static_cast<std::size_t>(length - 1));
        out[length - 1] = 0;
        return 0;
    }
    const Address address = parseAddress(element);
    if (address.offset < 0) {
        return -1;
    }
    std::lock_guard images(imageLock_);
    const uint8_t* at = areaPlace(element.areaClass, address.offset, static_cast<std::size_t>(length));
    if (!at) {
        return -1;
    }
    std::memcpy(out, at, static_cast<std::size_t>(length));
    out[length - 1] = 0;
    return 0;
}

int32_t CSerialConnection::reserved6(int32_t, int32_t) {
    return 0;
}

int32_t CSerialConnection::writeString(const comm_element& element, const char* text) {
    return writeText(element, text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

int32_t CSerialConnection::writeText(const comm_element& element, std::string_view text) {
    // A parameter's text goes as the parameters' whole block, as a number does. The line has no
    // command for any other text: it is refused, so that the operator hears the text was not
    // written, rather than dropped.
    noteFailure({});
    if (element.typeIndex != typeString || element.kindIndex != kindPar || !linkUp()) {
        noteFailure(linkUp() ? "the line carries no text but a parameter's" : "the controller is offline");
        return -1;
    }
    const Address address = parseAddress(element);
    const auto size = static_cast<std::size_t>(std::max(element.size, 0));
    if (address.offset < 0 || size == 0 || address.offset + size > memoryImageSize) {
        return -1;
    }
    // As writeParameter: the block must be the controller's own, and no fetch may come between
    // the change and its send.
    if (!parametersFetched_ && readParameters() != 0) {
        return -1;
    }
    std::lock_guard line(lineLock_);
    {
        std::lock_guard images(imageLock_);
        uint8_t* at = memoryImage(parameterArea) + address.offset;
        std::memset(at, 0, size);
        // The element ends with a zero, whatever the text.
        std::copy_n(text.begin(), std::min(text.size(), size - 1), at);
    }
    return sendParameters();
}

// --- Writing ---------------------------------------------------------------------------------

bool CSerialConnection::holdsWritten(const WrittenPlace& written) const {
    std::lock_guard images(imageLock_);
    const uint8_t* at = areaPlace(written.areaClass, written.offset, static_cast<std::size_t>(written.width));
    if (!at) {
        return false;
    }
    if (written.mask != 0) {
        return (at[0] & written.mask) == (written.value != 0 ? written.mask : 0);
    }
    for (int i = 0; i < written.width; ++i) {
        const int byte = reversedOrder() ? written.width - 1 - i : i;
        if (at[i] != static_cast<uint8_t>(written.value >> (8 * byte))) {
            return false;
        }
    }
    return true;
}

int CSerialConnection::sendWrite(uint8_t command, const std::vector<WriteWord>& words, const WrittenPlace& written) {
    std::array<uint8_t, 24> data{};
    std::size_t n = 0;
    const bool reversed = reversedOrder();
    for (const WriteWord& word : words) {
        if (word.wide) {
            const uint64_t bits = platform::doubleBits(*word.wide);
            platform::storeLittleEndian(data.data() + n, reversed ? platform::byteSwap(bits) : bits);
            n += 8;
        } else {
            const uint32_t bits = static_cast<uint32_t>(word.narrow);
            platform::storeLittleEndian(data.data() + n, reversed ? platform::byteSwap(bits) : bits);
            n += 4;
        }
    }
    std::lock_guard line(lineLock_);
    if (sendFrame(command, 0, data.data(), static_cast<int>(n)) != 0) {
        noteFailure("the controller did not acknowledge command " + std::to_string(command) + " in " +
                    std::to_string(frameTries) + " tries");
        return -1;
    }
    if (replyAgeKnown_) {
        return 0;
    }
    // The acknowledge may be a late reply to an earlier request: the write is done when the
    // controller's image shows it.
    if (!pollNow(false)) {
        noteFailure("the acknowledge of command " + std::to_string(command) +
                    " may have been a late reply to an earlier request, and no poll answered to read the value back");
        return -1;
    }
    if (!holdsWritten(written)) {
        noteFailure("the acknowledge of command " + std::to_string(command) +
                    " was a late reply to an earlier request: the controller does not hold the value written");
        return -1;
    }
    return 0;
}

int32_t CSerialConnection::writeValue(const comm_element& element, double value, std::string_view) {
    noteFailure({});
    if (!linkUp()) {
        noteFailure("the controller is offline");
        return -1;
    }
    const Address address = parseAddress(element);
    if (address.offset < 0) {
        noteFailure("the element's address gives no offset");
        return -1;
    }
    if (element.forcedType != forcedFloat && element.forcedType != forcedDouble && address.scale != 1.0) {
        if (address.scale > 0.0) {
            // The controller counts in steps of the scale: 2.5 at a scale of 0.1 is 25 steps.
            double k = 1.0;
            while (k * address.scale < 1.0 && k < 1e18) {
                k *= 10.0;
                value *= 10.0;
            }
        }
        value = std::trunc(value);
    }
    // A value the element's bytes cannot hold is refused, never wrapped into another one.
    const std::optional<ValueLayout> layout = writtenLayout(element);
    if (layout && !address.bit && !encodeStoredNumber(*layout, value)) {
        return -1;
    }
    // A ULONG from 2^31 on goes as its bits, not as the long marker a signed cut would make it.
    int32_t integer = value >= 2147483648.0 && value < 4294967296.0 ? static_cast<int32_t>(static_cast<uint32_t>(value))
                                                                    : truncateToInt32(value);
    if (layout && !address.bit && layout->holdsControllerInteger()) {
        // No value as the marker the controller reads as none.
        integer = platform::loadLittleEndian<int32_t>(encodeForController(*layout, value).bytes.data());
    }
    const int32_t floatWord = static_cast<int32_t>(platform::floatBits(static_cast<float>(value)));
    const uint64_t doubleWord = platform::doubleBits(value);
    // What the controller's image holds once it took the write: a flag at its place behind the
    // flag offset, an output at its place in the image.
    auto flagPlace = [&](int width, uint64_t bits) { return WrittenPlace{1, address.offset, width, bits, 0}; };
    auto outputPlace = [&](int width, uint64_t bits) { return WrittenPlace{0, address.offset, width, bits, 0}; };
    auto narrow = [](int32_t word) { return static_cast<uint64_t>(static_cast<uint32_t>(word)); };

    if (address.bit) {
        if (element.kindIndex != kindDo) {
            return 0;
        }
        const auto mask = static_cast<uint8_t>(1U << *address.bit);
        return sendWrite(ctrcmd::writeOutput,
                         {{digitalOutput}, {address.offset}, {integer}, {static_cast<int32_t>(mask)}},
                         WrittenPlace{0, address.offset, 1, static_cast<uint64_t>(integer != 0), mask});
    }
    switch (element.kindIndex) {
    case kindFlag: {
        if (element.typeIndex == typeDouble) {
            return sendWrite(ctrcmd::writeFlag, {{address.offset}, WriteWord(value), {8}, {0}},
                             flagPlace(8, doubleWord));
        }
        if (element.typeIndex == typeFloat) {
            const int32_t word = element.forcedType == forcedFloat ? floatWord : integer;
            return sendWrite(ctrcmd::writeFlag, {{address.offset}, {word}, {4}, {0}}, flagPlace(4, narrow(word)));
        }
        if (element.typeIndex == typeByte) {
            return sendWrite(ctrcmd::writeFlag, {{address.offset}, {integer}, {1}, {0}}, flagPlace(1, narrow(integer)));
        }
        if (const std::optional<ValueLayout> other = integerLayout(element.typeIndex)) {
            return sendWrite(ctrcmd::writeFlag, {{address.offset}, {integer}, {other->size}, {0}},
                             flagPlace(other->size, narrow(integer)));
        }
        return 0;
    }
    case kindPar:
        return writeParameter(element, address, value);
    case kindAo: {
        if (element.forcedType == forcedDouble) {
            return sendWrite(ctrcmd::writeOutput, {{analogOutput}, {address.offset}, WriteWord(value), {0}},
                             outputPlace(8, doubleWord));
        }
        const int32_t word = element.forcedType == forcedFloat ? floatWord : integer;
        return sendWrite(ctrcmd::writeOutput, {{analogOutput}, {address.offset}, {word}, {0}},
                         outputPlace(std::clamp(element.size, 1, 4), narrow(word)));
    }
    default:
        return 0;
    }
}

int CSerialConnection::writeParameter(const comm_element& element, const Address& address, double value) {
    // The controller takes its parameters only as the whole block. That block must be the
    // controller's own, fetched since the line came up, or its other parameters would be replaced
    // by whatever the image held; without the send the value would stay on the PC and the next
    // fetch would bring the old one back.
    if (!parametersFetched_ && readParameters() != 0) {
        return -1;
    }
    // No poll with parameters may refresh the image between the change and its send.
    std::lock_guard line(lineLock_);
    const int written = writeParameterImage(element, address, value);
    return written != 0 ? written : sendParameters();
}

int CSerialConnection::writeParameterImage(const comm_element& element, const Address& address, double value) {
    const std::optional<ValueLayout> layout = writtenLayout(element);
    if (!layout) {
        return 0;
    }
    // A value the element's bytes cannot hold is refused, never wrapped into another one. The
    // image goes to the controller: no value as the marker it reads as none.
    const EncodedValue encoded = encodeForController(*layout, value);
    if (!encoded) {
        return -1;
    }
    if (address.offset + encoded.width > static_cast<int>(memoryImageSize)) {
        return -1;
    }
    const std::array<uint8_t, 8> bytes = bytesInOrder(encoded.span(), reversedOrder());
    std::lock_guard images(imageLock_);
    std::memcpy(memoryImage(parameterArea) + address.offset, bytes.data(), static_cast<std::size_t>(encoded.width));
    return 0;
}

// --- The plain protocol ----------------------------------------------------------------------

bool CSerialConnection::readPlainRecord() {
    std::lock_guard line(lineLock_);
    std::array<uint8_t, 256> answer{};
    if (plain_.restart) {
        plain_.restart = false;
        plain_.recordNumber = 0;
        if (sendFrame(ctrcmd::protocolHeader, 0, nullptr, 0) == 0) {
            pause(options_.timing.ctrResponseTime);
            if (receiveAnswer(answer.data(), {[](int length) { return length == 8; }, {}}) == 8) {
                std::copy_n(answer.begin(), 8, plain_.blockLengths.begin());
            }
        }
    }
    std::array<uint8_t, 4> number{};
    platform::storeLittleEndian(number.data(), plain_.recordNumber);
    int n = -1;
    if (sendFrame(ctrcmd::protocolRecord, 0, number.data(), 4) == 0) {
        pause(options_.timing.ctrResponseTime);
        n = receiveAnswer(answer.data());
    }
    ++plain_.recordNumber;
    if (n <= 0) {
        return false;
    }
    if (answer[0] == 1) {
        plain_.restart = true;
        return false;
    }
    std::lock_guard images(imageLock_);
    uint8_t* status = memoryImage(statusArea);
    std::size_t from = 1;
    for (std::size_t block = 0; block < plainBlockOffsets.size(); ++block) {
        const std::size_t length = plain_.blockLengths[block];
        if (length != 0) {
            const std::size_t wanted = block == 0 ? 6 : length;
            // Only what the answer carried: a short answer leaves the rest of the block as it was.
            const std::size_t carried = from < static_cast<std::size_t>(n) ? static_cast<std::size_t>(n) - from : 0;
            std::memcpy(status + plainBlockOffsets[block], answer.data() + from, std::min(wanted, carried));
        }
        from += length;
    }
    return true;
}

bool CSerialConnection::readProtocolRecordPlain(const std::vector<comm_element>& elements, char* record) {
    if (plain_.delivered == 0) {
        std::lock_guard images(imageLock_);
        std::memcpy(plain_.savedStatus.data(), memoryImage(statusArea), plainStatusLength);
    }
    if (!readPlainRecord()) {
        plain_.delivered = 0;
        plain_.previousTime = -1;
        plain_.repeats = 0;
        plain_.base34 = -1.0F;
        plain_.base40 = -1.0F;
        std::lock_guard images(imageLock_);
        std::memcpy(memoryImage(statusArea), plain_.savedStatus.data(), plainStatusLength);
        return false;
    }

    auto* out = reinterpret_cast<uint8_t*>(record);
    std::size_t at = recordHead;
    int seen34 = 0;
    int seen40 = 0;
    for (const comm_element& element : elements) {
        double value = element.forcedType == forcedFloat ? 1.0 : 0.0;
        readValue(element, value);
        const std::size_t size = static_cast<std::size_t>(std::max(element.size, 0));
        bool relative = false;
        if (size == 4) {
            // The second element of each group is a running total; the download shows its growth.
            for (auto [mark, seen, base] :
                 {std::tuple{"34", &seen34, &plain_.base34}, std::tuple{"40", &seen40, &plain_.base40}}) {
                if (element.address.find(mark) == std::string::npos || ++*seen != 2) {
                    continue;
                }
                const float asFloat = static_cast<float>(value);
                float stored = 0.0F;
                if (*base < 0.0F) {
                    *base = asFloat;
                } else {
                    stored = asFloat - *base;
                }
                platform::storeLittleEndian(out + at, platform::floatBits(stored));
                relative = true;
                break;
            }
        }
        if (!relative) {
            // The record keeps the value as the element's own type; a value it cannot hold, or
            // none, is the type's no-value marker.
            const ValueLayout layout{element.typeIndex, static_cast<int>(size), element.forcedType, 0,
                                     element.kindIndex};
            EncodedValue encoded = encodeStoredNumber(layout, value);
            if (!encoded) {
                encoded = noValueMarker(layout);
            }
            if (encoded.width == static_cast<int>(size)) {
                std::memcpy(out + at, encoded.bytes.data(), size);
            }
        }
        at += size;
    }

    std::array<uint8_t, 6> clock{};
    {
        std::lock_guard images(imageLock_);
        std::memcpy(clock.data(), memoryImage(statusArea), clock.size());
    }
    const int32_t time = clock[0] * 1000 + clock[1] * 60000 + clock[2] * 3600000;
    const int32_t date = (clock[5] + 2000) << 16 | (clock[4] + 1) << 8 | clock[3];
    int32_t stamp = time;
    if (time == plain_.previousTime) {
        stamp += (plain_.repeats + 1) * 1000;
        ++plain_.repeats;
    } else {
        plain_.repeats = 0;
    }
    plain_.previousTime = time;
    platform::storeLittleEndian(out, date);
    platform::storeLittleEndian(out + 4, stamp);
    ++plain_.delivered;
    return true;
}
