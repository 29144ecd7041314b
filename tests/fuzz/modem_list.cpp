// MdmList.txt as the modem directory reads it, and written back: every entry survives a round
// trip as far as the file can hold it.

#include "FuzzTarget.h"

#include "common/app/service/ModemDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<ModemEntry> entries = parseModemList(fuzz::bytesOf(data, size));
    for (const ModemEntry& entry : entries) {
        fuzz::check(entry.name.size() <= modemListLineLimit && entry.number.size() <= modemListLineLimit,
                    "a line longer than the limit");
    }
    const std::string written = modemListBytes(entries);
    const std::vector<ModemEntry> again = parseModemList(written);
    fuzz::check(again.size() == entries.size(), "entries lost in a round trip");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A CR inside a text is a line end's half on the next reading only when it ends the line.
        const bool plain = entries[i].name.find(u'\r') == std::u16string::npos &&
                           entries[i].number.find(u'\r') == std::u16string::npos;
        fuzz::check(!plain || again[i] == entries[i], "an entry changed in a round trip");
    }
    return 0;
}
