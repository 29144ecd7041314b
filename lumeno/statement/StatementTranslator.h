#pragma once

// The statement language of "ST" function groups, translated into C.

#include <cstdint>
#include <string>

class ErrHandler;

// Translates `code` into C text. Everything up to and including the last "@@@" (the place the
// code came from) passes unchanged in front. `indentLevel` is the level of the first statements;
// `braces` wraps the result as a function body. A text that does not parse is reported to
// `errors` under `context` with its line and yields no code.
std::string translateStatements(const std::string& code, const std::string& context, int16_t indentLevel,
                                bool braces, ErrHandler& errors);
