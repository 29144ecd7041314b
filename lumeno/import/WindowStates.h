#pragma once

// "Windowstates.txt" in the project folder keeps the main window's placement from one run to the
// next, with the desktop size it was saved on. 48 bytes, little-endian: desktop width and height
// (int16), then the placement record (three uint32, eight int32).

#include "lumeno/run/SystemSettings.h"

#include <string>

constexpr std::size_t windowStateFileSize = 48;

std::string encodeWindowStates(int16_t desktopWidth, int16_t desktopHeight, const WindowPlacement& placement);

// Reads the file into the settings and sets their load state; a missing file or one of another
// size leaves the load state at -1 (the latter with a log line).
void readWindowStates(SystemSettings& settings);

enum class WindowStateWrite { Written, NothingToWrite, Failed };

// Writes the settings' desktop size and placement, replacing the file whole. Without the
// run-time system object there is no placement worth keeping and the old file stays.
WindowStateWrite writeWindowStates(const SystemSettings& settings, bool systemExists);
