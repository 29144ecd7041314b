/*
 * Collects rows of C source text per controller module in ordered maps and turns them into the
 * index tables of a controller export. addModul starts a pending entry, the row methods fill it
 * through current_ or currentInstance_, and joinLists moves it into entries_, the list that
 * addElement and writeTables read. openFiles has to come before writeTables, since a table whose
 * file is not open is skipped, and closeFiles after it. The texts take a separate path: they are
 * kept by key and written by writeTextFile, which needs none of the three open files.
 */
#include "lumeno/codegen/ElemIdxTables.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ElemIdxFiles.h"
#include "lumeno/codegen/ElemIdxRegistry.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// The order must match ElemIdxTableFile, because the same number picks the name here and the
// handle in files_.
constexpr const char* fileNames[] = {"QLI_PntTab.c", "QLI_OffTab.c", "QLI_Meta.c"};

using Rows = std::map<uint16_t, std::string>;

// The trimmed key plus "_" is what entryFor compares against for instance rows: " ab " becomes
// "ab_". The ordinary entry keeps its key untrimmed.
std::string instanceKey(const std::string& targetKey) {
    return std::string(platform::trimmed(targetKey)) + "_";
}

// The upper bound is exclusive: with 10-20 the indices 10 to 19 are left out and 20 stays.
bool excludes(const std::optional<ExcludedRange>& excluded, int32_t index) {
    return excluded && index >= excluded->lo && index < excluded->hi;
}

// The declared length of a table whose largest index is `largest`.
int32_t tableLength(int32_t largest, const std::optional<ExcludedRange>& excluded) {
    const int32_t length = largest + 1;
    if (!excluded) {
        return length;
    }
    // The larger of length and hi is taken first, so that a largest row inside or below the range
    // does not subtract too much. With 10-20 left out, a largest index of 99 gives 100 - 10 = 90
    // and one of 15 gives 20 - 10 = 10. One of 5 also gives 10, though only 6 lines are written; C
    // fills the rest with zeros.
    return std::max(length, excluded->hi) - (excluded->hi - excluded->lo);
}

// Shows the index in decimal and in hex, each padded to four places, so that the lines of a table
// stay aligned up to 9999.
std::string pointerComment(int32_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "\t/*%4d %4xh*/", index, static_cast<unsigned>(index));
    return text;
}

std::string metaComment(int32_t index) {
    char text[24];
    std::snprintf(text, sizeof text, "\t/*%x*/", static_cast<unsigned>(index));
    return text;
}

// One line per index from 0 to the largest row, a filler where there is no row; excluded indices
// have no line at all. `lines` counts the lines written.
std::string indexLines(const Rows& rows, std::string_view filler, std::string (*comment)(int32_t),
                       const std::optional<ExcludedRange>& excluded, int32_t& lines) {
    std::string text;
    lines = 0;
    if (rows.empty()) {
        return text;
    }
    const int32_t largest = rows.rbegin()->first;
    // The counter is 32 bits wide because a 16-bit one would wrap at a largest row of 65535 and
    // never end the loop. The same bound makes the narrowing cast in the lookup lossless.
    for (int32_t index = 0; index <= largest; ++index) {
        // Leaving the line out moves the later ones up, so behind the range the place in the array
        // is the index less the range's width: with 10-20 left out, index 25 stands at place 15.
        if (excludes(excluded, index)) {
            continue;
        }
        const auto row = rows.find(static_cast<uint16_t>(index));
        text += comment(index);
        text += row == rows.end() ? std::string(filler) : row->second;
        ++lines;
    }
    return text;
}

// A text inside a C comment: a "*/" in it would end the comment.
std::string commentText(std::string text) {
    for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at)) {
        // The space goes between the star and the slash. The search resumes at the star, which no
        // longer matches, so the loop moves on.
        text.insert(at + 1, " ");
    }
    return text;
}

// The struct stands inside a C comment, so it only tells a reader of the table what the columns
// are and declares nothing. That is why the label has to pass through commentText first.
std::string typedefComment(const ElemIdxEntry& entry, std::string_view members, std::string_view typeName) {
    return "\r\n\r\n/*\r\n" + commentText(entry.label) + "\r\n" + entry.cName + "\r\ntypedef struct {\r\n" +
           std::string(members) + "\t\t\t\r\n} " + std::string(typeName) + ";\r\n\r\n*/\r\n";
}

// What the runtime's meta records hold, before each meta table.
constexpr std::string_view numComment =
    "/* QLMetaNum: wchar_t descr[QL_LENSTR] description, info[QL_LENSTR] additional "
    "information,\r\n   int min, max (range, inclusive), std (standard value), step, "
    "dec (decimals), digits (all digits with the point),\r\n   char unit[20], int "
    "comflag, minIdx, maxIdx (index of the element whose value is the lower or upper "
    "limit) */\r\n";
