/*
 * Reads and removes process environment variables; a null name never reaches the C library and
 * gives nothing or false.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> environmentVariable(const char* name) {
    if (const char* value = name ? std::getenv(name) : nullptr) {
        return std::string(value);
    }
    return std::nullopt;
}

bool removeEnvironmentVariable(const char* name) {
    return name && ::unsetenv(name) == 0;
}

} // namespace platform
