#pragma once

// Cutting blanks off both ends of a text, for narrow and wide texts alike.

#include <string_view>

namespace platform {

namespace detail {

template <typename Char>
std::basic_string_view<Char> trimmedOf(std::basic_string_view<Char> text, std::basic_string_view<Char> blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::basic_string_view<Char>::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace detail

// `text` without the leading and trailing characters that `blanks` holds.
inline std::string_view trimmed(std::string_view text, std::string_view blanks = " ") {
    return detail::trimmedOf(text, blanks);
}

inline std::u16string_view trimmed(std::u16string_view text, std::u16string_view blanks = u" ") {
    return detail::trimmedOf(text, blanks);
}

} // namespace platform
