#pragma once

// File names as the model, settings and text tables write them ("..\doc\x.htm", mixed letter
// case from Windows-made projects) turned into paths that Linux can open.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "C:\x", "c:/x" and "\\server\share" name places that do not exist here.
bool isWindowsAbsolutePath(std::string_view name);

// A narrow (Windows-1252) name with either separator as a path for the OS.
std::filesystem::path toOsPath(std::string_view name);

// The path with every component that does not exist as written replaced by the one entry of its
// folder whose name matches ignoring letter case; nothing when some component matches no entry.
// When `allowMissingLast` is set, a last component that matches nothing is kept as written (the
// name of a file about to be created).
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& path, bool allowMissingLast = false);

struct ResolvedPath {
    std::filesystem::path path; // empty when the name could not be resolved
    std::string error;          // why not, naming the name
};

// Resolves a narrow name relative to `folder` (an absolute Linux name stays as it is) with the
// case-insensitive fall-back. `forCreating` accepts a last component that does not exist yet.
ResolvedPath resolveIn(const std::filesystem::path& folder, std::string_view name, bool forCreating);

} // namespace platform
