// "Windowstates.ascii" of the project folder: where the surface windows of the last run stood.

#include "FuzzTarget.h"

#include "lumeno/run/WindowStateList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(fuzz::projectFolder() / "Windowstates.ascii", bytes);
    readWindowStatesAscii();
    const std::string& text = windowStateList().fileText;
    fuzz::check(text.empty() || text == bytes, "the file was not taken whole");
    fuzz::check(text.empty() || text.find("Version 1") != std::string::npos, "a file without the version was taken");

    const WindowStateKey keys[] = {{"Pump", "0", 0, 0}, {"Pump", "1", 0, 0}, {"Root", "10", 5, 1}};
    for (const WindowStateKey& key : keys) {
        const std::optional<WindowStateEntry> entry = findWindowStateEntry(text, key);
        if (!entry) {
            continue;
        }
        // What an entry says is what it writes back as: the pair of the values read, read again,
        // gives the same values.
        const std::string pair = windowStatePair(key, entry->rect, entry->open);
        const std::optional<WindowStateEntry> again = findWindowStateEntry(pair, key);
        fuzz::check(again.has_value(), "a written pair is not found again");
        fuzz::check(again->rect.left == entry->rect.left && again->rect.top == entry->rect.top &&
                        again->rect.right == entry->rect.right && again->rect.bottom == entry->rect.bottom &&
                        again->open == entry->open,
                    "a written pair reads back otherwise");
    }
    return 0;
}
