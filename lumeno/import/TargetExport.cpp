// The design compilation after the module tree: the target's export, the closing steps and the
// project's copy batches. The program's controller export and lumeno-dump --compile both end here.

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ModuleTablesExport.h"
#include "lumeno/import/StructListWriter.h"
#include "lumeno/import/SystemExport.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/UseCases.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int errorsAfterTarget = 3;
constexpr int messageCopyBatch = 119;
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
    constexpr int16_t fileNotWritten = -31;
    ExportFile* file = newExportFile("stdafx.h");
    writeFileBanner(file);
    if (!deleteExportFile(file)) {
        reportFatalError(fileNotWritten, "stdafx.h", " ", false);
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

int Factory::exportTargets() {
    RunModel& model = runModel();
    CodeWriter* writer = codeWriter();
    if (!model.root || !writer || runEnded()) {
        return 0;
    }
    Modul& root = *model.root;
    const SystemSettings& settings = systemSettings();
    // A single target without a second controller id, index kinds or big-endian order has no
    // export of its own: its files are those of the export from the root.
    const bool separateTarget = needsSeparateTarget();
    Modul* const target = separateTarget ? model.targetList->popNextEnabled() : nullptr;

    const bool elementIndices = settings.elementIndexMode >= 0;
    // The element-index export comes before the target's export and its tables are completed
    // after it.
    if (elementIndices) {
        export_QLI();
    }
    // The system pass ends with -31 when dev_def.h or memio.dok could not be written; the writer
    // completes the files it opened all the same.
    // The module tables come at their place in that pass when asked for (see writesModuleTables).
    bool systemExported = true;
    if (!runEnded()) {
        SystemExport system(*writer);
        std::optional<ModuleTablesExport> tables;
        if (writesModuleTables) {
            tables.emplace(*this, *writer);
            system.writeModuleTables = [&tables](Modul&) { tables->write(); };
            system.nextSimulationTarget = [&tables] { return tables->nextDeferred(); };
            system.writeSimulationTarget = [&tables](Modul& target) { tables->writeDeferred(target); };
        }
        systemExported = system.exportSystem(root);
    }
    if (!endCodeWriter() || !systemExported || runEnded()) {
        return errorsAfterTarget;
    }
    // After the export the communication distribution is collected over the module tree and
    // written beside the target files.
    if (!writeComDistribution(root)) {
        return errorsAfterTarget;
    }
    if (!writeStdafx()) {
        return errorsAfterTarget;
    }
    // The further targets, which errors counted by now would keep from their export, are not
    // exported separately yet: the steps below complete the one export there is.
    if (separateTarget) {
        // The element-index export left the root as the current target.
        currentTarget = target;
        runCopyBatch(0);
    }
    printLaufzeit("alle targetknoten exportiert");
    progress_->setProcessStep("Export Sim...");
    batchCount = batchesAfterTargets;
    currentTarget = &root;

    if (!compileSteps.exportModelXml) {
        errHandler().send(ErrHandler::Severity::Log, "xml-export: in diesem Lauf nicht vorhanden\r\n");
    } else if (!compileSteps.exportModelXml()) {
        return errorsAfterTarget;
    }
    printLaufzeit("simulationsexport durchgelaufen");
    // The list follows the target's final step, which gave its head record.
    if (!StructListWriter(codeWriterSlot().structLstTargets).write(&root)) {
        return errorsAfterTarget;
    }
    printLaufzeit("export der struct.lst");
    // The planning's listing goes with the compilation's files, only once they were written.
    writeUseCaseListing(modelRoots().useCaseDiagrams);
    if (elementIndices && !closeIndexTables()) {
        return errorsAfterTarget;
    }
    progress_->setProcessStep("copy Files...");
    runCopyBatch(closingBatch);
    printLaufzeit("alles exportiert");
    return 0;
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
