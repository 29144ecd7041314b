#include "platform/ProfileFile.h"

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include <sys/stat.h>

namespace platform {

namespace {

// Read-modify-write of a settings file must not interleave between threads of this process.
std::mutex& profileMutex() {
    static std::mutex mutex;
    return mutex;
}

char16_t foldCase(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view trim(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

struct Line {
    std::u16string text; // without its line end
    // The line end as the file has it, so that a write gives every other line back unchanged
    // ("\r\r\n" from a twice-converted file would otherwise lose a "\r" from its value); empty
    // for a last line without one.
    std::u16string end;
    enum Kind { Other, Section, Entry } kind = Other;
    std::u16string name;  // section name or key
    std::u16string value; // entry value, blanks dropped
};

Line classify(std::u16string text, std::u16string end = {}) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::u16string_view body = trim(line.text);
    if (body.empty() || body.front() == u';') {
        return line;
    }
    if (body.front() == u'[') {
        const std::size_t close = body.find(u']');
        line.kind = Line::Section;
        line.name = trim(body.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
        return line;
    }
    const std::size_t equals = body.find(u'=');
    if (equals == std::u16string_view::npos) {
        return line;
    }
    line.kind = Line::Entry;
    line.name = trim(body.substr(0, equals));
    line.value = trim(body.substr(equals + 1));
    return line;
}

// A settings file held as its lines, for the readers that walk them all.
struct Document {
    bool utf16 = false;
    std::u16string lineEnd = u"\r\n";
    std::vector<Line> lines;
    // Why a file that is there could not be read; empty when it was read or is not there. Such a
    // file reads as empty, and a write must not put its few lines in place of what it holds.
    std::string readError;

    static Document load(const std::filesystem::path& path) {
        Document doc;
        FileContent content = readWholeFile(path);
        if (!content.error.empty()) {
            std::error_code ec;
            const auto status = std::filesystem::symlink_status(path, ec);
            if (status.type() != std::filesystem::file_type::not_found || ec != std::errc::no_such_file_or_directory) {
                doc.readError = std::move(content.error);
            }
            return doc;
        }
        const std::string& bytes = content.bytes;
        if (bytes.empty()) {
            return doc;
        }
        doc.utf16 = startsWithUtf16LeBom(bytes);
        const std::u16string text = doc.utf16 ? decodeUtf16Le(bytes) : windows1252ToUtf16(bytes);
        std::size_t pos = 0;
        bool lineEndSeen = false;
        while (pos < text.size()) {
            std::size_t end = text.find(u'\n', pos);
            const bool terminated = end != std::u16string::npos;
            if (!terminated) {
                end = text.size();
            }
            std::size_t contentEnd = end;
            if (contentEnd > pos && text[contentEnd - 1] == u'\r') {
                --contentEnd;
            }
            if (terminated && !lineEndSeen) {
                lineEndSeen = true;
                doc.lineEnd = contentEnd < end ? u"\r\n" : u"\n";
            }
            const std::size_t next = terminated ? end + 1 : end;
            doc.lines.push_back(
                classify(text.substr(pos, contentEnd - pos), text.substr(contentEnd, next - contentEnd)));
            pos = next;
        }
        return doc;
    }

    // Index of the first section of that name, or lines.size().
    std::size_t findSection(std::u16string_view section) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && equalIgnoringCase(lines[i].name, section)) {
                return i;
            }
        }
        return lines.size();
    }

    // One past the last line of the section that starts at `header`.
    std::size_t sectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section) {
            ++i;
        }
        return i;
    }

    std::size_t findEntry(std::size_t header, std::u16string_view key) const {
        const std::size_t end = sectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Line::Entry && equalIgnoringCase(lines[i].name, key)) {
                return i;
            }
        }
        return lines.size();
    }
};

std::u16string unquote(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::u16string(value);
}

std::u16string trimTrailing(std::u16string_view text) {
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::u16string(text);
}

} // namespace

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue) {
    std::lock_guard lock(profileMutex());
    const Document doc = Document::load(file);
    const std::size_t header = doc.findSection(trim(section));
    if (header < doc.lines.size()) {
        const std::size_t entry = doc.findEntry(header, trim(key));
        if (entry < doc.lines.size()) {
            return unquote(doc.lines[entry].value);
        }
    }
    return trimTrailing(defaultValue);
}

