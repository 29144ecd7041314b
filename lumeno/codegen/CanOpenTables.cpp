#include "lumeno/codegen/CanOpenTables.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

void CanOpenTables::addObject(std::string row, uint32_t index, int32_t subIndex, const CanOpenElement& element,
                              bool indexOnly, bool reportClash) {
    auto place = objects_.begin();
    while (place != objects_.end() && place->index < index) {
        ++place;
    }
    for (auto same = place; same != objects_.end() && same->index == index; ++same) {
        if (indexOnly || same->subIndex == subIndex) {
            if (reportClash) {
                errHandler().sendMessage(platform::formatC("CanOpen-Elem(%s) / index (0x%X) exists (%s) ",
                                                           element.name.c_str(), index, same->elementName.c_str()),
                                         element.context, ErrHandler::freeText);
            }
            break;
        }
    }
    objects_.insert(place, CO_OBJ_DIR{std::move(row), index, subIndex, element.element, element.name});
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
