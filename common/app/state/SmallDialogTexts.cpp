/*
 * Prepares texts for small dialogs: labels without key marks, lists of names and file filters.
 */
#include "common/app/state/SmallDialogTexts.h"

std::u16string withoutAccessMarks(std::u16string_view text) {
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The second '&' is skipped with the first, so "R&&D &File" gives "R&D File"; a single
            // '&' at the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                plain.push_back(u'&');
                ++i;
            }
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

// "A,,B" gives "A" and "B"; blanks around a name are kept.
std::vector<std::u16string> splitNames(std::u16string_view list) {
    std::vector<std::u16string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(u',', start);
        const std::u16string_view name = list.substr(start, comma == std::u16string_view::npos ? list.npos : comma - start);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        if (comma == std::u16string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return names;
}

std::u16string fileFilter(const TextOfKey& textOf, const std::vector<FileFilterLine>& lines) {
    std::u16string filter;
    for (const FileFilterLine& line : lines) {
        // An empty function, an empty key or an empty looked-up text each lead to the line's own
        // description.
        std::u16string description = textOf && !line.key.empty() ? textOf(line.key) : std::u16string();
        if (description.empty()) {
            description = line.absent;
        }
        // The separator goes between lines only, so the filter neither starts nor ends with '|'.
        if (!filter.empty()) {
            filter += u'|';
        }
        filter += description + u'|' + std::u16string(line.pattern);
    }
    return filter;
}
