// The library connection's access to single element values: reads from the memory images, writes
// as commands to the controller whose share holds the element, and the own images that keep
// parameter writes while no controller is online.

#include "common/link/CDllConnection.h"
#include "common/link/CSerialConnection.h"
#include "common/values/CCommInterface.h"
#include "common/values/ElementAddress.h"
#include "common/values/ElementCodes.h"
#include "interfaces/ElementValueCodec.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace elementcode;
// An output's offset carries its controller in the thousands: 2005 is offset 5 on controller 2.
constexpr int32_t controllerStride = 1000;

// Two to the power of 63 is exact as a double, so it can be compared without rounding. Reads
// return it where there is no value to give.
const double noValue = std::ldexp(1.0, 63);

// Every class not listed falls to the parameter area, and so readsNoValue also holds such elements
// back until the parameters are fetched.
int areaOf(int16_t areaClass) {
    switch (areaClass) {
    case 0:
        return CConnection::statusArea;
    case 1:
        return CConnection::flagArea;
    case 3:
        return CConnection::processArea;
    case 4:
        return CConnection::systemArea;
    default:
        return CConnection::parameterArea;
    }
}

// The width a value of the type takes in the image.
std::size_t widthOf(int32_t type) {
    // The default covers the 32-bit types, among them FLOAT, TIME and DATE.
    switch (type) {
    case typeByte:
    case typeChar:
        return 1;
    case typeShort:
    case typeUShort:
        return 2;
    case typeDouble:
        return 8;
    default:
        return 4;
    }
}

// How the images keep a value of a whole type: as its own C type, a DOUBLE as eight bytes.
ValueLayout imageLayout(int32_t type) {
    return {type, static_cast<int>(widthOf(type)), type == typeDouble ? forcedTypeDouble : 0, 0};
}

// How a write carries the value: a FLOAT as the float it is forced to, else as the controller's
// 32-bit integer (with the controller's no-value marker of its kind); every other type as the
// images keep it.
ValueLayout writtenLayout(const comm_element& element) {
    if (element.typeIndex == typeFloat) {
        return element.forcedType == forcedFloat ? ValueLayout{structFloat, 4, forcedTypeFloat, 0}
                                                 : ValueLayout{structFloat, 4, 0, 0, element.kindIndex};
    }
    return imageLayout(element.typeIndex);
}

// Words of a write command, each in the controller's order.
class WriteData {
public:
    explicit WriteData(bool reversed) : reversed_(reversed) {}
    void add32(int32_t value) {
        // Appends at the current end. In reversed order the value is swapped before the
        // little-endian store, so 1 goes out as 00 00 00 01 instead of 01 00 00 00.
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4);
        platform::storeLittleEndian(bytes_.data() + at, reversed_ ? swapLong(value) : value);
    }
    // The float's bits travel as a 32-bit word and so get the same byte order as the integers.
    void addFloat(float value) { add32(static_cast<int32_t>(platform::floatBits(value))); }
    void addDouble(double value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 8);
        platform::storeLittleEndian(bytes_.data() + at, platform::doubleBits(reversed_ ? swapDouble(value) : value));
    }
    // Takes the bytes as they are, without swapping, which suits names and texts.
    void addBytes(const void* data, std::size_t n) {
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + n);
    }
    // A view into the vector: it is valid only until the next add and while this object lives.
    std::span<const uint8_t> bytes() const { return bytes_; }

private:
    bool reversed_;
    std::vector<uint8_t> bytes_;
};

} // namespace

// --- Reading ---------------------------------------------------------------------------------

bool CDllConnection::readsNoValue(const comm_element& element) const {
    return !valuesOnline() || (areaOf(element.areaClass) == parameterArea && !parametersFetched_.load());
}

