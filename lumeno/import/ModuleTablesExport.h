#pragma once

// The module C tables of the controller export's target, written through the run's code writer.

#include "lumeno/model/ModulTables.h"

class CodeWriter;
class Factory;
class Modul;

// One target's module tables. In the simulation export the independent modules of SmType 10 are
// left for last and written one by one after the rest.
class ModuleTablesExport {
public:
    // The tables of the tree below `start`, the target's module (the root for the simulation
    // export).
    ModuleTablesExport(Factory& factory, CodeWriter& writer, Modul& start);

    // The element tables of the tree, then its structures and descriptors.
    void write();
    // The next module left for last, taken off the list; null when none is left.
    Modul* nextDeferred();
    // The structures and descriptors of a module left for last.
    void writeDeferred(Modul& modul);
    // The element tables and, as system information, the data of the root's "GloSysInfo" for a
    // target that points to it.
    void writeSystemInfoTables(Modul& sysInfo);
    void writeSystemInfoData(Modul& sysInfo);

private:
    ModulTablePass pass_;
};
