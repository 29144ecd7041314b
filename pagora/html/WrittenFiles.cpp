/*
 * Keeps a text list, in a folder, of the files a run wrote there, so that the next run can remove
 * those it did not write again. The list is read back strictly: a malformed one counts as none,
 * and then nothing is removed. Reading and writing share one format, a head line, one path per
 * line and a closing count, so a change to one side needs the same change to the other.
 */
#include "pagora/html/WrittenFiles.h"

#include "platform/Files.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view headLine = "written-files 1";
constexpr std::string_view endWord = "end ";
// A list larger than this was not written by us.
constexpr std::size_t maxListBytes = 64 * 1024 * 1024;

} // namespace

// Accepts only relative paths whose parts, split at "/", are neither empty nor "." nor "..", so
// that an entry cannot climb out of the folder. "/a", "a//b" and "a/" each fail on an empty part.
bool isListablePath(std::string_view relative) {
    if (relative.empty() || relative.size() > 4096) {
        return false;
    }
    if (std::any_of(relative.begin(), relative.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F || c == '\\';
        })) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', start);
        const std::string_view part = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// Two files give four lines, the last one "end 2". The names go in unchecked: one that
// isListablePath refuses makes parseWrittenFiles reject the whole list later.
std::string formatWrittenFiles(const std::set<std::string>& files) {
    std::string text(headLine);
    text += '\n';
    for (const std::string& file : files) {
        text += file;
        text += '\n';
    }
    text += endWord;
    text += std::to_string(files.size());
    text += '\n';
    return text;
}

std::optional<std::set<std::string>> parseWrittenFiles(std::string_view text) {
    // The required final line feed also means that the find in the loop below always succeeds.
    if (text.size() > maxListBytes || !text.ends_with('\n')) {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != headLine || !lines.back().starts_with(endWord)) {
        return std::nullopt;
    }
    const std::string_view count = lines.back().substr(endWord.size());
    std::size_t expected = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), expected);
    // The head and end lines do not count: five lines need "end 3". A list that lost entries is
    // refused here.
    if (error != std::errc() || end != count.data() + count.size() || count.empty() || count.front() == '+' ||
        expected != lines.size() - 2) {
        return std::nullopt;
    }
    std::set<std::string> files;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        // One bad or repeated entry discards the whole list, not just that entry.
        if (!isListablePath(lines[i]) || !files.emplace(lines[i]).second) {
            return std::nullopt;
        }
    }
    return files;
}

WrittenFilesCleanUp replaceWrittenFiles(const std::filesystem::path& folder, const std::set<std::string>& written,
                                        bool keepEarlier) {
    WrittenFilesCleanUp result;
    const std::filesystem::path listPath = folder / writtenFilesListName;
    std::optional<std::set<std::string>> earlier;
    // A list that is a link or no regular file was not put there by us: it is neither read nor
    // written through.
    std::error_code status;
    // symlink_status looks at the link itself; status would follow it and report its target.
    const std::filesystem::file_status found = std::filesystem::symlink_status(listPath, status);
    if (std::filesystem::exists(found) && !std::filesystem::is_regular_file(found)) {
        result.listError = "no regular file";
        return result;
    }
    if (std::filesystem::is_regular_file(found)) {
        const platform::FileContent content = platform::readWholeFile(listPath, maxListBytes);
        if (content.error.empty()) {
            earlier = parseWrittenFiles(content.bytes);
        }
    }
    std::set<std::string> listed = written;
    if (earlier) {
        for (const std::string& file : *earlier) {
            if (written.contains(file)) {
                continue;
            }
            // Earlier entries stay listed, so that a later call without keepEarlier can still
            // remove them.
            if (keepEarlier) {
                listed.insert(file);
                continue;
            }
            std::string why;
            if (platform::removeRegularFileBelow(folder, file, &why)) {
                result.removed.push_back(file);
            } else {
                result.failures.push_back(file + ": " + why);
            }
        }
    }
    std::string error;
    if (!platform::writeFileAtomic(listPath, formatWrittenFiles(listed), &error)) {
        result.listError = error;
    }
    return result;
}
