#pragma once

// A search of the whole command line, for the few callers that look for a text anywhere in it
// rather than take a switch (FDhasArgumentStartingWith in fundel/Fundel.h does that).

#include "interfaces/Export.h"

#include <string_view>

// Whether the arguments that FDinit got, joined by blanks, hold `text` anywhere; case-sensitive.
FUNDEL_API bool FDcommandLineContains(std::string_view text);
