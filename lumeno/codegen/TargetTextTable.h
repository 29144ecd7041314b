#pragma once
// The texts of one controller language for the target (ctr.txt) or the documentation (doku.txt),
// chained over all controller languages. The first language given is the last table of the
// chain; every chain operation handles the following tables before its own, so that language
// comes first in the files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The controller settings that shape the stored texts and the files.
struct TextTableFormat {
    int32_t alignment = 2;      // BA
    int32_t offsetWidth = 2;    // OPS, 2 or 4
    int32_t encoding = 0;       // UC: 0 8-bit, 1 UTF-16, 2 UTF-8
    bool highByteFirst = false; // MF=1: the target's byte order is swapped
    bool pages = false;         // SOT: no text crosses a 32 KB boundary of the file
};

// What the tables hand back to the design compilation.
struct TextTableSinks {
    std::function<void(std::string_view line)> define; // the "#define" lines for project.io
    std::set<char16_t>* usedCharacters = nullptr;      // characters above 2048
};

class TargetTextTable {
public:
    static constexpr int32_t maxTextBytes = 999999;
    static constexpr int32_t maxEntries = 1000000;
    static constexpr int maxChainLength = 50;
    // What addText answers when the text could not be stored.
    static constexpr int32_t invalidIndex = -1;

    TargetTextTable(std::unique_ptr<TargetTextTable> next, int32_t language, const TextTableFormat& format);
    ~TargetTextTable();
    TargetTextTable(const TargetTextTable&) = delete;
    TargetTextTable& operator=(const TargetTextTable&) = delete;

    // One table per language, each new one in front; null and a counted error for an empty list
    // or more languages than a text dictionary record holds.
    static std::unique_ptr<TargetTextTable> makeChain(const std::vector<int16_t>& languages,
                                                      const TextTableFormat& format, bool documentation,
                                                      const TextTableSinks& sinks);

    // Applies to the whole chain from this table on.
    void setDocumentation(bool documentation);
    bool isDocumentation() const { return documentation_; }
    void setSinks(const TextTableSinks& sinks);

    // `out` holds one slot per table of the chain, or is null. Answers this table's index, or
    // invalidIndex when it could not store the text.
    int32_t addText(const std::u16string& text, int32_t* out, int16_t defineFlag);
    // Value k becomes a new entry of the k-th table (this one first).
    int32_t addOffset(const int32_t* values);
    // Appends the output offsets of the chain to `file`; `base` is the file position of the
    // first text field. Answers the text bytes of this table and those before it in the file.
    int32_t writeOffsets(std::string& file, int32_t base);
    // Appends the text fields of the chain; answers this table's length.
    int32_t writeTexts(std::string& file);
    bool checkOffsetCount() const;
    uint16_t chainLength() const;
    int32_t totalCount() const;
    // At least `stringMaximum`, the longest string element of the model.
    uint16_t longestText(uint16_t stringMaximum) const;

    int32_t getLanguage() const { return language_; }
    // The table of the next language in the chain.
    TargetTextTable* getNext() const { return next_.get(); }
    int32_t getCount() const { return static_cast<int32_t>(offsets_.size()); }
    int32_t getLength() const { return static_cast<int32_t>(texts_.size()); }
    const std::string& getTexts() const { return texts_; }
    int32_t encoding() const { return format_.encoding; }
    // Applies to the whole chain from this table on.
    void setEncoding(int32_t encoding);
    int32_t alignment() const { return format_.alignment; }
    int32_t offsetWidth() const { return format_.offsetWidth; }
    bool highByteFirst() const { return format_.highByteFirst; }

private:
    int32_t storeText(const std::u16string& text);
    void appendNewlines(std::string& bytes) const;
    // Answers the bytes inserted.
    int32_t insertPadding(size_t entry, int32_t count);
    bool isFirstLanguage() const { return !next_; }

    int32_t language_;
    TextTableFormat format_;
    bool documentation_ = false;
    TextTableSinks sinks_;
    std::string texts_;
    int32_t longest_ = 0;
    std::vector<int32_t> offsets_;
    std::unique_ptr<TargetTextTable> next_;
};

// Writes ctr.txt or doku.txt of the chain whole. False when the file could not be written.
bool writeTextTableFile(const std::filesystem::path& path, TargetTextTable& head);
// The bytes that writeTextTableFile writes.
std::string textTableFileBytes(TargetTextTable& head);
