#include "serilo/Serilo.h"

namespace {
int currentLanguage = 0;
}

extern "C" int cclSetLanguage(int language) {
    currentLanguage = language;
    return currentLanguage;
}
