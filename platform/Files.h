#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so a
// failed or interrupted write leaves the old file whole. False when anything failed; the
// temporary file is then removed again.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace platform
