/*
 * Reads a UTF-16 text table into two flat lists, one of texts and one of keys that point into it,
 * and answers a key with its text in a chosen language. The constructors load and parse at once,
 * so a message box has to be set before a table is built if it is to show that table's problems.
 * After that only the current language changes, which is why it alone is atomic. The two function
 * pointers are shared by all tables of the binary.
 */
#include "interfaces/CLang.h"

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdio>

namespace {

// getText takes this -1 as language 2.
int noStandardLanguage() {
    return -1;
}

void messageToStandardError(std::u16string_view text) {
    const std::string line = platform::utf16ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

CLang::StandardLanguageSource standardLanguageSource = &noStandardLanguage;
CLang::MessageBoxFunction messageBox = &messageToStandardError;

// Texts that stand for "no text in this language".
bool isNoText(std::u16string_view text) {
    return text.empty() || text == u" " || text == u"\u00F7";
}

// Takes the path's narrow string as UTF-8.
std::u16string pathText(const std::filesystem::path& file) {
    return platform::utf8ToUtf16(file.string());
}

} // namespace

// When no name matches even with letter case ignored, the wanted path itself is loaded, so that
// the message names it.
CLang::CLang(std::string_view fileName, const std::filesystem::path& folder) {
    const std::filesystem::path wanted = folder / platform::toOsPath(fileName);
    load(platform::findIgnoringCase(wanted).value_or(wanted));
}

CLang::CLang(const std::filesystem::path& file) {
    load(file);
}

void CLang::setStandardLanguageSource(StandardLanguageSource source) {
    standardLanguageSource = source ? source : &noStandardLanguage;
}

// Null brings back the standard error output, so load can call the pointer without a test.
void CLang::setMessageBox(MessageBoxFunction box) {
    messageBox = box ? box : &messageToStandardError;
}

void CLang::load(const std::filesystem::path& file) {
    const platform::FileContent content = platform::readWholeFile(file);
    if (!content.error.empty()) {
        // A table that is there but is a named pipe, a device or unreadable is not missing.
        const bool absent = platform::saysFileIsMissing(content.error);
        problem_ = pathText(file) + (absent ? std::u16string(u" is missing!")
                                            : u" cannot be read: " + platform::utf8ToUtf16(content.error));
        messageBox(problem_);
        return;
    }
    const std::string& bytes = content.bytes;
    // Too short for a byte order mark: the table stays empty, with no problem told and the quit
    // code still 0.
    if (bytes.size() < 2) {
        return;
    }
    if (!platform::startsWithUtf16LeBom(bytes)) {
        problem_ = pathText(file) + u"=> the file is not a unicode file";
        messageBox(problem_);
        quitCode_ = 3;
        return;
    }
    parse(platform::decodeUtf16Le(bytes));
}

// A key is stored only when the next key or the end of the content shows how many texts it has.
// With ":A", "Hello", "Hallo", ":B", "Yes" the texts are numbered 0 to 2; A gets first 0 and last
// 2 - 0 - 1 = 1, B gets first 2 and last 0.
void CLang::parse(std::u16string_view content) {
    bool pending = false;
    TextKey pendingKey;
    bool lastLineWasKey = false;

    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find(u'\n', pos);
        if (end == std::u16string_view::npos) {
            end = content.size();
        }
        std::u16string_view line = content.substr(pos, end - pos);
        pos = end + 1;

        // Only the end of a line is trimmed; leading blanks stay part of a text.
        while (!line.empty() && (line.back() == u' ' || line.back() == u'\r' || line.back() == u'\n')) {
            line.remove_suffix(1);
        }
        const std::size_t firstNonBlank = line.find_first_not_of(u' ');
        if (firstNonBlank != std::u16string_view::npos && line[firstNonBlank] == u':') {
            if (pending) {
                pendingKey.last = static_cast<int32_t>(texts_.size()) - pendingKey.first - 1;
                keys_.push_back(std::move(pendingKey));
            }
            pendingKey =
                TextKey{std::u16string(line.substr(firstNonBlank + 1)), static_cast<int32_t>(texts_.size()), -1};
            pending = true;
            lastLineWasKey = true;
        } else {
            // An empty line is stored too: it holds its language's place, and without it the later
            // languages would move up by one.
            texts_.emplace_back(line);
            lastLineWasKey = false;
        }
    }
    // A key on the very last line has no text behind it and stays unknown.
    if (pending && !lastLineWasKey) {
        pendingKey.last = static_cast<int32_t>(texts_.size()) - pendingKey.first - 1;
        keys_.push_back(std::move(pendingKey));
    }
}

void CLang::setLanguage(int32_t number) {
    // Kept as a 0-based index: language 3 is stored as 2, and getText adds the 1 again.
    current_.store(number > 0 ? number - 1 : 0, std::memory_order_relaxed);
}

std::u16string CLang::getText(std::string_view key) const {
    return getText(key, current_.load(std::memory_order_relaxed) + 1);
}

std::u16string CLang::getText(std::string_view key, int32_t language) const {
    if (key.empty()) {
        return {};
    }
    const std::u16string wide = platform::windows1252ToUtf16(key);
    const TextKey* found = nullptr;
    // The first of several equal keys wins.
    for (const TextKey& candidate : keys_) {
        if (candidate.key == wide) {
            found = &candidate;
            break;
        }
    }
    if (!found) {
        return {};
    }
    std::u16string result;
    const int32_t current = language > 0 ? language - 1 : 0;
    // A key followed directly by another key has last -1, so no index passes here or below.
    if (current <= found->last) {
        result = texts_[static_cast<std::size_t>(found->first + current)];
    }
    if (isNoText(result)) {
        int standard = standardLanguageSource();
        if (standard == -1) {
            standard = 2;
        } else if (standard > 100) {
            // A standard language above 100 counts from 100: 103 is language 3, index 2.
            standard -= 100;
        }
        const int32_t index = standard > 0 ? standard - 1 : 0;
        if (index <= found->last) {
            result = texts_[static_cast<std::size_t>(found->first + index)];
        }
    }
    return result;
}
