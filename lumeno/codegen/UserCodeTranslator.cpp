#include "lumeno/codegen/UserCodeTranslator.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ModuleSplitter.h"
#include "lumeno/codegen/UserCodeModel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

constexpr int selectionMissing = 120;
constexpr int noNumericValue = 204;
constexpr int reservedSequence = 205;
constexpr int missingClosingBracket = 177;

constexpr std::string_view numberCharacters = "-+.0123456789";
constexpr std::string_view nameCharacters = "[]\\.abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::size_t runOf(std::string_view text, std::size_t from, std::string_view characters) {
    const std::size_t end = text.find_first_not_of(characters, from);
    return (end == std::string_view::npos ? text.size() : end) - from;
}

// The decimal text scaled by 10 per decimal place, the digits beyond them dropped. The point is
// moved in the text, not in floating point: 0.29 with two places is 29, where a product in
// floating point gives 28. Nothing for a text that is no number or leaves the 32-bit range.
std::optional<int64_t> scaleDecimal(std::string_view text, int32_t decimals) {
    bool negative = false;
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    std::string digits;
    bool point = false;
    int32_t places = 0;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '.') {
            if (point) {
                return std::nullopt;
            }
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!point) {
                digits += c;
            } else if (places < decimals) {
                digits += c;
                ++places;
            }
        } else {
            return std::nullopt;
        }
    }
    const bool anyDigit = text.find_first_of("0123456789") != std::string_view::npos;
    if (!anyDigit) {
        return std::nullopt;
    }
    for (; places < decimals; ++places) {
        digits += '0';
    }
    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Whether a "#if" ("#ifdef", "#ifndef") is open before a position: the last "#if" whose "#" stands
// there comes after the last "#endif". For positions asked in rising order, as CommentScan: each
// question reads only the characters since the one before, where looking for the next "#" from the
// last one would read on to the text's end for every position asked in code that holds none.
class PreprocessorScan {
public:
    bool isOpen(std::string_view text, std::size_t position) {
        const std::size_t end = std::min(position, text.size());
        if (end < scanned_) {
            *this = PreprocessorScan();
        }
        const std::string_view before = text.substr(0, end);
        for (std::size_t hash = before.find('#', scanned_); hash != std::string_view::npos;
             hash = before.find('#', hash + 1)) {
            if (text.substr(hash, 6) == "#endif") {
                open_ = false;
            } else if (text.substr(hash, 3) == "#if") {
                open_ = true;
            }
        }
        scanned_ = end;
        return open_;
    }

private:
    std::size_t scanned_ = 0;
    bool open_ = false;
};

// Where the text can be cut into pieces that translate one after the other, each in a string of
// its own, so that a replacement moves only the rest of its piece and not the rest of module.c: the
// starts of the label lines that open each definition's code, where no comment and no "#if" is
// open. All that the pass looks back for then lies within the piece: the label of the reference's
// definition, the comments and "#if"s around it, a "switch" or "case " just before it (the label
// line is longer than those looks back).
std::vector<std::size_t> pieceStarts(std::string_view text) {
    constexpr std::string_view labelLine = LabelScan::lineHead;
    constexpr std::size_t none = std::string_view::npos;
    std::vector<std::size_t> starts{0};
    CommentScan comments;
    PreprocessorScan ifs;
    for (std::size_t at = text.find(labelLine, 1); at != none; at = text.find(labelLine, at + 1)) {
        if (text[at - 1] != '\n') {
            continue;
        }
        // The label line starts with "/", so no "#if" or "#endif" reaches over `at`.
        if (!ifs.isOpen(text, at) && comments.isOutside(text, at) != 0) {
            starts.push_back(at);
        }
    }
    return starts;
}

// A piece of one definition can itself be megabytes of code, where every replacement would move the
// rest of it. It is cut again into runs at line starts behind a line that ends a statement (";" or
// "}"), where no comment or "#if" is open, and no "switch" or "case " stands close enough to the cut
// for the looks back of the pass. Each run after the first is translated behind a copy of the label
// line in force, so that the reference finds its definition; everything else the pass looks back
// for lies within the statement and so within the run. A label line that holds more than the name
// would bring its own marks into the run's scan and cuts nothing.
struct Run {
    std::size_t begin = 0;
    std::string labelLine;
};

// The label line that runs cut behind the label mark at `label` of the piece get in front: the line
// from its start through its end; nothing when the mark does not stand on a label line of its own or
// the line holds more than the name.
std::optional<std::string> labelLineAt(std::string_view piece, std::size_t label) {
    constexpr std::string_view labelHead = LabelScan::lineHead;
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t lineStart = label + 1 < labelHead.size() ? none : label + 1 - labelHead.size();
    const std::size_t lineEnd = piece.find('\n', label);
    if (lineStart == none || piece.substr(lineStart, labelHead.size()) != labelHead ||
        (lineStart > 0 && piece[lineStart - 1] != '\n') ||
        piece.substr(label, lineEnd - label).find_first_of("/#$\xA7") != none) {
        return std::nullopt;
    }
    return std::string(piece.substr(lineStart, lineEnd + 1 - lineStart));
}

