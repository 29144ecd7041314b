/*
 * Keeps the texts of all languages in a chain of tables, one per language, and turns the chain
 * into one file: a 4-byte head, the offsets, filling, then the text bytes. addText and addOffset
 * hand each call down the chain, so every table gets its own entry for it. Texts are translated
 * and encoded when they are stored, so language mode, sinks and encoding must be set before. When
 * writing, offsets come before texts, because page mode moves texts while their offsets are worked
 * out, and both passes start at the chain's end so that their orders agree.
 */
#include "lumeno/codegen/TargetTextTable.h"

#include "lumeno/run/ModelTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int targetOffsetOverflow = 140;
constexpr int documentationOffsetOverflow = 139;
constexpr int alignOverflow = 141;
constexpr int64_t pageSize = 0x8000;

// `format` must take exactly one long long; anything beyond 127 characters is cut off.
std::string formatLine(const char* format, long long value) {
    char line[128];
    std::snprintf(line, sizeof line, format, value);
    return line;
}

// A limit of the tables loses a text the controller would show: besides the log line the design
// compilation must end with an error.
void reportLostText(const char* text) {
    errHandler().send(ErrHandler::Severity::Log, text);
    errHandler().send(ErrHandler::Severity::Error, text, "");
}

} // namespace

TargetTextTable::TargetTextTable(std::unique_ptr<TargetTextTable> next, int32_t language, const TextTableFormat& format)
    : language_(language), format_(format), next_(std::move(next)) {
    // Alignment is a divisor in writeOffsets and a modulus in the padding loops, so zero must not
    // get through.
    if (format_.alignment < 1)
        format_.alignment = 1;
}

TargetTextTable::~TargetTextTable() {
    // A chain may be long; free it in a loop rather than by nested destructors.
    auto rest = std::move(next_);
    // The move empties next_ before the old table is deleted, so its destructor finds no chain
    // left to free.
    while (rest)
        rest = std::move(rest->next_);
}

std::unique_ptr<TargetTextTable> TargetTextTable::makeChain(const std::vector<int16_t>& languages,
                                                            const TextTableFormat& format, bool documentation,
                                                            const TextTableSinks& sinks) {
    if (languages.empty() || languages.size() > static_cast<size_t>(maxChainLength)) {
        const std::string text = formatLine("ExportLang: %lld Sprachen, erlaubt sind 1 bis 50\r\n",
                                            static_cast<long long>(languages.size()));
        errHandler().send(ErrHandler::Severity::Log, text);
        errHandler().send(ErrHandler::Severity::Error, text, "");
        return nullptr;
    }
    std::unique_ptr<TargetTextTable> head;
    // Each new table takes the chain so far as its next: languages 1, 2, 3 give 3 -> 2 -> 1, with
    // 3 as the head.
    for (const int16_t language : languages)
        head = std::make_unique<TargetTextTable>(std::move(head), language, format);
    head->setDocumentation(documentation);
    head->setSinks(sinks);
    return head;
}

void TargetTextTable::setDocumentation(bool documentation) {
    for (TargetTextTable* table = this; table; table = table->next_.get())
        table->documentation_ = documentation;
}

void TargetTextTable::setSinks(const TextTableSinks& sinks) {
    for (TargetTextTable* table = this; table; table = table->next_.get())
        table->sinks_ = sinks;
}

