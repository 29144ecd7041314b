/*
 * Brings the script file with the documentation's page variables up to date and keeps what was
 * edited in it by hand. The old file is decoded from UTF-16 and taken apart line by line; a line
 * with a known key supplies that variable's value, and any other line is carried over. The run
 * then sets its own variables, such as title and version, over whatever was read, and the file is
 * written anew with the variables first. Strings are unescaped on reading and escaped on writing,
 * so the two functions have to stay each other's inverse.
 */
#include "lumeno/docexport/DocuParams.h"

#include "fundel/Fundel.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace {

// A read of the file takes at most this many code units; a longer line is read in parts.
constexpr std::size_t readUnits = 999;

// A quoted value is a script string and goes through escaping; a number is copied as text and not
// checked for digits.
enum class Form { quoted, number };

// The key serves for finding the line and for writing it, with its blank and equals sign. A line
// spaced differently, such as "var version=", is not recognised and counts as an other line.
struct Variable {
    std::u16string_view key;
    Form form;
    std::u16string_view initial;
};

// In the order the file is written.
constexpr std::array<Variable, 18> variables{{
    {u"var kztext =", Form::quoted, u"HEADER"},
    {u"var fztext =", Form::quoted, u"FOOTER"},
    {u"var mrginLeft =", Form::number, u"30"},
    {u"var mrginRight =", Form::number, u"30"},
    {u"var mrginTop =", Form::number, u"100"},
    {u"var mrginBottom =", Form::number, u"130"},
    {u"var custname =", Form::quoted, u""},
    {u"var projcode =", Form::quoted, u"Projekt Code"},
    {u"var projcode2 =", Form::quoted, u"[ProjektCode]"},
    {u"var projname =", Form::quoted, u"Projektname"},
    {u"var projname2 =", Form::quoted, u""},
    {u"var dokuname =", Form::quoted, u"Name des Dokuments:"},
    {u"var projcodeunten =", Form::quoted, u"[ProjektCode]-FTS"},
    {u"var copyright =", Form::quoted, u""},
    {u"var ApplicationName =", Form::quoted, u""},
    {u"var SoftwareName =", Form::quoted, u""},
    {u"var version =", Form::quoted, u""},
    {u"var doctitel =", Form::quoted, u""},
}};

// Positions in the variables array. They have to be adjusted when an entry is inserted or moved
// there, or the run's values end up in the wrong variables.
enum Index : std::size_t {
    custname = 6,
    projname2 = 10,
    copyright = 13,
    applicationName = 14,
    softwareName = 15,
    version = 16,
    doctitel = 17,
};

// The order in which a line is tested: the first key found anywhere in it wins.
constexpr std::array<std::size_t, 18> testOrder{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 6, 13, 14, 15, 16, 17};

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The contents of the line's first string: from its first double quote to the next one that no
// backslash escapes; none without such a pair.
std::optional<std::u16string> quotedValue(std::u16string_view line) {
    const std::size_t open = line.find(u'"');
    if (open == std::u16string_view::npos) {
        return std::nullopt;
    }
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == u'\\') {
            // Steps over the character after a backslash, so an escaped quote does not end the
            // string: "a\"b" is read to its last quote and gives a"b.
            ++i;
        } else if (line[i] == u'"') {
            return unescapeScriptString(line.substr(open + 1, i - open - 1));
        }
    }
    return std::nullopt;
}

// Blanks are removed before the search, so "var mrginLeft = 30 ;" becomes "varmrginLeft=30;" and
// gives 30. Without an equals sign, or a semicolon after it, there is no value.
std::optional<std::u16string> numberValue(std::u16string_view line) {
    std::u16string packed(line);
    packed.erase(std::remove(packed.begin(), packed.end(), u' '), packed.end());
    const std::size_t equals = packed.find(u'=');
    const std::size_t end = equals == std::u16string::npos ? equals : packed.find(u';', equals + 1);
    if (end == std::u16string::npos) {
        return std::nullopt;
    }
    return packed.substr(equals + 1, end - equals - 1);
}

// Each carriage return and each line feed becomes a blank of its own, so a Windows line end leaves
// two.
std::u16string oneLine(std::u16string text) {
    std::replace_if(
        text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    return text;
}

} // namespace

