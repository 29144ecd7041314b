#pragma once

// The value of one entry of a setting list ("key=value,"), read the same way wherever such lists
// appear: in the model's setting lists and in the settings text of a surface.

#include <string>
#include <string_view>

// The value of an entry, given the rest after the key's letters: from the first character that is
// neither a blank nor "=" to the end.
std::string getSettingText(std::string_view rest);
// As a decimal number; 0 when it is not one.
int getSettingInt(std::string_view rest);
// As a hexadecimal number; 0 when it is not one.
unsigned int getSettingHex(std::string_view rest);
