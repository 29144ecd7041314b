#pragma once

// The methods of the module definitions as the import leaves them, the task functions that the
// controller export builds from them, and what a definition's methods give its documentation page.

#include <string_view>

class Function;
class ModulDef;

// Per definition and function group: the group's line, its declarations and code; then per
// function its line and the texts that the export writes for it.
void printMethods();
// One function of the definition as printMethods prints it.
void printFunction(ModulDef& def, Function& f);
// The declarations, then the definitions, of the task functions, built as the controller export
// builds them after its target passes (the PTL lists); every instance counts as written.
void printTaskFunctions();
// The rows of the public-function table and the method code blocks of the definition `name`.
// False, with a message, when there is no such definition.
bool printMethodDoc(std::string_view name);
