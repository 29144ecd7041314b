#pragma once

// What the parser of the statement language shares with its translator: the state of one
// translation, which lives for one call and is never shared between calls.

#include "lumeno/statement/Expression.h"
#include "lumeno/statement/StatementScanner.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct StatementTranslation {
    StatementTranslation(std::string_view text, int16_t indentLevel) : indentLevel(indentLevel) {
        scanner.scanString(text);
    }

    StatementScanner scanner;
    int16_t indentLevel = 0;
    // The top-level statements in source order.
    ExpressionList statements;
    // The message of a failed parse, with its line.
    std::optional<std::string> error;
    // Case labels made from ranges so far: a range such as 0..2000000000 would otherwise fill the
    // memory with labels.
    std::size_t rangeLabels = 0;
};

// The most case labels that the ranges of one translation may make.
inline constexpr std::size_t maxRangeLabels = 65536;

// Parses the translation's text into its statements: 0 done, 1 a syntax error, 2 out of memory
// (the parser's stack limit or the scanner's memory). A failure leaves its message in `error`.
int parseStatements(StatementTranslation& translation);

// Keeps `message` with the line reached as the translation's error.
void reportParseError(StatementTranslation& translation, const std::string& message);
