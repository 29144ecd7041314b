#pragma once

// Cuts the code of module.c into numbered files (module1.c, module2.c ...) for target compilers
// that take only so many lines in one source. A module's code is never cut: a piece passes the
// line limit only when one module's code alone does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ModuleSplitter {
public:
    // `head` starts every piece after the first, which starts with module.c's own head.
    ModuleSplitter(int32_t lineLimit, std::string head);

    void addCode(int32_t lines, const std::string& code);
    // Ends the code of one module: it joins the current piece, or a new one when the current piece
    // already holds lines and would reach the limit with it.
    void closeModul();
    // Closes the module in hand and the current piece: every piece, in order.
    const std::vector<std::string>& finishPieces();
    void reset();

    const std::vector<std::string>& pieces() const { return pieces_; }
    // Where the code of each piece after the first starts in the code added, rising.
    const std::vector<std::size_t>& codeStarts() const { return codeStarts_; }
    int32_t lineLimit() const { return lineLimit_; }
    const std::string& head() const { return head_; }

private:
    void finishPiece();

    int32_t lineLimit_;
    std::string head_;
    int32_t headLines_;
    std::vector<std::string> pieces_;
    std::string piece_;
    int32_t pieceLines_ = 0;
    std::string modulCode_;
    int32_t modulLines_ = 0;
    std::size_t codeInPieces_ = 0;
    std::vector<std::size_t> codeStarts_;
};

// The number of "\n" in the text plus 1.
int32_t countLines(std::string_view text);
// The number of "\n" in the text.
int32_t countLineBreaks(std::string_view text);
