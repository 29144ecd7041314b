#pragma once

// The settings attributes of the model and its three setting lists (Acq, Ctr, Desk): texts of
// comma-separated entries of a key, "=" and a value, each setting one member of the system
// settings or adding a define for the generated C.

#include <string>
#include <string_view>

class SystemSettings;

// One settings attribute by its exact name; other names are ignored. Answers 0.
int applySystemDef(SystemSettings& settings, std::string name, std::string value);

// The value of an entry, given the rest after the key's letters: from the first character that is
// neither a blank nor "=" to the end.
std::string getSettingText(std::string_view rest);
// As a decimal number; 0 when it is not one.
int getSettingInt(std::string_view rest);
// As a hexadecimal number; 0 when it is not one.
unsigned int getSettingHex(std::string_view rest);

void parseAcq(SystemSettings& settings, std::string_view list);
void parseCtr(SystemSettings& settings, std::string_view list);
void parseDesk(SystemSettings& settings, std::string_view list);

// Items "<group letter><number>:<level>" (groups F, V, C, S, W, A and "?", letters in either
// case) set the access level of that menu item; anything else between them is skipped.
void parseMenuLevels(SystemSettings& settings, std::string_view text);
