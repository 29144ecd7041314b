#pragma once

// A small list of modules handed out one at a time: the modules that the tree build enters for the
// controller, the targets of the controller export.

#include <cstdint>
#include <vector>

class Modul;

class ModulList {
public:
    // Appends; null is ignored.
    void add(Modul* modul);
    // With 0 <= index < size() that module becomes current and is answered; any other index clears
    // the current module and answers null.
    Modul* select(int16_t index);
    // Takes the first module off the list, makes it current and answers it; null (and no current
    // module) on an empty list.
    Modul* popFirst();
    // Takes modules off the front until one whose position is enabled in the target mask of the
    // settings; that one becomes current and is answered. The positions count every module taken,
    // enabled or not, since the list was made.
    Modul* popNextEnabled();

    int size() const { return static_cast<int>(modules_.size()); }
    bool empty() const { return modules_.empty(); }
    Modul* getCurrent() const { return current_; }
    const std::vector<Modul*>& modules() const { return modules_; }
    void clear();

private:
    int16_t position_ = 0;
    std::vector<Modul*> modules_;
    Modul* current_ = nullptr;
};
