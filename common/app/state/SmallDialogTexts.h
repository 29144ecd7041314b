#pragma once

// What the small dialogs share: a menu text by key with its access-key marks taken out, for window
// titles and labels, and the splitting of a comma-separated list of names.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TextOfKey = std::function<std::u16string(std::string_view key)>;

// The text without its '&' marks ("&&" stays one '&').
std::u16string withoutAccessMarks(std::u16string_view text);
// The names of a comma-separated list, in order; empty names are kept out.
std::vector<std::u16string> splitNames(std::u16string_view list);
