#pragma once

// Texts of the model (info texts, descriptions) as they stand in comments of the generated C. A
// model may hold any character, yet in a comment a text must neither end it ("*/"), open another
// ("/*", which gcc -Wall reports), nor end its line early (a line break, a backslash or "??/"
// before the line's end, which continue a "//" comment into the code below). Nor may it hold what
// the compilation reads in module.c as its own: the label mark, the source marks "@@@" and the
// "#if" and "#endif" that the reference translation looks back for. What would be read so is
// parted by a blank, control characters become blanks, and the five bytes that Windows-1252 leaves
// unassigned (which a compiler reading the file in that code page refuses) become "?"; every other
// byte stays as it is.

#include <string>
#include <string_view>

// For a "//" comment or a comment of one line: line breaks become blanks.
std::string commentLineText(std::string_view text);
// For a "/* */" comment of several lines: each line break (CR LF, CR or LF) is written as CR LF
// followed by `lineStart`.
std::string commentBlockText(std::string_view text, std::string_view lineStart);