constexpr std::string_view binComment =
    "/* QLMetaBin: descr, info, int multiSel (1: multi-selective, a bit field), maxSel "
    "(selections or bits),\r\n   std (standard value or bit mask), "
    "seltext[QL_MAXSEL][QL_LENSTR], selinfotext[QL_MAXSEL][QL_LENSTR], comflag */\r\n";
constexpr std::string_view strComment = "/* QLMetaStr: descr, info, int maxLen (characters), std[QL_LENSTR] (standard "
                                        "text), comflag */\r\n";
constexpr std::string_view datComment = "/* QLMetaDat: descr, info, int std (standard date, packed), comflag */\r\n";
constexpr std::string_view timComment = "/* QLMetaTim: descr, info, int std (standard time), type (0 hh:mm, 1 with "
                                        "seconds, 2 with milliseconds), comflag */\r\n";

// An element without a limit name gets -1, the same number findIndex returns for a name it does
// not know.
std::string limitIndex(const ElemIdxRegistry& registry, const std::string& name) {
    return std::to_string(name.empty() ? -1 : registry.findIndex(name));
}

// Replaces every `"` that follows ", " by `L"`: every text of a list becomes a wide literal.
std::string widenList(std::string_view list) {
    std::string text;
    text.reserve(list.size() + list.size() / 8);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The first quote of a list has no ", " before it and stays as it is, so the caller must
        // supply that L. A quote that is escaped follows a backslash and is not touched.
        if (list[i] == '"' && i >= 2 && list[i - 1] == ' ' && list[i - 2] == ',') {
            text += 'L';
        }
        text += list[i];
    }
    return text;
}

} // namespace

