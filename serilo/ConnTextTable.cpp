/*
 * Loads a text file once into two flat lists and looks texts up by key and language. All texts lie
 * in one vector in file order; each key remembers where its run starts and its highest language
 * number. getText adds the current language to that start, so texts_ must keep its order after
 * loading.
 */
#include "serilo/ConnTextTable.h"

#include "platform/Files.h"

#include <string_view>

namespace {

constexpr std::size_t longestLine = 239;
constexpr std::size_t resultSize = 160;

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline adds no extra line, but empty lines in between are kept, since they count as
    // texts.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

ConnTextTable::ConnTextTable(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = platform::readFileBytes(file);
    if (!bytes) {
        return;
    }
    std::vector<std::string> lines = splitLines(*bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].substr(0, longestLine);
        // Also removes the carriage return of CRLF files.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] == ':') {
            // A key with no line after it can have no text.
            if (i + 1 == lines.size()) {
                break;
            }
            keys_.push_back({line.substr(first + 1), texts_.size(), -1});
            continue;
        }
        // Lines before the first key belong to nothing, and keys_.back() needs a key.
        if (keys_.empty()) {
            continue;
        }
        texts_.push_back(line);
        ++keys_.back().highestLanguage;
    }
}

std::string ConnTextTable::getText(const std::string& key) const {
    // A key too long for the result cannot stand in for its missing text, but may still have one.
    const std::string fallback = key.size() + 1 > resultSize ? std::string() : key;
    if (key.empty()) {
        return {};
    }
    for (const Key& entry : keys_) {
        if (entry.name != key) {
            continue;
        }
        // With firstText 4 and highestLanguage 2, language 1 reads texts_[5], while language 3
        // gets the fallback instead of the next key's text.
        if (language_ >= 0 && entry.highestLanguage >= language_) {
            return texts_[entry.firstText + static_cast<std::size_t>(language_)].substr(0, resultSize - 1);
        }
        // The first entry of a duplicated key decides, even if it lacks this language.
        break;
    }
    return fallback;
}
