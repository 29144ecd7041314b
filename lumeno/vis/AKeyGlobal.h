#pragma once

// The action keys that work on every surface of a run. The model check adds an entry for each
// surface whose number lies in the range of global keys; the newest entry is the list's first.

#include <cstdint>
#include <memory>

class ModulDef;
class Surface;

struct AKeyGlobal {
    AKeyGlobal() = default;
    // Frees the entries after it too, one after another rather than nested.
    ~AKeyGlobal();
    AKeyGlobal(const AKeyGlobal&) = delete;
    AKeyGlobal& operator=(const AKeyGlobal&) = delete;

    Surface* surface = nullptr;
    ModulDef* modulDef = nullptr;
    int16_t flag = 1;
    std::unique_ptr<AKeyGlobal> next;
};

// The run's list of global action keys.
struct ActionKeyList {
    // Puts the entry in front of the list and answers it.
    AKeyGlobal* pushFront(std::unique_ptr<AKeyGlobal> entry);

    std::unique_ptr<AKeyGlobal> first;
};
// The current run's.
ActionKeyList& actionKeyList();