namespace {

// A settings file's bytes as read, looked at a UTF-16 unit at a time in the file's own encoding,
// so that no line is decoded before it is looked at and the text is held once.
struct FileText {
    std::string bytes;
    bool utf16 = false;

    std::size_t units() const { return utf16 ? (bytes.size() - 2) / 2 : bytes.size(); }

    std::size_t byteOf(std::size_t unit) const { return utf16 ? 2 + 2 * unit : unit; }

    char16_t unitAt(std::size_t at) const {
        if (utf16) {
            const std::size_t byte = 2 + 2 * at;
            return static_cast<char16_t>(static_cast<unsigned char>(bytes[byte]) |
                                         static_cast<unsigned char>(bytes[byte + 1]) << 8);
        }
        static const std::u16string codePage = [] {
            std::string all(256, '\0');
            for (int c = 0; c < 256; ++c) {
                all[static_cast<std::size_t>(c)] = static_cast<char>(c);
            }
            return windows1252ToUtf16(all);
        }();
        return codePage[static_cast<unsigned char>(bytes[at])];
    }

    // Where a line lies, in units: its text runs from `start` to `textEnd`, its line end from there
    // to `next`, where the line after it begins.
    struct Span {
        std::size_t start = 0;
        std::size_t textEnd = 0;
        std::size_t next = 0;
        bool terminated = false;
    };

    // The line that begins at `start`, as Document::load takes it apart.
    Line lineAt(std::size_t start, Span* span = nullptr) const {
        const std::size_t count = units();
        std::u16string text;
        std::size_t end = start;
        while (end < count && unitAt(end) != u'\n') {
            text.push_back(unitAt(end));
            ++end;
        }
        if (!text.empty() && text.back() == u'\r') {
            text.pop_back();
        }
        if (span) {
            span->start = start;
            span->textEnd = start + text.size();
            span->terminated = end < count;
            span->next = end < count ? end + 1 : end;
        }
        return classify(std::move(text));
    }

    std::string encode(std::u16string_view text) const {
        return utf16 ? encodeUtf16Le(text, false) : utf16ToWindows1252(text);
    }
};

// A write done on the file's bytes: the units from `from` to `to` give way to `text`, and every
// other byte stays as it was. The file is held once and the new content once, whatever the number
// of its lines (as lines of their own, a large file took some thirty times its size).
bool replaceUnits(const std::filesystem::path& path, const FileText& file, std::size_t from, std::size_t to,
                  std::u16string_view text, std::string* error) {
    const std::string inserted = file.encode(text);
    const std::size_t head = std::min(file.byteOf(from), file.bytes.size());
    const std::size_t tail = std::min(file.byteOf(to), file.bytes.size());
    std::string bytes;
    bytes.reserve(head + inserted.size() + (file.bytes.size() - tail));
    bytes.append(file.bytes, 0, head);
    bytes += inserted;
    bytes.append(file.bytes, tail, std::string::npos);
    std::string why;
    if (!writeFileAtomic(path, bytes, &why)) {
        if (error) {
            *error = why;
        }
        return false;
    }
    return true;
}

} // namespace

