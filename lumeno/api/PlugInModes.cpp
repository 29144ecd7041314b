// The mode calls of the main program: one per command-line switch, before the run starts.

#include "interfaces/PlugInModes.h"

#include "lumeno/plugin/ModeFlags.h"

namespace {

void passVisLanguageToSimulation() {
    const ModeLanguageLinks& links = modeLanguageLinks();
    if (links.visLanguage && links.simSetDokuLang) {
        links.simSetDokuLang(links.visLanguage());
    }
}

void setDokuLanguageFromCode(const char* code, bool toSimulation) {
    const ModeLanguageLinks& links = modeLanguageLinks();
    if (!code || !*code || !links.languageNumber) {
        return;
    }
    const uint16_t number = links.languageNumber(code);
    if (links.setDokuLanguage) {
        links.setDokuLanguage(number);
    }
    if (links.htmlSetDokuLang) {
        links.htmlSetDokuLang(number);
    }
    if (toSimulation && links.simSetDokuLang) {
        links.simSetDokuLang(number);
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
