/*
 * Keeps the progress of an export run and shows it in two ways: as text lines on out_ and, if
 * there is a display, as a picture of coloured texts with two buttons. The targets have to be
 * added before setTargets, which lists them and lays out the window; nextTarget then advances the
 * run, finish closes the account and waitForContinue holds the window open. Which targets count is
 * decided by the selection mask, and the stop flag links the buttons to the wait.
 */
#include "lumeno/import/CStatusWindow.h"

#include "fundel/Fundel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr platform::Color black = platform::rgb(0, 0, 0);
// The step and the states stand apart from the black labels, in a colour that the button face
// leaves readable.
constexpr platform::Color stepColour = platform::rgb(0, 0, 0x80);
constexpr platform::Color grey = platform::rgb(0x80, 0x80, 0x80);
constexpr platform::Color green = platform::rgb(0, 0xFF, 0);
constexpr platform::Color red = platform::rgb(0xFF, 0, 0);
constexpr platform::Color buttonFace = platform::rgb(0xF0, 0xF0, 0xF0);

int errorCount() {
    return errHandler().getErrorCount();
}

constexpr int16_t stopSet = 1;

} // namespace

CStatusWindow::CStatusWindow(std::unique_ptr<Display> display, ProcessEnd end)
    : out_(nullptr), display_(std::move(display)), end_(std::move(end)) {
    // An empty `end` selects the default. std::_Exit runs no destructors and no exit handlers, so
    // the file has to be closed explicitly before it.
    if (!end_) {
        end_ = [](int code) {
            FDCloseQuellanFile();
            std::_Exit(code);
        };
    }
    // Made disabled, the default button of the window; Continue is offered at the end.
    continue_.rect = {30, buttonRow_, 30 + 90, buttonRow_ + 30};
    continue_.enabled = false;
    cancel_.rect = {140, buttonRow_, 140 + 90, buttonRow_ + 30};
}

CStatusWindow::~CStatusWindow() {
    // Harmless after an explicit close, because close drops the display and a second call finds
    // none.
    close();
}

void CStatusWindow::open(const std::string& title) {
    writeLine(title);
    if (display_) {
        display_->open(title);
    }
}

void CStatusWindow::close() {
    if (display_) {
        display_->close();
        display_.reset();
    }
}

void CStatusWindow::update() {
    if (display_) {
        display_->update();
    }
}

void CStatusWindow::setProcessStep(const std::string& step) {
    // At most 99 characters are kept, and the written line shows the shortened text too.
    stepText_ = step.substr(0, std::min<std::size_t>(step.size(), 99));
    cancel_.rect = {140, buttonRow_, 140 + 90, buttonRow_ + 30};
    cancel_.visible = true;
    writeLine("Process: " + stepText_);
    update();
}

void CStatusWindow::addTarget(Modul* modul) {
    if (!modul) {
        return;
    }
    targets_.push_back(modul);
    // The length is limited to 32767 before the cast, as a longer one would not fit the 16 bits.
    // The width only grows and is the basis of the columns and of the window size.
    nameWidth_ = std::max(nameWidth_, static_cast<int16_t>(std::min<std::size_t>(modul->getCName().size(), 32767)));
}

void CStatusWindow::setTargets(int16_t count) {
    targetCount_ = count;
    // Three targets put the buttons at 200 and, through resize, make the window 280 high. The row
    // must be set before the button rectangles below are derived from it.
    buttonRow_ = static_cast<int16_t>(count * 20 + 140);
    resize();
    continue_.rect = {30, buttonRow_, 30 + 90, buttonRow_ + 30};
    cancel_.rect = {140, buttonRow_, 140 + 90, buttonRow_ + 30};
    cancel_.visible = true;
    for (int i = 0; i < static_cast<int>(targets_.size()) && i < count; ++i) {
        const bool selected = isSelected(i);
        Modul& target = *targets_[static_cast<std::size_t>(i)];
        // A target without a folder of its own gets no blank for it: a reader of the line must
        // not have to strip one.
        std::string line = "Target: " + target.getCName();
        if (!target.ctrDir.empty()) {
            line += " " + target.ctrDir;
        }
        writeLine(selected ? line : line + " (not exported)");
    }
    update();
}

void CStatusWindow::nextTarget() {
    stepText_ = "Export ...";
    // The target just finished is two behind the new count: at 1 there is none yet, at 2 it is
    // number 0 of the exported ones.
    ++currentTarget_;
    // The compilation moves on over the exported targets only: the one it finished is the
    // n-th of those the mask selects, whatever the targets it skipped.
    if (const std::optional<int> done = exportedTarget(currentTarget_ - 2)) {
        writeLine(platform::formatC("Target %s: %s", targets_[static_cast<std::size_t>(*done)]->getCName().c_str(),
                                    stateOf(*done).c_str()));
    }
    writeLine("Process: " + stepText_);
    update();
}

void CStatusWindow::finish() {
    cancel_.enabled = false;
    cancel_.visible = false;
    resize();
    stepText_ = "Finish ...";
    // With `final` set, a run without errors gets the text `no Errors`; this must happen before
    // errorText_ is written below.
    refreshErrorText(true);
    currentTarget_ = finished;
    writeLine("Process: " + stepText_);
    writeLine(errorText_);
    update();
}

