#pragma once

// The statement language of "ST" function groups, translated into C.

#include <cstdint>
#include <string>
#include <string_view>

class ErrHandler;

// Translates `code` into C text. Everything up to and including the last "@@@" (the place the
// code came from) passes unchanged in front. `indentLevel` is the level of the first statements;
// `braces` wraps the result as a function body. A text that does not parse is reported to
// `errors` under `context` with its line and yields no code.
std::string translateStatements(const std::string& code, const std::string& context, int16_t indentLevel, bool braces,
                                ErrHandler& errors);

struct CTranslation {
    bool ok = false;
    // The C text of the statements, or the message of the failure with its line.
    std::string text;
};

// The C text of the statements of `text`, each top-level statement at `indentLevel` and followed
// by an empty line.
CTranslation translateToC(std::string_view text, int16_t indentLevel);