int32_t TargetTextTable::addText(const std::u16string& text, int32_t* out, int16_t defineFlag) {
    // translate works in place; the original is still needed as the fallback, for the define and
    // for the next table.
    std::u16string copy = text;
    if (LanguageTexts* store = languageTexts()) {
        store->setLanguage(static_cast<int16_t>(language_));
        store->translate(copy, documentation_ ? 0 : 1);
        // An empty result, a single blank or a lone U+00F7 counts as no translation, and the
        // source text is stored instead.
        if (copy == u"\u00F7" || copy.empty() || copy == u" ")
            copy = text;
    }
    // Only the last table of the chain gets here, so a text yields at most one define per call
    // however many languages there are.
    if (isFirstLanguage() && copy != text && defineFlag == 1 && sinks_.define) {
        const std::string name = platform::utf16ToWindows1252(text);
        char line[64];
        // The count before storing is the index this text is about to get, so this must stay ahead
        // of storeText.
        std::snprintf(line, sizeof line, " %d\r\n", getCount());
        sinks_.define("#define " + name + line);
    }
    const int32_t index = storeText(copy);
    // After a failure the caller's slot keeps its old value.
    if (out && index != invalidIndex)
        *out = offsets_[static_cast<size_t>(index)];
    // The next table gets the untranslated text and the following slot. Its index is dropped: only
    // this table's answer reaches the caller.
    if (next_)
        next_->addText(text, out ? out + 1 : nullptr, defineFlag);
    return index;
}

void TargetTextTable::appendNewlines(std::string& bytes) const {
    const bool wide = format_.encoding == 1;
    // At least one newline always ends a text, and more follow until the next text starts aligned:
    // with alignment 4, 8 bytes stored and 5 new ones, three newlines make 16.
    do {
        if (wide && format_.highByteFirst)
            bytes.push_back('\0');
        bytes.push_back('\n');
        if (wide && !format_.highByteFirst)
            bytes.push_back('\0');
    } while ((texts_.size() + bytes.size()) % static_cast<size_t>(format_.alignment) != 0);
}

int32_t TargetTextTable::storeText(const std::u16string& original) {
    // A text with "RTXT" anywhere in it is replaced as a whole.
    const std::u16string text = original.find(u"RTXT") != std::u16string::npos ? u"???" : original;
    std::string bytes;
    if (format_.encoding == 0)
        bytes = platform::utf16ToWindows1252(text);
    for (const char16_t c : text) {
        // Records the character as it came, before katakanaReplace, and for every encoding; that
        // is why the loop also runs for 8-bit texts, whose bytes are already complete.
        if (c > 2048 && sinks_.usedCharacters)
            sinks_.usedCharacters->insert(c);
        if (format_.encoding == 0)
            continue;
        if (format_.encoding == 1) {
            const char16_t k = katakanaReplace(c);
            const char low = static_cast<char>(k & 0xFF);
            const char high = static_cast<char>(k >> 8);
            bytes.push_back(format_.highByteFirst ? high : low);
            bytes.push_back(format_.highByteFirst ? low : high);
        } else {
            appendTargetUtf8(c, bytes);
        }
    }
    // The length for longestText: 16-bit units for UTF-16, bytes otherwise, and without the
    // closing newlines, which are added later.
    const size_t size = format_.encoding == 1 ? text.size() : bytes.size();
    const size_t newline = format_.encoding == 1 ? 2 : 1;
    // Both limits are checked before anything changes, so a refused text leaves offsets_ and
    // texts_ as they were.
    if (texts_.size() + bytes.size() + newline > static_cast<size_t>(maxTextBytes)) {
        reportLostText("ExportLang: textfeld zu kurz");
        return invalidIndex;
    }
    if (offsets_.size() >= static_cast<size_t>(maxEntries)) {
        reportLostText("ExportLang: offsettabelle zu kurz");
        return invalidIndex;
    }
    appendNewlines(bytes);
    // Must come before the bytes are appended: the current length is where this text starts.
    offsets_.push_back(static_cast<int32_t>(texts_.size()));
    texts_ += bytes;
    longest_ = std::max(longest_, static_cast<int32_t>(size));
    return getCount() - 1;
}

// Adds an entry for a text that is already stored; no bytes are added. `values` needs one offset
// per table from here on, in the form addText puts into `out`. A full table is skipped, but the
// rest of the chain still gets its values.
int32_t TargetTextTable::addOffset(const int32_t* values) {
    int32_t index = invalidIndex;
    if (offsets_.size() >= static_cast<size_t>(maxEntries)) {
        reportLostText("ExportLang: offsettabelle zu kurz");
    } else {
        offsets_.push_back(values[0]);
        index = getCount() - 1;
    }
    if (next_)
        next_->addOffset(values + 1);
    return index;
}