// Builds each character as one complete piece before appending it, which lets the length check
// accept or refuse an escape as a whole.
std::string toCLiteralText(std::u16string_view text) {
    constexpr std::size_t limit = 3000;
    std::string out;
    for (const char16_t c : text) {
        char piece[16];
        if (c >= 256) {
            // A hex escape in C takes as many hex digits as follow it. The euro sign before a "1"
            // is therefore written as \x20ac"L"1, where the new literal keeps the 1 out of the
            // escape.
            std::snprintf(piece, sizeof piece, "\\x%04x\"L\"", static_cast<unsigned>(c));
        } else if (c == '"' || c == '\\') {
            std::snprintf(piece, sizeof piece, "\\%c", static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            // An octal escape ends after three digits at most, so padding to three is enough to
            // separate it from a digit that follows: a tab before "7" gives \0117.
            std::snprintf(piece, sizeof piece, "\\%03o", static_cast<unsigned>(c));
        } else {
            piece[0] = static_cast<char>(c);
            piece[1] = '\0';
        }
        const std::string_view added = piece;
        // At 2995 bytes a nine-byte wide escape would reach 3004, so the text ends there. Shorter
        // characters after it are not tried either, which keeps the result an unbroken beginning
        // of the text.
        if (out.size() + added.size() > limit) {
            break;
        }
        out += added;
    }
    return out;
}

// "100-200" leaves out 100 to 199, and "50" leaves out 0 to 49. Blanks around the setting and
// around either number are ignored.
std::optional<ExcludedRange> parseExcludedRange(const std::string& text) {
    const std::string_view setting = platform::trimmed(text);
    if (setting.empty()) {
        return std::nullopt;
    }
    const auto number = [](std::string_view digits) -> std::optional<int32_t> {
        digits = platform::trimmed(digits);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is no digit, so the end has to be compared
        // as well: "12x" would otherwise pass as 12.
        if (error != std::errc() || end != digits.data() + digits.size() || value < 0) {
            return std::nullopt;
        }
        return value;
    };
    const std::size_t dash = setting.find('-');
    // The start is preset to 0 for the form without a dash. With a dash it is replaced, and a
    // missing number on either side, as in "-5" or "5-", leaves an empty optional.
    std::optional<int32_t> lo = 0;
    std::optional<int32_t> hi;
    if (dash == std::string_view::npos) {
        hi = number(setting);
    } else {
        lo = number(setting.substr(0, dash));
        hi = number(setting.substr(dash + 1));
    }
    // An empty or reversed range is refused too, so "5-5", "9-3" and a plain "0" all give the
    // warning. tableLength relies on hi being above lo.
    if (!lo || !hi || *hi <= *lo) {
        errHandler().send(ErrHandler::Severity::Warning,
                          "RP=" + std::string(setting) + " is no index range (lo-hi or n): no index is left out of " +
                              "the element-index tables",
                          std::nullopt);
        return std::nullopt;
    }
    return ExcludedRange{*lo, *hi};
}

// closeFiles sets each handle to null, so only files that were never closed are discarded here.
ElemIdxTables::~ElemIdxTables() {
    for (ExportFile*& file : files_) {
        if (file) {
            discardExportFile(file);
            file = nullptr;
        }
    }
}

void ElemIdxTables::openFiles() {
    for (int file = 0; file < 3; ++file) {
        files_[file] = openIndexTableFile(fileNames[file]);
        write(file, writeBanner());
    }
}

// A file that could not be opened has a null handle, and its text is dropped without a further
// report.
void ElemIdxTables::write(int file, const std::string& text) {
    if (files_[file]) {
        FDaddToFile(files_[file], text);
    }
}

// Starts the entries of the next module. Whatever joinLists has not yet taken from pending_ is
// discarded here, so each module has to be joined before the next one is added.
void ElemIdxTables::addModul(const std::string& instanceName, const std::string& targetKey, bool instanceArrays) {
    pending_.clear();
    ElemIdxEntry& ordinary = pending_.emplace_back();
    ordinary.instanceName = instanceName;
    ordinary.targetKey = targetKey;
    // The address stays valid when the second entry is added and when joinLists moves the entries,
    // because a std::list never relocates its elements.
    current_ = &ordinary;
    // Without this reset, a module without instance arrays could still send rows with a "_" in
    // their key to the instance entry of the module before.
    currentInstance_ = nullptr;
    if (instanceArrays) {
        ElemIdxEntry& instance = pending_.emplace_back();
        instance.instanceName = instanceName;
        instance.targetKey = instanceKey(targetKey);
        instance.instance = true;
        currentInstance_ = &instance;
    }
}

// Fills in the names and replaces the key given to addModul. From here on rows must carry the new
// key, since entryFor compares it exactly.
void ElemIdxTables::addModulEntry(const std::string& label, const std::string& cName, const std::string& targetKey) {
    if (current_) {
        current_->label = label;
        current_->cName = cName;
        current_->targetKey = targetKey;
    }
    if (currentInstance_) {
        currentInstance_->label = label;
        currentInstance_->cName = cName;
        currentInstance_->targetKey = instanceKey(targetKey);
    }
}

void ElemIdxTables::joinLists() {
    // Splicing relinks the nodes and empties pending_. current_ and currentInstance_ go on
    // pointing at the same entries, so rows can still be added afterwards.
    entries_.splice(entries_.end(), pending_);
}

ElemIdxEntry* ElemIdxTables::entryFor(const std::string& key) {
    // The "_" matters only while there is an instance entry; otherwise such a key is compared with
    // the ordinary one. A key that does not match gives null, and the row methods then store
    // nothing.
    ElemIdxEntry* entry = currentInstance_ && key.find('_') != std::string::npos ? currentInstance_ : current_;
    return entry && entry->targetKey == key ? entry : nullptr;
}

void ElemIdxTables::addPntRow(const std::string& key, int32_t index, const std::string& row) {
    // The range check has to precede the cast: 65536 would otherwise become 0 and overwrite the
    // row of another element.
    if (ElemIdxEntry* entry = entryFor(key); entry && index >= 0 && index <= maxIndex) {
        (entry->instance ? entry->instancePntRows : entry->pntRows)[static_cast<uint16_t>(index)] = row;
    }
}

void ElemIdxTables::addOffRow(const std::string& key, int32_t index, const std::string& row) {
    if (ElemIdxEntry* entry = entryFor(key); entry && !entry->instance && index >= 0 && index <= maxIndex) {
        entry->offRows[static_cast<uint16_t>(index)] = row;
    }
}

void ElemIdxTables::addTypeMeta(const std::string& key, int32_t index, int kind, const std::string& row) {
    static constexpr const char* typeRows[] = {"\tQL_TypeENUM,\r\n", "\tQL_TypeEBIN,\r\n", "\tQL_TypeESTR,\r\n",
                                               "\tQL_TypeETIM,\r\n", "\tQL_TypeEDAT,\r\n"};
    ElemIdxEntry* entry = entryFor(key);
    if (!entry || entry->instance || kind < 1 || kind > 5 || index < 0 || index > maxIndex) {
        return;
    }
    // The record goes into the table of its kind and the type name into the type table, both under
    // the same index. A reader of the generated tables finds the kind first and then the record.
    entry->metaRows[kind - 1][static_cast<uint16_t>(index)] = row;
    entry->typeRows[static_cast<uint16_t>(index)] = typeRows[kind - 1];
}

void ElemIdxTables::addNumMeta(const std::string& key, int32_t index, const std::string& upperLimitName,
                               const std::string& lowerLimitName) {
    if (ElemIdxEntry* entry = entryFor(key); entry && !entry->instance && index >= 0 && index <= maxIndex) {
        // Names are kept instead of numbers and looked up in writeTables, so a limit element may
        // receive its index after the element that refers to it.
        entry->limits[static_cast<uint16_t>(index)] = {upperLimitName, lowerLimitName};
    }
}

void ElemIdxTables::addElement(const std::string& instanceName, int32_t index, const std::string& row) {
    if (index < 0 || index > maxIndex) {
        return;
    }
    // Searches only joined entries, so the module must have passed through joinLists. addModul
    // puts the ordinary entry ahead of the instance entry of the same name, and the ordinary one
    // is therefore found first.
    for (ElemIdxEntry& entry : entries_) {
        if (entry.instanceName == instanceName) {
            (entry.instance ? entry.instancePntRows : entry.pntRows)[static_cast<uint16_t>(index)] = row;
            return;
        }
    }
}

bool ElemIdxTables::writeTextFile(int32_t languages, int32_t subtexts) const {
    // One place more than the number of subtexts is declared for the first dimension: 4 subtexts
    // give [5].
    const std::string selectionDims = "[" + std::to_string(subtexts + 1) + "] [";
    std::string text;
    for (const auto& [key, list] : texts_) {
        if (!isIndexFileName(key)) {
            // The key is the array's name: one that is no C name would stop the file compiling.
            errHandler().send(ErrHandler::Severity::Warning,
                              "text key \"" + key + "\" is no C name; its texts are left out of QLI_Text.c",
                              std::string("QLI_Text.c"));
            continue;
        }
        if (key.find("SelInfo") != std::string::npos || key.find("SelDesc") != std::string::npos) {
            text += "wchar_t *" + key + selectionDims + std::to_string(languages) + "] = { ";
        } else {
            // The opening brings the L for the first text, which widenList leaves alone. The list
            // "a", "b" thus ends up as L"a", L"b".
            text += "wchar_t *" + key + "[" + std::to_string(languages) + "] = { L";
        }
        text += widenList(list) + "};\r\n";
    }
    text += "\r\n\r\n\r\n";
    // Written after all the text arrays, so that an initialiser naming one of them finds it
    // already declared, as C requires.
    for (const auto& [key, selection] : selTexts_) {
        text +=
            "wchar_t **" + key + selectionDims + std::to_string(selection.count) + "] = {" + selection.names + "};\r\n";
    }
    return writeIndexTableFile("QLI_Text.c", text);
}

void ElemIdxTables::writeTables(const ElemIdxRegistry& registry, std::optional<ExcludedRange> excluded) {
    int32_t lines = 0;
    if (files_[qliPntTabFile]) {
        for (const ElemIdxEntry& entry : entries_) {
            const Rows& rows = entry.instance ? entry.instancePntRows : entry.pntRows;
            if (rows.empty()) {
                continue;
            }
            // The macro name is upper case while the array keeps the key's own spelling: the key
            // ab1 gives QL_ELEMIDXPNTTABAB1 and ElemIdxPntTabab1.
            std::string define = "QL_ELEMIDXPNTTAB" + entry.targetKey;
            std::transform(define.begin(), define.end(), define.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            std::string table =
                typedefComment(entry, "\tvoid *pnt;\r\n\tunsigned char size;\r\n\tunsigned char mask;\r\n",
                               "QL_IDX_PNT_TAB") +
                "#define " + define + "\r\nQL_CONST QL_MCOM QL_IDX_PNT_TAB ElemIdxPntTab" + entry.targetKey + "[" +
                std::to_string(tableLength(rows.rbegin()->first, excluded)) + "] = {\r\n";
            table += indexLines(rows, "\t{NULL, 0, 0},\r\n", pointerComment, excluded, lines);
            table += lines == 0 ? " {0, 0, 0} };\r\n" : "};\r\n";
            write(qliPntTabFile, table);
        }
    }
    if (files_[qliOffTabFile]) {
        for (const ElemIdxEntry& entry : entries_) {
            if (entry.instance || entry.offRows.empty()) {
                continue;
            }
            std::string table =
                typedefComment(entry, "\tshort off;\r\n\tunsigned char size;\r\n\tunsigned char mask;\r\n",
                               "QL_IDX_OFF_TAB") +
                "QL_CONST QL_MCOM QL_IDX_OFF_TAB ElemIdxOffTab" + entry.targetKey + "[" +
                std::to_string(tableLength(entry.offRows.rbegin()->first, excluded)) + "] = {\r\n";
            table += indexLines(entry.offRows, "\t{ 0, 0, 0},\r\n", pointerComment, excluded, lines);
            // An array of a declared length takes no empty initialiser.
            table += lines == 0 ? " {0, 0, 0} };\r\n" : "};\r\n";
            write(qliOffTabFile, table);
        }
    }
    if (!files_[qliMetaFile]) {
        return;
    }
    struct MetaTable {
        ElemIdxEntry::Kind kind;
        std::string_view comment;
        std::string_view type;
        std::string_view name;
        std::string_view filler;
        std::string_view emptyLine;
    };
    static constexpr MetaTable metaTables[] = {
        // A filler starts each record with its description and information texts and gives every
        // further field it names a 0, or NULL where that field is a text (a text record's standard
        // text): the controller's NULL is a pointer, which an int field does not take.
        {ElemIdxEntry::numeric, numComment, "QLMetaNumI", "QlMetaNumTab_", "\t{NULL, 0, 0, 0},\r\n",
         "\t{NULL, 0, 0, 0},\r\n"},
        {ElemIdxEntry::selection, binComment, "QLMetaBinI", "QlMetaBinTab_", "\t{NULL, 0, 0, 0},\r\n",
         "\t{NULL, 0, 0, 0},\r\n"},
        {ElemIdxEntry::text, strComment, "QLMetaStrI", "QlMetaStrTab_", "\t{NULL, 0, 0, NULL},\r\n",
         "\t{NULL, 0, 0, NULL},\r\n"},
        {ElemIdxEntry::date, datComment, "QLMetaDatI", "QlMetaDatTab_", "\t{NULL, 0, 0},\r\n", "\t{NULL, 0, 0},\r\n"},
        {ElemIdxEntry::time, timComment, "QLMetaTimI", "QlMetaTimTab_", "\t{NULL, 0, 0},\r\n",
         "\t{NULL, 0, 0, 0},\r\n"},
    };
    for (const ElemIdxEntry& entry : entries_) {
        // A module with no type rows gets no meta tables at all. One with a single type row gets
        // all five, so that each array name exists for it.
        if (entry.instance || entry.typeRows.empty()) {
            continue;
        }
        std::string text = "short QlMetaTypeTab_" + entry.cName + "[] = {\r\n" +
                           indexLines(entry.typeRows, "\t0,\r\n", metaComment, excluded, lines);
        for (const MetaTable& meta : metaTables) {
            // Works on a copy, because the limits are appended to the rows below; the stored rows
            // stay as they were given.
            Rows rows = entry.metaRows[meta.kind - 1];
            if (meta.kind == ElemIdxEntry::numeric) {
                for (auto& [index, row] : rows) {
                    const auto limits = entry.limits.find(index);
                    // Numeric rows arrive without their closing brace and are finished here. The
                    // pair holds the upper limit first, but the record wants the lower one first:
                    // an upper limit at index 12 and no lower one give "-1, 12},".
                    row += limits == entry.limits.end() ? "-1, -1},\r\n"
                                                        : limitIndex(registry, limits->second.second) + ", " +
                                                              limitIndex(registry, limits->second.first) + "},\r\n";
                }
            }
            // The leading brace closes the table before this one, at first the type table. The
            // last table is closed after the loop.
            text += "};\r\n\r\n\r\n" + std::string(meta.comment) + std::string(meta.type) + " " +
                    std::string(meta.name) + entry.cName + "[] = {\r\n";
            const std::string body = indexLines(rows, meta.filler, metaComment, excluded, lines);
            // These arrays take their length from the initialiser, so a kind without lines still
            // needs one record to have a size.
            text += lines == 0 ? std::string(meta.emptyLine) : body;
        }
        text += "};\r\n";
        write(qliMetaFile, text);
    }
}

bool ElemIdxTables::closeFiles() {
    bool written = true;
    for (int file = 0; file < 3; ++file) {
        if (files_[file]) {
            // The close call stands before the && so that it runs for every open file, even when
            // an earlier one has failed.
            written = closeIndexTableFile(files_[file], fileNames[file]) && written;
            files_[file] = nullptr;
        }
    }
    return written;
}

// Both pointers refer into the cleared lists and must be reset with them. The texts and selection
// texts are kept.
void ElemIdxTables::freeEntries() {
    entries_.clear();
    pending_.clear();
    current_ = nullptr;
    currentInstance_ = nullptr;
}
