#pragma once

// The library's dialog and message texts in the caller's language, read from an 8-bit text file:
// a line whose first non-blank character is a colon opens a key, and each following line up to
// the next key is that key's text in language 0, 1, 2 ...

#include <filesystem>
#include <string>
#include <vector>

class ConnTextTable {
public:
    // A missing file gives an empty table.
    explicit ConnTextTable(const std::filesystem::path& file);

    void setLanguage(int language) { language_ = language; }
    int language() const { return language_; }

    // The key's text in the current language, at most 159 characters; when the key or its text in
    // this language is missing, the key itself, or "" for a key of 160 characters or more.
    std::string getText(const std::string& key) const;

private:
    struct Key {
        std::string name;
        std::size_t firstText = 0;
        int highestLanguage = -1;
    };

    int language_ = 0;
    std::vector<Key> keys_;
    std::vector<std::string> texts_;
};
