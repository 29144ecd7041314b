/*
 * Keeps a byte image of each controller memory area and moves single values between these images
 * and the caller's buffers. An element's address text is turned into an offset, which is checked
 * against the image size before bytes are copied. The images hold the controller's byte order, so
 * header and values are swapped on the way in and out when reversedOrder() says so. The connection
 * also owns the display descriptors and a pending display update.
 */
#include "interfaces/PlugInHost.h"

#include <algorithm>
#include <cstring>

// One block holds the images of all areas back to back; the trailing () zeroes it, so an area
// reads as zeros until something is written.
CConnection::CConnection() : images_(new uint8_t[memoryAreaCount * memoryImageSize]()) {}

CConnection::~CConnection() = default;

// Lays three shorts at bytes 0, 2 and 4 of the parameter area: length, device id, version.
// checkParamHeader reads them by the same positions, so both must change together.
void CConnection::setParamHeader(int16_t version, int16_t deviceId) {
    uint8_t* header = memoryImage(parameterArea);
    const int16_t shorts[] = {storedParamLength_, deviceId, version};
    for (std::size_t i = 0; i < std::size(shorts); ++i) {
        // The image keeps the controller's order, as every other value in it.
        platform::storeLittleEndian(header + 2 * i, reversedOrder() ? swapShort(shorts[i]) : shorts[i]);
    }
}

// Answers 0 and an empty text for every element; a null or zero-length buffer is left untouched.
int32_t CConnection::readString(const comm_element& element, char* out, int32_t length) {
    (void)element;
    if (out && length > 0) {
        out[0] = '\0';
    }
    return 0;
}

display_descriptor* CConnection::getDisplayDescriptor(uint32_t index) {
    return index < displays_.size() ? displays_[index].get() : nullptr;
}

// Reading clears the mark: a count of 3 yields one 1, then 0 until it is raised again.
int16_t CConnection::takeDisplayUpdate() {
    if (displayUpdate_ > 0) {
        displayUpdate_ = 0;
        return 1;
    }
    return 0;
}

uint8_t* CConnection::memoryImage(int area) {
    if (area < 0 || area >= memoryAreaCount) {
        return nullptr;
    }
    return images_.get() + static_cast<std::size_t>(area) * memoryImageSize;
}

const uint8_t* CConnection::memoryImage(int area) const {
    return const_cast<CConnection*>(this)->memoryImage(area);
}

namespace {

constexpr int32_t stringType = 2;

// Values of two, four and eight bytes are the ones the controller stores in its own order.
void toOtherOrder(uint8_t* bytes, const comm_element& element) {
    // Texts are byte sequences, so even one of 2, 4 or 8 bytes must keep its order.
    if (element.typeIndex == stringType) {
        return;
    }
    switch (element.size) {
    case 2:
        platform::storeLittleEndian(bytes, swapShort(platform::loadLittleEndian<int16_t>(bytes)));
        break;
    case 4:
        platform::storeLittleEndian(bytes, swapLong(platform::loadLittleEndian<int32_t>(bytes)));
        break;
    case 8:
        platform::storeLittleEndian(bytes, platform::byteSwap(platform::loadLittleEndian<uint64_t>(bytes)));
        break;
    default:
        break;
    }
}

bool isAddressDelimiter(char c) {
    return c == '/' || c == ' ' || c == '\t' || c == ',';
}

} // namespace

// Takes the first number of the address as byte offset: "/120,5" with size 4 gives 120. Answers -1
// for an empty or non-decimal field, a negative size, or a value that would reach past the image's
// end.
int32_t CConnection::imageOffset(const comm_element& element) {
    const std::string& address = element.address;
    std::size_t at = 0;
    while (at < address.size() && isAddressDelimiter(address[at])) {
        ++at;
    }
    const std::size_t begin = at;
    int64_t offset = 0;
    while (at < address.size() && !isAddressDelimiter(address[at])) {
        const char c = address[at];
        // Testing the size before the next digit is added keeps a long digit string from
        // overflowing offset.
        if (c < '0' || c > '9' || offset > static_cast<int64_t>(memoryImageSize)) {
            return -1;
        }
        offset = offset * 10 + (c - '0');
        ++at;
    }
    if (at == begin || element.size < 0 || offset + element.size > static_cast<int64_t>(memoryImageSize)) {
        return -1;
    }
    return static_cast<int32_t>(offset);
}

bool CConnection::readImageValue(int area, const comm_element& element, void* out, std::size_t outSize) const {
    const uint8_t* image = memoryImage(area);
    const int32_t offset = imageOffset(element);
    // A negative size becomes huge here, but imageOffset has then answered -1, so the test below
    // stops the copy.
    const auto size = static_cast<std::size_t>(element.size);
    if (!image || offset < 0 || !out || outSize < size) {
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(out);
    std::memcpy(bytes, image + offset, size);
    if (reversedOrder()) {
        toOtherOrder(bytes, element);
    }
    return true;
}

bool CConnection::writeImageValue(int area, const comm_element& element, const void* in, std::size_t inSize) {
    uint8_t* image = memoryImage(area);
    const int32_t offset = imageOffset(element);
    const auto size = static_cast<std::size_t>(element.size);
    if (!image || offset < 0 || !in || inSize < size) {
        return false;
    }
    std::memcpy(image + offset, in, size);
    // The swap runs in the image after the copy, so the caller's bytes stay unchanged.
    if (reversedOrder()) {
        toOtherOrder(image + offset, element);
    }
    return true;
}

bool CConnection::checkParamHeader(const uint8_t* header, int32_t projectVersion, int32_t projectDeviceId,
                                   RuntimeMessageSink& messages) const {
    const auto shortAt = [&](std::size_t index) {
        const auto value = platform::loadLittleEndian<int16_t>(header + 2 * index);
        return reversedOrder() ? swapShort(value) : value;
    };
    struct Field {
        int32_t found;
        int32_t expected;
        int32_t message;
    };
    // The order of the messages is the order the user reads them in.
    const Field fields[] = {
        {shortAt(0), storedParamLength_, 10030},
        {shortAt(2), projectVersion, 10031},
        {shortAt(1), projectDeviceId, 10035},
    };
    // No early return: each field that differs raises its own message.
    bool valid = true;
    for (const Field& field : fields) {
        if (field.found != field.expected) {
            messages.raiseMessage(field.message);
            valid = false;
        }
    }
    return valid;
}

// Takes ownership; the order of adding sets the index for getDisplayDescriptor, whose pointers
// stay valid when the list grows.
void CConnection::addDisplayDescriptor(std::unique_ptr<display_descriptor> descriptor) {
    displays_.push_back(std::move(descriptor));
}
