/*
 * Keeps the collected object rows and PDO mapping objects in ascending order as they arrive, so
 * that writeFiles can walk them without sorting. The reader of canopenconf.txt shares none of that
 * state.
 */
#include "lumeno/codegen/CanOpenTables.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

void CanOpenTables::addObject(std::string row, uint32_t index, int32_t subIndex, const CanOpenElement& element,
                              bool indexOnly, bool reportClash) {
    // With 0x2000 and 0x2001 held, another 0x2001 stops at the old one and goes in before it.
    auto place = objects_.begin();
    while (place != objects_.end() && place->index < index) {
        ++place;
    }
    // Equal indexes stand together, so the search for a clash ends at the first larger index.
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

// Any direction but 2 selects the receive list. An existing object keeps its own base; the
// argument counts only for a new one. List nodes do not move, so returned references survive later
// insertions.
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

std::optional<std::string> readCanOpenConfFile(bool report) {
    const std::filesystem::path path = FDresolveFile("canopenconf.txt", false);
    std::error_code ignored;
    // The link itself is tested, not its target: a dangling link goes on to the read instead of
    // passing for a missing file.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        return std::nullopt;
    }
    // A project's file may be a FIFO or a link to a device: neither is waited for or read without end.
    platform::FileContent content = platform::readWholeFile(path);
    if (!content.error.empty()) {
        if (report) {
            errHandler().sendMessage("canopenconf.txt cannot be read: " + platform::utf8ToWindows1252(path.string()) +
                                         " (" + content.error + ")",
                                     "canopenconf.txt", ErrHandler::freeText);
        }
        return std::nullopt;
    }
    return std::move(content.bytes);
}
