#pragma once

// The one lookup of a project's picture files: the visualisation loads a bitmap object's picture
// through it and the compilation converts a controller picture through it, so that both find the
// same file or neither does.

#include "platform/Paths.h"

#include <string>
#include <string_view>

// The file of the picture that a bitmap object names by `path` (environment references such as
// "%KSML_SYS%" kept): the references expanded into `expanded`, then the name resolved in the
// project folder, either separator taken and, where a name as written is missing, an entry of its
// folder that matches it ignoring letter case. No path, with the reason, when a reference names no
// variable or nothing matches.
platform::ResolvedPath resolvePictureFile(std::string_view path, std::string& expanded);
