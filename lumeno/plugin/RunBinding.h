#pragma once

// How a subsystem reaches its part of the current run of the plug-in library. The run owns the
// part and binds it while it lives (PlugInRun::Bindings); the subsystem's accessor answers
// RunBinding<Part>::current(). So the state lives in the run, and nothing below the run has to
// know the run. Asking while no run is bound throws platform::NotBound naming the part.
//
// Every part of the run is named here, once; a part that is bound gets its line below.

#include "platform/Binding.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

// `Tag` tells apart two parts of one type (texts, numbers).
template <typename Part, typename Tag = Part> using RunBinding = platform::Binding<Part, Tag>;

class PlugInRun;
struct RunStartTag;
class ErrHandler;
struct DlgTextTables;
struct RuntimeMessageState;
struct QuitState;
struct ModeState;
struct LanguageObjects;
class SystemSettings;
struct ModelRoots;
struct DeviceIdMap;
struct ElementDefState;
struct ModulDefState;
struct AssignState;
struct ElementState;
struct SystemTitleTag;
struct RecordTexts;
struct ProjectIniState;
struct ModelImport;
class DefineList;
struct EmbDisplays;
struct CodeWriterSlot;
struct HostAccess;
class HostInterfaceHolders;
struct SimLibrary;
struct SequenceState;
struct DocOutput;
struct WindowStateList;
struct ModulWindowState;
struct RunModel;
struct ActionKeyList;
class VisObjCopies;
struct VisState;
struct VisDefList;
struct ChartControlState;
struct ElemFieldState;
class GlobalKeySink;
struct OpenViews;
struct ViewInputState;

#define LUMENO_RUN_PART(Tag, description)                                                                              \
    template <> struct platform::BindingName<Tag> {                                                                    \
        static constexpr std::string_view text = "the plug-in library's " description;                                 \
    }

LUMENO_RUN_PART(PlugInRun, "run");
LUMENO_RUN_PART(RunStartTag, "run start tick");
LUMENO_RUN_PART(ErrHandler, "error handler");
LUMENO_RUN_PART(DlgTextTables, "dialog text tables");
LUMENO_RUN_PART(RuntimeMessageState, "run-time messages");
LUMENO_RUN_PART(QuitState, "end of the run (fatal error state)");
LUMENO_RUN_PART(CodeWriterSlot, "code writer of the controller export");
LUMENO_RUN_PART(ModeState, "mode word");
LUMENO_RUN_PART(LanguageObjects, "language objects");
LUMENO_RUN_PART(std::unique_ptr<SystemSettings>, "system settings");
LUMENO_RUN_PART(ModelRoots, "model definitions");
LUMENO_RUN_PART(DeviceIdMap, "device ids");
LUMENO_RUN_PART(ElementDefState, "element definitions");
LUMENO_RUN_PART(ModulDefState, "module definitions");
LUMENO_RUN_PART(AssignState, "assigns");
LUMENO_RUN_PART(ElementState, "elements");
LUMENO_RUN_PART(SystemTitleTag, "system title");
LUMENO_RUN_PART(RecordTexts, "record texts");
LUMENO_RUN_PART(ProjectIniState, "project settings file");
LUMENO_RUN_PART(ModelImport, "model import");
LUMENO_RUN_PART(DefineList, "defines");
LUMENO_RUN_PART(EmbDisplays, "embedded displays");
LUMENO_RUN_PART(HostAccess, "host access");
LUMENO_RUN_PART(HostInterfaceHolders, "main program's objects");
LUMENO_RUN_PART(SimLibrary, "simulation library");
LUMENO_RUN_PART(SequenceState, "stimulation sequence");
LUMENO_RUN_PART(DocOutput, "documentation output");
LUMENO_RUN_PART(WindowStateList, "window states");
LUMENO_RUN_PART(ModulWindowState, "module windows");
LUMENO_RUN_PART(RunModel, "model");
LUMENO_RUN_PART(ActionKeyList, "action keys");
LUMENO_RUN_PART(VisObjCopies, "copies of surface objects");
LUMENO_RUN_PART(VisState, "surface state");
LUMENO_RUN_PART(VisDefList, "display definitions");
LUMENO_RUN_PART(ChartControlState, "chart controls");
LUMENO_RUN_PART(ElemFieldState, "element fields");
LUMENO_RUN_PART(GlobalKeySink, "global action keys of the surfaces");
LUMENO_RUN_PART(OpenViews, "open views");
LUMENO_RUN_PART(ViewInputState, "input of the surface windows");

#undef LUMENO_RUN_PART
