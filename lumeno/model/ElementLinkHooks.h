#pragma once

// What the binding of element references needs from the rest of the run: the pending links that
// wait until the whole model is built, the mark that closes them, and the run-time system
// elements ("ActTime", ...). The module tree's construction and the run-time system object fill
// them; unset, nothing can wait and no system element exists.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Element;
class Modul;

struct ElementLinkHooks {
    // True once the pending links are bound: from then on an unknown reference is an error.
    std::function<bool()> linksClosed;
    // Keeps `reference`, written in `modul`, for later binding; `slot` may be null.
    std::function<void(Modul* modul, const std::string& reference, const std::string& context, int16_t flags,
                       Element** slot)>
        deferLink;
    // The system element of that name; null for other names.
    std::function<Element*(std::string_view name)> systemElement;
};

// The current run's; null while no run is bound.
ElementLinkHooks* elementLinkHooks();
