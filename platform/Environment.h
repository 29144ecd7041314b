#pragma once

// The process environment, read where a setting is made rather than deep inside the code that
// uses it.

#include <optional>
#include <string>

namespace platform {

// The value as the environment holds it; nothing when the variable is not set, so that a variable
// set to "" can still switch a thing on.
std::optional<std::string> environmentVariable(const char* name);

// Takes the variable out of the process environment; false when that failed.
bool removeEnvironmentVariable(const char* name);

} // namespace platform
