#pragma once

// Exports of the plug-in library that the start-up, the menus and the password commands call and
// that this build of the library may not offer yet. Each is looked up by its name in the running
// process; while the library does not export it, the function answers as a plug-in without the
// matching setting would (no level needed, no project about box ...) and the start cannot start
// the plug-in at all (initPlugIn answers true). Once the library declares them in interfaces/,
// these become direct calls.

#include <cstdint>
#include <string>

class CGetSystem;
class CCreateView;
class CGidVec;
class CLang;

namespace seam {

bool piInitPlugIn(CGetSystem* system, CCreateView* viewCreator, CGidVec* idListBuilder);
void piLateInit();
void piSetQLCallCommon(void* context, int32_t (*callback)(void* context, int16_t number, char* text));
void piSetExitFunction(int16_t (*exitFunction)());
void piUninstallApiDll();
void piFinishExport();
void piSetDesCompAuto(int16_t automatic);
void piCheckVersion();
void piLoadSimDLL();
void piSetSimDllBetriebsart(int16_t mode);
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
