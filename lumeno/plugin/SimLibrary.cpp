/*
 * Binds the simulation library's entry points by name and routes calls to them. bindSimEntries
 * fills the current run's pointers, and each call tests its pointer first and turns to the host
 * when it is null, so the calls also work before any binding.
 */
#include "lumeno/plugin/SimLibrary.h"

#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RunBinding.h"

SimLibrary& simLibrary() {
    return RunBinding<SimLibrary>::current();
}

const SimDllEntries& simEntries() {
    return simLibrary().entries;
}

std::string bindSimEntries(SimLibrary& library, const std::function<void*(const char* name)>& lookup) {
    std::string missing;
    SimDllEntries& entries = library.entries;
    // Each name is looked up once, in the order of the table, so that the missing ones are named in
    // that order.
#define SIM_DLL_BIND_ENTRY(name, type)                                                                                 \
    entries.name = reinterpret_cast<type>(lookup(#name));                                                              \
    if (!entries.name) {                                                                                               \
        missing += #name ",";                                                                                          \
    }
    // Expands to one lookup and one test per row. Binding again overwrites each pointer, with null
    // where the name is no longer found, and missing is built afresh.
    SIM_DLL_ENTRIES(SIM_DLL_BIND_ENTRY)
#undef SIM_DLL_BIND_ENTRY
    library.missing = missing;
    return missing;
}

void passLevelToSimulation(int16_t level) {
    if (const SimSetPasswortFn setPasswort = simEntries().setPasswort) {
        // The cast keeps the bits, so a level of -1 arrives as 65535; the host gets the signed
        // value.
        setPasswort(static_cast<uint16_t>(level));
        return;
    }
    lumenoHost().passLevelToSimulation(level);
}

void passDocumentationLanguageToSimulation(int16_t language) {
    if (const SimSetDokuLangFn setDokuLang = simEntries().SimSetDokuLang) {
        setDokuLang(static_cast<uint16_t>(language));
        return;
    }
    lumenoHost().setSimulationDocumentationLanguage(language);
}

int16_t simulationDiagnosisMode() {
    if (const SimShortFn isDiagModus = simEntries().isDiagModus) {
        return isDiagModus();
    }
    return lumenoHost().diagnosisMode();
}