bool writeProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::optional<std::u16string_view> key, std::optional<std::u16string_view> value,
                        std::string* error) {
    std::lock_guard lock(profileMutex());
    FileText text;
    {
        FileContent content = readWholeFile(file);
        if (!content.error.empty()) {
            std::error_code ec;
            const auto status = std::filesystem::symlink_status(file, ec);
            if (status.type() != std::filesystem::file_type::not_found || ec != std::errc::no_such_file_or_directory) {
                if (error) {
                    *error = "cannot be read (" + content.error + ")";
                }
                return false;
            }
        }
        text.bytes = std::move(content.bytes);
    }
    text.utf16 = startsWithUtf16LeBom(text.bytes);
    section = trim(section);
    const std::optional<std::u16string_view> name = key ? std::optional(trim(*key)) : std::nullopt;

    // One pass over the lines up to the end of the section: the line end that new lines get (the
    // first line end of the file), the section's header and end, the key's line, and the line after
    // the section's last non-blank line, where a new key goes.
    const std::size_t count = text.units();
    std::u16string lineEnd = u"\r\n";
    bool lineEndSeen = false;
    std::optional<FileText::Span> header;
    std::size_t sectionEnd = count;
    std::optional<FileText::Span> entry;
    std::u16string entryName;
    std::size_t insertAt = count;
    FileText::Span last;
    for (std::size_t at = 0; at < count;) {
        FileText::Span span;
        const Line line = text.lineAt(at, &span);
        last = span;
        at = span.next;
        if (span.terminated && !lineEndSeen) {
            lineEndSeen = true;
            lineEnd = span.next - span.textEnd > 1 ? u"\r\n" : u"\n";
        }
        if (!header) {
            if (line.kind == Line::Section && equalIgnoringCase(line.name, section)) {
                header = span;
                insertAt = span.next;
            }
            continue;
        }
        if (line.kind == Line::Section) {
            sectionEnd = span.start;
            break;
        }
        if (name && !entry && line.kind == Line::Entry && equalIgnoringCase(line.name, *name)) {
            entry = span;
            entryName = line.name;
        }
        if (!trim(line.text).empty()) {
            insertAt = span.next;
        }
    }

    // A new line at the end of the file. A last line that it follows gets a whole line end if it
    // has none (or only the "\r" of one), or the new line would read as part of it. One whose text
    // ends in "\r" ("x=1\r\r" at the end of the file) gets "\r\n", which a reading takes off whole;
    // a "\n" alone would take that "\r" with it and change the line.
    const auto appendLines = [&](std::u16string lines) {
        std::size_t from = count;
        std::u16string added;
        if (count > 0 && !last.terminated) {
            from = last.textEnd;
            const bool textEndsInReturn = last.textEnd > last.start && text.unitAt(last.textEnd - 1) == u'\r';
            added = textEndsInReturn ? std::u16string(u"\r\n") : lineEnd;
        }
        return replaceUnits(file, text, from, count, added + lines, error);
    };

    if (!name) {
        if (!header) {
            return true;
        }
        return replaceUnits(file, text, header->start, sectionEnd, {}, error);
    }
    if (!header) {
        if (!value) {
            return true;
        }
        return appendLines(u"[" + std::u16string(section) + u"]" + lineEnd + std::u16string(*name) + u"=" +
                           std::u16string(*value) + lineEnd);
    }
    if (entry) {
        if (value) {
            // Keep the spelling of the key that is already in the file.
            return replaceUnits(file, text, entry->start, entry->textEnd, entryName + u"=" + std::u16string(*value),
                                error);
        }
        return replaceUnits(file, text, entry->start, entry->next, {}, error);
    }
    if (!value) {
        return true;
    }
    // A new key goes after the section's last non-blank line, before the blank lines that part it
    // from the next section.
    const std::u16string line = std::u16string(*name) + u"=" + std::u16string(*value) + lineEnd;
    if (insertAt == count) {
        return appendLines(line);
    }
    return replaceUnits(file, text, insertAt, insertAt, line, error);
}

std::vector<std::u16string> readProfileSectionNames(const std::filesystem::path& file) {
    std::lock_guard lock(profileMutex());
    std::vector<std::u16string> names;
    for (const Line& line : Document::load(file).lines) {
        if (line.kind == Line::Section) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::u16string> readProfileKeys(const std::filesystem::path& file, std::u16string_view section) {
    std::lock_guard lock(profileMutex());
    const Document doc = Document::load(file);
    std::vector<std::u16string> keys;
    const std::size_t header = doc.findSection(trim(section));
    if (header < doc.lines.size()) {
        const std::size_t end = doc.sectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (doc.lines[i].kind == Line::Entry) {
                keys.push_back(doc.lines[i].name);
            }
        }
    }
    return keys;
}

std::string readProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue) {
    return utf16ToWindows1252(readProfileString(file, windows1252ToUtf16(section), windows1252ToUtf16(key),
                                                windows1252ToUtf16(defaultValue)));
}

