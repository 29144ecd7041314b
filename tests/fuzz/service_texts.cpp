// The texts that the main program and the project hand to the service exports: a project command
// (split into words, never read by a shell), a list of CSV group numbers and a menu item id. The
// first line of an input is the command, the second the group list, the third the menu item.

#include "FuzzTarget.h"

#include "interfaces/PlugInServices.h"
#include "lumeno/api/ProjectCommand.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    std::string_view text = fuzz::bytesOf(data, size);
    const std::string_view command = fuzz::nextLine(text);
    const std::string groups(fuzz::nextLine(text));
    const std::string menuItem(fuzz::nextLine(text));

    const std::vector<std::string> words = splitCommandWords(command);
    std::string quoted;
    bool hasQuote = false;
    for (const std::string& word : words) {
        fuzz::check(!word.empty() || command.find('"') != std::string_view::npos, "an empty word without quotes");
        hasQuote = hasQuote || word.find('"') != std::string::npos;
        quoted += "\"" + word + "\" ";
    }
    fuzz::check(!hasQuote, "a quote inside a word");
    // Words quoted and joined again split into the same words: nothing of a word is lost or added.
    fuzz::check(splitCommandWords(quoted) == words, "quoted words do not split back into themselves");

    // The export takes the list as a C text: it ends at the first zero byte.
    const std::size_t seen = std::strlen(groups.c_str());
    const short mask = piGetAsciiExportMask(groups.c_str());
    fuzz::check(seen <= 200 || mask == 0, "a group list beyond 200 characters gives a mask");
    fuzz::keep(static_cast<uint64_t>(static_cast<uint16_t>(mask)));

    const short level = piGetPwdLevelMenuItem(menuItem.c_str());
    fuzz::check(level == -1, "a menu level without levels set");
    return 0;
}
