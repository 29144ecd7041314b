#pragma once

// The version of the plug-in library and its design compilation, as the compilation's window
// title, the generated files and the main program's version check name it.

constexpr const char* compilerVersion = "4.6.0s";
// The revision that the tool folder's version file names beside the version.
constexpr const char* compilerRevision = "4";
