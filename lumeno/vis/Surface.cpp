/*
 * Frees a chain of surfaces, each owning the next, and turns kind numbers into keywords.
 */
#include "lumeno/vis/Surface.h"

#include "platform/Codec.h"

#include <array>

namespace {

// The order must follow Surface::Type, whose value is the index.
constexpr std::array<const char*, 6> typeNames{"SURFACE_VIS",   "SURFACE_ICON", "SURFACE_CTR",
                                               "SURFACE_PRINT", "SIGICON",      "SIGNAL"};

} // namespace

Surface::Surface(int16_t type) : type_(type) {}

Surface::~Surface() {
    std::unique_ptr<Surface> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

std::string Surface::getTypeName() const {
    return surfaceTypeName(type_);
}

void Surface::setAttr(std::string_view attribute, std::u16string_view value) {
    if (attribute == "Nr") {
        name_ = platform::narrowLowBytes(value);
    }
}

std::string surfaceTypeName(int16_t type) {
    // The sign is tested first, as the cast would turn a negative kind into a huge index.
    if (type < 0 || static_cast<std::size_t>(type) >= typeNames.size()) {
        return {};
    }
    return typeNames[static_cast<std::size_t>(type)];
}
