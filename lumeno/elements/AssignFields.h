#pragma once

// The fields of an assign string or a CANopen text as C's strtok finds them: a run of separators
// counts as one, so no field is empty. Field i is ended by the separators of set i; the last set
// serves the fields after it (a timer's rate keeps its decimal point).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> splitFields(std::string_view text, const std::vector<std::string_view>& separators) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t i = 0;; ++i) {
        const std::string_view seps = separators[std::min(i, separators.size() - 1)];
        at = text.find_first_not_of(seps, at);
        if (at == std::string_view::npos) {
            break;
        }
        const std::size_t end = text.find_first_of(seps, at);
        fields.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return fields;
}
