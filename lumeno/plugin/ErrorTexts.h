#pragma once

// The numbered texts of model-check messages, German and English, each with "%s" (and once
// "%d") places for the reporter's argument.

#include <cstddef>
#include <string_view>

struct ErrorText {
    std::string_view german;
    std::string_view english;
};

inline constexpr std::size_t errorTextCount = 232;

// Row `number` (below errorTextCount) in Windows-1252.
const ErrorText& errorText(std::size_t number);
