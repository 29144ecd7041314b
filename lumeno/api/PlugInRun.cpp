#include "lumeno/api/PlugInRun.h"

#include "fundel/Fundel.h"
#include "lumeno/actionobj/VisObjCopyRows.h"
#include "lumeno/charts/BuiltInVisDefs.h"
#include "lumeno/docexport/DocExport.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/views/CCustomView.h"
#include "platform/Clock.h"
#include "stavio/Stavio.h"

PlugInRun::Bindings::Bindings(PlugInRun& r)
    : run(r), startTick(r.startTick), errors(r.errors), textTables(r.textTables), messages(r.messages), quit(r.quit),
      modes(r.modes), languages(r.languages), settings(r.settings), modelRoots(r.modelRoots), deviceIds(r.deviceIds),
      elementDefs(r.elementDefs), modulDefs(r.modulDefs), assigns(r.assigns), elements(r.elements),
      systemTitle(r.systemTitle), recordTexts(r.recordTexts), projectIni(r.projectIni),
      modelImport(r.modelImport), defines(r.defines), embDisplays(r.embDisplays), codeWriter(r.codeWriter),
      elemIdx(r.elemIdx), host(r.host), hostInterfaces(r.hostInterfaces), simLibrary(r.simLibrary),
      sequence(r.sequence), docOutput(r.docOutput), windowStates(r.windowStates), modulWindows(r.modulWindows),
      model(r.model), actionKeys(r.actionKeys), visObjCopies(r.visObjCopies), vis(r.vis), visDefs(r.visDefs),
      chartControls(r.chartControls), elemFields(r.elemFields), views(r.views), globalKeys(r.actionKeys),
      viewInput(r.viewInput) {}

PlugInRun::PlugInRun() : startTick(platform::clock().tickCount()), settings(std::make_unique<SystemSettings>()) {
    host.program = &headlessHost;
    // The kinds of surface objects and display definitions live above the surfaces and fields
    // that keep their tables; the run fills the tables before anything can use them.
    registerVisObjCopies(visObjCopies);
    appendBuiltInVisDefs(visDefs);
    // A file that a compilation cannot do without ends the run the same way wherever it is met.
    connectFatalErrorReporter();
    createLanguageObjects();
    languages.texts->setDisplayMetrics(&embDisplays);
    views.create = [](const char* title, Modul* modul, const std::string& number, int16_t type) -> SurfaceView* {
        return createCustomView(title, modul, number, type);
    };
    views.recordWindowState = recordSurfaceViewState;
    modulWindows.displays = &displays;
    docOutput.generateDocumentation = runHtmlDocumentation;
    vis.displayEmulation = &displays;
    elemFields.keys = &displays;
    pagoraReports.setFallback(pagora.standardErrorSink());
    pagora.setMessageSink(pagoraReports);
}

PlugInRun::~PlugInRun() {
    end();
}

void PlugInRun::end() {
    // The views that the exports made without windows show the model's modules: their maker ends
    // them before the model.
    views.creator.reset();
    // A writer still open belongs to a compilation that stopped before its end: none of its files
    // is kept, and its final step would only report what the stop left undone.
    abandonCodeWriter();
    // The diagrams read the model's elements.
    freeDiagramsOf(stavio);
    factory.reset();
    releaseRunModel();
    // Nothing may call into the simulation library once it is unloaded with the settings.
    views.simDraw = nullptr;
    simLibrary.entries = {};
    settings.reset();
    modelRoots.release();
    modelImport.importer.reset();
    modelImport.parser.reset();
    destroyLanguageObjects();
    {
        const std::lock_guard lock(textTables.loading);
        textTables.dialog.reset();
    }
    // What the run kept back for the log is written before the run is gone.
    FDflushLogFileBuffer();
}

PlugInRun& PlugInRun::current() {
    return RunBinding<PlugInRun>::current();
}

bool PlugInRun::exists() {
    return RunBinding<PlugInRun>::isBound();
}

void PlugInRun::setHost(LumenoHost* program) {
    host.program = program ? program : &headlessHost;
}
