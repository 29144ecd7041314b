#include "StructListDump.h"

#include "interfaces/StructValueForm.h"
#include "interfaces/struct_list.h"
#include "lumeno/elements/Element.h"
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
        Element* element = root.findElementRef(entry.path);
        if (!element) {
            element = root.findElementInTree(entry.path);
        }
        if (!element) {
            std::cout << "missing " << entry.path << '\n';
            continue;
        }
        // The list's type word does not tell a float from an integer of four bytes: the program
        // reads the line by the forced type that the model gives the element.
        const int16_t forced = element->getForcedType();
        if (forced == forcedTypeFloat || forced == forcedTypeDouble) {
            std::cout << "forced " << entry.path << ' ' << forced << '\n';
        }
    }
    return !refused;
}