int32_t TargetTextTable::insertPadding(size_t entry, int32_t count) {
    std::string padding(static_cast<size_t>(std::max(count, 0)), '\n');
    // The newlines asked for are filled up with zero bytes so that the moved texts stay aligned: 5
    // newlines at alignment 4 become 8 bytes.
    while (padding.size() % static_cast<size_t>(format_.alignment) != 0)
        padding.push_back('\0');
    // Kept aside because the loop below also changes this entry, while the insertion needs the old
    // position. Every entry at or behind it moves, repeated ones included.
    const int32_t old = offsets_[entry];
    const auto grow = static_cast<int32_t>(padding.size());
    for (int32_t& offset : offsets_)
        if (offset >= old)
            offset += grow;
    texts_.insert(static_cast<size_t>(old), padding);
    return grow;
}

int32_t TargetTextTable::writeOffsets(std::string& file, int32_t base) {
    // The following tables write their offsets first; the answer is the length of their texts,
    // which come before this table's in the file.
    const int64_t prev = next_ ? next_->writeOffsets(file, base) : 0;
    const char* fileName = documentation_ ? "doku.txt" : "ctr.txt";
    // The last byte of a page. The loop below goes on to the page where this table's texts begin:
    // a start at 0x9000 gives 0xFFFF.
    int64_t boundary = pageSize - 1;
    if (format_.pages) {
        while (boundary < prev + base)
            boundary += pageSize;
        if (isFirstLanguage())
            errHandler().send(ErrHandler::Severity::Log, std::string("\r\nErste M\xF6glichkeit zum Teilen in der ") +
                                                             fileName + formatLine(": %#llx\r\n", boundary + 1));
    }
    // The limit holds for the offset divided by the alignment, so 2 bytes at alignment 2 reach up
    // to byte 131070.
    const int64_t limit = format_.offsetWidth >= 4 ? 0xFFFFFFFFLL : 0xFFFFLL;
    // Entries made by addOffset may repeat or go back, so a text's end is the next larger offset.
    std::vector<int32_t> sorted;
    if (format_.pages) {
        sorted = offsets_;
        std::sort(sorted.begin(), sorted.end());
    }
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (format_.pages) {
            const auto next = std::upper_bound(sorted.begin(), sorted.end(), offsets_[i]);
            // With offsets 0, 10, 10, 20 both entries at 10 end at 20; the last text ends with the
            // table.
            const int64_t end = next != sorted.end() ? *next : getLength();
            if (boundary < end + prev + base) {
                const int64_t start = offsets_[i] + prev + base;
                // A text that already starts a page gains nothing from moving, so it is only
                // logged.
                if (start % pageSize != 0) {
                    const int32_t old = offsets_[i];
                    // With a start at 0x7FF0 and the boundary at 0x7FFF, 15 newlines are asked
                    // for; alignment 2 makes them 16, and the text starts at 0x8000.
                    const int32_t grow = insertPadding(i, static_cast<int32_t>(boundary - start));
                    // The copy must follow the move or later ends would be wrong. Everything from
                    // `old` on grows by the same amount, so it stays sorted.
                    for (int32_t& offset : sorted)
                        if (offset >= old)
                            offset += grow;
                } else
                    errHandler().send(ErrHandler::Severity::Log,
                                      std::string("\r\nTeilen der ") + fileName +
                                          formatLine(" an %#llx nicht m\xF6glich.\r\n", boundary + 1));
                boundary += pageSize;
            }
        }
        // Read again after the possible move. The file holds units of the alignment: byte 100 at
        // alignment 2 is written as 50.
        const int64_t value = (offsets_[i] + prev + base) / format_.alignment;
        if (value > limit) {
            if (documentation_)
                errHandler().send(ErrHandler::Severity::Warning,
                                  {documentationOffsetOverflow, "Documentation offset overflow"}, "");
            else
                errHandler().send(ErrHandler::Severity::Error, {targetOffsetOverflow, "Target offset overflow"}, "");
        }
        for (int byte = 0; byte < format_.offsetWidth; ++byte)
            file.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * byte)) & 0xFF));
    }
    // Taken after the insertions, so the next table in the file counts them in.
    return static_cast<int32_t>(getLength() + prev);
}

