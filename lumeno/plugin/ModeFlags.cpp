#include "lumeno/plugin/ModeFlags.h"

#include "interfaces/PlugInModes.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"

namespace {

ModeLanguageLinks ownLanguageLinks() {
    ModeLanguageLinks links;
    links.visLanguage = []() -> uint16_t {
        const LanguageSettings* settings = languageSettings();
        return settings ? static_cast<uint16_t>(settings->getVisLanguage()) : 0;
    };
    links.languageNumber = [](const std::string& code) -> uint16_t {
        int16_t number = 0;
        LanguageList::codeToNumber(code, number);
        return static_cast<uint16_t>(number);
    };
    links.setDokuLanguage = [](uint16_t number) { systemSettings().setDokuLanguage(static_cast<int16_t>(number)); };
    return links;
}

struct ModeState {
    uint16_t ModeFlags = 0;
    std::string commandPath;
    ModeLanguageLinks links = ownLanguageLinks();
};

ModeState& state() {
    static ModeState instance;
    return instance;
}

void passVisLanguageToSimulation() {
    const ModeLanguageLinks& links = state().links;
    if (links.visLanguage && links.simSetDokuLang) {
        links.simSetDokuLang(links.visLanguage());
    }
}

void setDokuLanguageFromCode(const char* code, bool toSimulation) {
    const ModeLanguageLinks& links = state().links;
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

uint16_t modeFlags() {
    return state().ModeFlags;
}

bool hasMode(uint16_t bits) {
    return (state().ModeFlags & bits) != 0;
}

void setModeFlag(uint16_t bits) {
    state().ModeFlags |= bits;
}

const std::string& commandPath() {
    return state().commandPath;
}

void setCommandPath(std::string_view path) {
    state().commandPath.assign(path);
}

ModeLanguageLinks& modeLanguageLinks() {
    return state().links;
}

void resetModeFlagsForTests() {
    state().ModeFlags = 0;
    state().commandPath.clear();
}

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
