#pragma once

// The system pass of a controller target's export: the device header, the display and the
// pictures, the module tree's data, the IO image's layout, the preserve tables, the memory map
// memio.dok, the module system, the global key table and the global elements, in that order. The
// target's final step completes the files when its writer goes.

#include <cstdint>
#include <functional>
#include <string>

class CodeWriter;
class Modul;

// The areas of the IO image, as byte offsets.
struct IoLayout {
    int32_t digitalOutputs = 0;
    int32_t digitalInputs = 0;
    int32_t analog = 0;
};
// Digital outputs from `first`, the inputs after them, a bit each; the analog values, counters and
// timers after the inputs from the next even byte, as they are 16 bits wide.
IoLayout layoutIoImage(int32_t first, int32_t digitalOutputCount, int32_t digitalInputCount);
// The first byte of the next target of the simulation export: above the next thousand.
int32_t nextSimulationTargetStart(int32_t analogStart);

class SystemExport {
public:
    explicit SystemExport(CodeWriter& writer) : writer_(writer) {}

    // The pass for the system module `system` of the target. False when dev_def.h or memio.dok
    // could not be written: that was reported (-31 with the file's name) and ended the pass, and
    // what the pass had collected stays for the final step. False without a pass when a target
    // file did not open.
    bool exportSystem(Modul& system);

    // Writes the module tree's element tables and module data at their place in the pass; none
    // set leaves them out.
    std::function<void(Modul& system)> writeModuleTables;
    // In the simulation export, after the memory map: the modules that the module data left for
    // last, taken one at a time (null when none is left), and the writing of one's data. Unset,
    // none is written.
    std::function<Modul*()> nextSimulationTarget;
    std::function<void(Modul& target)> writeSimulationTarget;
    // For a target that is neither the root nor independent, the module "GloSysInfo" that the
    // target's module system points to: its element tables before the IO image is laid out, its
    // data (as system information) after the memory map. Unset, they are not written.
    std::function<void(Modul& sysInfo)> writeSystemInfoTables;
    std::function<void(Modul& sysInfo)> writeSystemInfoData;

    // memio.dok's text from what the export listed.
    std::string memioText(const std::string& project, const std::string& version) const;
    // dev_def.h's text: the banner and the first data-type definition's defines.
    static std::string devDefText();

private:
    // The module tree's element tables and module data; the module tables' generators provide
    // them. Runs after the IO image is laid out, which their IO rows take their places from.
    void writeElementTablesAndModuleData(Modul& system);
    // The module "GloSysInfo" of the root when `system` is neither the root nor independent.
    static Modul* systemInfoFor(Modul& system);
    void writeModulSystemDecl(Modul& system);
    void writeModulSystem(Modul& system);
    void writeGlobalKeyTable();
    void writeGlobalElements();

    CodeWriter& writer_;
    // Whether the module tree's data were written in this pass.
    bool moduleDataWritten_ = false;
};
