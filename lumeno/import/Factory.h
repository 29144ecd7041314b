#pragma once

#include "lumeno/dialogs/CStrukturPanel.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/views/DebugView.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Modul;
class ModulDef;
class OutputHold;

// The one object that drives a run of the plug-in: it imports the model, runs the design
// compilation, and at the end writes the window states and releases the model.
class Factory {
public:
    // Without a progress display of its own the run writes its progress to standard error when
    // it has no window (the export modes), and shows nothing otherwise.
    explicit Factory(std::unique_ptr<CompileProgress> progress = nullptr);
    ~Factory();
    Factory(const Factory&) = delete;
    Factory& operator=(const Factory&) = delete;

    // Imports the model and runs the design compilation; answers the compilation's result. The
    // importer names the model file itself.
    int import(const char* modelFileName);

    // Builds the module tree and, in the controller export, the target files: 0 done, else one of
    // the results below.
    int CreateSystem(const std::u16string& title);

    // What import and CreateSystem answer when they did not get through.
    static constexpr int noSystemDefinition = 1;
    static constexpr int noRootModule = 2;
    static constexpr int exportStopped = 3;
    // Why, in words, for the person who started a compilation; empty for 0 and unknown results.
    static std::string_view resultText(int result);

    // An instance of `def` under `outer` (null for "Root"), with the instances of its sub-module
    // entries, its elements and its own copies of the definition's surfaces; not yet linked to
    // `outer`, which the caller does. Null when the module cannot be built (`errorCode` 10) or a
    // fatal error ended the run while it was built. The caller sets SmType on the result.
    std::unique_ptr<Modul> createModulInstance(ModulDef* def, std::string_view name, std::u16string_view info,
                                               std::u16string_view desc, Modul* outer, int16_t smType);

    // Gives every exchanged element of the tree below `modul` its offset in the exchanged memory
    // and its element index: numbered here in the export modes, taken from "struct.lst" in the
    // running modes. Answers 0.
    int assignStructOffsets(Modul* modul);

    // The element-index export of the first target: reads the agreed indices, numbers the elements
    // of every module of the element-index list, writes the index files and "QLI_Text.c"; the
    // table files stay open for the target's export. `currentTarget` is the root afterwards.
    void export_QLI();
    void exportModulIndices(Modul* modul);
    // The model's text-table entries, each with its texts in every language of the language file.
    void collectIndexTexts();
    // The text in each language of the language file (at least one) as quoted C literals separated
    // by ", "; untranslated where a language has no translation.
    std::string languageRow(std::u16string_view text);
    // Writes and closes the pointer, offset and meta tables after the target's export; false when
    // a file could not be written.
    bool closeIndexTables();

    // The design compilation after the module tree, in the controller export that writes target
    // files: an export per enabled controller target (the first with the element-index tables),
    // each followed by its copy batch; the simulation export of the whole tree, the model's XML
    // export, struct.lst and the closing batch. 0 done, 3 a step failed (reported) or errors were
    // counted; the steps after it do not run. The files of each target are put in place together
    // once it is complete, before its copy batch; a target that failed or counted an error leaves
    // the files that were there.
    int exportTargets();
    // Clears what one target's export leaves in the model before the next: the memory listings,
    // the definitions' and modules' per-export marks, the settings' counters and the pictures'
    // data offsets; a line break pair in the log.
    void resetForNextTarget();
    // Runs the project's copy batch "<name>.sh" in the project folder: kind 0, after a target,
    // "copy_verz" ("copy_mot" for a big-endian target) with the target's second controller id or
    // "Ctr"; kind 1, the closing one, "o_copy" with "Ctr". A missing script is a log line; one
    // that cannot be started, hangs or ends with a non-zero code is logged, the last two reported.
    void runCopyBatch(int16_t kind);
    // How long a copy batch may take before the compilation goes on.
    static constexpr uint32_t copyBatchWaitMs = 5000;

