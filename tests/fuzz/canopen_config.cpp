// canopenconf.txt, the CANopen nodes of a project's controllers, edited by hand: one line per
// controller with its node id and three numbers. The elements' rows read a controller's line, the
// object dictionary the node table of all lines.

#include "FuzzTarget.h"

#include "lumeno/codegen/CanOpenTables.h"
#include "lumeno/elements/CanOpenEntry.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const CanOpenNodes nodes = readCanOpenNodes(bytes);
    fuzz::check(nodes.count >= 0, "a negative node count");
    fuzz::check(std::count(nodes.ids.begin(), nodes.ids.end(), ',') == nodes.count,
                "a node without its comma, or a comma without its node");
    fuzz::check(nodes.ids.empty() || nodes.ids.back() == ',', "a node id that does not end at its comma");
    fuzz::check(nodes.ids.size() <= bytes.size(), "node ids longer than the file");
    const auto lines = static_cast<int32_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (const int32_t line : nodes.longLines) {
        fuzz::check(line >= 1 && line <= lines, "a long line beyond the file");
    }
    for (const int32_t line : nodes.linesWithoutNode) {
        fuzz::check(line >= 1 && line <= lines, "a line without a node beyond the file");
    }
    for (int32_t ctrId = 1; ctrId <= 3; ++ctrId) {
        readCanOpenConfig(bytes, ctrId);
    }
    return 0;
}
