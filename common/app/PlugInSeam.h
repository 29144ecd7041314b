#pragma once

// Exports of the plug-in library that the start-up, the menus and the password commands call and
// that this build of the library may not offer yet. Each is looked up by its name in the running
// process; while the library does not export it, the function answers as a plug-in without the
// matching setting would (no level needed, no project about box ...). Once the library declares
// them in interfaces/, these become direct calls.

#include <cstdint>
#include <string>

class CLang;

namespace seam {

bool piShowPassLevelOKMesBox();
bool piOnlyFullScreenMode();
bool piToolbarVisible();
std::string piGetDisabledMenuItems();
short piGetBurstButtonOption();
std::string piGetComDllName();
std::string piGetSoftName(short mode);
std::string piGetIconPath();
void piWriteToLogFile(const char* text);
void piPrintLaufzeit(const char* text);
std::u16string piGetRootinfo();
void piOpenGrSurface();
short piUserAboutbox();
void piSetPwdLevel(short level);
short piGetPwdLevel();
short piGetPwdLevelMenuItem(const char* id);
bool piSetLanguage(int language);
int piGetLanguage();
void piSetMenLang(CLang* table);
void piSetMailLang(CLang* table);
void piTogglePseudoDiagflag();
short piIsForceModeActive();

} // namespace seam
