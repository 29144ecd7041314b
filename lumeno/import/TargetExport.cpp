// The design compilation after the module tree: an export per controller target, the simulation
// export, the closing steps and the project's copy batches. The program's controller export and
// lumeno-dump --compile both end here.

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ModuleTablesExport.h"
#include "lumeno/import/StructListWriter.h"
#include "lumeno/import/SystemExport.h"
#include "lumeno/model/ModelCodeTree.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/model/UseCases.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisPict.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int messageCopyBatch = 119;
constexpr int16_t littleEndian = 1;
constexpr int16_t bigEndian = 2;
constexpr int16_t closingBatch = 1;
// After the target exports every batch gets "Ctr" as its argument.
constexpr int16_t batchesAfterTargets = -2;

// A step that failed was reported where it failed; the run must not go on as if it had not.
bool runEnded() {
    return requestedQuitCode().has_value();
}

// The controller project's precompiled header: only the banner, the project's build brings its
// own content.
bool writeStdafx() {
    ExportFile* file = newExportFile("stdafx.h");
    writeFileBanner(file);
    if (!deleteExportFile(file)) {
        reportUnwrittenFile("stdafx.h");
        return false;
    }
    return true;
}

} // namespace

bool Factory::needsSeparateTarget() const {
    const SystemSettings& settings = systemSettings();
    return runModel().targetList->size() > 1 || !settings.rootSecondCtrID.empty() || settings.indexKinds != 0 ||
           settings.byteOrder == bigEndian;
}

void Factory::openCodeWriter(Modul* start) {
    CodeWriterSlot& slot = codeWriterSlot();
    auto tree = std::make_unique<ModelCodeTree>();
    tree->target = start;
    slot.writer = std::make_unique<CodeWriter>();
    tree->writer = slot.writer.get();
    slot.tree = std::move(tree);
    slot.writer->openTargetFiles(slot.tree.get());
}

bool Factory::exportFrom(Modul& start) {
    CodeWriter* writer = codeWriter();
    if (!writer || runEnded()) {
        return false;
    }
    CodeWriterSlot& slot = codeWriterSlot();
    if (auto* tree = dynamic_cast<ModelCodeTree*>(slot.tree.get())) {
        tree->target = &start;
    }
    // The system pass ends with -31 when dev_def.h or memio.dok could not be written. The module
    // tables come at their place in that pass when asked for (see writesModuleTables).
    SystemExport system(*writer);
    std::optional<ModuleTablesExport> tables;
    if (writesModuleTables) {
        tables.emplace(*this, *writer, start);
        system.writeModuleTables = [&tables](Modul&) { tables->write(); };
        system.nextSimulationTarget = [&tables] { return tables->nextDeferred(); };
        system.writeSimulationTarget = [&tables](Modul& target) { tables->writeDeferred(target); };
        system.writeSystemInfoTables = [&tables](Modul& sysInfo) { tables->writeSystemInfoTables(sysInfo); };
        system.writeSystemInfoData = [&tables](Modul& sysInfo) { tables->writeSystemInfoData(sysInfo); };
    }
    return system.exportSystem(start) && !runEnded();
}

bool Factory::exportTarget(Modul& target, bool elementIndices) {
    const bool exported = exportFrom(target);
    // The statistics name the targets in the order they were exported.
    codeWriterSlot().statistics.closeModul(target.getCName());
    // A target whose export failed is not completed: its files would be skeletons.
    if (!exported) {
        abandonCodeWriter();
        return false;
    }
    // The element-index tables belong to the first target, whose rows its export collected.
    if (elementIndices && !closeIndexTables()) {
        abandonCodeWriter();
        return false;
    }
    // The communication distribution of the target's tree goes with the target's files while its
    // writer still holds them; ending the writer then completes the target.
    if (!writeComDistribution(target) || runEnded()) {
        abandonCodeWriter();
        return false;
    }
    return endCodeWriter() && !runEnded();
}

void Factory::finishTarget() {
    runCopyBatch(0);
    if (ModulDef* definitions = modulDefList()) {
        definitions->clearFunctionMarks();
    }
    resetForNextTarget();
}

void Factory::resetForNextTarget() {
    RunModel& model = runModel();
    codeWriterSlot().listings = {};
    if (ModulDef* definitions = modulDefList()) {
        definitions->resetForRun();
    }
    if (model.root) {
        model.root->resetForRun();
    }
    for (const std::unique_ptr<Modul>& instance : model.baseInstances) {
        instance->resetForRun();
    }
    systemSettings().resetForRun();
    if (model.pictures) {
        model.pictures->resetBinDataOffsets();
    }
    modelRoots().resetForRun();
    // The writer of the next target starts with empty texts, pools, splitter and protocol entries.
    FDaddToLogFile("\r\n\r\n");
}