bool writeProfileString(const std::filesystem::path& file, std::string_view section,
                        std::optional<std::string_view> key, std::optional<std::string_view> value,
                        std::string* error) {
    std::optional<std::u16string> wideKey;
    std::optional<std::u16string> wideValue;
    if (key) {
        wideKey = windows1252ToUtf16(*key);
    }
    if (value) {
        wideValue = windows1252ToUtf16(*value);
    }
    return writeProfileString(file, windows1252ToUtf16(section),
                              wideKey ? std::optional<std::u16string_view>(*wideKey) : std::nullopt,
                              wideValue ? std::optional<std::u16string_view>(*wideValue) : std::nullopt, error);
}

std::optional<std::string> profileFileReadProblem(const std::filesystem::path& file) {
    std::lock_guard lock(profileMutex());
    std::string why = Document::load(file).readError;
    if (why.empty()) {
        return std::nullopt;
    }
    return why;
}

namespace {

// Which file a path named when it was read: a file put in its place has another inode, and one
// written over in place another size or change time.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const std::filesystem::path& file) {
        FileIdentity identity;
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0) {
            identity.exists = true;
            identity.device = status.st_dev;
            identity.inode = status.st_ino;
            identity.size = status.st_size;
            identity.modified = status.st_mtim;
            identity.changed = status.st_ctim;
        }
        return identity;
    }

    bool operator==(const FileIdentity& other) const {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

// Names compare ignoring letter case, as findSection and findEntry compare them.
std::u16string folded(std::u16string_view name) {
    std::u16string result(name);
    for (char16_t& c : result) {
        c = foldCase(c);
    }
    return result;
}

std::uint64_t hashOf(std::u16string_view foldedName, std::uint64_t seed) {
    std::uint64_t hash = seed ^ 0xCBF29CE484222325ULL;
    for (const char16_t c : foldedName) {
        hash = (hash ^ c) * 0x100000001B3ULL;
    }
    return hash;
}

// An open-addressed table of non-zero numbers, probed linearly from a name's hash; two thirds full
// at most, so that its room stays a small multiple of the lines it indexes.
struct SlotTable {
    std::vector<std::uint32_t> slots;

    explicit SlotTable(std::size_t count) : slots(count + count / 2 + 1, 0) {}

    // The first slot from `hash` on that is empty or whose number `same` accepts.
    template <typename Same> std::uint32_t& find(std::uint64_t hash, Same same) {
        std::size_t at = static_cast<std::size_t>(hash % slots.size());
        while (slots[at] != 0 && !same(slots[at])) {
            at = at + 1 == slots.size() ? 0 : at + 1;
        }
        return slots[at];
    }
};

} // namespace

// The file's bytes as read, held once, with an index of its sections and keys that points into
// them: the first section of each name, and in it the first line of each key. A line is decoded
// only when a read looks at it, so the snapshot takes about the file's size and a few bytes per line.
struct ProfileFileCache::Snapshot : FileText {
    std::filesystem::path file;
    FileIdentity identity;
    std::string readError;
    // Where each first section's line begins, in file order, as a unit of the text.
    std::vector<std::uint32_t> sectionStarts;
    // 1 + the section's place in sectionStarts.
    SlotTable sections{0};
    // 1 + the unit where an entry's line begins.
    SlotTable entries{0};

