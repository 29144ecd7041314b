#pragma once

#include "interfaces/Export.h"

// Chooses the language of the library's dialogs and messages; answers the index it keeps.
extern "C" SERILO_API int cclSetLanguage(int language);
