// The parts of the run's model are complete only up here, above every layer they come from; the
// slot itself (lumeno/run/RunModel.h) stays below them all.

#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ITable.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/shapes/VisPict.h"

RunModel::RunModel()
    : modulList(std::make_unique<ModulList>()), targetList(std::make_unique<ModulList>()),
      settingsTable(std::make_unique<SettingsTable>()), pictures(std::make_unique<VisPictList>()) {}

RunModel::~RunModel() = default;

void releaseRunModel() {
    // The global action keys point at the definitions' surfaces.
    actionKeyList().first.reset();
    RunModel& model = runModel();
    model.modulList->clear();
    model.targetList->clear();
    model.aboutBox = nullptr;
    model.vdmBox = nullptr;
    model.baseInstances.clear();
    model.root.reset();
    model.settingsTable->first.reset();
    model.system.reset();
    // The model's display definitions point at its pictures.
    visDefList().releaseModelDefinitions();
    model.internalStateMachinePict = nullptr;
    model.internalActivityChartPict = nullptr;
    model.internalStateMachineBitmap = nullptr;
    model.internalActivityChartBitmap = nullptr;
    model.pictures->clear();
    modelImport().sourceNames.reset();
    EmbDisplays& displays = runEmbDisplays();
    displays.system = nullptr;
    displays.list.clear();
    displays.displays.clear();
    runDefineList().clear();
}