    Snapshot(const std::filesystem::path& path, const FileIdentity& identity) : file(path), identity(identity) {
        {
            std::lock_guard lock(profileMutex());
            FileContent content = readWholeFile(path);
            if (!content.error.empty()) {
                std::error_code ec;
                const auto status = std::filesystem::symlink_status(path, ec);
                if (status.type() != std::filesystem::file_type::not_found ||
                    ec != std::errc::no_such_file_or_directory) {
                    readError = std::move(content.error);
                }
                return;
            }
            bytes = std::move(content.bytes);
        }
        utf16 = startsWithUtf16LeBom(bytes);
        std::size_t sectionLines = 0;
        std::size_t entryLines = 0;
        forEachLine([&](std::uint32_t, const Line& line) {
            sectionLines += line.kind == Line::Section ? 1 : 0;
            entryLines += line.kind == Line::Entry ? 1 : 0;
        });
        sectionStarts.reserve(sectionLines);
        sections = SlotTable(sectionLines);
        entries = SlotTable(entryLines);
        std::optional<std::uint32_t> section;
        forEachLine([&](std::uint32_t start, const Line& line) {
            if (line.kind == Line::Section) {
                const std::u16string name = folded(line.name);
                std::uint32_t& slot = sections.find(hashOf(name, 0), [&](std::uint32_t place) {
                    return folded(lineAt(sectionStarts[place - 1]).name) == name;
                });
                // A later section of a name already seen is never looked at.
                section = slot == 0 ? std::optional(static_cast<std::uint32_t>(sectionStarts.size())) : std::nullopt;
                if (slot == 0) {
                    sectionStarts.push_back(start);
                    slot = static_cast<std::uint32_t>(sectionStarts.size());
                }
            } else if (line.kind == Line::Entry && section) {
                std::uint32_t& slot = findEntry(*section, folded(line.name));
                if (slot == 0) {
                    slot = start + 1;
                }
            }
        });
    }

    template <typename Visit> void forEachLine(Visit visit) const {
        const std::size_t count = units();
        for (std::size_t at = 0; at < count;) {
            Span span;
            const Line line = lineAt(at, &span);
            visit(static_cast<std::uint32_t>(at), line);
            at = span.next;
        }
    }

    std::uint32_t& findEntry(std::uint32_t section, const std::u16string& foldedKey) {
        return entries.find(hashOf(foldedKey, section + 1), [&](std::uint32_t place) {
            const auto after = std::upper_bound(sectionStarts.begin(), sectionStarts.end(), place - 1);
            return static_cast<std::uint32_t>(after - sectionStarts.begin()) == section + 1 &&
                   folded(lineAt(place - 1).name) == foldedKey;
        });
    }

    std::optional<std::u16string> value(std::u16string_view section, std::u16string_view key) {
        if (sectionStarts.empty()) {
            return std::nullopt;
        }
        const std::u16string name = folded(section);
        const std::uint32_t place = sections.find(hashOf(name, 0), [&](std::uint32_t candidate) {
            return folded(lineAt(sectionStarts[candidate - 1]).name) == name;
        });
        if (place == 0) {
            return std::nullopt;
        }
        const std::uint32_t entry = findEntry(place - 1, folded(key));
        if (entry == 0) {
            return std::nullopt;
        }
        return unquote(lineAt(entry - 1).value);
    }
};

ProfileFileCache::ProfileFileCache() = default;
ProfileFileCache::~ProfileFileCache() = default;

ProfileFileCache::Snapshot& ProfileFileCache::current(const std::filesystem::path& file) {
    // The identity is taken before the file is read: a change while it is read shows at the next read.
    const FileIdentity identity = FileIdentity::of(file);
    if (!snapshot_ || snapshot_->file != file || !(snapshot_->identity == identity)) {
        snapshot_.reset();
        snapshot_ = std::make_unique<Snapshot>(file, identity);
    }
    return *snapshot_;
}

std::u16string ProfileFileCache::read(const std::filesystem::path& file, std::u16string_view section,
                                      std::u16string_view key, std::u16string_view defaultValue) {
    std::lock_guard lock(mutex_);
    Snapshot& snapshot = current(file);
    if (std::optional<std::u16string> found = snapshot.value(trim(section), trim(key))) {
        return std::move(*found);
    }
    return trimTrailing(defaultValue);
}

std::optional<std::string> ProfileFileCache::readProblem(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    const Snapshot& snapshot = current(file);
    if (snapshot.readError.empty()) {
        return std::nullopt;
    }
    return snapshot.readError;
}

void ProfileFileCache::forget() {
    std::lock_guard lock(mutex_);
    snapshot_.reset();
}

int readProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   int defaultValue) {
    static const std::string missing = "\x01missing\x01";
    const std::string text = readProfileString(file, section, key, missing);
    if (text == missing) {
        return defaultValue;
    }
    return atoiC(text);
}

} // namespace platform