// Returns 0 for text and for the dashes that stand for no value, and -1 when the address gives no
// offset. The output always ends with a zero when length is above 0.
int32_t CDllConnection::readString(const comm_element& element, char* out, int32_t length) {
    if (!out || length <= 0) {
        return 0;
    }
    if (readsNoValue(element)) {
        // A length of 5 gives four dashes and the end; a length of 1 gives the end alone.
        std::fill_n(out, length - 1, '-');
        out[length - 1] = '\0';
        return 0;
    }
    const int32_t offset = parseElementAddress(element).offset;
    if (offset < 0) {
        return -1;
    }
    std::lock_guard images(imageMutex_);
    const uint8_t* image = memoryImage(areaOf(element.areaClass));
    const std::size_t available = memoryImageSize - static_cast<std::size_t>(offset);
    const std::size_t n = std::min(static_cast<std::size_t>(length), available);
    std::memcpy(out, image + offset, n);
    // When the full length was copied, its last byte gives way to the end, so at most length - 1
    // characters remain. When the image ends after 4 bytes, the end goes to out[4].
    out[n == static_cast<std::size_t>(length) ? length - 1 : n] = '\0';
    return 0;
}

void CDllConnection::readValue(const comm_element& element, double& value) {
    // value carries the mode in and the result out, so the mode has to be taken before anything is
    // stored in it.
    const int mode = static_cast<int>(value);
    if (readsNoValue(element)) {
        value = noValue;
        return;
    }
    const ElementAddress address = parseElementAddress(element);
    if (address.offset < 0) {
        // An address without an offset reads as -1, unlike the no-value number given while nothing
        // is fetched.
        value = -1;
        return;
    }
    std::lock_guard images(imageMutex_);
    value = readElement(element, address, mode);
}

// The caller must hold imageMutex_ and have ruled out a negative offset, as readValue and
// readProtocolRecord do. An element that reaches past the image reads as no value.
double CDllConnection::readElement(const comm_element& element, const ElementAddress& address, int mode) const {
    const uint8_t* image = memoryImage(areaOf(element.areaClass));
    const auto offset = static_cast<std::size_t>(address.offset);
    const std::size_t width = element.typeIndex == typeFloat ? 4 : widthOf(element.typeIndex);
    if (offset + width > memoryImageSize) {
        return noValue;
    }
    const uint8_t* at = image + offset;
    const bool reversed = reversedOrder();
    const int32_t type = element.typeIndex;
    auto int32At = [&] {
        const int32_t raw = platform::loadLittleEndian<int32_t>(at);
        return reversed ? swapLong(raw) : raw;
    };
    // TIME is four signed bytes, not one 32-bit number: milliseconds, seconds, minutes and hours,
    // or the other way round when reversed. Bytes 5, 2, 1, 0 in plain order give 5 + 2000 + 60000
    // = 62005 ms.
    if (element.typeIndex == typeTime) {
        const auto* b = reinterpret_cast<const int8_t*>(at);
        return reversed ? b[3] + b[2] * 1000.0 + b[1] * 60000.0 + b[0] * 3600000.0
                        : b[0] + b[1] * 1000.0 + b[2] * 60000.0 + b[3] * 3600000.0;
    }
    if (element.typeIndex == typeDate) {
        return int32At();
    }
    // Only the byte at the offset is looked at: 0x24 with bit 5 gives 1, with bit 4 it gives 0.
    // TIME and DATE were returned above, so a bit in their address has no effect.
    if (address.bit) {
        return (at[0] >> *address.bit) & 1;
    }
    switch (element.typeIndex) {
    case typeByte:
    case typeChar:
    case typeShort:
    case typeUShort:
    case typeLong:
    case typeULong:
    case typeDouble:
        // Each as its own C type: a CHAR of 0xFB is -5, a ULONG of 3000000000 no negative number.
        return storedNumber(imageLayout(type), bytesInOrder({at, width}, reversed)).value_or(0.0);
    case typeFloat:
        break;
    // Types without a number here, STRING among them, read as 0.
    default:
        return 0;
    }
    // The controller's integer of the kind, or the float: no value and number by the one rule.
    return controllerFloatValue(element, at, reversed, mode, address.scale);
}

