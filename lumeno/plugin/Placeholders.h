#pragma once

// Fills the places of a message text. Texts of the message table and of the dialog text file
// are data, so they never reach printf as a format: only the places named here are filled, in
// order, a place without an argument stays empty, "%%" is one percent sign, and every other
// "%" sequence ("%n", "%x", "%-5s") is kept as it stands.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

template <typename Char>
std::basic_string<Char> fillPlaceholders(std::basic_string_view<Char> format,
                                         std::initializer_list<std::basic_string_view<Char>> arguments,
                                         std::string_view placeLetters) {
    std::basic_string<Char> out;
    out.reserve(format.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const Char c = format[i];
        if (c != Char('%') || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        const Char letter = format[i + 1];
        if (letter == Char('%')) {
            out.push_back(Char('%'));
            ++i;
        } else if (static_cast<uint32_t>(letter) < 0x80 &&
                   placeLetters.find(static_cast<char>(letter)) != std::string_view::npos) {
            if (next != arguments.end()) {
                out.append(*next);
                ++next;
            }
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
