/*
 * Finds, replaces and checks entries in a text that holds the comments of many instances, and
 * exchanges one comment with the file. Lookup and replacement build the same key from the instance
 * name and accept it only at the start of a line, so they agree on which entry is meant. A write
 * loads the whole text, checks the comment, swaps the entry in memory and rewrites the file; a
 * read changes nothing on disk.
 */
#include "common/app/service/LinProtComments.h"

#include "platform/Files.h"

namespace {

constexpr std::string_view endMarker = " {END}";
constexpr std::string_view keySeparator = " : ";

// Where the instance's entry begins: its key at the start of a line.
std::size_t entryStart(std::string_view text, std::string_view key) {
    // A hit inside a line is passed over and the search goes on one character later. With the key
    // "A1 : " the text "BA1 : x" matches at 1, but the character before it is 'B', so it is no
    // entry.
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at == 0 || text[at - 1] == '\n') {
            return at;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::optional<std::string> findLinProtComment(std::string_view text, std::string_view instance) {
    const std::string key = std::string(instance) + std::string(keySeparator);
    const std::size_t start = entryStart(text, key);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t from = start + key.size();
    // An entry without its end marker runs to the end of the text.
    const std::size_t end = text.find(endMarker, from);
    return std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

std::string replaceLinProtComment(std::string_view text, std::string_view instance, std::string_view comment) {
    const std::string key = std::string(instance) + std::string(keySeparator);
    std::string result(text);
    if (const std::size_t start = entryStart(result, key); start != std::string::npos) {
        std::size_t end = result.find(endMarker, start + key.size());
        // The end never passes the text's size, so the compares below stay in range even when the
        // entry is the last thing in the text.
        end = end == std::string::npos ? result.size() : end + endMarker.size();
        // Through the line end, so no empty line is left in its place.
        if (result.compare(end, 2, "\r\n") == 0) {
            end += 2;
        } else if (result.compare(end, 1, "\n") == 0) {
            end += 1;
        }
        result.erase(start, end - start);
    }
    // Without this line end the new key would not stand at the start of a line and entryStart
    // would not find it again.
    if (!result.empty() && result.back() != '\n') {
        result += "\r\n";
    }
    result += key;
    result += comment;
    result += endMarker;
    result += "\r\n";
    return result;
}

bool isStorableLinProtComment(std::string_view comment, std::string_view instance) {
    const std::string key = std::string(instance) + std::string(keySeparator);
    if (comment.find(endMarker) != std::string_view::npos || comment.find(key) != std::string_view::npos) {
        return false;
    }
    // A line of the comment that reads like an entry's key would be taken for that entry.
    for (std::size_t lf = comment.find('\n'); lf != std::string_view::npos; lf = comment.find('\n', lf + 1)) {
        // On the last line the inner find gives npos; the count is then huge and substr cuts it at
        // the end. "ok\nB2 : x" is refused, while "a : b" passes this loop because its only line
        // follows the key.
        const std::string_view line = comment.substr(lf + 1, comment.find('\n', lf + 1) - lf - 1);
        if (line.find(keySeparator) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool exchangeLinProtComment(const std::filesystem::path& folder, std::string_view instance, std::string& comment,
                            bool write) {
    const std::filesystem::path path = folder / linProtCommentsFileName;
    std::string text;
    // A missing file counts as an empty text. One that exists but cannot be read ends the call,
    // since writing from an empty text would lose the other instances' entries.
    if (std::optional<std::string> bytes = platform::readFileBytes(path)) {
        text = std::move(*bytes);
    } else if (std::error_code error; std::filesystem::exists(path, error)) {
        return false;
    }
    if (!write) {
        if (std::optional<std::string> stored = findLinProtComment(text, instance)) {
            comment = std::move(*stored);
        }
        return true;
    }
    if (!isStorableLinProtComment(comment, instance)) {
        return false;
    }
    return platform::writeFileAtomic(path, replaceLinProtComment(text, instance, comment));
}
