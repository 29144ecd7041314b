#pragma once

// The settings attributes of the model and its three setting lists (Acq, Ctr, Desk): texts of
// comma-separated entries of a key, "=" and a value, each setting one member of the system
// settings or adding a define for the generated C. The keys are the rows of SettingKeys.def.

#include "lumeno/run/SettingValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class SystemSettings;

// One settings attribute by its exact name; other names are ignored. Answers 0. A text kept as it
// stands takes `value` itself.
int applySystemDef(SystemSettings& settings, std::string_view name, std::string value);

void parseAcq(SystemSettings& settings, std::string_view list);
void parseCtr(SystemSettings& settings, std::string_view list);
void parseDesk(SystemSettings& settings, std::string_view list);

// Items "<group letter><number>:<level>" (groups F, V, C, S, W, A and "?", letters in either
// case) set the access level of that menu item; anything else between them is skipped.
void parseMenuLevels(SystemSettings& settings, std::string_view text);
// The level that the menu levels give the menu item `id`: a letter of any case and the item's
// number, read from the second character on ("c8"); -1 for an id that names no item.
int16_t menuItemLevel(const SystemSettings& settings, std::string_view id);

// --- The key table ------------------------------------------------------------------------------

enum class SettingList : uint8_t { Attribute, Acq, Ctr, Desk };

// How a key turns its value text (what follows the key's "=", or the whole attribute value) into
// its member's value.
enum class SettingRead : uint8_t {
    Int,      // getSettingInt
    Hex,      // getSettingHex
    Text,     // getSettingText; a wide member takes it widened from Windows-1252
    Verbatim, // the value text as it stands, blanks and all
    Flag,     // 1 when getSettingInt is not 0, else 0
    Atoi,     // atoi of the value text
    AtoiFlag, // 1 when atoi of the value text is not 0, else 0
    Custom,   // the key's function sets the member, if any
};

// What a key does besides reading its value, or in its place.
using SettingFunction = void (*)(SystemSettings& settings, std::string_view value);

// A number outside lowest..highest becomes `replacement`; with a message number other than 0 the
// replacement is reported with `name` and the settings' context.
struct SettingLimits {
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t replacement = 0;
    int message = 0;
    const char* name = nullptr;
};

struct SettingReading {
    // Implicit, so that a row names a plain reading by itself.
    constexpr SettingReading(SettingRead r) : read(r) {}

    SettingRead read;
    SettingFunction function = nullptr; // after the member is set; with Custom in its place
    bool limited = false;
    SettingLimits limits;
};

// A member of the system settings; std::monostate for none.
using SettingMember =
    std::variant<std::monostate, uint8_t SystemSettings::*, int16_t SystemSettings::*, int32_t SystemSettings::*,
                 uint32_t SystemSettings::*, std::string SystemSettings::*, std::u16string SystemSettings::*>;

struct SettingKey {
    SettingList list;
    std::string_view key;        // with its "=" in the setting lists
    std::string_view memberName; // empty when the key has no member of its own
    SettingMember member;
    SettingReading reading;
    std::string_view modelName; // the copy that keeps what the model set, if the key has one
    SettingMember model;
};

// Every key, in the order of the rows.
std::span<const SettingKey> settingKeys();

// The settings view: each member that a key sets, once, in the order of the keys; then the other
// settings that a model or a run decides. Values as text in UTF-8, colours as 0x00BBGGRR.
std::vector<std::pair<std::string, std::string>> settingsView(const SystemSettings& settings);
