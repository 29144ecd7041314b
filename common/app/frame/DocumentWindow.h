#pragma once

// A text document of the program's own (the parameter protocol, say) shown in a window of the
// program: a desktop without a program for text files would otherwise show nothing and say nothing.

#include <filesystem>
#include <string>

// Reads the document (8-bit text in the code page) and shows it read-only in a window of its own
// that waits for nobody; from another thread it is shown on the window thread. Answers why it could
// not be shown, empty when it is.
std::string showTextDocument(const std::filesystem::path& document);
