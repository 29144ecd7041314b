/*
 * Reads the layout list in one pass from first line to last. The head lines fill a struct_header
 * until a line of dashes ends the head; after that each line is split into columns, checked column
 * by column and stored as an entry. The head has to come first, because an element's place is
 * measured against the image lengths collected from it. A bad line costs only its own element: it
 * is reported through reportStructListProblem and the reading goes on.
 */
#include "interfaces/struct_list.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Serves both ways of missing the file: locate finds no path, or the reading itself says that the
// file is absent.
constexpr const char* notFoundText = "Konnte struct.lst nicht finden!";
// The offsets of several controllers' inputs and outputs: the controller's number in the thousands.
constexpr int32_t ioTargetStride = 1000;
// In order: id, type, size, area, kind, path, period, address.
constexpr std::size_t columnCount = 8;
// The design compilation writes the period as a 32-bit count of milliseconds divided by 1000;
// nothing beyond that, below zero or not finite is a period it can have written.
constexpr double maxPeriodSeconds = INT32_MAX / 1000.0;

struct HeadKey {
    std::string_view key;
    std::optional<struct_header::List> list; // none: the alignment
};

// A key counts wherever it stands in a head line, in exactly this spelling. "Alignment" does not
// match the "align" in the two correction keys, so those lines leave the alignment alone.
constexpr std::array<HeadKey, 8> headKeys{{
    {"IOLen", struct_header::List::IOLen},
    {"FlagLen", struct_header::List::FlagLen},
    {"ParamLen", struct_header::List::ParamLen},
    {"ProcLen", struct_header::List::ProcLen},
    {"CtrID", struct_header::List::CtrID},
    {"Param_align_corr", struct_header::List::ParamAlignCorr},
    {"Proc_align_corr", struct_header::List::ProcAlignCorr},
    {"Alignment", std::nullopt},
}};

// The position found is the number stored in the entry, so the order of the name arrays is part of
// the result. The comparison is exact: "FLOAT" gives 1, "float" gives none.
template <std::size_t N>
std::optional<int> indexIn(const std::array<std::string_view, N>& names, std::string_view name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - names.begin());
}

// Only the first letter decides. The numbers are those that struct_entry::area holds and that
// gid_vec picks its recording records by, so both places must change together.
std::optional<int> areaOf(std::string_view column) {
    if (column.empty()) {
        return std::nullopt;
    }
    switch (column.front()) {
    case 'N':
        return 0;
    case 'M':
        return 1;
    case 'P':
        return 2;
    case 'E':
        return 3;
    default:
        return std::nullopt;
    }
}

// Empty columns are kept so that the later ones keep their index: two tabs in a row give an empty
// column between them, and a line without a tab gives one column. The results are views into the
// line, so they must not outlive its text.
std::vector<std::string_view> splitAtTabs(std::string_view line) {
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return columns;
        }
        start = tab + 1;
    }
}

bool isBlankLine(std::string_view line) {
    // An empty line counts as blank too, since all_of is true for an empty range.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits at the front of `text`, taken off it; none when it starts with no digit.
std::string_view takeDigits(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    const std::string_view digits = text.substr(0, end);
    text.remove_prefix(end);
    return digits;
}

// None for no digits and for a number too large for 32 bits, such as "2147483648", so an overflow
// never turns into some other offset.
std::optional<int32_t> wholeNumber(std::string_view digits) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// "B1B3" behind the ";": the databases 1 to 9, or none.
bool isDatabaseList(std::string_view text) {
    // Steps over pairs of letter and digit. "B1B3" is checked at 0 and 2; "B1B" fails at 2,
    // because no digit follows the last letter.
    for (std::size_t at = 0; at < text.size(); at += 2) {
        if (text[at] != 'B' || at + 1 >= text.size() || text[at + 1] < '1' || text[at + 1] > '9') {
            return false;
        }
    }
    return true;
}

// The image that the lines of a kind place their values in, as the head names its length.
std::optional<struct_header::List> imageOfKind(std::string_view kind) {
    if (kind == "PAR") {
        return struct_header::List::ParamLen;
    }
    if (kind == "PROCESS") {
        return struct_header::List::ProcLen;
    }
    if (kind == "FLAG") {
        return struct_header::List::FlagLen;
    }
    if (kind == "DI" || kind == "DO" || kind == "AI" || kind == "AO" || kind == "CNT" || kind == "TI") {
        return struct_header::List::IOLen;
    }
    // Other kinds lie in no image that the head measures, so read() does not check their places
    // against a length.
    return std::nullopt;
}

} // namespace