void CStatusWindow::waitForContinue(bool automaticEnd) {
    if (automaticEnd) {
        return;
    }
    continue_.rect = {30, buttonRow_, 30 + 90, buttonRow_ + 30};
    continue_.visible = true;
    continue_.enabled = true;
    cancel_.enabled = false;
    cancel_.visible = false;
    stepText_ = "Press Button ...";
    if (!display_) {
        // Nobody can press it here: the wait ends as Continue would end it.
        stopFlag_ = stopSet;
        return;
    }
    // An earlier confirm, cancel or close request may have left the flag set, so it is cleared
    // before the wait begins.
    stopFlag_ = 0;
    display_->update();
    display_->waitForStop();
}

void CStatusWindow::cancel() {
    stopFlag_ = stopSet;
    // Only asks for the end and returns; cancelByUser goes further and ends the process through
    // end_.
    requestQuit(1);
}

void CStatusWindow::confirm() {
    stopFlag_ = stopSet;
}

bool CStatusWindow::closeRequested() {
    // Answers true once: the first request sets the flag, and later ones get false, as do those
    // after confirm or cancel. waitForContinue clears the flag, after which a request counts
    // again.
    if (stopFlag_ == stopSet) {
        return false;
    }
    stopFlag_ = stopSet;
    return true;
}

void CStatusWindow::cancelByUser() {
    cancel();
    end_(1);
}

void CStatusWindow::resize() {
    // Counts 10 units per character of the longest name: 25 characters give a width of 410, with
    // the folder column at 280 and the state column at 330. Up to 20 characters the width stays at
    // 300.
    size_.cx = nameWidth_ <= 20 ? 300 : nameWidth_ * 10 + 160;
    size_.cy = targetCount_ * 20 + 220;
}

void CStatusWindow::refreshErrorText(bool final) {
    // A count of zero without `final` leaves errorText_ as it was.
    const int count = errorCount();
    if (count == 1) {
        errorText_ = platform::formatC("%d Error", count);
    } else if (count > 1) {
        errorText_ = platform::formatC("%d Errors", count);
    } else if (final) {
        errorText_ = "no Errors";
    }
}

bool CStatusWindow::isSelected(int i) const {
    // The shift binds before the `&`. A mask of 5 selects targets 0 and 2 but not 1.
    return (selectionMask_ >> (i % 32) & 1U) != 0;
}

std::optional<int> CStatusWindow::exportedTarget(int n) const {
    if (n < 0) {
        return std::nullopt;
    }
    for (int i = 0; i < static_cast<int>(targets_.size()); ++i) {
        // n is counted down at selected targets only, because `&&` stops before the decrement for
        // the others. With targets 0 and 2 selected, n = 1 returns 2.
        if (isSelected(i) && n-- == 0) {
            return i;
        }
    }
    return std::nullopt;
}

std::string CStatusWindow::stateOf(int i) const {
    // How many exported targets come before this one: the export reached it after as many.
    int before = 0;
    for (int k = 0; k < i; ++k) {
        before += isSelected(k) ? 1 : 0;
    }
    // With targets 0 and 2 selected, target 2 has one before it and is done once currentTarget_
    // reaches 3. The error count is that of the whole run, so a later error also turns earlier
    // targets from `ok` to `passed`.
    if (before < currentTarget_ - 1) {
        return errorCount() == 0 ? "ok" : "passed";
    }
    return "...";
}

std::vector<CStatusWindow::Text> CStatusWindow::picture() {
    std::vector<Text> texts;
    texts.push_back({30, 30, black, "Process:"});
    texts.push_back({100, 30, stepColour, stepText_});
    const int32_t stateColumn = nameWidth_ * 10 + 80;
    // The list appears from two targets on; a single one is shown as `Project` without a state.
    // With three targets the rows lie at 60, 80 and 100, Simulation at 140, the error text at 170
    // and the buttons at 200.
    if (targetCount_ >= 2) {
        for (int i = 0; i < targetCount_ && i < static_cast<int>(targets_.size()); ++i) {
            const int32_t y = 60 + 20 * i;
            const bool selected = isSelected(i);
            Modul* target = targets_[static_cast<std::size_t>(i)];
            texts.push_back({30, y, selected ? black : grey, target->getCName()});
            texts.push_back({nameWidth_ * 10 + 30, y, selected ? black : grey, target->ctrDir});
            if (selected) {
                texts.push_back({stateColumn, y, stepColour, stateOf(i)});
            }
        }
        const int32_t y = 60 + 20 * targetCount_ + 20;
        texts.push_back({30, y, black, "Simulation"});
        if (targetCount_ < currentTarget_ - 1) {
            texts.push_back({stateColumn, y, stepColour, errorCount() == 0 ? "ok" : "passed"});
        }
    }
    if (targetCount_ == 1) {
        texts.push_back({30, 60, black, "Project"});
    }
    refreshErrorText(false);
    texts.push_back({30, buttonRow_ - 30, errorCount() == 0 ? green : red, errorText_});
    return texts;
}

void CStatusWindow::paint(platform::Dc& dc) {
    dc.setBkColor(buttonFace);
    for (const Text& text : picture()) {
        dc.setTextColor(text.color);
        dc.textOut(text.x, text.y, std::string_view(text.text));
    }
}

void CStatusWindow::writeLine(const std::string& text) {
    if (!out_ || text.empty()) {
        return;
    }
    // The texts are in the Windows-1252 code page and go out as UTF-8. The flush after each line
    // lets a reader follow the run, and keeps the line from being lost when the process ends
    // through std::_Exit.
    const std::string line = platform::windows1252ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}