// Each line start tried as a cut asks only about the text since the line tried before (the marks,
// the comments, the "#if"s, the last character that is not blank), so that a run of lines that are
// no cut (a table's lines ending in ",", a long comment, IFs nested deep) costs its length once.
std::vector<Run> runsOf(std::string_view text, std::size_t begin, std::size_t end, const std::string& labelInForce) {
    constexpr std::size_t runLength = 32 * 1024;
    constexpr std::size_t lookBack = 16;
    constexpr std::size_t none = std::string_view::npos;
    std::vector<Run> runs{Run{begin, labelInForce}};
    if (end - begin < 2 * runLength) {
        return runs;
    }
    // A piece starts where no comment or "#if" is open, so its own scan tells the state within it.
    const std::string_view piece = text.substr(begin, end - begin);
    CommentScan comments;
    PreprocessorScan ifs;
    // The label line in force: the one at the start before any mark, nothing while the mark's line
    // cuts nothing.
    std::optional<std::string> labelLine = labelInForce;
    std::size_t marksRead = 0;
    std::size_t lastFilled = none;
    std::size_t blanksRead = 0;
    std::size_t lastCut = 0;
    for (std::size_t at = piece.find('\n', runLength); at != none && at + 1 < piece.size();
         at = piece.find('\n', std::max(at + 1, lastCut + runLength))) {
        const std::size_t cut = at + 1;
        const bool ifOpen = ifs.isOpen(piece, cut);
        const std::size_t mark = piece.substr(marksRead, cut - marksRead).rfind(LabelScan::mark);
        if (mark != none) {
            labelLine = labelLineAt(piece, marksRead + mark);
        }
        marksRead = cut;
        const std::size_t filled = piece.substr(blanksRead, cut - blanksRead).find_last_not_of(" \t\r\n");
        if (filled != none) {
            lastFilled = blanksRead + filled;
        }
        blanksRead = cut;
        if (lastFilled == none || (piece[lastFilled] != ';' && piece[lastFilled] != '}') || ifOpen ||
            comments.isOutside(piece, cut) == 0) {
            continue;
        }
        const std::string_view near = piece.substr(cut - lookBack, 2 * lookBack);
        if (near.find("switch") != none || near.find("case ") != none || !labelLine) {
            continue;
        }
        runs.push_back(Run{begin + cut, *labelLine});
        lastCut = cut;
    }
    return runs;
}

} // namespace

int isOutsideComment(std::string_view code, std::size_t position) {
    return CommentScan().isOutside(code, position);
}

int CommentScan::isOutside(std::string_view code, std::size_t position) {
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t end = std::min(position, code.size());
    if (end < scanned_) {
        *this = CommentScan();
    }
    // The last of each mark in code[0, end), as isOutsideComment finds them looking back.
    for (std::size_t at = scanned_; at < end; ++at) {
        const char c = code[at];
        if (c == '\n') {
            lineFeed_ = at;
        }
        if (at == 0) {
            continue;
        }
        const char previous = code[at - 1];
        if (previous == '/' && c == '*') {
            blockOpen_ = at - 1;
        } else if (previous == '*' && c == '/') {
            blockClose_ = at - 1;
        } else if (previous == '/' && c == '/') {
            lineComment_ = at - 1;
        }
    }
    scanned_ = end;
    if (blockOpen_ != none && (blockClose_ == none || blockOpen_ > blockClose_) && blockOpen_ != 0 &&
        code[blockOpen_ - 1] != '/') {
        return 0;
    }
    if (lineComment_ != none && (lineFeed_ == none || lineComment_ > lineFeed_)) {
        return 0;
    }
    return 1;
}

std::size_t LabelScan::lastBefore(std::string_view text, std::size_t position) {
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t end = std::min(position, text.size());
    if (end < scanned_ || (last_ != none && (last_ >= text.size() || text[last_] != mark))) {
        *this = LabelScan();
    }
    const std::size_t found = text.substr(scanned_, end - scanned_).rfind(mark);
    if (found != none) {
        last_ = scanned_ + found;
    }
    scanned_ = end;
    return last_;
}

int isOutsidePreprocessorIf(std::string_view code, std::size_t position) {
    // "#ifdef" and "#ifndef" begin with "#if" as well.
    const std::string_view upTo = code.substr(0, std::min(position + 1, code.size()));
    const std::size_t lastIf = upTo.rfind("#if");
    const std::size_t lastEndif = upTo.rfind("#endif");
    if (lastIf == std::string_view::npos) {
        return 1;
    }
    return lastEndif == std::string_view::npos || lastIf > lastEndif ? 0 : 1;
}

