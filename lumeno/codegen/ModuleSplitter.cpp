/*
 * Gathers one module's code in modulCode_ and moves it whole into piece_, so that a cut falls only
 * between modules. addCode may run many times before closeModul decides where the code goes;
 * finishPieces then ends the run, and reset() prepares the next. Line counts come from the caller,
 * not from the text.
 */
#include "lumeno/codegen/ModuleSplitter.h"

#include <algorithm>

int32_t countLineBreaks(std::string_view text) {
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
}

int32_t countLines(std::string_view text) {
    return countLineBreaks(text) + 1;
}

// headLines_ counts the member head_, since the parameter has been moved from by then; this relies
// on head_ being declared first.
ModuleSplitter::ModuleSplitter(int32_t lineLimit, std::string head)
    : lineLimit_(lineLimit), head_(std::move(head)), headLines_(countLineBreaks(head_)) {}

void ModuleSplitter::addCode(int32_t lines, const std::string& code) {
    modulLines_ += lines;
    modulCode_ += code;
}

void ModuleSplitter::finishPiece() {
    pieces_.push_back(std::move(piece_));
    // A moved-from string has no specified content, so it is emptied explicitly.
    piece_.clear();
}

void ModuleSplitter::closeModul() {
    // Reaching the limit already cuts: with limit 100 and 60 lines held, a module of 40 starts a
    // new piece and one of 39 joins. An empty piece is never closed here, and the 64-bit sum
    // cannot overflow.
    if (pieceLines_ > 0 && static_cast<int64_t>(pieceLines_) + modulLines_ >= lineLimit_) {
        finishPiece();
        piece_ = head_;
        pieceLines_ = headLines_;
        // Taken before this module's size is added, and heads are not counted, so it is an offset
        // into the added code alone.
        codeStarts_.push_back(codeInPieces_);
    }
    codeInPieces_ += modulCode_.size();
    piece_ += modulCode_;
    pieceLines_ += modulLines_;
    modulCode_.clear();
    modulLines_ = 0;
}

const std::vector<std::string>& ModuleSplitter::finishPieces() {
    closeModul();
    // Adds a piece even when it is empty, so a run calls this once.
    finishPiece();
    pieceLines_ = 0;
    return pieces_;
}

void ModuleSplitter::reset() {
    pieces_.clear();
    codeInPieces_ = 0;
    codeStarts_.clear();
    piece_.clear();
    pieceLines_ = 0;
    modulCode_.clear();
    modulLines_ = 0;
}
