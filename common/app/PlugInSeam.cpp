/*
 * Forwards calls to plug-in functions that are found by name at run time, so the program links and
 * runs without them. Each wrapper looks its export up anew on every call, calls it if found and
 * otherwise gives a fixed answer or does nothing; only the log line has a substitute that does
 * work.
 */
#include "common/app/PlugInSeam.h"

#include "fundel/Fundel.h"
#include "platform/DynamicLibrary.h"

namespace seam {

namespace {

// The export of that (mangled) name with that type; null while the library has none.
template <typename Function> Function* exported(const char* name) {
    return reinterpret_cast<Function*>(platform::processSymbol(name));
}

} // namespace

// Expands to a whole function body, so nothing may follow it. The fallback is evaluated only when
// the export is absent. The mangled name carries the parameter types but not a plain return type:
// in "_Z13piSetPwdLevels" 13 is the name's length and the last s stands for short. A changed
// signature therefore needs a new string as well as a new Type.
#define SEAM_CALL(mangled, Type, fallback, ...)                                                                        \
    if (auto* function = exported<Type>(mangled)) {                                                                    \
        return function(__VA_ARGS__);                                                                                  \
    }                                                                                                                  \
    return fallback

bool piShowPassLevelOKMesBox() {
    SEAM_CALL("_Z23piShowPassLevelOKMesBoxv", bool(), true);
}
bool piOnlyFullScreenMode() {
    SEAM_CALL("_Z20piOnlyFullScreenModev", bool(), false);
}
bool piToolbarVisible() {
    SEAM_CALL("_Z16piToolbarVisiblev", bool(), true);
}
std::string piGetDisabledMenuItems() {
    SEAM_CALL("_Z22piGetDisabledMenuItemsB5cxx11v", std::string(), std::string());
}
short piGetBurstButtonOption() {
    SEAM_CALL("_Z22piGetBurstButtonOptionv", short(), short(0));
}
std::string piGetComDllName() {
    SEAM_CALL("_Z15piGetComDllNameB5cxx11v", std::string(), std::string());
}
std::string piGetSoftName(short mode) {
    // Mode 2 asks for the name with its version, in the " V" form that the about box's title
    // splits.
    SEAM_CALL("_Z13piGetSoftNameB5cxx11s", std::string(short), std::string(mode == 2 ? "Vorlane V4.60" : "Vorlane"),
              mode);
}
std::string piGetIconPath() {
    SEAM_CALL("_Z13piGetIconPathB5cxx11v", std::string(), std::string());
}
void piWriteToLogFile(const char* text) {
    if (auto* function = exported<void(const char*)>("_Z16piWriteToLogFilePKc")) {
        return function(text);
    }
    // Without the export the text still reaches a log, through the library's own function.
    FDaddToLogFile(text);
}
void piPrintLaufzeit(const char* text) {
    // The fallback void() is an empty expression that lets the macro's return stand in a function
    // without a result.
    SEAM_CALL("_Z15piPrintLaufzeitPKc", void(const char*), void(), text);
}
std::u16string piGetRootinfo() {
    SEAM_CALL("_Z13piGetRootinfoB5cxx11v", std::u16string(), std::u16string());
}
void piOpenGrSurface() {
    SEAM_CALL("_Z15piOpenGrSurfacev", void(), void());
}
short piUserAboutbox() {
    SEAM_CALL("_Z14piUserAboutboxv", short(), short(0));
}
void piSetPwdLevel(short level) {
    SEAM_CALL("_Z13piSetPwdLevels", void(short), void(), level);
}
short piGetPwdLevel() {
    SEAM_CALL("_Z13piGetPwdLevelv", short(), short(0));
}
short piGetPwdLevelMenuItem(const char* id) {
    // Answers -1 and not 0, so a missing export can be told from a level of 0.
    SEAM_CALL("_Z21piGetPwdLevelMenuItemPKc", short(const char*), short(-1), id);
}
bool piSetLanguage(int language) {
    SEAM_CALL("_Z13piSetLanguagei", bool(int), false, language);
}
int piGetLanguage() {
    SEAM_CALL("_Z13piGetLanguagev", int(), 1);
}
void piSetMenLang(CLang* table) {
    SEAM_CALL("_Z12piSetMenLangP5CLang", void(CLang*), void(), table);
}
void piSetMailLang(CLang* table) {
    SEAM_CALL("_Z13piSetMailLangP5CLang", void(CLang*), void(), table);
}
void piTogglePseudoDiagflag() {
    SEAM_CALL("_Z22piTogglePseudoDiagflagv", void(), void());
}
short piIsForceModeActive() {
    SEAM_CALL("_Z19piIsForceModeActivev", short(), short(0));
}

#undef SEAM_CALL

} // namespace seam
