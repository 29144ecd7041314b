#pragma once

// Takes the model's code on its way into module.c and the numbered module files: the parts are
// collected as they come and, when the target is finished, translated in one pass and written.
// The translation turns the model's notation into C: "$" references to elements, methods and state
// machines (resolved by the model, see UserCodeModel) and "§" value tokens of the element that the
// code works on. A reference that fails stays in the text with its "$" turned into "S"; every
// failure is reported, and the pass goes on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CodeWriter;
class ElementDef;
class ExportFile;
class UserCodeModel;

// 0 when `position` of `code` lies inside a comment, else 1. A block comment opened at position 0,
// or by a "/*" that follows a "/", is not taken as one; string literals are not recognised.
int isOutsideComment(std::string_view code, std::size_t position);
// isOutsideComment for positions asked in rising order, over a text that changes only at or behind
// the last position asked: each question reads only the characters since the one before, so a
// pass over a long text stays linear. A lower position starts the reading again.
// isOutsideComment itself is one such question from the text's start.
class CommentScan {
public:
    int isOutside(std::string_view code, std::size_t position);

private:
    std::size_t scanned_ = 0;
    std::size_t blockOpen_ = std::string_view::npos;
    std::size_t blockClose_ = std::string_view::npos;
    std::size_t lineComment_ = std::string_view::npos;
    std::size_t lineFeed_ = std::string_view::npos;
};
// Where the last label mark (the byte in front of a definition's name on its label line) stands
// before a position, for positions asked in rising order over a text that changes only at or behind
// the last position asked, as CommentScan: each question reads only the characters since the one
// before. A lower position, or a mark that is no longer where it was found, starts the reading
// again.
class LabelScan {
public:
    // A control character, which no model text brings into module.c: comments hold none, and the
    // code writer writes one in the model's code as an escape (see CodeWriter::writeModuleCode).
    // Any printable byte may stand in a Windows-1252 text ("\x80" is the euro sign).
    static constexpr char mark = '\x01';
    // How a label line starts: the mark follows, then the definition's name.
    static constexpr std::string_view lineHead = "// Label \x01";
    static_assert(lineHead.back() == mark);

    // The last mark in text[0, position); npos for none.
    std::size_t lastBefore(std::string_view text, std::size_t position);

private:
    std::size_t scanned_ = 0;
    std::size_t last_ = std::string_view::npos;
};
// 0 when the last "#if" ("#ifdef", "#ifndef") at or before `position` comes after the last "#endif"
// there, else 1.
int isOutsidePreprocessorIf(std::string_view code, std::size_t position);

class UserCodeTranslator {
public:
    // The value-token byte and the marker that the translator puts behind an index expression it
    // copies (in the code page of the text).
    static constexpr char valueToken = '\xA7';
    static constexpr std::string_view marker = "\xA7$";

    UserCodeTranslator() = default;
    UserCodeTranslator(const UserCodeTranslator&) = delete;
    UserCodeTranslator& operator=(const UserCodeTranslator&) = delete;

    // The file that translateAndWrite writes into; not owned. A file that is not open is reported
    // as module.c's (-31) and stays bound: nothing is written then.
    void setOutputFile(ExportFile* file);
    ExportFile* outputFile() const { return file_; }
    // What resolves the references (not owned); without one they stay as written.
    void setModel(UserCodeModel* model) { model_ = model; }
    // Where the lines of the text came from (not owned); without it errors name module.c's line.
    void setSourceMap(const CodeWriter* writer) { sourceMap_ = writer; }
    // Whether the text goes into the simulation export's sources (the writer that maps them says).
    bool isSimulationExport() const;
    void addCode(std::string_view code) { code_ += code; }
    // What was collected, translated once translateSwitch ran.
    const std::string& code() const { return code_; }
    // Translates what was collected, writes it into the output file and lets go of the file.
    void translateAndWrite(std::vector<std::size_t> cuts = {});
    // The one pass over the whole text, piece by piece (see text()). `cuts` are positions of the
    // collected text, rising, where the translation is to be cut (the starts of the numbered module
    // files): each starts a piece, translated behind the label line in force there.
    void translateSwitch(std::vector<std::size_t> cuts = {});
    // Where each cut of the last translation stands in code().
    const std::vector<std::size_t>& translatedCuts() const { return translatedCuts_; }

    // --- What the model's resolution works with -----------------------------------------------

    // The piece of the text being translated: the code of one definition or more, from the label
    // line that opens it; positions count from its start.
    std::string& text() { return code_; }
    // The definition that value tokens are translated for; null after a reference to no element.
    const ElementDef* currentElementDef = nullptr;
    // Saves the current element definition until the scan meets the marker behind a copied index.
    void saveElementDef() { saved_.push_back(currentElementDef); }
    std::size_t savedElementDefs() const { return saved_.size(); }
    // Set while the reference being translated named a sequence diagram's method: its errors are
    // reported with this context instead of a source line.
    std::optional<std::string> sequenceContext;

    // Where the label mark nearest before `position` of the text stands (npos for none): the
    // label line of the definition whose code holds the position. Asked with rising positions.
    std::size_t labelBefore(std::size_t position) { return labels_.lastBefore(code_, position); }

    // Reports message `number` with `argument` for a reference at `position` of the text.
    void reportError(std::string_view argument, std::size_t position, int number);
    // The same as a warning, which does not count.
    void reportWarning(std::string_view argument, std::size_t position, int number);
    static std::string stripMarkers(std::string_view text);
    // The "]" that closes the "[" at `start`; quoted parts are skipped. npos after message 177
    // (reported under `name`) when there is none.
    std::size_t findClosingBracket(std::size_t start, std::string_view name);

private:
    void translatePiece(const ElementDef*& switchDef);
    void translateValue(std::size_t position);
    // The text that locates a report: "<source>\t<line>", or "Zeile <line>" before the first mark.
    int32_t sourcePosition(std::size_t position, std::string& text) const;

    ExportFile* file_ = nullptr;
    UserCodeModel* model_ = nullptr;
    const CodeWriter* sourceMap_ = nullptr;
    std::string code_;
    // The line breaks of the pieces translated before the one in code_.
    int32_t lineBreaksBefore_ = 0;
    std::vector<const ElementDef*> saved_;
    LabelScan labels_;
    std::vector<std::size_t> translatedCuts_;
};
