#pragma once

// Generated C checked by the compiler that will build it on the target's side: only its syntax
// and the warnings that flag a wrong initialiser count.

#include "support/TempFolder.h"

#include <cstdlib>
#include <string>

inline bool haveGcc() {
    return std::system("command -v gcc >/dev/null 2>&1") == 0;
}

// Whether gcc takes `source` as C without a warning; the file is written into `folder`.
inline bool compilesAsC(const TempFolder& folder, const std::string& source) {
    folder.write("generated.c", source);
    const std::string command = "gcc -fsyntax-only -Wall -Werror -x c '" + (folder / "generated.c").string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}
