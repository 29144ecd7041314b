/*
 * Drives the output of one target's module tables through a single ModulTablePass, which the
 * constructor sets up and every method hands to the modules. After write, a caller takes modules
 * off the pass's deferred list with nextDeferred and gives them to writeDeferred until null comes
 * back.
 */
#include "lumeno/import/ModuleTablesExport.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/RunModel.h"

ModuleTablesExport::ModuleTablesExport(Factory& factory, CodeWriter& writer, Modul& start) : pass_(writer) {
    pass_.exportStart = &start;
    pass_.baseInstances = &runModel().baseInstances;
    pass_.simulationPhase = writer.isSimulationExport();
    // The factory is captured by reference, and the start module and the run's base instances are
    // held as pointers, so all three must outlive this object.
    pass_.makeBaseInstance = [&factory](ModulDef& base, Modul* outer) {
        const std::u16string info = base.getInfo();
        std::unique_ptr<Modul> instance =
            factory.createModulInstance(&base, "V_" + base.getName(), info, info, outer, 0);
        // A null instance from the factory is passed on as null.
        if (instance) {
            instance->smType = 0;
        }
        return instance;
    };
}

void ModuleTablesExport::write() {
    // The element tables of the whole tree below the start first: the structures refer to them.
    pass_.exportStart->writeElementTables(pass_);
    pass_.exportStart->writeModulStructs(pass_, 1);
}

Modul* ModuleTablesExport::nextDeferred() {
    if (pass_.deferred.empty()) {
        return nullptr;
    }
    // The pointer is copied before the erase removes its slot; modules leave in list order, first
    // in, first out.
    Modul* first = pass_.deferred.front();
    pass_.deferred.erase(pass_.deferred.begin());
    return first;
}

void ModuleTablesExport::writeDeferred(Modul& modul) {
    modul.writeModulStructs(pass_, 1);
}

void ModuleTablesExport::writeSystemInfoTables(Modul& sysInfo) {
    sysInfo.writeElementTables(pass_);
}

void ModuleTablesExport::writeSystemInfoData(Modul& sysInfo) {
    constexpr int16_t systemInformation = 2;
    sysInfo.writeModulStructs(pass_, systemInformation);
}
