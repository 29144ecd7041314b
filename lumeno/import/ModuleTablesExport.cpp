#include "lumeno/import/ModuleTablesExport.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulTables.h"
#include "lumeno/run/RunModel.h"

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
}
