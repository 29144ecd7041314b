#pragma once

// The files of the element-index export, made in the output folder as whole texts.

#include <string>
#include <string_view>

class ExportFile;

// Writes the text as the file; a file that cannot be made or written is reported as -31 with its
// name. False then.
bool writeIndexTableFile(const char* name, std::string_view text);

// A new file of that name, or null after reporting -31 with its name.
ExportFile* openIndexTableFile(const char* name);
// Writes and frees the file; false after reporting -31 with its name.
bool closeIndexTableFile(ExportFile* file, const char* name);

// ASCII letters, digits and "_", not starting with a digit: a name that the index files can
// declare in C and in Java.
bool isIndexFileName(std::string_view name);