// Takes the parts off the front in a fixed order: offset, "/" with the bit, "," with the scale.
// For "34/3,0.5;B1" the database list is checked and cut off first, then 34, 3 and 0.5 are taken
// and nothing is left. The database list itself is only checked, not returned.
std::optional<ImagePlace> parseImagePlace(std::string_view address) {
    const std::size_t databases = address.find(';');
    if (databases != std::string_view::npos && !isDatabaseList(address.substr(databases + 1))) {
        return std::nullopt;
    }
    std::string_view text = address.substr(0, databases);
    ImagePlace place;
    // takeDigits shortens the text, so each later step looks at what the one before left. "DI25"
    // starts with no digit and ends here.
    const std::optional<int32_t> offset = wholeNumber(takeDigits(text));
    if (!offset) {
        return std::nullopt;
    }
    place.offset = *offset;
    if (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
        // A number above a byte's bits marks the value for the plain protocol ("10/34"); it is no bit.
        const std::optional<int32_t> bit = wholeNumber(takeDigits(text));
        if (!bit) {
            return std::nullopt;
        }
        if (*bit <= 7) {
            place.bit = *bit;
        }
    }
    if (!text.empty() && text.front() == ',') {
        text.remove_prefix(1);
        const std::string_view scaleText = text;
        // A digit must stand before the point, so ",.5" is refused, while ",2" without a point is
        // taken.
        const bool whole = !takeDigits(text).empty();
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
            takeDigits(text);
        }
        double scale = 0.0;
        // The scale's own text is what the two steps above took off: the length before minus the
        // length now. An exponent is not taken off, so "1e3" leaves "e3" behind and is refused by
        // the last check.
        const std::string_view written = scaleText.substr(0, scaleText.size() - text.size());
        const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), scale);
        if (!whole || error != std::errc() || end != written.data() + written.size()) {
            return std::nullopt;
        }
        place.scale = scale;
    }
    // Anything left over makes the whole text no place, even when it began with a good offset.
    if (!text.empty()) {
        return std::nullopt;
    }
    return place;
}

std::optional<int64_t> struct_header::imageLength(List list) const {
    const std::vector<int>& lengths = lists_[static_cast<int>(list)];
    if (lengths.empty()) {
        return std::nullopt;
    }
    // Summed in 64 bits, so that several large lengths cannot overflow. A negative length counts
    // as 0.
    int64_t total = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        int64_t length = std::max(lengths[k], 0);
        if (list == List::FlagLen && k + 1 < lengths.size()) {
            // Rounds up to the next multiple: with alignment 4, flag lengths of 10 and 6 give 12 +
            // 6 = 18. The last target is not filled up, because nothing follows it.
            length = (length + alignment_ - 1) / alignment_ * alignment_;
        }
        total += length;
    }
    return total;
}

void struct_header::setAlignment(int16_t alignment) {
    // imageLength divides by the alignment, so zero must never get in. A refused value leaves the
    // former one in force, which is 4 at the start.
    if (alignment > 0) {
        alignment_ = alignment;
    }
}

int struct_header::value(List list, int index) const {
    const auto& values = lists_[static_cast<int>(list)];
    const auto i = static_cast<int16_t>(index);
    if (i < 0 || static_cast<std::size_t>(i) >= values.size()) {
        return 0;
    }
    return values[static_cast<std::size_t>(i)];
}

void reportStructListProblem(const StructListMessageSink& sink, const std::string& text) {
    FDaddToLogFile(text + "\r\n");
    if (sink) {
        sink(text, "", -100, 1);
    }
}

