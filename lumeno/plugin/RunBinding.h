#pragma once

// How a subsystem reaches its part of the current run. The run owns the part and binds it while
// it lives; the subsystem's accessor asks for the bound part. So the state lives in the run, and
// nothing below the run has to know the run.

#include <atomic>
#include <stdexcept>

// `Tag` tells apart two parts of one type (texts, numbers).
template <typename Part, typename Tag = Part> class RunBinding {
public:
    // Makes `part` the current run's until this binding ends, which gives back the part bound
    // before (runs nest: a tool's or a test's run inside the library's own).
    explicit RunBinding(Part& part) : previous_(current_.exchange(&part)) {}
    ~RunBinding() { current_.store(previous_); }
    RunBinding(const RunBinding&) = delete;
    RunBinding& operator=(const RunBinding&) = delete;

    // The part of the current run. Throws std::logic_error when no run exists: state is never
    // made on the side.
    static Part& currentPart() {
        Part* part = current_.load();
        if (!part) {
            throw std::logic_error("no run of the plug-in library exists");
        }
        return *part;
    }
    static bool isBound() { return current_.load() != nullptr; }

private:
    // Worker threads reach the run through the accessors too; a run ends only after its threads.
    inline static std::atomic<Part*> current_{nullptr};
    Part* previous_;
};
