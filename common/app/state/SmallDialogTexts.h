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
// One line of a file dialog's filter: the menu table's key of its description (none for a
// description that is the same in every language), the description where the table lacks the key,
// and its pattern.
struct FileFilterLine {
    std::string_view key;
    std::u16string_view absent;
    std::u16string_view pattern;
};
// The filter of a file dialog, "description|pattern|..." in the table's current language.
std::u16string fileFilter(const TextOfKey& textOf, const std::vector<FileFilterLine>& lines);
// The last line of most filters: every file.
inline constexpr FileFilterLine allFilesFilter{"Filter_Alle", u"All (*.*)", u"*.*"};

// The names of a comma-separated list, in order; empty names are kept out.
std::vector<std::u16string> splitNames(std::u16string_view list);
