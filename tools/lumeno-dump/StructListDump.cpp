#include "StructListDump.h"

#include "interfaces/struct_list.h"
#include "lumeno/model/Modul.h"

#include <iostream>
#include <string>

bool printStructList(Modul& root) {
    bool refused = false;
    const StructListMessageSink sink = [&refused](const std::string& text, const std::string&, int16_t, int16_t) {
        std::cerr << "lumeno-dump: " << text << "\n";
        refused = true;
    };
    const struct_list list("struct.lst", nullptr, sink);
    if (!list.found()) {
        return false;
    }
    for (const struct_entry& entry : list.entries()) {
        std::cout << "entry " << entry.id << ' ' << entry.type << ' ' << entry.size << ' ' << entry.area << ' '
                  << entry.kind << ' ' << entry.path << ' ' << entry.address << '\n';
        // Looked up as a running program places the list's elements.
        if (!root.findElementRef(entry.path) && !root.findElementInTree(entry.path)) {
            std::cout << "missing " << entry.path << '\n';
        }
    }
    return !refused;
}
