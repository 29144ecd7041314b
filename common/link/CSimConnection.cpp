#include "common/link/CSimConnection.h"

#include "common/values/CCommInterface.h"
#include "common/values/ElementAddress.h"
#include "interfaces/ElementValueCodec.h"
#include "platform/ByteOrder.h"
#include "platform/DynamicLibrary.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int16_t forcedFloat = 6;

const double noValue = std::ldexp(1.0, 63);

template <typename T> T load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void store(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// The byte width a read or write of the element touches.
std::size_t widthOf(const comm_element& element, bool bit) {
    if (bit) {
        return 1;
    }
    switch (element.typeIndex) {
    case typeByte:
    case typeChar:
        return 1;
    case typeShort:
    case typeUShort:
        return 2;
    case typeDouble:
        return 8;
    case typeFloat:
        // A float forced to its four bytes, or a wide kind's integer; else 16 bits, but the read
        // of mode 1 takes four bytes, so four must fit.
        return 4;
    case typeString:
        return element.size > 0 ? static_cast<std::size_t>(element.size) : 1;
    default:
        return 4;
    }
}

// How the library keeps an element of a whole type: as its own C type of the width it touches; a
// DOUBLE always as eight bytes.
// A FLOAT as the float it is forced to, or as the library's integer of its kind: 32 or 16 bits.
ValueLayout imageLayout(const comm_element& element) {
    if (element.typeIndex == typeFloat) {
        if (element.forcedType == forcedFloat) {
            return {structFloat, 4, forcedTypeFloat, 0};
        }
        return controllerFloatLayout(element.kindIndex);
    }
    const int width = static_cast<int>(widthOf(element, false));
    return {element.typeIndex, width, element.typeIndex == typeDouble ? forcedTypeDouble : 0, 0};
}

} // namespace

CSimConnection::CSimConnection(SimPlugIn& plugIn, RuntimeMessageSink& messages)
    : plugIn_(plugIn), messages_(messages), sema_{this, &CSimConnection::enterLock, &CSimConnection::leaveLock} {}

CSimConnection::~CSimConnection() = default;

void CSimConnection::enterLock(void* context) {
    static_cast<CSimConnection*>(context)->lock_.lock();
}

void CSimConnection::leaveLock(void* context) {
    static_cast<CSimConnection*>(context)->lock_.unlock();
}

void CSimConnection::setChangeSignal(SimChangeSignalFn change) {
    std::lock_guard hold(lock_);
    change_ = change;
}

CSimConnection::Place CSimConnection::place(const comm_element& element, int32_t offset, std::size_t width,
                                            bool writing) {
    uint8_t* status = memoryImage(statusArea);
    const uint8_t head = status[0];
    const int32_t flagOffset = load<uint16_t>(status + 2);
    const int32_t processOffset = load<uint16_t>(status + 4);
    const int32_t dataBegin = head == 0 ? 10 : 4;
    const int32_t flagStart = head == 0 ? flagOffset : head;

    uint8_t* image = status;
    int64_t start = 0;
    Place where;
    where.area = element.areaClass + 1;
    switch (element.areaClass) {
    case 0:
        start = dataBegin + offset;
        where.libraryOffset = offset;
        break;
    case 1:
        start = dataBegin + flagStart + offset;
        where.libraryOffset = offset + flagStart;
        break;
    case 2:
        image = memoryImage(parameterArea);
        start = offset;
        where.libraryOffset = offset;
        break;
    case 3:
        // Read behind both head offsets but written at the data begin without them, as the
        // library's own generator has it; the library is told the offset without its head.
        start = writing ? 10 + offset - 8 : int64_t{10} + flagOffset + processOffset + offset - 8;
        where.libraryOffset = offset - 8;
        break;
    case 4:
        image = memoryImage(systemArea);
        start = offset;
        where.libraryOffset = offset;
        break;
    default:
        return {};
    }
    if (start < 0 || start + static_cast<int64_t>(width) > static_cast<int64_t>(memoryImageSize)) {
        return {};
    }
    where.at = image + start;
    return where;
}

