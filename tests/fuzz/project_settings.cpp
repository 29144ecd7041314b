// The project settings file "config.ini" as the run reads it: any value through the plug-in's
// accessor, and the rates that override the model's.

#include "FuzzTarget.h"

#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/ProfileFile.h"

// Puts the input in place as the project's settings file, lets the shared settings take their
// rates from it, then walks the file's own sections and keys and asks the accessor for their
// values. The file has to be written before either reader runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::filesystem::path file = fuzz::projectFolder() / "config.ini";
    fuzz::writeFile(file, fuzz::bytesOf(data, size));

    SystemSettings& settings = systemSettings();
    settings.readRates();
    // These floors must hold whatever the file says: an acquisition rate left at 9 fails, 10
    // passes.
    fuzz::check(settings.acquisitionRate >= 10 && settings.tGraLimit >= 10 && settings.tGraCompressed >= 10,
                "a rate below its lowest value");
    fuzz::check(settings.displayRate >= 20 && settings.parameterUpdate >= 1, "a display rate below its lowest value");

    // Counted across sections, so the limit of 64 lookups bounds the whole file; the 64th value is
    // still checked.
    std::size_t asked = 0;
    for (const std::u16string& section : platform::readProfileSectionNames(file)) {
        for (const std::u16string& key : platform::readProfileKeys(file, section)) {
            const std::string value = getProjectIniString(platform::utf16ToWindows1252(section),
                                                          platform::utf16ToWindows1252(key), "default");
            fuzz::check(value.size() <= 499, "a value longer than the accessor gives");
            if (++asked == 64) {
                return 0;
            }
        }
    }
    return 0;
}
