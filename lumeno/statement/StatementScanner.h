#pragma once

// The scanner of the statement language: cuts one text into tokens, longest match first, and
// counts the line feeds it reads for the line numbers of error messages.

#include <cstddef>
#include <string>
#include <string_view>

class StatementScanner {
public:
    struct Token {
        int code = 0; // the parser's token code; 0 at the end of the text
        std::string text;
    };

    StatementScanner() = default;
    ~StatementScanner();
    StatementScanner(const StatementScanner&) = delete;
    StatementScanner& operator=(const StatementScanner&) = delete;

    // Starts the scanner on a copy of `text`, line count 0. A scanner that could not be made
    // delivers the end of the text at once and says so in failed().
    void scanString(std::string_view text);
    Token nextToken();
    // The line feeds read so far, comments and skipped text included.
    std::size_t lineCount() const { return lines_; }
    // Set when memory ran out while the scanner was made or ran.
    bool failed() const { return failed_; }

private:
    void* scanner_ = nullptr;
    std::size_t lines_ = 0;
    bool failed_ = false;
};

// The name of a token code in messages ("$end", "SEMILICON", "VARIABLE" …).
std::string_view tokenName(int code);
