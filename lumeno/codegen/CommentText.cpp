#include "lumeno/codegen/CommentText.h"

namespace {

// The bytes that Windows-1252 assigns no character: a compiler that reads the file in that code
// page refuses them, in a comment as well.
constexpr std::string_view unassigned = "\x81\x8D\x8F\x90\x9D";

// The characters that, behind "??", make a trigraph; with "/" it is a backslash.
constexpr std::string_view trigraphEnds = "=/'()!<>-";

bool endsWith(const std::string& out, std::string_view tail) {
    return out.size() >= tail.size() && std::string_view(out).substr(out.size() - tail.size()) == tail;
}

// A backslash as the last visible character of a line would join the next line to it.
void closeLine(std::string& out) {
    const std::size_t last = out.find_last_not_of(" \t");
    if (last != std::string::npos && out[last] == '\\') {
        out += '.';
    }
}

void append(std::string& out, char c) {
    const char previous = out.empty() ? '\0' : out.back();
    const bool joins = (previous == '*' && c == '/') || (previous == '/' && c == '*') ||
                       (c == '@' && endsWith(out, "@@")) ||
                       (trigraphEnds.find(c) != std::string_view::npos && endsWith(out, "??")) ||
                       (previous == '#' && (c == 'i' || c == 'e'));
    if (joins) {
        out += ' ';
    }
    out += c;
}

std::string commentText(std::string_view text, const std::string_view* lineStart) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            if (lineStart) {
                closeLine(out);
                out += "\r\n";
                out += *lineStart;
            } else {
                out += ' ';
            }
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            out += ' ';
        } else if (unassigned.find(c) != std::string_view::npos) {
            out += '?';
        } else {
            append(out, c);
        }
    }
    closeLine(out);
    return out;
}

} // namespace

std::string commentLineText(std::string_view text) {
    return commentText(text, nullptr);
}

std::string commentBlockText(std::string_view text, std::string_view lineStart) {
    return commentText(text, &lineStart);
}
