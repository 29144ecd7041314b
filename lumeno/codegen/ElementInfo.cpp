#include "lumeno/codegen/ElementInfo.h"

void ElementInfo::setAttribute(std::string_view attribute, std::u16string value) {
    if (attribute == "ID") {
        id_ = std::move(value);
    } else if (attribute == "Info") {
        info_ = std::move(value);
    } else if (attribute == "Description") {
        description_ = std::move(value);
    } else if (attribute == "COUnit") {
        unit_ = std::move(value);
    } else if (attribute == "COConversion") {
        conversion_ = std::move(value);
    }
}
