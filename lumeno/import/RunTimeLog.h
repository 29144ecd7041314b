#pragma once

// The run-time line of every step of import and compilation: milliseconds since the library was
// loaded, whole minutes, and what the step was.

#include <cstddef>
#include <string_view>

// The longest line; a longer step text is cut.
constexpr std::size_t maxRunTimeLineLength = 1003;

// Appends "\r\nLaufzeit: <ms> ms ca. <min> Min (<text>)\r\n" to the log buffer.
void printLaufzeit(std::string_view text);

// Counts the run time from now on, as if the library had just been loaded.
void resetRunTimeStartForTests();
