#include "lumeno/codegen/CanOpenTables.h"

#include <algorithm>

bool PDO_OBJ::addElement(Element* element, uint16_t index, uint16_t subIndex, int16_t size, uint16_t position) {
    if (position >= positions) {
        return false;
    }
    mappings[position] = {element, index, subIndex, size};
    return true;
}

void CanOpenTables::addObject(std::string row, uint16_t index, uint16_t subIndex) {
    const auto after = std::find_if(objects_.begin(), objects_.end(), [&](const Object& object) {
        return object.index > index || (object.index == index && object.subIndex > subIndex);
    });
    objects_.insert(after, Object{std::move(row), index, subIndex});
}

PDO_OBJ& CanOpenTables::pdo(uint8_t direction, uint16_t pdoNumber, uint16_t base) {
    std::list<PDO_OBJ>& list = direction == 2 ? transmit_ : receive_;
    auto place = list.begin();
    while (place != list.end() && place->pdoNumber < pdoNumber) {
        ++place;
    }
    if (place != list.end() && place->pdoNumber == pdoNumber) {
        return *place;
    }
    return *list.emplace(place, direction, pdoNumber, base);
}
