#pragma once

// A run of the plug-in library owns everything the run holds: its settings, its error handler,
// its language objects and text tables, its mode word, the state of its messages and of its end,
// the model file and the model built from it, the Factory that drives the import and the design
// compilation, and what it tells the display emulation. The library's global accessors
// (systemSettings(), errHandler(), modeFlags() ...) reach the current run.
//
// The shared library makes its run when it is loaded (the mode calls of the main program come
// before the start) and ends it when it is unloaded; the tools and the tests make their own, one
// after another or nested, each starting from the defaults.
//
// A subsystem adds its state as a struct in its own header, with an accessor that answers the
// current run's (defined beside the subsystem's code as RunBinding<ModeState>::current(), see
// lumeno/plugin/RunBinding.h), a member here and its binding in Bindings; what must go at a fixed
// point of the end gets its line in PlugInRun::end.

#include "lumeno/api/HeadlessHost.h"
#include "lumeno/api/PagoraDisplays.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/StimSequence.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/charts/ChartControls.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/surface/VisState.h"
#include "lumeno/views/ViewInputState.h"
#include "pagora/ModelSettings.h"
#include "stavio/StavioRun.h"
#include "platform/Process.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class PlugInRun {
public:
    // Begins a run with the defaults: the run time counts from here, the language files of the
    // project folder are read, and it becomes the current run until it ends.
    PlugInRun();
    // Ends the run (see end) and makes the run current again that was current before.
    ~PlugInRun();
    PlugInRun(const PlugInRun&) = delete;
    PlugInRun& operator=(const PlugInRun&) = delete;

    // The current run. Throws platform::NotBound (a std::logic_error) when there is none: state
    // is never made on the side.
    static PlugInRun& current();
    static bool exists();

    // The program that hosts the run and answers what the library asks of it (see LumenoHost); not
    // owned. The main program sets itself once, before the run starts; tools and tests keep the
    // run's headless host, or set a host of their own. Null gives back the headless host.
    void setHost(LumenoHost* program);

    // --- What the run owns, in the order it was made -------------------------------------------

    uint32_t startTick = 0;
    ErrHandler errors;
    DlgTextTables textTables;
    RuntimeMessageState messages;
    QuitState quit;
    ModeState modes;
    LanguageObjects languages;
    std::unique_ptr<SystemSettings> settings;
    ModelRoots modelRoots;
    DeviceIdMap deviceIds;
    ElementDefState elementDefs;
    ModulDefState modulDefs;
    AssignState assigns;
    ElementState elements;
    std::u16string systemTitle;
    RecordTexts recordTexts;
    ProjectIniState projectIni;
    // Where the display library's boxes go; it outlives the library's run that shows them.
    PagoraReports pagoraReports;
    // What the run tells the display emulation and the HTML writer of its model.
    PagoraRun pagora;
    // The emulated displays of the run's views, display objects and key fields.
    PagoraDisplays displays;
    // The diagrams of the model's state machines and activities, with what they share.
    StavioRun stavio;
    ModelImport modelImport;
    DefineList defines;
    EmbDisplays embDisplays;
    // The writer of a controller export that writes its target files; empty otherwise.
    CodeWriterSlot codeWriter;
    // The element indices and index tables of the controller export.
    ElemIdxState elemIdx;
    // Answers for the main program while it has not set itself.
    HeadlessHost headlessHost;
    // The main program's side of the run, the data block it last handed over and the run's host.
    HostAccess host;
    // The main program's objects from piInitPlugIn on, and its call-backs.
    HostInterfaceHolders hostInterfaces;
    // The simulation library's entry points while it is bound, and the sequence that steps it.
    SimLibrary simLibrary;
    SequenceState sequence;
    DocOutput docOutput;
    WindowStateList windowStates;
    ModulWindowState modulWindows;
    RunModel model;
    ActionKeyList actionKeys;
    VisObjCopies visObjCopies;
    VisState vis;
    // The built-in display definitions, then the model's.
    VisDefList visDefs;
    ChartControlState chartControls;
    ElemFieldState elemFields;
    // The open views, newest first, and the main program's maker of their windows.
    OpenViews views;
    ViewInputState viewInput;
    // Null until the run's start makes it.
    std::unique_ptr<Factory> factory;
    // The project commands still running after their wait; the end of the run waits for them.
    std::vector<platform::Process> runningCommands;

    // In this order: the controller export's writer (its target files are completed while the model
    // and the settings still stand), the diagrams (they read the model's elements), the Factory (its progress stops, the window states are written, the model is
    // released), the model if no Factory released it, the simulation library's entry points, the
    // settings (the simulation library is unloaded with them), the model's definitions and templates, the model file's importer and
    // parser, the language objects and text tables. The error handler goes last, as everything
    // before may still report, and the run stays current, so its owner can still ask what it
    // reported. The destructor ends what is left; a second end finds nothing more to do.
    void end();

private:
    // Each part made current for its subsystem's accessor while the run lives; made after the
    // parts, and ended after end() but before the parts go.
    struct Bindings {
        explicit Bindings(PlugInRun& run);
        RunBinding<PlugInRun> run;
        RunBinding<uint32_t, RunStartTag> startTick;
        RunBinding<ErrHandler> errors;
        RunBinding<DlgTextTables> textTables;
        RunBinding<RuntimeMessageState> messages;
        RunBinding<QuitState> quit;
        RunBinding<ModeState> modes;
        RunBinding<LanguageObjects> languages;
        RunBinding<std::unique_ptr<SystemSettings>> settings;
        RunBinding<ModelRoots> modelRoots;
        RunBinding<DeviceIdMap> deviceIds;
        RunBinding<ElementDefState> elementDefs;
        RunBinding<ModulDefState> modulDefs;
        RunBinding<AssignState> assigns;
        RunBinding<ElementState> elements;
        RunBinding<std::u16string, SystemTitleTag> systemTitle;
        RunBinding<RecordTexts> recordTexts;
        RunBinding<ProjectIniState> projectIni;
        RunBinding<ModelImport> modelImport;
        RunBinding<DefineList> defines;
        RunBinding<EmbDisplays> embDisplays;
        RunBinding<CodeWriterSlot> codeWriter;
        RunBinding<ElemIdxState> elemIdx;
        RunBinding<HostAccess> host;
        RunBinding<HostInterfaceHolders> hostInterfaces;
        RunBinding<SimLibrary> simLibrary;
        RunBinding<SequenceState> sequence;
        RunBinding<DocOutput> docOutput;
        RunBinding<WindowStateList> windowStates;
        RunBinding<ModulWindowState> modulWindows;
        RunBinding<RunModel> model;
        RunBinding<ActionKeyList> actionKeys;
        RunBinding<VisObjCopies> visObjCopies;
        RunBinding<VisState> vis;
        RunBinding<VisDefList> visDefs;
        RunBinding<ChartControlState> chartControls;
        RunBinding<ElemFieldState> elemFields;
        RunBinding<OpenViews> views;
        // The action keys again, as the surface check reaches them.
        RunBinding<GlobalKeySink> globalKeys;
        RunBinding<ViewInputState> viewInput;
    };

    Bindings bindings_{*this};
};
