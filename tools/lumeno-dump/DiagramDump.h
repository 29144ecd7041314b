#pragma once

// The sequence diagrams and the activities of one module definition as the import leaves them:
// their steps or nodes, and the method that each becomes.

#include <string_view>

// Per diagram its line with TYP, step kinds and event elements, then its function. False, with a
// message, when there is no such definition.
bool printSequences(std::string_view definition);
// Per activity its line with TYP, its nodes a line each, indented by level, then its function.
// False, with a message, when there is no such definition.
bool printActivities(std::string_view definition);
