/*
 * Matches one argument against two switches and stores the outcome in the options.
 */
#include "SessionOptions.h"

#include <string_view>

SwitchResult parseBaseSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg == "--project") {
        if (index + 1 >= argc) {
            return SwitchResult::Error;
        }
        // Stops on the value itself; the caller's loop then steps past it.
        options.project = argv[++index];
        return SwitchResult::Taken;
    }
    if (arg == "--tables") {
        options.tables = true;
        return SwitchResult::Taken;
    }
    return SwitchResult::NotMine;
}
