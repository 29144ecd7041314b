/*
 * Walks the path from dot to dot and builds the identifier in a separate string, which replaces
 * the caller's only at the end. The cut length comes from the system settings, or is 5 without
 * them.
 */
#include "lumeno/codegen/DottedNameIdent.h"

#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <cstddef>

int dottedNameToIdent(std::string& path) {
    if (path.empty() || path.find('.') == std::string::npos) {
        return 0;
    }
    const SystemSettings* settings = systemSettingsIfAny();
    const int16_t nameLength = settings ? settings->nameLength : int16_t{5};
    // A negative length cuts nothing, as in the module C names.
    const std::size_t n = nameLength < 0 ? path.size() : static_cast<std::size_t>(nameLength);
    const std::size_t lead = std::min(path.find_first_not_of("_\\"), path.size());
    std::string ident;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) {
            ident += part;
            break;
        }
        // With length 5, "_Anlage.Pumpe1.Motor" has lead 1, so "_Anlag" and "Pumpe" are joined to
        // the uncut "Motor".
        ident += part.substr(0, first ? lead + n : n);
        ident += '_';
        first = false;
        start = dot + 1;
    }
    path = std::move(ident);
    return 1;
}
