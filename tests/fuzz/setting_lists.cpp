// The settings of the model's SYSTEMDEF section: each settings attribute, the three setting lists
// (Acq, Ctr, Desk) of comma-separated "KEY=value" entries, the menu levels and the value readers
// that they share, all given the input as their text.

#include "FuzzTarget.h"

#include "lumeno/import/SettingLists.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::string_view text = fuzz::bytesOf(data, size);

    const std::string value = getSettingText(text);
    fuzz::check(value.find(',') == std::string::npos, "a setting's value runs past its entry");
    fuzz::check(getSettingInt(text) == platform::atoiC(value), "a setting's number is not its text's");
    fuzz::keep(getSettingHex(text));

    SystemSettings& settings = systemSettings();
    parseAcq(settings, text);
    parseCtr(settings, text);
    parseDesk(settings, text);
    parseMenuLevels(settings, text);
    for (const SettingKey& key : settingKeys()) {
        if (key.list == SettingList::Attribute) {
            applySystemDef(settings, std::string(key.key), std::string(text));
        }
    }
    settings.checkGraphRates();
    settings.alignBinaryAlignment();

    // The rates that timers and trend steps divide by never come out below their lowest value.
    fuzz::check(settings.acquisitionRate >= 10 && settings.storeRate >= 10 && settings.eventTolerance >= 10,
                "a rate below its lowest value");
    fuzz::check(settings.tGraLimit >= 1 && settings.tGraCompressed >= 1 && settings.tGraBurst >= 1,
                "a graph step below 1 ms");
    for (const auto& [name, shown] : settingsView(settings)) {
        fuzz::keep(name.size() + shown.size());
    }
    return 0;
}