    // The steps of a design compilation that live above the import; the run's owner sets them. An
    // empty one is noted in the log and skipped.
    struct CompileSteps {
        // The XML export of the module instances; false when it failed (reported).
        std::function<bool()> exportModelXml;
        // Starts `words` (the program first) in `folder`, waiting up to `waitMs`: -1 not started,
        // -2 not ended in time, else its exit code.
        std::function<int(const std::filesystem::path& folder, const std::vector<std::string>& words, uint32_t waitMs)>
            runCommand;
    };
    CompileSteps compileSteps;

    int16_t batchCount = 0;              // copy batches of the compilation run
    Modul* currentTarget = nullptr;      // the module the current export starts from
    int32_t nextElementIndex = 1;        // next index of the offset assignment
    int32_t totalSize = 0;               // running byte offset of the offset assignment
    std::vector<int32_t> elementIndices; // in the order of assignment
    int16_t errorCode = 0;               // 10 when a module could not be built
    // What shows the import's and the compilation's progress; the end of a design compilation
    // waits for its confirmation there.
    CompileProgress& progress() { return *progress_; }
    // Off: the end of the run leaves the window-state files as they are. A tool that imports in a
    // window mode to draw without a main window has no placement to keep.
    bool keepWindowStates = true;
    // Off: the end of the run writes nothing into the project (a model that did not load).
    bool writesProjectFiles = true;
    // On: the controller export opens its target files in the output folder; the run's end (or
    // endCodeWriter) completes them. Off, as for the views of a controller export, nothing is written.
    bool writesTargetFiles = false;
    // On: the system pass writes the module tables at their place; a compilation's run turns it
    // on (equipCompileRun), tests of the other passes leave it off.
    bool writesModuleTables = false;
    // What the state machines and activities add to every module's debug view.
    DebugViewHooks debugViewHooks;
    // The structure panel of the module tree, whose window piOpenTreeView shows.
    CStrukturPanel strukturPanel;

private:
    // The model import, then CreateSystem; the result of import.
    int importAndCreateSystem();
    // Shows the end of the design compilation with its errors counted, once.
    void finishProgress();
    // Whether the first target gets an export of its own: several targets, a second controller id,
    // element-index kinds or a big-endian target.
    bool needsSeparateTarget() const;
    // A new code writer with its target files open, for the export from `start` (null: the root).
    void openCodeWriter(Modul* start);
    // The system pass from `start` through the current writer; false when it failed (reported).
    bool exportFrom(Modul& start);
    // A controller target's export with its final step and its communication distribution; with
    // `elementIndices` the element-index tables are completed before the final step. The writer is
    // gone afterwards; false when a step failed (reported).
    bool exportTarget(Modul& target, bool elementIndices);
    // After a target: its copy batch, then the marks and per-export state cleared.
    void finishTarget();
    // Puts the files that the compilation held back since the last target in place, unless the
    // run ended or counted an error: then they are removed, and the files of the last good
    // compilation stay. False when they were not put in place (reported).
    bool commitTargetFiles();
    bool writeStructList(Modul& root);
    void numberStructOffsets(Modul* modul);
    void readStructOffsets(Modul* modul);
    bool modelHasEmbeddedDisplay() const;
    // Creates the sub-modules of `def`'s entries under `modul`; false when one cannot be built.
    bool createSubModules(ModulDef* def, Modul* modul);
    // Creates the elements of `def` in `modul`; false when a fatal error ended the run.
    bool createElements(ModulDef* def, Modul* modul);
    // A box module under the root holding a copy of the root's visualisation surface `surface`.
    Modul* createBoxModule(Modul* root, std::string_view name, std::u16string_view label, const std::string& surface);
    // After a fatal error nothing may go on with a half-built tree.
    void abandonTree();
    void deleteWindowStateFiles() const;

    std::unique_ptr<CompileProgress> progress_;
    bool progressOpen_ = false;
    bool progressFinished_ = false;
    // A compilation's files wait beside their targets until its target is complete and nothing
    // failed; what is held when the run ends unfinished is removed.
    std::unique_ptr<OutputHold> outputHold_;
    // The compilation put all its files in place; what the end of the run writes joins them.
    bool compiled_ = false;
    // Whether the elements get the flags of diagnosis and calibration; set by the first module built.
    std::optional<bool> diagnosis_;
};
