#pragma once

// A UI text table: a UTF-16 file in which a line beginning with ":" opens a key and the lines
// after it hold the key's text in language 1, 2, 3 ... The main program keeps its menu, mail and
// modem tables in it, the plug-in its dialog texts; both read the same format the same way.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TextKey {
    std::u16string key;
    // Index into the texts of the key's first text.
    int32_t first = 0;
    // Highest 0-based language index for which the key has a line (its text lines minus 1).
    int32_t last = -1;
};

class CLang {
public:
    // The standard language number of the project (-1 when none is set); the plug-in's and the
    // main program's tables each ask their own binary's source.
    using StandardLanguageSource = int (*)();
    // Shows a problem with a table file to the operator; without one, it goes to standard error.
    using MessageBoxFunction = void (*)(std::u16string_view text);

    // An empty table.
    CLang() = default;
    // Reads `fileName` from `folder` (the tool folder), falling back to a name that differs in
    // letter case only, as the tables were named on Windows.
    CLang(std::string_view fileName, const std::filesystem::path& folder);
    explicit CLang(const std::filesystem::path& file);

    // Language numbers count from 1; 0 and below select the first language.
    void setLanguage(int32_t number);
    int32_t getLanguage() const { return current_.load(std::memory_order_relaxed); }

    // The key's text in the current language, else in the standard language; empty when the key
    // is unknown or has no text in either. The narrow key is Windows-1252.
    std::u16string getText(std::string_view key) const;
    // The same in the language numbered `language` (from 1), whatever language the table is set
    // to: a text of another language than the table's current one leaves the table as it is.
    std::u16string getText(std::string_view key, int32_t language) const;

    // 3 when the file was not a UTF-16 file and the program has to end with that code, else 0.
    int quitCode() const { return quitCode_; }
    // What was wrong with the file, as the message box told it; empty when the file was read.
    const std::u16string& problem() const { return problem_; }
    const std::vector<TextKey>& keys() const { return keys_; }
    const std::vector<std::u16string>& texts() const { return texts_; }

    static void setStandardLanguageSource(StandardLanguageSource source);
    static void setMessageBox(MessageBoxFunction box);

private:
    void load(const std::filesystem::path& file);
    void parse(std::u16string_view content);

    // Switched on the UI thread while workers look texts up for their messages.
    std::atomic<int32_t> current_{0};
    std::vector<TextKey> keys_;
    std::vector<std::u16string> texts_;
    int quitCode_ = 0;
    std::u16string problem_;
};