// --- Writing ---------------------------------------------------------------------------------

template <typename ShareLength>
CDllConnection::Target CDllConnection::shareTarget(int32_t offset, ShareLength shareLength) const {
    // With a single controller the whole offset is its own, and no share length is asked for.
    if (bus_.count() <= 1) {
        return {0, offset};
    }
    // The shares lie end to end in controller order. With lengths 100 and 50, offset 120 lands on
    // controller 1 at 20, and offset 100 on controller 1 at 0. The sum has 64 bits so that adding
    // lengths cannot overflow.
    int64_t sum = 0;
    for (int k = 0; k < bus_.count(); ++k) {
        const int64_t start = sum;
        sum += shareLength(k);
        if (sum > offset) {
            return {k, static_cast<int32_t>(offset - start)};
        }
    }
    // The offset lies behind the last share; callers test for the negative controller and refuse
    // the write.
    return {-1, offset};
}

// Any failure of the command becomes -1, so callers need not tell its codes apart.
int CDllConnection::sendWrite(int address, uint8_t command, std::span<const uint8_t> data) {
    if (!library_) {
        return -1;
    }
    return sendCommand(address, command, 0, data) == 0 ? 0 : -1;
}

// Checks and scales the value, then builds the command that fits the element's kind. Returns -1
// when the write is refused or not sent, and 0 otherwise, also for kinds that have no command
// here. source is the writer's name, which goes out only with parameter and system values.
int32_t CDllConnection::writeValue(const comm_element& element, double value, std::string_view source) {
    const int32_t kind = element.kindIndex;
    const bool parameterKind = kind == kindPar || kind == kindSystem;
    const bool online = online_.load();
    const ElementAddress address = parseElementAddress(element);
    // Offline, only parameters and system values go on, because they have an own image to land in.
    if ((!online && !parameterKind) || address.offset < 0) {
        return -1;
    }
    const int32_t type = element.typeIndex;
    const int16_t forced = element.forcedType;
    // Scaling comes before the range check, so that the number checked is the one that would be
    // sent.
    value = scaleForController(value, address, forced);
    // A value the element's bytes cannot hold is refused, never wrapped into another one.
    if (!address.bit && type != typeString && type != typeTime && type != typeDate &&
        !encodeStoredNumber(writtenLayout(element), value)) {
        return -1;
    }
    const int32_t offset = address.offset;
    WriteData data(reversedOrder());
    // Outputs: the controller follows from the thousands of the offset.
    auto outputTarget = [&] {
        // With three controllers, offset 2005 goes to controller 2 at 5. With two, there is no
        // controller 2, and controller 0 gets the whole 2005.
        return offset / controllerStride < bus_.count() ? Target{offset / controllerStride, offset % controllerStride}
                                                        : Target{0, offset};
    };
    // Single bits can be written only on digital outputs; for other kinds nothing is sent.
    if (address.bit) {
        if (kind != kindDo) {
            return 0;
        }
        const Target target = outputTarget();
        data.add32(digitalOutput);
        data.add32(target.offset);
        data.add32(truncateToInt32(value));
        // The last word is a mask for the one bit: bit 3 gives 8.
        data.add32(1 << *address.bit);
        return sendWrite(bus_.address(target.controller), ctrcmd::writeOutput, data.bytes());
    }
    auto addValue = [&](bool asDouble) {
        if (asDouble) {
            data.addDouble(value);
        } else if (type == typeFloat && forced == forcedFloat) {
            data.addFloat(static_cast<float>(value));
        } else if (type == typeULong) {
            // Goes through 64 bits because a ULONG can exceed the signed 32-bit range: 3000000000
            // is carried as the bits 0xB2D05E00.
            data.add32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value))));
        } else if (type == typeFloat) {
            // The controller's integer: no value as the marker the controller reads as none.
            const EncodedValue encoded = encodeForController(writtenLayout(element), value);
            // Loaded as a plain number first, since add32 puts it into the controller's order;
            // swapping here too would undo that.
            data.add32(platform::loadLittleEndian<int32_t>(encoded.bytes.data()));
        } else {
            data.add32(truncateToInt32(value));
        }
    };
    const auto width = static_cast<int32_t>(widthOf(type));
    if (kind == kindFlag || kind == kindProcess) {
        // Flag shares count with their length rounded up to the alignment: 10 bytes at an
        // alignment of 4 take 12. A negative length counts as 0. Process shares are used
        // unrounded.
        const Target target = kind == kindFlag ? shareTarget(offset,
                                                             [&](int k) {
                                                                 const int alignment = bus_.alignment();
                                                                 return (std::max(0, bus_.flagLen(k)) + alignment - 1) /
                                                                        alignment * alignment;
                                                             })
                                               : shareTarget(offset, [&](int k) { return bus_.procLen(k); });
        if (target.controller < 0) {
            return -1;
        }
        data.add32(target.offset);
        addValue(type == typeDouble);
        data.add32(width);
        return sendWrite(bus_.address(target.controller),
                         kind == kindFlag ? ctrcmd::writeFlag : ctrcmd::writeProcessValue, data.bytes());
    }
    if (parameterKind) {
        // The own image takes the value first, at the offset over all shares. Offline that is the
        // whole write; online the command follows with the offset inside the controller's share.
        writeOwnImage(element, offset, value);
        if (!online) {
            return 0;
        }
        const Target target = shareTarget(offset, [&](int k) { return bus_.paramLen(k); });
        if (target.controller < 0) {
            return -1;
        }
        // The writer's name with its end must fit the frame behind the head.
        const std::size_t headLength = type == typeDouble ? 20 : 16;
        // The head is offset, value, width and name length: four words, or 20 bytes when the value
        // is a DOUBLE. One more byte is kept free for the name's closing zero, and a longer name
        // is cut.
        const std::string name(source.substr(0, std::min(source.size(), maxFrameData - headLength - 1)));
        data.add32(target.offset);
        addValue(type == typeDouble);
        data.add32(width);
        // The length counts the closing zero, so an empty name is sent as length 1 and a single
        // zero.
        data.add32(static_cast<int32_t>(name.size() + 1));
        data.addBytes(name.c_str(), name.size() + 1);
        const int sent = sendWrite(bus_.address(target.controller),
                                   kind == kindPar ? ctrcmd::writeParameterValue : ctrcmd::writeSystemValue,
                                   data.bytes());
        // The own image already holds the new value although the controller may not have taken it.
        if (sent != 0) {
            parametersUnconfirmed();
        }
        return sent;
    }
    if (kind == kindAo) {
        const Target target = outputTarget();
        data.add32(analogOutput);
        data.add32(target.offset);
        // The forced type alone decides the form of an analog value; the element's own type plays
        // no part here. The closing 0 stands where a digital output sends its bit mask.
        if (forced == forcedFloat) {
            data.addFloat(static_cast<float>(value));
        } else if (forced == forcedDouble) {
            data.addDouble(value);
        } else {
            data.add32(truncateToInt32(value));
        }
        data.add32(0);
        return sendWrite(bus_.address(target.controller), ctrcmd::writeOutput, data.bytes());
    }
    return 0;
}

