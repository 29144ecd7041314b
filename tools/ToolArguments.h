#pragma once

// How the tools answer their command lines alike: --help prints the usage on standard output and
// ends well; an option a tool does not know, or one without its value, is named on standard error
// and ends the run with 2. Usable by every tool, with or without the plug-in library.

#include <iostream>
#include <string_view>

inline bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

// Names the option that `tool` does not know; answers the exit code of a usage error.
inline int unknownOption(std::string_view tool, std::string_view option) {
    std::cerr << tool << ": unknown option " << option << " (" << tool << " --help lists the options)\n";
    return 2;
}

// Names the option whose value is missing (`value` null) or not one it takes; the caller adds
// the usage.
inline void badOptionValue(std::string_view tool, std::string_view option, const char* value) {
    if (value) {
        std::cerr << tool << ": " << option << " does not take \"" << value << "\"\n";
    } else {
        std::cerr << tool << ": " << option << " needs a value\n";
    }
}