int Factory::exportTargets() {
    RunModel& model = runModel();
    // A compilation that stops early keeps no files of the export it was in and ends as a complete
    // one does, on the count of its errors.
    const auto failed = [this] {
        abandonCodeWriter();
        finishProgress();
        return exportStopped;
    };
    if (!model.root || !codeWriter()) {
        return 0;
    }
    if (runEnded()) {
        return failed();
    }
    Modul& root = *model.root;
    SystemSettings& settings = systemSettings();
    for (Modul* target : model.targetList->modules()) {
        progress_->addTarget(target);
    }
    progress_->setSelectionMask(settings.targetMask);
    progress_->setTargets(static_cast<int16_t>(model.targetList->size()));

    // A single target without a second controller id, index kinds or big-endian order has no
    // export of its own: the simulation export's files are its files.
    Modul* const first = needsSeparateTarget() ? model.targetList->popNextEnabled() : nullptr;
    currentTarget = first;
    if (first) {
        progress_->nextTarget();
        const bool elementIndices = settings.elementIndexMode >= 0;
        // The element-index export comes before the target's export, and its tables are
        // completed after it.
        if (elementIndices) {
            export_QLI();
            currentTarget = first;
        }
        if (!exportTarget(*first, elementIndices)) {
            return failed();
        }
        // The list after the first target, whose final step gave its head record; the
        // simulation export writes it again with every target's record.
        if (!writeStructList(root)) {
            return failed();
        }
    }
    if (model.system) {
        model.system->exported = 1;
    }
    if (!writeStdafx()) {
        return failed();
    }
    if (first) {
        // A model error would repeat in every further target and in the simulation: the
        // compilation stops, and its copy batch gets no files of a target that counted one.
        if (!commitTargetFiles()) {
            return failed();
        }
        finishTarget();
        while (Modul* target = model.targetList->popNextEnabled()) {
            progress_->nextTarget();
            openCodeWriter(target);
            currentTarget = target;
            if (!exportTarget(*target, false) || !commitTargetFiles()) {
                return failed();
            }
            finishTarget();
        }
    }
    printLaufzeit("alle targetknoten exportiert");
    progress_->setProcessStep("Export Sim...");

    // The simulation export: the whole tree once more, in the PC's byte order, with the
    // statistics and the independent modules of SmType 10 written last.
    batchCount = batchesAfterTargets;
    root.normalizeSmTypes();
    settings.byteOrder = littleEndian;
    if (first) {
        openCodeWriter(&root);
    }
    CodeWriter* writer = codeWriter();
    if (!writer) {
        return failed();
    }
    writer->setSimulationExport(true);
    writer->setStatisticsWritten(true);
    codeWriterSlot().structLstTargets.markSeparatorDue();
    currentTarget = &root;
    if (!exportFrom(root)) {
        return failed();
    }
    printLaufzeit("sim-exp durchlauf durch die modulstruktur beendet");
    // The model's XML and the distribution of the whole tree join the simulation's files while its
    // writer still holds them, as after each target.
    if (!compileSteps.exportModelXml) {
        errHandler().send(ErrHandler::Severity::Log, "xml-export: in diesem Lauf nicht vorhanden\r\n");
    } else if (!compileSteps.exportModelXml()) {
        return failed();
    }
    if (!writeComDistribution(root) || runEnded()) {
        return failed();
    }
    printLaufzeit("comtab-export durchgelaufen");
    if (!endCodeWriter() || runEnded()) {
        return failed();
    }
    printLaufzeit("simulationsexport durchgelaufen");
    if (!writeStructList(root)) {
        return failed();
    }
    printLaufzeit("export der struct.lst");
    // The planning's listing goes with the compilation's files, only once they were written.
    writeUseCaseListing(modelRoots().useCaseDiagrams);
    if (!commitTargetFiles()) {
        return failed();
    }
    compiled_ = true;
    progress_->setProcessStep("copy Files...");
    runCopyBatch(closingBatch);
    progress_->nextTarget();
    finishProgress();
    printLaufzeit("alles exportiert");
    return 0;
}

bool Factory::commitTargetFiles() {
    const bool failed = runEnded() || errHandler().getErrorCount() > 0;
    if (!outputHold_) {
        return !failed;
    }
    if (failed) {
        outputHold_->discard();
        return false;
    }
    std::string unwritten;
    if (!outputHold_->commit(&unwritten)) {
        reportUnwrittenFile(unwritten);
        return false;
    }
    return true;
}

bool Factory::writeStructList(Modul& root) {
    return StructListWriter(codeWriterSlot().structLstTargets).write(&root);
}

void Factory::runCopyBatch(int16_t kind) {
    const char* name = kind == closingBatch                      ? "o_copy"
                       : systemSettings().byteOrder == bigEndian ? "copy_mot"
                                                                 : "copy_verz";
    std::string argument = "Ctr";
    if (batchCount >= 0) {
        ++batchCount;
        if (currentTarget && !currentTarget->secondCtrId.empty()) {
            argument = currentTarget->secondCtrId;
        }
    }
    progress_->setProcessStep("Copy ...");
    const std::string scriptName = std::string(name) + ".sh";
    const std::filesystem::path folder = FDgetProjectFolder();
    const std::filesystem::path script = FDresolveFile(scriptName.c_str(), false);
    std::error_code error;
    if (script.empty() || !std::filesystem::is_regular_file(script, error)) {
        errHandler().send(ErrHandler::Severity::Log, "kein copy-batch " + scriptName + "\r\n");
        return;
    }
    const std::string commandLine = scriptName + " " + argument;
    if (!compileSteps.runCommand) {
        errHandler().send(ErrHandler::Severity::Log, "copy-batch nicht gestartet: " + commandLine + "\r\n");
        return;
    }
    // The argument comes from the model: it is one word of the argument vector, never a command
    // line that a shell would read.
    const int result = compileSteps.runCommand(folder, {"/bin/sh", script.string(), argument}, copyBatchWaitMs);
    if (result == 0) {
        errHandler().send(ErrHandler::Severity::Log, folder.string() + " " + commandLine + " ok\r\n");
    } else if (result == -1) {
        errHandler().send(ErrHandler::Severity::Log, "starting copy-batch: " + commandLine + "\r\n");
    } else {
        // A batch that failed leaves the target's files where they were: as grave as one that hangs.
        const std::string reason = result == -2 ? " hat sich nicht ordnungsgem\xE4\xDF beendet "
                                                : " exit code " + std::to_string(result) + " ";
        errHandler().send(ErrHandler::Severity::Log, "starting copy-batch:" + reason + commandLine + "\r\n");
        errHandler().sendMessage(commandLine, "copy-batch", messageCopyBatch);
    }
}