int CDllConnection::writeOwnImage(const comm_element& element, int32_t offset, double value) {
    const int area = element.kindIndex == kindPar ? parameterArea : systemArea;
    // A DOUBLE takes eight bytes in the image, so one that is not forced to double is refused.
    if (element.typeIndex == typeDouble && element.forcedType != forcedDouble) {
        return -1;
    }
    // The own images stand for the controller's, whose parameters they become: no value as the
    // marker the controller reads as none.
    const EncodedValue encoded = encodeForController(writtenLayout(element), value);
    const auto width = static_cast<std::size_t>(encoded.width);
    if (!encoded || static_cast<std::size_t>(offset) + width > memoryImageSize) {
        return -1;
    }
    // The bytes are kept in the controller's order, as readElement expects of every image. The
    // lock is needed only for the copy.
    std::array<uint8_t, 8> bytes = bytesInOrder(encoded.span(), reversedOrder());
    std::lock_guard images(imageMutex_);
    std::memcpy(memoryImage(area) + offset, bytes.data(), width);
    return 0;
}

int32_t CDllConnection::writeString(const comm_element& element, const char* text) {
    // A null pointer becomes a view without data, for which writeText writes nothing. An empty
    // text does have data and clears the element.
    return writeText(element, text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

// Writes a whole STRING element: to the controller when online, and to the memory image. Elements
// of another type or kind are passed over with 0.
int32_t CDllConnection::writeText(const comm_element& element, std::string_view text) {
    const int32_t kind = element.kindIndex;
    const bool online = online_.load();
    if (!online && kind != kindPar && kind != kindSystem) {
        return -1;
    }
    const int32_t offset = parseElementAddress(element).offset;
    if (offset < 0) {
        return -1;
    }
    if (element.typeIndex != typeString ||
        (kind != kindPar && kind != kindSystem && kind != kindProcess && kind != kindFlag) || !text.data()) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(std::max(element.size, 0));
    // Four words of 4 bytes and the single byte of the empty name.
    constexpr std::size_t headLength = 17;
    if (size + headLength > static_cast<std::size_t>(maxFrameData) || offset + size > memoryImageSize) {
        // No frame holds it.
        return -1;
    }
    // The text's bytes, and zeros for the rest of the element: nothing is read past its end.
    std::vector<uint8_t> bytes(size, 0);
    // "AB" in an element of 4 bytes becomes 41 42 00 00. A text longer than the element is cut at
    // its size, with no closing zero.
    std::copy_n(text.begin(), std::min(size, text.size()), bytes.begin());
    int result = 0;
    if (online) {
        Target target;
        uint8_t command = 0;
        if (kind == kindFlag) {
            // Has to round like the flag shares in writeValue, or a text and a number at the same
            // offset would go to different controllers.
            target = shareTarget(offset, [&](int k) {
                const int alignment = bus_.alignment();
                return (std::max(0, bus_.flagLen(k)) + alignment - 1) / alignment * alignment;
            });
            command = ctrcmd::writeFlag;
        } else if (kind == kindProcess) {
            target = shareTarget(offset, [&](int k) { return bus_.procLen(k); });
            command = ctrcmd::writeProcessValue;
        } else {
            target = shareTarget(offset, [&](int k) { return bus_.paramLen(k); });
            command = kind == kindPar ? ctrcmd::writeParameterValue : ctrcmd::writeSystemValue;
        }
        if (target.controller < 0) {
            return -1;
        }
        WriteData data(reversedOrder());
        data.add32(target.offset);
        // The layout follows writeValue's parameter frame with an empty name: the value word is 0,
        // and the width is the size negated, -20 for 20 bytes. The text itself comes last, behind
        // the name.
        data.add32(0);
        data.add32(-static_cast<int32_t>(size));
        data.add32(1);
        const uint8_t noName = 0;
        data.addBytes(&noName, 1);
        data.addBytes(bytes.data(), bytes.size());
        result = sendWrite(bus_.address(target.controller), command, data.bytes());
    }
    const int area = kind == kindSystem    ? systemArea
                     : kind == kindPar     ? parameterArea
                     : kind == kindProcess ? processArea
                                           : flagArea;
    std::lock_guard images(imageMutex_);
    // Reached whatever the send returned, so the image takes the text even when the result is -1.
    // The offset is again the one over all shares, not the controller's own.
    std::memcpy(memoryImage(area) + offset, bytes.data(), bytes.size());
    return result;
}
