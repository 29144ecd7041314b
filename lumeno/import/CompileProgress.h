#pragma once

// What a run shows of the model import and the design compilation while they go on. The design
// compilation's progress window plugs in here; runs without a display write a progress line.

#include <cstdint>
#include <cstdio>
#include <string>

class Modul;

class CompileProgress {
public:
    virtual ~CompileProgress() = default;

    // The design compilation begins: its display comes up with the title.
    virtual void open(const std::string& title) = 0;
    // The run ends: the display goes away, and whatever work keeps it has stopped and returned
    // when this returns.
    virtual void close() = 0;
    // The step under way ("xml-Import ...", "Create System ..."), in 8-bit text.
    virtual void setProcessStep(const std::string& step) = 0;
    // The end of a design compilation: returns once the user confirmed it, at once when
    // `automaticEnd` is set. A display without a user to confirm returns at once.
    virtual void waitForContinue(bool automaticEnd) { (void)automaticEnd; }
    // The user cancelled the design compilation: the display stops whatever waits on it. The
    // caller ends the process.
    virtual void cancel() {}

    // The export targets: each one entered in the order of the target list, then the mask of
    // those that are exported and their count; the export moves on target by target, and the
    // compilation's end (or its stop after errors) shows the errors counted.
    virtual void addTarget(Modul*) {}
    virtual void setSelectionMask(int32_t) {}
    virtual void setTargets(int16_t) {}
    virtual void nextTarget() {}
    virtual void finish() {}
};

// One line per change on a console stream (standard error by default); nothing at all when it
// is made quiet, as a run without status window wants.
class ConsoleProgress : public CompileProgress {
public:
    explicit ConsoleProgress(bool quiet, std::FILE* out = stderr) : quiet_(quiet), out_(out) {}

    void open(const std::string& title) override;
    void close() override {}
    void setProcessStep(const std::string& step) override;

private:
    void writeLine(const std::string& text);

    bool quiet_;
    std::FILE* out_;
};