bool UserCodeTranslator::isSimulationExport() const {
    return sourceMap_ && sourceMap_->isSimulationExport();
}

void UserCodeTranslator::setOutputFile(ExportFile* file) {
    file_ = file;
    if (!file) {
        reportUnwrittenFile("module.c");
    }
}

void UserCodeTranslator::translateAndWrite(std::vector<std::size_t> cuts) {
    translateSwitch(std::move(cuts));
    FDaddToFile(file_, code_);
    file_ = nullptr;
}

std::string UserCodeTranslator::stripMarkers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t at = text.find(marker, p);
        if (at == std::string_view::npos) {
            out += text.substr(p);
            break;
        }
        out += text.substr(p, at - p);
        p = at + marker.size();
    }
    return out;
}

void UserCodeTranslator::translateSwitch(std::vector<std::size_t> cuts) {
    // The marker is the translator's own: the model may not write it.
    for (std::size_t at = code_.find(marker, 1); at != std::string::npos; at = code_.find(marker, at + 1)) {
        reportError(marker, at, reservedSequence);
    }
    if (code_.find(marker) != std::string::npos) {
        // A cut keeps its place in the text around it.
        std::vector<std::size_t> markers;
        for (std::size_t at = code_.find(marker); at != std::string::npos;
             at = code_.find(marker, at + marker.size())) {
            markers.push_back(at);
        }
        for (std::size_t& cut : cuts) {
            std::size_t removed = 0;
            for (std::size_t k = 0; k < markers.size() && markers[k] < cut; ++k) {
                removed += std::min(marker.size(), cut - markers[k]);
            }
            cut -= removed;
        }
        code_ = stripMarkers(code_);
    }
    saved_.clear();
    currentElementDef = nullptr;
    const ElementDef* switchDef = nullptr;
    const std::string whole = std::move(code_);
    // The cuts asked for start pieces of their own, behind the label line in force there.
    struct Piece {
        std::size_t begin = 0;
        bool cut = false;
    };
    std::vector<Piece> pieces;
    for (const std::size_t start : pieceStarts(whole)) {
        pieces.push_back({start, false});
    }
    for (const std::size_t cut : cuts) {
        pieces.push_back({std::min(cut, whole.size()), true});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.begin < b.begin; });
    translatedCuts_.clear();
    LabelScan labels;
    std::string translated;
    translated.reserve(whole.size() + whole.size() / 4);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].cut) {
            translatedCuts_.push_back(translated.size());
        }
        const std::size_t begin = pieces[k].begin;
        const std::size_t end = k + 1 < pieces.size() ? pieces[k + 1].begin : whole.size();
        if (begin == end) {
            continue;
        }
        // A piece that starts at a label line finds its label in its own text.
        std::string labelInForce;
        if (whole.compare(begin, LabelScan::lineHead.size(), LabelScan::lineHead) != 0) {
            if (const std::size_t mark = labels.lastBefore(whole, begin); mark != std::string::npos) {
                labelInForce = labelLineAt(whole, mark).value_or(std::string());
            }
        }
        const std::vector<Run> runs = runsOf(whole, begin, end, labelInForce);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::size_t runEnd = r + 1 < runs.size() ? runs[r + 1].begin : end;
            const std::string& labelLine = runs[r].labelLine;
            code_ = labelLine;
            code_.append(whole, runs[r].begin, runEnd - runs[r].begin);
            const int32_t labelBreaks = countLineBreaks(labelLine);
            lineBreaksBefore_ -= labelBreaks;
            translatePiece(switchDef);
            // A translation changes the text only from a reference on, never the comment in front.
            code_.erase(0, labelLine.size());
            lineBreaksBefore_ += labelBreaks + countLineBreaks(code_);
            translated += code_;
        }
    }
    code_ = std::move(translated);
    lineBreaksBefore_ = 0;
}

void UserCodeTranslator::translatePiece(const ElementDef*& switchDef) {
    // A translation changes the text only from its position on.
    CommentScan comments;
    labels_ = LabelScan();
    for (std::size_t p = code_.find_first_of("$\xA7"); p != std::string::npos;
         p = p + 1 < code_.size() ? code_.find_first_of("$\xA7", p + 1) : std::string::npos) {
        if (comments.isOutside(code_, p) == 0) {
            continue;
        }
        if (code_[p] == '$') {
            if (!model_) {
                continue;
            }
            model_->translateReference(*this, p);
            const std::size_t from = p < 15 ? 0 : p - 15;
            if (currentElementDef &&
                std::string_view(code_).substr(from, p - from).find("switch") != std::string_view::npos) {
                if (const std::optional<UserCodeModel::ValueType> type = model_->valueType(*currentElementDef)) {
                    switchDef = type->type == 1 || type->type == 2 ? currentElementDef : nullptr;
                }
            }
        } else {
            const std::size_t from = p < 10 ? 0 : p - 10;
            if (switchDef && std::string_view(code_).substr(from, p - from).find("case ") != std::string_view::npos) {
                currentElementDef = switchDef;
            }
            translateValue(p);
        }
    }
}

