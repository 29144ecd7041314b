#pragma once

// The list of the files that a documentation run wrote into a documentation folder, kept in that
// folder: the next run removes the files of the list that it does not write again (a renamed
// activity's picture, the picture of a signal surface that is gone), and never any other file of
// the folder, whatever its name, since only the list says what the program made there.
//
// The list is text: the line "written-files 1", one line per file with its path below the folder
// (parts joined by "/"), and the line "end <number of files>"; every line ends with "\n". A list
// that does not read whole is no list: a run then removes nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view writtenFilesListName = "written-files.lst";

// Whether `relative` may stand in the list: parts joined by "/", none empty, "." or "..", and no
// control character and no "\".
bool isListablePath(std::string_view relative);

// The list's text for `files` (each listable).
std::string formatWrittenFiles(const std::set<std::string>& files);

// The files a list's text names; nothing when the text is no whole list.
std::optional<std::set<std::string>> parseWrittenFiles(std::string_view text);

struct WrittenFilesCleanUp {
    // The files of the earlier list that were removed, and those that could not be, each with why.
    std::vector<std::string> removed;
    std::vector<std::string> failures;
    // Set when the list itself could not be written.
    std::string listError;
};

// Ends a run's use of `folder`: unless `keepEarlier`, the files of the folder's earlier list that
// `written` does not hold are removed (regular files only, never through a link); the list then
// names `written`, and with `keepEarlier` also what the earlier list named, so that a later run
// still knows them. Without an earlier list that reads whole nothing is removed.
WrittenFilesCleanUp replaceWrittenFiles(const std::filesystem::path& folder, const std::set<std::string>& written,
                                        bool keepEarlier);
