#include "lumeno/run/RunModel.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/fields/VisDef.h"

void releaseRunModel() {
    // The global action keys point at the definitions' surfaces.
    actionKeyList().first.reset();
    RunModel& model = runModel();
    model.modulList.clear();
    model.targetList.clear();
    model.aboutBox = nullptr;
    model.vdmBox = nullptr;
    model.root.reset();
    model.settingsTable.first.reset();
    model.system.reset();
    // The model's display definitions point at its pictures.
    visDefList().releaseModelDefinitions();
    model.internalStateMachinePict = nullptr;
    model.internalActivityChartPict = nullptr;
    model.internalStateMachineBitmap = nullptr;
    model.internalActivityChartBitmap = nullptr;
    model.pictures.clear();
    modelImport().sourceNames.reset();
    EmbDisplays& displays = runEmbDisplays();
    displays.system = nullptr;
    displays.list.clear();
    runDefineList().clear();
}

RunModel& runModel() {
    return RunBinding<RunModel>::current();
}
