/*
 * Collects the Java source of the exported surfaces in memory and writes it out only when the
 * object is destroyed, as visdata.java for the visual entries and comdata.java for the elements.
 * Each add call fills numbered sections of the template java.txt and appends them to separate
 * buffers for declarations and initialisations, with a third one for reading the elements. Visual
 * entries are linked by name: parts through partChain_, objects through objectChain_, and each new
 * entry names its predecessor before it takes over the chain. The order of calls is therefore the
 * order of the links.
 */
#include "lumeno/codegen/JavaExportFiles.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"
#include "platform/Codec.h"

#include <cstdint>

namespace {

constexpr int16_t fileNotOpened = -31;

// Counted as an error besides the log line, so that an export without its file does not end as a
// success; the export itself goes on, as every other failure of it does.
void reportUnwritten(const char* name) {
    errHandler().report(formatFatalError(fileNotOpened, name), ErrHandler::freeText);
}

// The template's argument for sections that take none: a lone blank leaves their placeholders empty.
constexpr std::string_view noArguments = " ";

void logLine(const std::string& text) { errHandler().send(ErrHandler::Severity::Log, text); }

// Positions on the Java side run the other way in x; 64 bits so that no value overflows.
std::string negated(int32_t value) { return std::to_string(-static_cast<int64_t>(value)); }

// The two fields of a key "v_<n>, e_<m>": the object's name and the element's.
struct Key {
    std::string_view object;
    std::string_view element;
};
// "v_3, e_7" gives "v_3" and "e_7"; blanks after the comma are skipped and anything from a second
// comma on is dropped. Without a comma the whole key is the object and the element is empty. Both
// views point into the key's text, which must outlive them.
Key splitKey(std::string_view key) {
    const std::size_t comma = key.find(',');
    if (comma == std::string_view::npos) {
        return {key, {}};
    }
    std::string_view element = key.substr(comma + 1);
    while (!element.empty() && element.front() == ' ') {
        element.remove_prefix(1);
    }
    return {key.substr(0, comma), element.substr(0, element.find(','))};
}

// A text that the writer's caller gives as "null" when there is none.
std::string javaTextOrNull(std::string_view text) { return text == "null" ? std::string("null") : javaStringLiteral(text); }

std::string join(std::initializer_list<std::string_view> fields) {
    std::string out;
    for (const std::string_view field : fields) {
        // The separator depends on the text so far, not on the position: {"a", "", "b"} gives "a,
        // , b", but an empty first field vanishes together with its separator.
        if (!out.empty()) {
            out += ", ";
        }
        out += field;
    }
    return out;
}

} // namespace

// The surrounding quotes are part of the result, so callers must not add their own; an empty text
// gives a pair of quotes.
std::string javaStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case ',':
            // Read back as a comma inside the literal, but no field separator for the template.
            out += "\\u002c";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

// "C:\pics\pump.bmp" gives "jpg\pump.jpg". The search is case-sensitive, and a name without ".bmp"
// leaves the part between "jpg\" and ".jpg" empty. The backslash is a single one here;
// javaStringLiteral doubles it for the Java source.
std::string javaPictureFile(std::string_view bitmapFileName) {
    std::string_view name;
    if (bitmapFileName.find(".bmp") != std::string_view::npos) {
        const std::size_t separator = bitmapFileName.find_last_of("\\/");
        const std::string_view base =
            separator == std::string_view::npos ? bitmapFileName : bitmapFileName.substr(separator + 1);
        // Searched again in the bare file name, because the first match may have been in a
        // directory name.
        const std::size_t extension = base.find(".bmp");
        name = extension == std::string_view::npos ? std::string_view() : base.substr(0, extension);
    }
    return "jpg\\" + std::string(name) + ".jpg";
}

JavaExportFiles::JavaExportFiles() : template_("java.txt") {}

JavaExportFiles::~JavaExportFiles() {
    // Section 5 takes the name of the last visual object, the end of the chain, so it can be
    // filled only now that no further object can follow. If visdata.java fails, comdata.java is
    // not attempted.
    visInit_ += template_.section(5, objectChain_);
    if (!writeFile("visdata.java", {{1}, {0, &visDecl_, "vis_decl_buffer"}, {3}, {0, &visInit_, "vis_init_buffer"},
                                    {6}})) {
        return;
    }
    writeFile("comdata.java", {{13},
                               {0, &comDecl_, "com_decl_buffer"},
                               {17},
                               {0, &comInit_, "com_init_buffer"},
                               {21},
                               {0, &comRead_, "com_read_buffer"},
                               {23}});
}

// Writes the pieces in the given order: one without a buffer is a fixed template section, one with
// a buffer is collected text. An empty buffer is logged and left out but does not make the file
// fail. The result is false when the file cannot be opened or deleteExportFile reports a failure.
bool JavaExportFiles::writeFile(const char* name, std::initializer_list<Piece> pieces) const {
    ExportFile* file = newExportFile(name);
    if (!file) {
        logLine("JavaExport: couldn't open " + std::string(name) + " for writing\r\n");
        reportUnwritten(name);
        return false;
    }
    for (const Piece& piece : pieces) {
        if (!piece.buffer) {
            FDaddToFile(file, template_.section(piece.section, noArguments));
        } else if (piece.buffer->empty()) {
            logLine("JavaExport: " + std::string(piece.bufferName) + " empty\r\n");
        } else {
            FDaddToFile(file, *piece.buffer);
        }
    }
    // A file that could not be written is logged where it is written.
    if (!deleteExportFile(file)) {
        reportUnwritten(name);
        return false;
    }
    return true;
}

