#pragma once

// Measuring the model import against the XML library alone, for the import's benchmark and its
// memory test. A program that links this counts every C++ allocation of its process, those of
// the XML library included: it replaces operator new and delete.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

// The most memory that `work` held at once beyond what was held before it began.
std::size_t peakAllocationOf(const std::function<void()>& work);

// How much memory `work` gave back: what was held before it less what is held after it.
std::size_t releasedAllocationOf(const std::function<void()>& work);

// Builds the document of the file with the XML library alone, reading the file by its name, with
// the options of the model's parser. The document lives as long as what this answers. The
// library's platform must be up.
std::shared_ptr<void> bareDomParse(const std::filesystem::path& file);
