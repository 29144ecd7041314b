#include "interfaces/PlugInHost.h"

#include <algorithm>

CConnection::CConnection() : images_(new uint8_t[memoryAreaCount * memoryImageSize]()) {}

CConnection::~CConnection() = default;

void CConnection::setParamHeader(int16_t version, int16_t deviceId) {
    uint8_t* header = memoryImage(parameterArea);
    const int16_t shorts[] = {storedParamLength_, deviceId, version};
    for (std::size_t i = 0; i < std::size(shorts); ++i) {
        // The image keeps the controller's order, as every other value in it.
        platform::storeLittleEndian(header + 2 * i, reversedOrder() ? swapShort(shorts[i]) : shorts[i]);
    }
}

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
    bool valid = true;
    for (const Field& field : fields) {
        if (field.found != field.expected) {
            messages.raiseMessage(field.message);
            valid = false;
        }
    }
    return valid;
}

void CConnection::addDisplayDescriptor(std::unique_ptr<display_descriptor> descriptor) {
    displays_.push_back(std::move(descriptor));
}