void UserCodeTranslator::translateValue(std::size_t p) {
    if (p + 1 < code_.size() && code_[p + 1] == '$') {
        // With nothing saved, the definition in force stays.
        if (!saved_.empty()) {
            currentElementDef = saved_.back();
            saved_.pop_back();
        }
        code_.erase(p, 2);
        return;
    }
    code_[p] = ' ';
    if (!currentElementDef || !model_) {
        return;
    }
    const std::optional<UserCodeModel::ValueType> type = model_->valueType(*currentElementDef);
    if (!type) {
        return;
    }
    const std::size_t valueAt = p + 1;
    switch (type->type) {
    case 1: {
        const std::size_t length = runOf(code_, valueAt, numberCharacters);
        if (length > 0) {
            if (const std::optional<int64_t> value =
                    scaleDecimal(std::string_view(code_).substr(valueAt, length), type->decimals)) {
                code_.replace(p, length + 1, std::to_string(*value));
                return;
            }
        } else if (code_.compare(valueAt, 7, "NOVALUE") == 0) {
            const char* noValue = type->byteSize == 1   ? "BNOVAL"
                                  : type->byteSize == 2 ? "SNOVAL"
                                  : type->byteSize == 4 ? "LNOVAL"
                                                        : nullptr;
            if (noValue) {
                code_.replace(p, 8, noValue);
                return;
            }
        }
        reportError(type->name, p, noNumericValue);
        return;
    }
    case 2: {
        const std::size_t length = runOf(code_, valueAt, nameCharacters);
        const std::string name = code_.substr(valueAt, length);
        if (name == "NOVALUE") {
            code_.replace(p, length + 1, "BNOVAL");
            return;
        }
        if (std::find(type->defines.begin(), type->defines.end(), name) != type->defines.end()) {
            code_.replace(p, 1, upperCase(type->name) + "_");
            return;
        }
        reportError(name, p, selectionMissing);
        return;
    }
    case 4:
    case 5: {
        const std::size_t length = runOf(code_, valueAt, nameCharacters);
        if (code_.compare(valueAt, length, "NOVALUE") == 0) {
            code_.replace(p, length + 1, type->type == 4 ? "TNOVAL" : "DNOVAL");
        }
        return;
    }
    default:
        return;
    }
}

std::size_t UserCodeTranslator::findClosingBracket(std::size_t start, std::string_view name) {
    int depth = 1;
    bool quoted = false;
    std::size_t p = start;
    while (depth > 0) {
        p = code_.find_first_of(quoted ? "\"" : "[]\"", p + 1);
        if (p == std::string::npos) {
            reportError(name, start, missingClosingBracket);
            return std::string::npos;
        }
        if (code_[p] == '"') {
            if (!quoted) {
                quoted = true;
            } else if (code_[p - 1] != '\\') {
                quoted = false;
            }
        } else {
            depth += code_[p] == '[' ? 1 : -1;
        }
    }
    return p;
}

int32_t UserCodeTranslator::sourcePosition(std::size_t position, std::string& text) const {
    const int32_t line =
        lineBreaksBefore_ + countLines(std::string_view(code_).substr(0, std::min(position, code_.size())));
    if (sourceMap_) {
        return sourceMap_->getSourcePosition(line, text);
    }
    text = "Zeile " + std::to_string(line);
    return -1;
}

void UserCodeTranslator::reportError(std::string_view argument, std::size_t position, int number) {
    ErrHandler& errors = errHandler();
    if (sequenceContext) {
        errors.sendMessage(argument, *sequenceContext, number);
        return;
    }
    std::string place;
    if (sourcePosition(position, place) >= 0) {
        errors.reportCompiler(argument, place, number);
    } else {
        errors.reportWithDetail(argument, number, place.c_str());
    }
}

void UserCodeTranslator::reportWarning(std::string_view argument, std::size_t position, int number) {
    std::string place;
    sourcePosition(position, place);
    const std::size_t slash = place.rfind('/');
    const std::string_view shown =
        slash == std::string::npos ? std::string_view(place) : std::string_view(place).substr(slash + 1);
    errHandler().send(ErrHandler::Severity::Warning, {number, argument}, shown);
}
