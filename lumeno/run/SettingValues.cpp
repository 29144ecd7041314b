/*
 * Cuts an entry's value out of its list; both number readers work on that cut text.
 */
#include "lumeno/run/SettingValues.h"

#include "platform/Numbers.h"

#include <cstdio>

std::string getSettingText(std::string_view rest) {
    const std::size_t first = rest.find_first_not_of(" =");
    if (first == std::string_view::npos) {
        return {};
    }
    // "= 12,b=3" gives "12"; blanks before the comma stay in the value.
    const std::size_t comma = rest.find(',', first);
    return std::string(rest.substr(first, comma == std::string_view::npos ? std::string_view::npos : comma - first));
}

int getSettingInt(std::string_view rest) {
    return platform::atoiC(getSettingText(rest));
}

unsigned int getSettingHex(std::string_view rest) {
    // sscanf leaves this 0 in place when no hexadecimal digits match.
    unsigned int value = 0;
    std::sscanf(getSettingText(rest).c_str(), "%x", &value);
    return value;
}
