#pragma once

#include <filesystem>

// Translates the model notation of the text in `in` as module.c's text over the run's module tree
// and writes the result into `out` (whole, or not at all). The translation's messages go to the
// error handler. False when `in` could not be read, `out` not written, or the translation reported
// an error (`out` is written all the same, failed references kept with "S" for their "$").
bool translateUserCode(const std::filesystem::path& in, const std::filesystem::path& out);
