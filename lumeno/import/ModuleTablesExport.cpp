#include "lumeno/import/ModuleTablesExport.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulTables.h"
#include "lumeno/run/RunModel.h"

namespace {

// The independent modules that the simulation export put aside, in the order they came; one of
// them may put aside its own independent sub-modules, which then follow.
void writeDeferredModules(ModulTablePass& pass) {
    for (std::size_t i = 0; i < pass.deferred.size(); ++i) {
        pass.deferred[i]->writeModulStructs(pass, 1);
    }
    pass.deferred.clear();
}

} // namespace

void exportModuleTables(Factory& factory) {
    CodeWriter* writer = codeWriter();
    Modul* root = runModel().root.get();
    if (!writer || !root) {
        return;
    }
    ModulTablePass pass(*writer);
    pass.exportStart = root;
    pass.baseInstances = &runModel().baseInstances;
    pass.makeBaseInstance = [&factory](ModulDef& base, Modul* outer) {
        const std::u16string info = base.getInfo();
        std::unique_ptr<Modul> instance =
            factory.createModulInstance(&base, "V_" + base.getName(), info, info, outer, 0);
        if (instance) {
            instance->smType = 0;
        }
        return instance;
    };
    // The root has no following siblings; a target below it would also take its own.
    root->writeElementTables(pass);
    root->writeModulStructs(pass, 1);
    writeDeferredModules(pass);
}