std::u16string escapeScriptString(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The string is written between double quotes, so a bare quote would end it and a bare
        // backslash would change the character after it.
        if (c == u'\\' || c == u'"') {
            out += u'\\';
            out += c;
        } else if (c == u'/' && i > 0 && text[i - 1] == u'<') {
            // "</script>" inside the string would end the page's script.
            out += u"\\/";
        } else if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
            out += platform::windows1252ToUtf16(platform::formatC("\\u%04X", static_cast<unsigned>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string unescapeScriptString(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // An ordinary character, or a backslash at the very end with nothing to escape, is taken
        // over unchanged.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char16_t next = text[i + 1];
        if (next == u'\\' || next == u'"' || next == u'/' || next == u'\'') {
            out += next;
            ++i;
        } else if (next == u'n' || next == u'r' || next == u't') {
            out += next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\t';
            ++i;
        } else if (next == u'u' && i + 5 < text.size() &&
                   std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                               text.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                               [](char16_t d) { return hexDigit(d) >= 0; })) {
            char16_t unit = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                unit = static_cast<char16_t>(unit * 16 + hexDigit(text[k]));
            }
            out += unit;
            i += 5;
        } else {
            // Not one of ours: kept as the file has it.
            out += c;
        }
    }
    return out;
}

// Without an old file the variables start from their initial values and no other lines follow
// them. Nothing is read from or written to disk here.
std::string rewriteDocuParams(std::optional<std::string_view> oldFile, const DocuParamValues& values) {
    std::array<std::u16string, variables.size()> value;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        value[i] = std::u16string(variables[i].initial);
    }
    std::u16string otherLines;
    if (oldFile) {
        // UTF-16 needs pairs of bytes, so an odd last byte is cut off first: of 7 bytes, 6 are
        // decoded.
        const std::u16string text = platform::decodeUtf16Le(oldFile->substr(0, oldFile->size() & ~std::size_t{1}));
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t lineFeed = text.find(u'\n', at);
            const std::size_t lineEnd = lineFeed == std::u16string::npos ? text.size() : lineFeed + 1;
            // The line feed belongs to the piece, so lines carried over keep their ends. A line of
            // 2500 units is read in pieces of 999, 999 and 502, and each is tested for a key by
            // itself.
            const std::size_t end = std::min(lineEnd, at + readUnits);
            const std::u16string_view line = std::u16string_view(text).substr(at, end - at);
            at = end;
            const std::size_t* found = std::find_if(testOrder.begin(), testOrder.end(), [&](std::size_t i) {
                return line.find(variables[i].key) != std::u16string_view::npos;
            });
            if (found == testOrder.end()) {
                otherLines += line;
                continue;
            }
            const std::optional<std::u16string> read =
                variables[*found].form == Form::quoted ? quotedValue(line) : numberValue(line);
            // A known line whose value cannot be read leaves the initial value in place. The line
            // itself is dropped, because the variable is written again in any case.
            if (read) {
                value[*found] = *read;
            }
        }
    }
    // From here on the run decides: what the old file held for these seven variables is replaced,
    // while edits to the other eleven remain.
    value[custname].clear();
    value[projname2] = oneLine(values.projectName);
    value[copyright] = oneLine(u"\u00A9Copyright " + value[custname]);
    value[applicationName].clear();
    value[softwareName].clear();
    value[version] = oneLine(values.version);
    value[doctitel] = oneLine(values.title);

    std::u16string out;
    // Every variable is written, even one the old file lacked. The two forms look like: var fztext
    // = "FOOTER"; and var mrginLeft = 30 ;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        out += variables[i].key;
        if (variables[i].form == Form::quoted) {
            out += u" \"" + escapeScriptString(value[i]) + u"\";\r\n";
        } else {
            out += u" " + value[i] + u" ;\r\n";
        }
    }
    // Other lines come after all variables, in their old order, even if they once stood between
    // them.
    out += otherLines;
    return platform::encodeUtf16Le(out, false);
}

void writeDocuParams() {
    const std::filesystem::path folder = FDgetProjectFolder() / "vLe";
    const std::filesystem::path file = folder / "docupars.js";
    std::error_code error;
    // The folder is not created here. If it is missing, that is logged and the export goes on
    // without the file.
    if (!std::filesystem::is_directory(folder, error)) {
        errHandler().send(ErrHandler::Severity::Log,
                          "docupars.js: no folder " + platform::utf8ToWindows1252(folder.string()) + "\r\n");
        return;
    }
    std::optional<std::string> old;
    // If the file cannot be read, old stays empty and the variables start from their initial
    // values.
    if (platform::isReadableFile(file)) {
        old = platform::readFileBytes(file);
    }
    const SystemSettings& settings = systemSettings();
    const DocuParamValues values{modulWindowState().rootInfo, platform::windows1252ToUtf16(settings.versionText),
                                 platform::windows1252ToUtf16(settings.title)};
    std::string failure;
    // A failure goes to the log only; the function returns nothing, so the export carries on.
    if (!platform::writeFileAtomic(file, rewriteDocuParams(old, values), &failure)) {
        errHandler().send(ErrHandler::Severity::Log, "docupars.js: " + platform::utf8ToWindows1252(file.string()) +
                                                         " not written: " + failure + "\r\n");
    }
}
