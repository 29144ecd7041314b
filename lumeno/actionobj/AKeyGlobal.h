#pragma once

// The action keys that work on every surface of a run: one entry for each AKEYGLOBAL key read from
// the model, and one for each surface whose number lies in the range of global keys; the newest
// entry is the list's first. The controller finds them through the table that emitTable writes.

#include "lumeno/surface/Surface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CodeWriter;
class ModulDef;
class VisActionIcon;

struct AKeyGlobal {
    AKeyGlobal() = default;
    // Frees the entries after it too, one after another rather than nested.
    ~AKeyGlobal();
    AKeyGlobal(const AKeyGlobal&) = delete;
    AKeyGlobal& operator=(const AKeyGlobal&) = delete;

    // Whether a definition's instances share one code; their rows cannot name an instance.
    using SharesCode = std::function<bool(const ModulDef&)>;
    // Writes one table row for each entry from this one on whose definition has an instance and
    // which has a surface; an entry whose definition shares its code is passed over. Answers the
    // rows written. With `writtenOnly` a row names the first instance that the export's module
    // tables wrote, and a definition without one in the export's tree has no row.
    int32_t emitTable(CodeWriter* writer, const SharesCode& sharesCode = {}, bool writtenOnly = false) const;

    Surface* surface = nullptr;
    ModulDef* modulDef = nullptr;
    // The key object of an AKEYGLOBAL entry; null for a surface's own entry.
    VisActionIcon* actionObject = nullptr;
    int32_t flag = 1;
    std::unique_ptr<AKeyGlobal> next;
};

// The run's list of global action keys.
struct ActionKeyList : GlobalKeySink {
    // Puts the entry in front of the list and answers it.
    AKeyGlobal* pushFront(std::unique_ptr<AKeyGlobal> entry);

    void addGlobalKeySurface(Surface* surface, ModulDef* def) override;
    void setCheckedSurface(Surface* surface, ModulDef* def) override;

    // Gives the entry of the key object the definition and surface under check.
    void bind(const VisActionIcon* icon);
    // The first entry of `source` names `copy` instead; a copy whose first action calls a global
    // surface (a decimal number from 5000 on, nothing after it) gets flag 0.
    void replaceObject(const VisActionIcon* source, VisActionIcon* copy, const std::string& callText);

    std::unique_ptr<AKeyGlobal> first;
    // What the surface check is going through while it checks a surface's objects.
    Surface* checkedSurface = nullptr;
    ModulDef* checkedDef = nullptr;
};
// The current run's.
ActionKeyList& actionKeyList();
