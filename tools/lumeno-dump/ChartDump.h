#pragma once

// Draws every chart of the module tree as it shows in playback, over a recording made up here, so
// that the charts can be looked at without a controller or a recording file.

#include <filesystem>

class Modul;

// Writes "chart<k>.png" into `folder` for the k-th chart met (root first, each module's surfaces in
// order) and prints one line per chart. False, with a message, when a picture cannot be written.
bool drawCharts(Modul& root, const std::filesystem::path& folder);
