// A level password as config.ini stores it (section "Passwort"): a hash, the older reversible form,
// "0", or anything else the file holds; the first byte chooses the level.

#include "FuzzTarget.h"

#include "common/app/AppFakes.h"
#include "common/app/state/CPasswdList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int level = 1 + data[0] % 9;
    const std::string stored(fuzz::bytesOf(data + 1, size - 1));
    MapSettings settings;
    settings.values[MapSettings::name("Passwort", "Level" + std::to_string(level))] = stored;
    CPasswdList list(settings);
    list.load();
    fuzz::keep(list.matches(level, "mipzu1"));
    fuzz::keep(list.matches(level, stored));
    // What was rewritten is a hash or stays as it was.
    const std::string after = settings.read("Passwort", "Level" + std::to_string(level), "0");
    fuzz::check(after == stored || after.starts_with("#$y$"), "a password rewritten in clear");
    return 0;
}
