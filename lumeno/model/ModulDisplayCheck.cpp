// The element names that the documentation tables of a module's surfaces list are checked against
// the module: over the tree once it is built, and by each module while its element tables are
// written.

#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/surface/Surface.h"
#include "platform/Trim.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int messageElementNotFound = 3;

// The names of a table's element list, split at commas; a list of one blank names none. A table
// without the attribute gives an empty list, and a doubled comma an empty piece: neither names an
// element that could be missing. Blanks around a name only set the list out ("level, mode"), as
// in a chart's element list; no element name holds one.
void checkNames(Modul& module, std::string_view list, const std::string& context) {
    if (list == " ") {
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = platform::trimmed(
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), " \t");
        if (!name.empty() && !module.findElementRef(name)) {
            errHandler().sendMessage(name, context, messageElementNotFound);
        }
        if (comma == std::string_view::npos) {
            return;
        }
        start = comma + 1;
    }
}

} // namespace

void Modul::checkDisplayElements() {
    // Depth first, each module before its sub-modules and those before the following siblings,
    // without a call level per tree level.
    std::vector<Modul*> pending{this};
    while (!pending.empty()) {
        Modul* m = pending.back();
        pending.pop_back();
        m->checkOwnDisplayElements();
        if (Modul* next = m->getNext()) {
            pending.push_back(next);
        }
        if (Modul* child = m->getFirstChild()) {
            pending.push_back(child);
        }
    }
}

void Modul::checkOwnDisplayElements() {
    // The tables' lists live in the simulation library, which the controller export does not use.
    if (hasMode(MODE_EXPORT_CTR)) {
        return;
    }
    const SimDllEntries& sim = simEntries();
    if (!sim.SIM_GetDtElements) {
        return;
    }
    for (Surface* surface = surfaces_.get(); surface; surface = surface->getNext()) {
        if (surface->docTableHandle == 0) {
            continue;
        }
        // Room beyond what the library promises, and the end forced, whatever it writes.
        std::array<char, 1024> text{};
        sim.SIM_GetDtElements(reinterpret_cast<void*>(static_cast<intptr_t>(surface->docTableHandle)), text.data(),
                              static_cast<int32_t>(text.size() - 1));
        text.back() = '\0';
        checkNames(*this, std::string_view(text.data()), surface->tableContext);
    }
}
