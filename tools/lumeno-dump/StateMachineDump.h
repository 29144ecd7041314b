#pragma once

// The state machines of a module definition as the import leaves them: expanded and translated.

#include <string_view>

// Per section and machine its tree, then the state types, state elements and functions made of
// it. False, with a message, when there is no definition of that name.
bool printStateMachines(std::string_view defName);
