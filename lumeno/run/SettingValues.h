#pragma once

// The value of a setting entry as the setting lists write it ("<key>=<value>,..."), read by the
// lists and by the surfaces' attributes alike.

#include <string>
#include <string_view>

// The value of an entry, given the rest after the key's letters: from the first character that is
// neither a blank nor "=" up to the next comma.
std::string getSettingText(std::string_view rest);
// As a decimal number; 0 when it is not one.
int getSettingInt(std::string_view rest);
// As a hexadecimal number; 0 when it is not one.
unsigned int getSettingHex(std::string_view rest);