// A program started from the project's "win" folder reads the list of the project folder above it.
std::string struct_list::runFolder() {
    std::string folder = FDgetenv();
    if (folder.size() > 5) {
        const std::string_view tail = std::string_view(folder).substr(folder.size() - 4);
        // "C:/prj/win" becomes "C:/prj". The comparison is exact, so a folder named "WIN" stays as
        // it is.
        if ((tail.front() == '/' || tail.front() == '\\') && tail.substr(1) == "win") {
            folder.resize(folder.size() - 4);
        }
    }
    return folder;
}

std::filesystem::path struct_list::locate(const char* fileName) {
    if (!fileName) {
        return {};
    }
    return platform::resolveIn(platform::toOsPath(runFolder()), fileName, false).path;
}

// The head's values are appended to the header given, so pass a fresh one for each reading: a
// header filled before would count its controller targets twice.
struct_list::struct_list(const char* fileName, struct_header* header, const StructListMessageSink& sink) {
    // Stands in when the caller wants no head, because the element lines are checked against it
    // all the same.
    struct_header unused;
    const std::filesystem::path path = locate(fileName);
    if (path.empty()) {
        reportStructListProblem(sink, notFoundText);
        return;
    }
    const platform::FileContent text = platform::readWholeFile(path);
    if (!text.error.empty()) {
        // A list that is there but is a named pipe, a device or unreadable is not missing: the
        // reader is told what it is.
        const bool absent = platform::saysFileIsMissing(text.error);
        reportStructListProblem(sink, absent ? std::string(notFoundText)
                                             : "Konnte struct.lst nicht lesen: " +
                                                   platform::utf8ToWindows1252(path.string()) + ": " + text.error);
        return;
    }
    // Set before the lines are looked at, so it stays true even if every element line is rejected.
    found_ = true;
    read(path, text.bytes, header ? *header : unused, sink);
}

