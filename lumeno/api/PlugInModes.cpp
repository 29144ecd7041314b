// The mode calls of the main program: one per command-line switch, before the run starts.

#include "interfaces/PlugInModes.h"

#include "interfaces/PagoraHtml.h"

#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/SimLibrary.h"

#include <string>

namespace {

int16_t visLanguage() {
    const LanguageSettings* settings = languageSettings();
    return settings ? settings->getVisLanguage() : 0;
}

// The simulation's documentation follows the visualisation language.
void passVisLanguageToSimulation() {
    passDocumentationLanguageToSimulation(visLanguage());
}

// The documentation language of an export job: the global settings' and the documentation
// library's, and the simulation's when the job has one. An unknown code gives 0, which the
// language list reports.
void setDokuLanguageFromCode(const char* code, bool toSimulation) {
    if (!code || !*code) {
        return;
    }
    int16_t number = 0;
    LanguageList::codeToNumber(std::string(code), number);
    systemSettings().setDokuLanguage(number);
    systemSettings().dokuLanguageAsked = number > 0;
    html_setDokuLang(number);
    if (toSimulation) {
        passDocumentationLanguageToSimulation(number);
    }
}

} // namespace

void piCmdVISUALIZE() {
    passVisLanguageToSimulation();
    setModeFlag(MODE_VISUALIZE);
}

void piCmdSIMULATE() {
    passVisLanguageToSimulation();
    setModeFlag(MODE_SIMULATE);
}

void piCmdNOEMB() {
    passVisLanguageToSimulation();
    setModeFlag(MODE_NOEMB);
}

void piCmdEXPORTHTML(const char* language) {
    setDokuLanguageFromCode(language, true);
    setModeFlag(MODE_EXPORT_HTML);
}

void piCmdEXPORTQHTML(const char* language) {
    setDokuLanguageFromCode(language, false);
    setModeFlag(MODE_EXPORT_QHTML);
}

void piCmdEXPORTCTR() {
    setModeFlag(MODE_EXPORT_CTR);
}

void piCmdEXPORTJPG() {
    setModeFlag(MODE_EXPORT_JPG);
}

void piCmdEXPORTJAVA() {
    setModeFlag(MODE_EXPORT_JAVA);
}

void piCmdEXPORTXML() {
    setModeFlag(MODE_EXPORT_XML);
}

void piCmdIMPORTXML() {
    setModeFlag(MODE_IMPORT_XML);
}

void piCmdREC_FILE() {
    setModeFlag(MODE_REC_FILE);
}

void piCmdNOSTATUS() {
    setModeFlag(MODE_NOSTATUS);
}

void piSetCmdPath(const char* path) {
    setCommandPath(path ? std::string_view(path) : std::string_view());
}