void CSimConnection::notify(const Place& where, const void* value, int32_t sizeCode) {
    if (change_) {
        change_(where.libraryOffset, value, sizeCode, where.area);
    }
}

// --- Reading ---------------------------------------------------------------------------------

int32_t CSimConnection::readString(const comm_element& element, char* out, int32_t length) {
    if (!out || length <= 0) {
        return 0;
    }
    const ElementAddress address = parseElementAddress(element);
    if (address.offset < 0) {
        return -1;
    }
    const Place where = place(element, address.offset, static_cast<std::size_t>(length), false);
    if (!where.at) {
        return -1;
    }
    std::memcpy(out, where.at, static_cast<std::size_t>(length));
    out[length - 1] = 0;
    return 0;
}

void CSimConnection::readValue(const comm_element& element, double& value) {
    const int mode = static_cast<int>(std::isfinite(value) ? std::trunc(value) : 0.0);
    std::lock_guard hold(lock_);
    const ElementAddress address = parseElementAddress(element);
    if (address.offset < 0) {
        value = -1.0;
        return;
    }
    const Place where = place(element, address.offset, widthOf(element, address.bit.has_value()), false);
    if (!where.at) {
        value = noValue;
        return;
    }
    const uint8_t* at = where.at;
    if (element.typeIndex == typeTime) {
        value = at[0] + at[1] * 1000.0 + at[2] * 60000.0 + at[3] * 3600000.0;
        return;
    }
    if (element.typeIndex == typeDate) {
        value = load<int32_t>(at);
        return;
    }
    if (address.bit) {
        value = (at[0] >> *address.bit) & 1;
        return;
    }
    switch (element.typeIndex) {
    case typeByte:
    case typeChar:
    case typeShort:
    case typeUShort:
    case typeLong:
    case typeULong:
    case typeDouble:
        // The library keeps each as its own C type: a CHAR of 0xFB is -5, a ULONG of 3000000000
        // no negative number.
        value = storedNumber(imageLayout(element), {at, widthOf(element, false)}).value_or(0.0);
        return;
    case typeFloat:
        // The library keeps the controller's integer of the kind, or the float: no value and
        // number by the one rule.
        value = controllerFloatValue(element, at, false, mode, address.scale);
        return;
    default:
        return;
    }
}

// --- Writing ---------------------------------------------------------------------------------

int32_t CSimConnection::writeValue(const comm_element& element, double value, std::string_view /*source*/) {
    std::lock_guard hold(lock_);
    const ElementAddress address = parseElementAddress(element);
    if (address.offset < 0) {
        return -1;
    }
    const Place where = place(element, address.offset, widthOf(element, address.bit.has_value()), true);
    if (!where.at) {
        return -1;
    }
    uint8_t* at = where.at;
    if (element.typeIndex == typeTime || element.typeIndex == typeDate) {
        const int32_t stored = element.typeIndex == typeDate
                                   ? static_cast<int32_t>(static_cast<uint32_t>(truncateToInt32(value)) + dateBase)
                                   : truncateToInt32(value);
        store(at, stored);
        notify(where, at, sizeLong);
        return 0;
    }
    value = scaleForController(value, address, element.forcedType);
    if (address.bit) {
        const uint8_t mask = static_cast<uint8_t>(1U << *address.bit);
        if (static_cast<uint32_t>(truncateToInt32(value)) & mask) {
            at[0] = static_cast<uint8_t>(at[0] | mask);
        } else {
            at[0] = static_cast<uint8_t>(at[0] & ~mask);
        }
        notify(where, at, *address.bit);
        return 0;
    }
    // A value the element's bytes cannot hold is refused, never wrapped into another one.
    auto storeNumber = [&](int32_t sizeCode) {
        // The library is the controller's program: no value as the marker it reads as none.
        const EncodedValue bytes = encodeForController(imageLayout(element), value);
        if (!bytes) {
            return -1;
        }
        std::memcpy(at, bytes.bytes.data(), static_cast<std::size_t>(bytes.width));
        notify(where, at, sizeCode);
        return 0;
    };
    switch (element.typeIndex) {
    case typeByte:
    case typeChar:
        return storeNumber(sizeByte);
    case typeShort:
    case typeUShort:
        return storeNumber(sizeShort);
    case typeLong:
    case typeULong:
        return storeNumber(sizeLong);
    case typeFloat:
        return storeNumber(imageLayout(element).size == 4 ? sizeLong : sizeShort);
    case typeDouble:
        // Eight bytes whether or not the element is forced to double: there is no other way to
        // keep a DOUBLE, and dropping the write would report a value the image never got.
        return storeNumber(sizeDouble);
    default:
        break;
    }
    return 0;
}