void struct_list::read(const std::filesystem::path& path, std::string_view text, struct_header& header,
                       const StructListMessageSink& sink) {
    const std::string fileText = platform::utf8ToWindows1252(path.string());
    bool inHead = true;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line feed; it then ends with the text, and the next start
        // lies beyond it and ends the loop.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Left on, the carriage return would become part of the address, the last column, and
        // parseImagePlace would refuse it.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }

        if (inHead) {
            // The head ends once and for good. A list without this line yields no elements, since
            // all its lines are read as head.
            if (line.find("--------") != std::string_view::npos) {
                inHead = false;
                continue;
            }
            for (const HeadKey& key : headKeys) {
                if (line.find(key.key) == std::string_view::npos) {
                    continue;
                }
                // The number is taken from the whole line, not from the part behind the key.
                const int number = platform::atoiC(line);
                if (key.list) {
                    header.append(*key.list, number);
                } else {
                    header.setAlignment(static_cast<int16_t>(number));
                }
            }
            continue;
        }

        if (isBlankLine(line)) {
            continue;
        }
        // A line that cannot be read whole is left out: filling it up from the line before would
        // decode the controller's bytes of this element with another element's type and size.
        auto reject = [&](const std::string& why) {
            // This only reports; each check below needs its own "continue" to leave the line out.
            // The literal is split after \xFC because the "be" that follows would be read as
            // further hex digits of the escape.
            reportStructListProblem(sink, fileText + ", Zeile " + std::to_string(lineNumber) + ": " + why +
                                              ", das Element wird \xFC"
                                              "bergangen");
        };
        const std::vector<std::string_view> columns = splitAtTabs(line);
        // More columns than these are accepted.
        if (columns.size() < columnCount) {
            reject("nur " + std::to_string(columns.size()) + " von " + std::to_string(columnCount) + " Spalten");
            continue;
        }
        const std::optional<int32_t> id = platform::parseIntStrict(columns[0]);
        if (!id || *id < 0 || *id > maxElementId) {
            reject("ung\xFCltige Element-Id \"" + std::string(columns[0]) + "\"");
            continue;
        }
        const std::optional<int> type = indexIn(structTypeNames, columns[1]);
        if (!type) {
            reject("unbekannter Typ \"" + std::string(columns[1]) + "\"");
            continue;
        }
        const std::optional<int32_t> size = platform::parseIntStrict(columns[2]);
        // The upper limit is that of the entry's 16-bit size field, so the cast below loses
        // nothing. A size of 0 is accepted.
        if (!size || *size < 0 || *size > INT16_MAX) {
            reject("ung\xFCltige Gr\xF6\xDF"
                   "e \"" +
                   std::string(columns[2]) + "\"");
            continue;
        }
        const std::optional<int> area = areaOf(columns[3]);
        if (!area) {
            reject("unbekannter Bereich \"" + std::string(columns[3]) + "\"");
            continue;
        }
        const std::optional<int> kind = indexIn(structKindNames, columns[4]);
        if (!kind) {
            reject("unbekannte Art \"" + std::string(columns[4]) + "\"");
            continue;
        }
        const std::optional<double> period = platform::parseDoubleStrict(columns[6]);
        // The largest period accepted is 2147483.647 seconds; 0 is accepted as well.
        if (!period || *period < 0.0 || *period > maxPeriodSeconds) {
            reject("ung\xFCltige Periode \"" + std::string(columns[6]) + "\"");
            continue;
        }
        struct_entry entry;
        entry.id = *id;
        entry.type = *type;
        entry.size = static_cast<int16_t>(*size);
        entry.area = *area;
        entry.kind = *kind;
        entry.path = std::string(columns[5]);
        entry.period = static_cast<float>(*period);
        // The last column, which in a line of more than eight is not the eighth.
        entry.address = std::string(columns.back());
        // An address that names no place is kept as written and not measured.
        if (const std::optional<ImagePlace> place = parseImagePlace(entry.address)) {
            const std::optional<struct_header::List> image = imageOfKind(columns[4]);
            // Stays empty when the kind has no image or the head has no line for it; the element
            // then keeps its place unchecked.
            std::optional<int64_t> length = image ? header.imageLength(*image) : std::nullopt;
            int64_t start = place->offset;
            if (length && image == struct_header::List::IOLen) {
                // Inputs and outputs of several controllers are told apart by the thousands of
                // their offsets; another offset is one of the first controller's.
                const int target = place->offset / ioTargetStride;
                // With two "CtrID" lines, offset 1034 is place 34 of the second controller, while
                // 5034 names no known target and is measured whole against the first. With a
                // single controller 1034 stays 1034.
                const bool ofTarget = header.targetCount() > 1 && target < header.targetCount();
                // Replaces the sum over all targets by one target's length. A target without an
                // "IOLen" line answers 0, so any element with a size loses its place there.
                length = header.ioLen(ofTarget ? target : 0);
                start = ofTarget ? place->offset % ioTargetStride : place->offset;
            }
            // A value may end exactly with the image: with 100 bytes, offset 96 and size 4 fit,
            // offset 97 does not. The sum is made in 64 bits, because an offset near the 32-bit
            // limit would overflow.
            if (length && start + int64_t{entry.size} > *length) {
                // Read there, the value would be the bytes of whatever lies behind the image; the
                // element stays listed, with its databases, but without a place.
                reportStructListProblem(sink, fileText + ", Zeile " + std::to_string(lineNumber) + ": Element " +
                                                  entry.path + " mit Adresse \"" + entry.address +
                                                  "\" und Gr\xF6\xDF"
                                                  "e " +
                                                  std::to_string(entry.size) +
                                                  " reicht \xFC"
                                                  "ber das Speicherabbild " +
                                                  std::string(columns[4]) + " (" + std::to_string(*length) +
                                                  " Bytes) hinaus, es bekommt keine Adresse");
                // "120;B1B3" becomes ";B1B3" and "120" becomes empty. Neither starts with a digit,
                // so parseImagePlace finds no place in them later.
                const std::size_t databases = entry.address.find(';');
                entry.address = databases == std::string::npos ? std::string() : entry.address.substr(databases);
            }
        }
        // Ids are not compared with each other: two lines with the same id give two entries.
        entries_.push_back(std::move(entry));
    }
}
