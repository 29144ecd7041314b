#pragma once

// The run-time line of every step of import and compilation: milliseconds since the run began
// (the library's load), whole minutes, and what the step was.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The longest line; a longer step text is cut.
constexpr std::size_t maxRunTimeLineLength = 1003;

// Appends "\r\nLaufzeit: <ms> ms ca. <min> Min (<text>)\r\n" to the log buffer.
void printLaufzeit(std::string_view text);

// The tick count at which the current run began.
uint32_t runStartTick();
// Tells the run's start tick from its other numbers.
struct RunStartTag;
