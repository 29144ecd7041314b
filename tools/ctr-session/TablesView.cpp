/*
 * Dumps the value interface's state as TAB-separated lines that tests can compare. The two element
 * tables come first, then the id lists, then the connection. Type and kind indexes are turned into
 * names through nameIn, and addresses are converted from Windows-1252 to UTF-8.
 */
#include "TablesView.h"

#include "common/values/CCommInterface.h"
#include "platform/Codec.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The sign is tested before the cast, since -1 would become a huge unsigned number. With N names,
// -1 and N both give "?".
template <std::size_t N> std::string_view nameIn(const std::array<std::string_view, N>& names, int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : "?";
}

// An empty list still prints its line, with the name and no ids.
void printList(std::string_view name, const std::vector<int32_t>& ids) {
    std::cout << "list\t" << name;
    for (const int32_t id : ids) {
        std::cout << '\t' << id;
    }
    std::cout << '\n';
}

} // namespace

void printTables(const CCommInterface& comm) {
    for (const auto& [id, element] : comm.valueTable()) {
        std::cout << "value\t" << id << '\t' << element.areaClass << '\t' << nameIn(structTypeNames, element.typeIndex)
                  << '\t' << nameIn(structKindNames, element.kindIndex) << '\t' << element.size << '\t'
                  << platform::windows1252ToUtf8(element.address) << '\n';
    }
    // These lines carry no area class, so the type is the third field here but the fourth in a
    // value line.
    for (const auto& [id, element] : comm.messageTable()) {
        std::cout << "message\t" << id << '\t' << nameIn(structTypeNames, element.typeIndex) << '\t'
                  << nameIn(structKindNames, element.kindIndex) << '\t' << element.size << '\t'
                  << platform::windows1252ToUtf8(element.address) << '\n';
    }
    printList("io", comm.ioIds());
    printList("recorded", comm.recordedIds());
    printList("analog", comm.analogIds());
    printList("burst", comm.burstIds());
    // Without a connection the line is left out.
    if (CConnection* connection = comm.connection()) {
        std::cout << "connection\t" << connection->getKind() << '\t' << connection->getOnlineState() << '\n';
    }
}