int32_t TargetTextTable::writeTexts(std::string& file) {
    // Same order as in writeOffsets; otherwise the offsets would point into another language's
    // texts.
    if (next_)
        next_->writeTexts(file);
    file += texts_;
    errHandler().send(ErrHandler::Severity::Log, formatLine("Sprachexport: %lld Texte der Sprache ", getCount()) +
                                                     LanguageList::codeOf(static_cast<int16_t>(language_)) + "\r\n");
    return getLength();
}

bool TargetTextTable::checkOffsetCount() const {
    bool tooMany = false;
    // Goes on after the first hit so that each table over the limit gets its log line. 65536
    // entries are already too many for the caller's 16-bit indexes, which end at 65535.
    for (const TargetTextTable* table = this; table; table = table->next_.get()) {
        if (table->getCount() >= 65536) {
            char line[96];
            std::snprintf(line, sizeof line, "\r\nmax OffsetIndex(%d) ist groesser als %d  \r\n", table->getCount(),
                          65535);
            errHandler().send(ErrHandler::Severity::Log, line);
            tooMany = true;
        }
    }
    return tooMany;
}

uint16_t TargetTextTable::chainLength() const {
    uint16_t length = 0;
    for (const TargetTextTable* table = this; table; table = table->next_.get())
        ++length;
    return length;
}

int32_t TargetTextTable::totalCount() const {
    int32_t count = 0;
    for (const TargetTextTable* table = this; table; table = table->next_.get())
        count += table->getCount();
    return count;
}

uint16_t TargetTextTable::longestText(uint16_t stringMaximum) const {
    int32_t longest = stringMaximum;
    for (const TargetTextTable* table = this; table; table = table->next_.get())
        longest = std::max(longest, table->longest_);
    return static_cast<uint16_t>(std::min(longest, 0xFFFF));
}

std::string textTableFileBytes(TargetTextTable& head) {
    const int64_t offsetBytes = static_cast<int64_t>(head.totalCount()) * head.offsetWidth();
    const int64_t alignment = head.alignment();
    int64_t padding = 0;
    // 5 offsets of 2 bytes end at 14 with the head; alignment 4 adds 2, and the texts begin at 16.
    while ((4 + offsetBytes + padding) % alignment != 0) {
        ++padding;
        // The head's byte cannot tell the padding, but the texts still start aligned.
        if (padding == 256)
            errHandler().send(ErrHandler::Severity::Error, {alignOverflow, "Align overflow"}, "");
    }
    // Chain length in the low 16 bits, then offset width, then filling: 2 languages, width 2 and
    // filling 2 give 0x02020002.
    const uint32_t header = static_cast<uint32_t>(head.chainLength()) |
                            (static_cast<uint32_t>(head.offsetWidth() & 0xFF) << 16) |
                            (static_cast<uint32_t>(padding & 0xFF) << 24);
    std::string file;
    for (int byte = 0; byte < 4; ++byte) {
        const int shift = head.highByteFirst() ? 8 * (3 - byte) : 8 * byte;
        file.push_back(static_cast<char>((header >> shift) & 0xFF));
    }
    // The base already counts the filling that is appended after the offsets. In page mode this
    // call changes the tables' texts, so writeTexts has to follow it.
    head.writeOffsets(file, static_cast<int32_t>(4 + offsetBytes + padding));
    file.append(static_cast<size_t>(padding), '\xFF');
    head.writeTexts(file);
    return file;
}

bool writeTextTableFile(const std::filesystem::path& path, TargetTextTable& head) {
    return platform::writeFileAtomic(path, textTableFileBytes(head));
}

// Affects only texts stored from now on; bytes already in the tables are not converted.
void TargetTextTable::setEncoding(int32_t encoding) {
    for (TargetTextTable* table = this; table; table = table->next_.get()) {
        table->format_.encoding = encoding;
    }
}