// The two texts go to different buffers because visdata.java holds the whole block of declarations
// ahead of the initialisations.
void JavaExportFiles::addVisual(int declaration, std::string_view declarationArguments, int initialisation,
                                std::string_view initialisationArguments) {
    visDecl_ += template_.section(declaration, declarationArguments);
    visInit_ += template_.section(initialisation, initialisationArguments);
}

// With partCounter_ 4 and the chain at "p_3", the initialisation starts "p_4, p_3, " and the chain
// then stands at "p_4". The fields must be joined before partChain_ changes, or the part would
// link to itself.
void JavaExportFiles::addPart(int declaration, int initialisation, const std::string& fieldsAfterLinks) {
    const std::string name = "p_" + std::to_string(partCounter_);
    addVisual(declaration, name, initialisation, join({name, partChain_, fieldsAfterLinks}));
    partChain_ = name;
    ++partCounter_;
}

void JavaExportFiles::addRect(int32_t x, int32_t y, int32_t colour, int32_t width, int32_t height, int32_t fillMode) {
    // Only x changes its sign; the colour goes out as a decimal number, so 0xFF0000 becomes
    // 16711680.
    addPart(36, 37,
            join({negated(x), std::to_string(y), std::to_string(colour), std::to_string(width),
                  std::to_string(height), std::to_string(fillMode)}));
}

void JavaExportFiles::addArc(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY,
                             int32_t startDegrees, int32_t endDegrees) {
    addPart(11, 12,
            join({negated(x), std::to_string(y), std::to_string(colour), std::to_string(radiusX),
                  std::to_string(radiusY), std::to_string(startDegrees), std::to_string(endDegrees)}));
}

void JavaExportFiles::addCircle(int32_t x, int32_t y, int32_t colour, int32_t radiusX, int32_t radiusY,
                                int32_t startDegrees, int32_t endDegrees) {
    // The fields are those of an arc, but here the declaration section has the higher number of
    // the two.
    addPart(27, 26,
            join({negated(x), std::to_string(y), std::to_string(colour), std::to_string(radiusX),
                  std::to_string(radiusY), std::to_string(startDegrees), std::to_string(endDegrees)}));
}

void JavaExportFiles::addBitmapPart(std::string_view fileName, int32_t x, int32_t y) {
    // The file name comes ahead of the position, and as a literal it stays one field even if it
    // contains a comma.
    addPart(9, 10, join({javaStringLiteral(javaPictureFile(fileName)), negated(x), std::to_string(y)}));
}

// The given name is not used: the entry is named from partCounter_, which it shares with the
// parts, so "pict_5" is followed by "p_6". It refers to the current end of the part chain without
// moving it; a caller that wants the next part to start afresh has to call setPartChain. The new
// name becomes the last object.
void JavaExportFiles::addPicture(std::string_view /*name*/, std::string_view lastObject) {
    const std::string name = "pict_" + std::to_string(partCounter_);
    addVisual(24, name, 25, join({name, lastObject, partChain_, imageText_}));
    lastObject_ = name;
    ++partCounter_;
}

// Unlike addPicture, this keeps the caller's name and joins the chain of visual objects, leaving
// partCounter_ and lastObject_ alone.
void JavaExportFiles::addSizeObject(std::string_view name, std::string_view picture) {
    addVisual(28, name, 29, join({name, objectChain_, picture}));
    objectChain_ = name;
}

void JavaExportFiles::addTextField(const JavaTextField& field) {
    const Key key = splitKey(field.key);
    // The declaration takes the whole key, "v_3, e_7", as its two arguments; the initialisation
    // needs them apart, the object first and the element last.
    addVisual(2, field.key, 4,
              join({key.object, objectChain_, negated(field.valueX), std::to_string(field.valueY),
                    std::to_string(field.valueWidth), std::to_string(field.valueHeight),
                    javaTextOrNull(field.descText), negated(field.descX), std::to_string(field.descY),
                    javaTextOrNull(field.unitText), negated(field.unitX), std::to_string(field.unitY),
                    key.element}));
    objectChain_ = key.object;
}

void JavaExportFiles::addBinaryPicture(std::string_view key, const std::optional<std::u16string>& description,
                                       int32_t x, int32_t y, std::string_view background, std::string_view deletion,
                                       std::string_view firstState) {
    const Key fields = splitKey(key);
    // A missing description gives a bare null, an empty one an empty literal. The conversion comes
    // before the escaping, which works on single bytes.
    const std::string text =
        description ? javaStringLiteral(platform::utf16ToWindows1252(*description)) : std::string("null");
    addVisual(7, key, 8,
              join({fields.object, objectChain_, background, deletion, firstState, text, negated(x),
                    std::to_string(y), fields.element}));
    objectChain_ = fields.object;
}

void JavaExportFiles::addIcon(std::string_view name, std::string_view arguments) {
    // The arguments pass through unchanged, without the link that the other objects get from
    // objectChain_, so the caller has to put it in. The icon still becomes the predecessor of the
    // next object.
    addVisual(30, name, 31, arguments);
    objectChain_ = name;
}

// The same line fills all three sections, so the buffers list the elements in the same order.
// Reading uses section 22 for every kind; the kinds below differ only in their declaration and
// initialisation sections.
void JavaExportFiles::addElement(int declaration, int initialisation, std::string_view line) {
    comDecl_ += template_.section(declaration, line);
    comInit_ += template_.section(initialisation, line);
    comRead_ += template_.section(22, line);
}

void JavaExportFiles::addNumberElement(std::string_view line) { addElement(16, 19, line); }
void JavaExportFiles::addBinaryElement(std::string_view line) { addElement(14, 18, line); }
void JavaExportFiles::addStringElement(std::string_view line) { addElement(15, 20, line); }
void JavaExportFiles::addTimeElement(std::string_view line) { addElement(32, 34, line); }
void JavaExportFiles::addDateElement(std::string_view line) { addElement(33, 35, line); }
