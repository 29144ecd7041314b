#include "lumeno/api/PlugInRun.h"

#include "fundel/Fundel.h"
#include "lumeno/import/RunTimeLog.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "platform/Clock.h"

#include <atomic>
#include <stdexcept>

namespace {

// Worker threads reach the run through the accessors as well; a run ends only after the threads
// that use it.
std::atomic<PlugInRun*> currentRun{nullptr};

// The job calls take the language from the run's own language settings and hand it to its
// settings; the HTML writer and the simulation library add their links when they are bound.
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

} // namespace

PlugInRun::PlugInRun()
    : startTick(platform::clock().tickCount()), settings(std::make_unique<SystemSettings>()),
      previous_(currentRun.exchange(this)) {
    modes.links = ownLanguageLinks();
    // A file that a compilation cannot do without ends the run the same way wherever it is met.
    connectFatalErrorReporter();
    createLanguageObjects();
}

PlugInRun::~PlugInRun() {
    end();
    currentRun.store(previous_);
}

void PlugInRun::end() {
    factory.reset();
    releaseRunModel();
    settings.reset();
    modelImport.importer.reset();
    modelImport.parser.reset();
    destroyLanguageObjects();
    {
        const std::lock_guard lock(textTables.loading);
        textTables.dialog.reset();
    }
    // What the run kept back for the log is written before the run is gone.
    FDflushLogFileBuffer();
}

PlugInRun& PlugInRun::current() {
    PlugInRun* run = currentRun.load();
    if (!run) {
        throw std::logic_error("no run of the plug-in library exists");
    }
    return *run;
}

bool PlugInRun::exists() {
    return currentRun.load() != nullptr;
}

// --- The accessors of the subsystems: each answers the current run's part ---------------------

ErrHandler& errHandler() {
    return PlugInRun::current().errors;
}

DlgTextTables& dlgTextTables() {
    return PlugInRun::current().textTables;
}

RuntimeMessageState& runtimeMessageState() {
    return PlugInRun::current().messages;
}

QuitState& quitState() {
    return PlugInRun::current().quit;
}

ModeState& modeState() {
    return PlugInRun::current().modes;
}

LanguageObjects& languageObjects() {
    return PlugInRun::current().languages;
}

SystemSettings& systemSettings() {
    return *PlugInRun::current().settings;
}

std::u16string& systemTitle() {
    return PlugInRun::current().systemTitle;
}

RecordTexts& recordTexts() {
    return PlugInRun::current().recordTexts;
}

MissingProjectIniReports& missingProjectIniReports() {
    return PlugInRun::current().missingProjectIni;
}

ModelImport& modelImport() {
    return PlugInRun::current().modelImport;
}

std::list<Define>& runDefineList() {
    return PlugInRun::current().defines;
}

EmbDisplays& runEmbDisplays() {
    return PlugInRun::current().embDisplays;
}

RunModel& runModel() {
    return PlugInRun::current().model;
}

uint32_t runStartTick() {
    return PlugInRun::current().startTick;
}
