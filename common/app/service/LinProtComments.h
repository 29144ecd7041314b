#pragma once

// The comments of the linear protocol: the file "LinProtComments" of the run folder holds one
// entry per element instance, "<instance> : <comment> {END}" and CR LF, the one saved last at the
// end. A comment holding the end marker or an entry's key would cut or double its entry on the next
// reading, so such a comment is refused.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* linProtCommentsFileName = "LinProtComments";
inline constexpr std::size_t linProtCommentLimit = 500;

// The comment of `instance` in the file's text, if it has an entry.
std::optional<std::string> findLinProtComment(std::string_view text, std::string_view instance);

// The text with the instance's entry taken out (through its line end) and a new entry with
// `comment` appended at the end.
std::string replaceLinProtComment(std::string_view text, std::string_view instance, std::string_view comment);

// Whether a comment can be stored: it holds neither " {END}" nor the instance's key, and none of
// its lines after the first holds " : ".
bool isStorableLinProtComment(std::string_view comment, std::string_view instance);

// Reads the instance's comment from the file of `folder` into `comment` (kept when the instance
// has no entry); when `write` is set, stores `comment` as the instance's entry. False when the
// file could not be opened or written, or the comment was refused (nothing is stored then).
bool exchangeLinProtComment(const std::filesystem::path& folder, std::string_view instance, std::string& comment,
                            bool write);