int32_t CSimConnection::writeString(const comm_element& element, const char* text) {
    return writeText(element, text ? std::string_view(text, std::strlen(text)) : std::string_view());
}

int32_t CSimConnection::writeText(const comm_element& element, std::string_view text) {
    std::lock_guard hold(lock_);
    const ElementAddress address = parseElementAddress(element);
    if (address.offset < 0) {
        return -1;
    }
    const std::size_t size = element.size > 0 ? static_cast<std::size_t>(element.size) : 0;
    const Place where = place(element, address.offset, size, true);
    if (!where.at || size == 0) {
        return -1;
    }
    // The text with its end, the rest of the element zeroed: a shorter text is never read past.
    const std::size_t length = std::min(text.size(), size - 1);
    std::memset(where.at, 0, size);
    std::copy_n(text.begin(), length, where.at);
    if (!setStringBound_) {
        setStringBound_ = true;
        setString_ = reinterpret_cast<SimSetStringFn>(platform::librarySymbol(plugIn_.getSimDllInst(), "SetString"));
    }
    if (setString_) {
        setString_(where.libraryOffset, reinterpret_cast<const char*>(where.at), static_cast<int32_t>(size),
                   where.area);
    }
    return 0;
}

// --- What the library does for the controller --------------------------------------------------

int16_t CSimConnection::getKaliData(int16_t assignType, const char* element, uint8_t* data) {
    return plugIn_.getKaliData(assignType, element, data);
}

void CSimConnection::setKaliData(int16_t assignType, const char* element, uint8_t* data) {
    plugIn_.setKaliData(assignType, element, data);
}

void CSimConnection::getKaliStd(int16_t assignType, const char* element, int16_t* first, int16_t* second,
                                int16_t* third, int16_t* fourth) {
    plugIn_.getKaliStd(assignType, element, first, second, third, fourth);
}

void CSimConnection::getPhysAct(int16_t assignType, const char* element, int32_t* value) {
    plugIn_.getPhysAct(assignType, element, value);
}

int32_t CSimConnection::readParameters() {
    const int32_t result = plugIn_.getParamData(reinterpret_cast<char*>(memoryImage(parameterArea)));
    int32_t version = 0;
    int32_t deviceId = 0;
    plugIn_.getParamCheck(version, deviceId);
    checkParamHeader(memoryImage(parameterArea), version, deviceId, messages_);
    return result;
}

int32_t CSimConnection::sendParameterBlock(int16_t* block) {
    return plugIn_.sendParamData(reinterpret_cast<char*>(block));
}

int32_t CSimConnection::sendParameters() {
    return plugIn_.sendParamData(reinterpret_cast<char*>(memoryImage(parameterArea)));
}

int32_t CSimConnection::sendSystemParameters(char* block) {
    return plugIn_.sendSysParamData(block);
}

int32_t CSimConnection::sendProcessData(char* block) {
    return plugIn_.sendProcData(block);
}

int32_t CSimConnection::readProcessData() {
    return plugIn_.getProcData(reinterpret_cast<char*>(memoryImage(processArea)));
}

void CSimConnection::execCFunc(int32_t number) {
    plugIn_.execCFunc(static_cast<uint8_t>(number));
}

void CSimConnection::beginTransfer() {
    lock_.lock();
}

void CSimConnection::endTransfer() {
    lock_.unlock();
}
