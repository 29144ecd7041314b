#pragma once

// Whether an element of a module is in use inside an independent module, which decides what of it
// the generated data of independent modules declares and names.

#include <string_view>

class Modul;

// The element `name` of `module` is in use inside an independent module: there itself, in another
// instance of the module's definition, or, for an element inherited from a base definition, in an
// independent instance of a definition derived from that base. A module pointer asks the same of
// the definitions derived from its own. False without a module or a name.
bool isElementUsed(Modul* module, std::string_view name);
