#include "lumeno/import/Factory.h"

#include "fundel/Fundel.h"
#include "interfaces/struct_list.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Device.h"
#include "lumeno/import/CStatusWindow.h"
#include "lumeno/import/CStatusWindowWnd.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/JavaExportRun.h"
#include "lumeno/import/WindowStates.h"
#include "lumeno/model/DocAnnouncements.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ITable.h"
#include "lumeno/model/ModelCodeTree.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/model/SignalLinks.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/plugin/Version.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/DiagramSurfaces.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int32_t fatalRuntimeMessage = 10028;
constexpr int16_t freeTextCode = -100;
constexpr int messageEmbHmiRequired = 108;
constexpr int messageSurfaceMissing = 98;
constexpr int messageModuleMissing = 1;
constexpr int16_t missingElement = -12;
constexpr int16_t moduleNotBuilt = 10;

// SmType of the module pointers and of the system-info module.
constexpr int16_t smTypeModulPointer = 3;
// The assign types of the parameter and the system image.
constexpr std::size_t assignPar = 1;
constexpr std::size_t assignSys = 17;
constexpr int32_t parameterImageHeaderSize = 6;
constexpr int16_t smTypeSysInfo = 13;

// The most that the full names of all elements of the module tree ("Root.Pump.Motor.Speed")
// may add up to in a compilation. The generated files write every element under its full name,
// several times over (struct.lst, module.h, the C sources), some eighteen times these bytes: so a
// tree whose modules nest deeper and deeper grows them with the square of its depth (a chain of
// 10,000 modules of one element would write 1.7 GB), and is refused before anything is built.
constexpr double maxElementNameBytes = 32.0 * 1024 * 1024;

// The bytes of the full names of all elements of the tree that `system` gives under the name
// `rootName`, counted on the definitions alone (each definition once, without recursion, so
// that neither a deep tree nor a wide one is built to count it). A reference back into its own
// path counts nothing: the tree is not built from it either.
double elementNameBytes(ModulDef& system, std::string_view rootName) {
    // For one instance of a definition: its elements, its sub-modules' included, and the bytes of
    // their names below the instance's own name.
    struct Sums {
        double elements = 0;
        double bytes = 0;
    };
    std::unordered_map<const ModulDef*, Sums> known;
    std::unordered_set<const ModulDef*> onPath;
    std::vector<std::pair<ModulDef*, bool>> pending{{&system, false}};
    while (!pending.empty()) {
        auto& [def, expanded] = pending.back();
        ModulDef* const current = def;
        if (known.contains(current)) {
            pending.pop_back();
            continue;
        }
        if (!expanded) {
            expanded = true;
            onPath.insert(current);
            for (SubModulDef* entry = current->getFirstSubModul(); entry; entry = entry->getNext()) {
                ModulDef* inner = entry->getDef();
                if (inner && !known.contains(inner) && !onPath.contains(inner)) {
                    pending.emplace_back(inner, false);
                }
            }
            continue;
        }
        pending.pop_back();
        onPath.erase(current);
        Sums sums;
        for (const ElementDef* element = current->getFirstElementDef(); element; element = element->next.get()) {
            sums.elements += 1;
            sums.bytes += static_cast<double>(element->name.size()) + 1;
        }
        for (SubModulDef* entry = current->getFirstSubModul(); entry; entry = entry->getNext()) {
            const auto inner = known.find(entry->getDef());
            if (inner == known.end()) {
                continue;
            }
            const double instances = std::max(entry->instancesPerEntry(), 1);
            const double name = static_cast<double>(entry->getName().size()) + 1;
            sums.elements += instances * inner->second.elements;
            sums.bytes += instances * (inner->second.bytes + inner->second.elements * name);
        }
        known[current] = sums;
    }
    const Sums& root = known[&system];
    return root.bytes + root.elements * static_cast<double>(rootName.size());
}

// Use flags: read by the visualisation, and the flags that diagnosis and calibration need.
constexpr uint16_t visualisedFlag = 0x80;
constexpr uint16_t diagnosisFlags = 0x20 | 0x200 | 0x400 | 0x100;

// Digital and analogue inputs and outputs, counters and timers.
bool isDiagnosedAssignType(int16_t type) {
    return (type >= 6 && type <= 10) || type == 21;
}

// An instance that the controller builds itself: independent modules by their first instance,
// ordinary sub-modules by their controller id. An id that holds "s" names a simulated controller.
bool isControllerModule(const Modul& modul) {
    const bool entered = (modul.smType == 1 && modul.instanceIndex == 0) || (modul.smType == 0 && !modul.ctrId.empty());
    return entered && modul.ctrId.find_first_of("sS") == std::string::npos;
}

// Assign types that the offset numbering passes over: local values, keys and constants never
// reach the controller's exchanged memory; process data always does.
constexpr int16_t assignLocal = 0;
constexpr int16_t assignKey = 23;
constexpr int16_t assignProc = 24;
constexpr int16_t assignConst = 25;

// The jobs after which the main window's placement is kept for the next run.
constexpr uint16_t windowStateJobs =
    MODE_VISUALIZE | MODE_EXPORT_JAVA | MODE_EXPORT_XML | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_SIMULATE;

std::unique_ptr<CompileProgress> defaultProgress() {
    // A modelling tool that starts a design compilation on a display waits for the user's word at
    // its end; ending without it (/NO_BREAK) or without status keeps to the console form.
    const HostInterfaceHolders& host = hostInterfaces();
    if (hasMode(MODE_EXPORT_CTR) && !hasMode(MODE_NOSTATUS) && host.progressWindow && host.desCompAuto == 0 &&
        statusWindowCanShow()) {
        return makeStatusWindowOnDisplay();
    }
    const bool headless = hasMode(MODES_HEADLESS) && !isRunningMode();
    // The export modes show the progress window in its console form; the others show none.
    return std::make_unique<CStatusWindow>(!headless || hasMode(MODE_NOSTATUS) ? nullptr : stderr);
}

bool isExchanged(const Element& element) {
    const Assign* assign = element.getAssign();
    if (!assign) {
        return false;
    }
    const int16_t type = assign->getType();
    if (type == assignProc) {
        return true;
    }
    return type != assignLocal && type != assignKey && type != assignConst && assign->isCommunicated();
}

// What the struct.lst reader complains about ends up where this run reports its own errors.
void sendStructListMessage(const std::string& text, const std::string& context, int16_t number, int16_t category) {
    errHandler().send(ErrHandler::severityOf(category), {number, text}, context);
}

// The pictures that state machines and activity charts place as their icons: one bitmap each,
// without a file, drawing its built-in icon.
VisPict* createInternalPicture(RunModel& model, const char* name, int16_t builtinIcon, VisBitmap*& bitmap) {
    constexpr int32_t internalPictureColour = 65280;
    constexpr int32_t iconSide = 16;
    auto picture = std::make_unique<VisPict>(name, platform::Point{0, 0}, internalPictureColour);
    auto icon = std::make_unique<VisBitmap>(platform::Point{0, 0}, platform::Size{iconSide, iconSide},
                                            VisBitmap::windowsKind, builtinIcon);
    bitmap = icon.get();
    picture->appendObject(std::move(icon));
    return model.pictures->append(std::move(picture));
}

void createInternalPictures(RunModel& model) {
    if (model.internalStateMachinePict) {
        return; // made by an earlier system creation of the run
    }
    model.internalStateMachinePict =
        createInternalPicture(model, VisPict::internalStateMachineName, 0, model.internalStateMachineBitmap);
    model.internalActivityChartPict =
        createInternalPicture(model, VisPict::internalActivityChartName, 1, model.internalActivityChartBitmap);
}

// The version define of the generated code: the compiler's version without its dots, then "0".
void addVersionDefine() {
    std::string version;
    for (const char* c = compilerVersion; *c; ++c) {
        if (*c != '.') {
            version += *c;
        }
    }
    // A define of that name that the model brought stays as it is.
    addDefineIfMissing("vL_VERSION", version + "0", true);
}

// The module tree with the signals that cross from one module into another, for the project's
// own reading.
void writeVerteilteList(const Modul& root) {
    std::string text;
    writeBeginEndTree(root, text, 0);
    ExportFile* file = newExportFile("verteilte.txt");
    FDaddToFile(file, text);
    if (!deleteExportFile(file)) {
        reportUnwrittenFile("verteilte.txt");
    }
}

std::string missingElementText(const std::string& path) {
    return "'struct.lst' and 'modul.xml' do not match. Cannot find element '" + path + "' in modul.xml";
}

// How many of the elements that the model lacks one message names; the log has every one.
constexpr std::size_t namedMissingElements = 5;

// One message for all the elements of struct.lst that the model lacks: a list of another model
// lacks thousands, and a box for each would hold the start for hours.
void reportMissingElements(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    if (paths.size() == 1) {
        showRuntimeMessageText(fatalRuntimeMessage, missingElementText(paths.front()));
        return;
    }
    for (const std::string& path : paths) {
        errHandler().send(ErrHandler::Severity::Log, missingElementText(path) + "\r\n");
    }
    std::string named;
    for (std::size_t k = 0; k < std::min(paths.size(), namedMissingElements); ++k) {
        named += (k == 0 ? "'" : ", '") + paths[k] + "'";
    }
    if (paths.size() > namedMissingElements) {
        named += platform::formatC(" and %zu more (all of them in the log)", paths.size() - namedMissingElements);
    }
    showRuntimeMessageText(fatalRuntimeMessage,
                           platform::formatC("'struct.lst' and 'modul.xml' do not match. Cannot find %zu elements in "
                                             "modul.xml: ",
                                             paths.size()) +
                               named);
}

} // namespace

Factory::Factory(std::unique_ptr<CompileProgress> progress)
    : progress_(progress ? std::move(progress) : defaultProgress()) {
    debugViewHooks = diagramDebugViewHooks();
    setActDBTime("", "");
    systemTitle().clear();

    readWindowStates(systemSettings());

    if (hasMode(MODE_EXPORT_CTR)) {
        progress_->open(std::string("Design Compilation (Version ") + compilerVersion + ")");
        progressOpen_ = true;
    }
}

Factory::~Factory() {
    if (progressOpen_) {
        progress_->close();
        progressOpen_ = false;
    }

    // One of the compilation's files: the views of a controller export write none, and a
    // compilation that failed, wherever it stopped, leaves the list of the last good one.
    if (LanguageTexts* texts = languageTexts();
        texts && compiled_ && writesProjectFiles && writesTargetFiles && hasMode(MODE_EXPORT_CTR)) {
        // A failure is logged where it happens.
        texts->writeUnusedList([](std::u16string& text) { runModel().pictures->writeUnusedBitmaps(text); });
    }
    // The list of unused texts joins a compilation's files only when they were put in place.
    if (outputHold_ && compiled_) {
        outputHold_->commit();
    }
    outputHold_.reset();

    if (hasMode(windowStateJobs) && keepWindowStates && writesProjectFiles) {
        // The placement is worth keeping only once the run-time system object has existed, which
        // the module tree build creates, and only from a run that showed the main window: an
        // export has no window to place and knows no desktop size but a stand-in, which would
        // turn the stored placement into one of "another desktop" at the next start.
        const bool systemExists = runModel().system != nullptr;
        if (hasMode(MODES_RUNNING) && writeWindowStates(systemSettings(), systemExists) == WindowStateWrite::Failed) {
            reportUnwrittenFile("Windowstates.txt");
        }
        if (systemSettings().deleteWindowStates != 0) {
            deleteWindowStateFiles();
        }
    }

    releaseRunModel();

    printLaufzeit("Programmende");
}

std::string_view Factory::resultText(int result) {
    switch (result) {
    case noSystemDefinition:
        return "the model could not be read or has no module definition \"System\"";
    case noRootModule:
        return "the module tree could not be built from the definition \"System\"";
    case exportStopped:
        return "the export of the targets stopped at an error (see the messages above)";
    default:
        return {};
    }
}

int Factory::import(const char* /*modelFileName*/) {
    const int result = importAndCreateSystem();
    // A design compilation that stopped before its exports ends as every compilation does, on
    // the count of its errors.
    if (result != 0 && hasMode(MODE_EXPORT_CTR)) {
        finishProgress();
    }
    return result;
}

void Factory::finishProgress() {
    if (!progressFinished_) {
        progressFinished_ = true;
        progress_->finish();
    }
}

int Factory::importAndCreateSystem() {
    printLaufzeit("starte import");
    if (hasMode(MODE_IMPORT_XML)) {
        progress_->setProcessStep("xml-Import ...");
        if (const std::optional<std::string> failure = importModelXml()) {
            // Nothing of a model file that did not parse is used: the run ends with the reason.
            reportFatalError(freeTextCode, *failure, " ", false);
            return noSystemDefinition;
        }
        // Selection texts follow the visualisation language.
        if (languageSettings() && deviceList()) {
            deviceList()->setLanguage(languageSettings()->getVisLanguage());
        }
    }
    systemSettings().readRates();
    printLaufzeit("import durchgelaufen");

    if (!modelHasEmbeddedDisplay() && systemSettings().embHmiRequired != 0) {
        errHandler().sendMessage("EMB_HMI", systemSettings().settingsContext, messageEmbHmiRequired);
    }

    printLaufzeit("test multiple Elementnames");
    if (ModulDef* definitions = modulDefList()) {
        definitions->checkDuplicateElementNames();
    } else {
        errHandler().send(ErrHandler::Severity::LastLogLine, "Kein Moduldefinierer gefunden !\r\n");
    }

    progress_->setProcessStep("Create System ...");
    return CreateSystem(systemTitle());
}

int Factory::CreateSystem(const std::u16string& title) {
    diagnosis_.reset();
    // Only an export that the modelling tool runs unattended skips the question; every other run
    // tells the user at once that the project's files cannot be written, and goes on.
    if ((!isExportMode() || hostInterfaces().desCompAuto == 0) && !FDistErrofFileSchreibbar()) {
        constexpr int32_t okButton = 0;
        runtimeMessageState().currentBox().show(
            u"Zugriffsproblem auf die Dateien im Projektverzeichnis (Schreibschutz/Zugriffsrechte!)\n"
            u"Der Anwender muss Vollzugriff auf das Projektverzeichnis haben",
            title, okButton);
    }
    if (hasMode(MODE_EXPORT_CTR)) {
        addVersionDefine();
    } else if (const SimSetPasswortFn setPasswort = simEntries().setPasswort) {
        // The simulation starts at the access level the user has reached.
        setPasswort(static_cast<uint16_t>(elementState().accessLevel));
    }
    systemSettings().alignBinaryAlignment();
    createInternalPictures(runModel());
    if (hasMode(MODE_EXPORT_CTR) && writesTargetFiles && !outputHold_) {
        // Every file of the compilation, the tree listing's too, waits until its target is done.
        outputHold_ = std::make_unique<OutputHold>();
    }
    if (hasMode(MODE_EXPORT_CTR) && writesTargetFiles && !codeWriter()) {
        // Made before the module tree, whose constructors may already register with it.
        openCodeWriter(nullptr);
    }
    ModulDef* systemDef = lookupModulDef("System");
    if (!systemDef) {
        const ImportXml* importer = modelImporter();
        if (hasMode(MODE_EXPORT_CTR) && !(importer && importer->missingSystemReported())) {
            // The compilation makes nothing without it and must not end on no errors; one cause
            // counts once, so not again when the model's import said it.
            ErrHandler& errors = errHandler();
            errors.pushContext("MODULDEF");
            errors.report("System", messageModuleMissing);
            errors.popContext();
        }
        return noSystemDefinition;
    }
    if (hasMode(MODE_EXPORT_CTR)) {
        const double names = elementNameBytes(*systemDef, "Root");
        if (names > maxElementNameBytes) {
            ErrHandler& errors = errHandler();
            errors.pushContext("MODULDEF");
            errors.report("module tree : the full names of its elements add up to " +
                              std::to_string(static_cast<std::uint64_t>(std::min(names, 1e18))) +
                              " bytes, more than the " +
                              std::to_string(static_cast<std::uint64_t>(maxElementNameBytes)) +
                              " a compilation writes (modules nested too deep or too many)",
                          ErrHandler::freeText);
            errors.popContext();
            return noRootModule;
        }
    }
    RunModel& model = runModel();
    // The modules' debug views are built when first shown, with the hooks as they stand now.
    modulWindowState().debugViewMaker = [hooks = debugViewHooks](Modul& modul) { buildDebugView(&modul, hooks); };
    model.system = std::make_unique<PlugInSystem>(title);
    printLaufzeit("Modulbaum aufbauen");

    model.root = createModulInstance(systemDef, "Root", model.system->getTitle(), systemDef->getInfo(), nullptr, 0);
    if (!model.root) {
        abandonTree();
        return noRootModule;
    }
    Modul* root = model.root.get();
    const SystemSettings& settings = systemSettings();
    if (!settings.getAboutBoxSurface().empty()) {
        model.aboutBox = createBoxModule(root, "AboutBox_", u"AboutBox", settings.getAboutBoxSurface());
    }
    if (!settings.getVdmBoxSurface().empty()) {
        model.vdmBox = createBoxModule(root, "VDMBox_", u"VDMBox", settings.getVdmBoxSurface());
    }
    root->markPrintSurfaces();
    root->propagateCtrID(settings.rootCtrID);
    root->assignGlobalDataNames(0, 1, "");
    root->markUnderIndependent(0);
    root->markUnderModulPointer(0);
    root->addToDefinitionInstances();

    if (hasMode(MODE_EXPORT_HTML | MODE_EXPORT_CTR)) {
        printLaufzeit("vor ModulPointer Zugriffsnummer setzen");
        root->numberModulPointers();
        printLaufzeit("ModulPointer Zugriffsnummer gesetzt");
    }
    announceInstances(root, 0);
    announceDefinitions(modelRoots().definitionList.get());
    root->prepareSurfaces();
    if (VisPict* pictures = model.pictures->head()) {
        pictures->halveCoordinates();
    }
    printLaufzeit("Anzahl der Module: " + std::to_string(model.modulCount) + " " +
                  std::to_string(model.system->modulCount));
    printLaufzeit("Modulbaum aufgebaut");

    if (ModulDef* sysInfoDef = lookupModulDef("MSysInfo"); sysInfoDef && root->countSmType2And11() > 0) {
        std::unique_ptr<Modul> sysInfo =
            createModulInstance(sysInfoDef, "GloSysInfo", u"GloSysInfo", u"", root, smTypeSysInfo);
        if (!sysInfo) {
            abandonTree();
            return noRootModule;
        }
        sysInfo->smType = smTypeSysInfo;
        root->appendChild(std::move(sysInfo));
    }

    if (hasMode(MODE_IMPORT_XML)) {
        model.settingsTable->apply(root);
    }
    // A display whose sizes do not fit is reported in every run that builds the tree, the views'
    // too, where it is drawn; the run goes on.
    runEmbDisplays().checkAll();
    root->noteOuterDefinitions();
    root->checkTree();

    if (settings.embHmiRequired != 0) {
        Surface* surfaces = root->getFirstSurface();
        if (!surfaces || !surfaces->findByTypeAndName(Surface::SURFACE_CTR, "0")) {
            errHandler().sendMessage("rootModul : SURFACE_CTR(0) not found",
                                     root->getName() + " (" + systemDef->getName() + ")", ErrHandler::freeText);
        }
    }

    // Only a compilation writes into the project, and not once it has failed; the other runs and
    // the views of a compilation leave the project as it is.
    if (hasMode(MODE_EXPORT_CTR) && writesTargetFiles && !requestedQuitCode()) {
        writeVerteilteList(*root);
    }
    if (model.settingsTable->first) {
        model.settingsTable->first->checkTexts();
    }
    if (ModulDef* definitions = modulDefList()) {
        // A virtual definition lives only in the signal flows that inline it, so it is checked
        // before any flow takes its code; the signal functions then join the definitions'
        // functions before the elements get their places.
        definitions->checkVirtualContents();
        definitions->emitSignalFunctions();
    }
    // Every export reserves its element data from the start of each area; the parameter and system
    // images begin with a header of 6 bytes.
    std::array<int32_t, 35>& areaOffsets = elementState().assignAreaOffsets;
    areaOffsets.fill(0);
    areaOffsets[assignPar] = parameterImageHeaderSize;
    areaOffsets[assignSys] = parameterImageHeaderSize;
    root->allocElementOffsets();
    // Without their ids and places in the exchanged values the elements never show the
    // controller's values, a written value never reaches it, and the recordings, the CSV export
    // and the charts find no column of theirs.
    assignStructOffsets(root);

    if (!model.system->resolvePendingLinks()) {
        // A slot left empty would be used by every pass after this one.
        abandonTree();
        return noRootModule;
    }
    root->checkSurfaceConditions();
    root->registerElementUses();
    // The documentation tables went to the simulation library while the model was read; their
    // element lists are checked once the tree can answer for the names.
    root->checkDisplayElements();
    root->assignEmbDisplay();
    root->bindIconDisplays();

    if (hasMode(MODE_EXPORT_CTR)) {
        progress_->setProcessStep("Export ...");
        // The root goes first: a target's position in the list is its bit of the target mask.
        model.targetList->add(root);
        root->collectTargets();
        if (!settings.rootCtrID.empty()) {
            elemIdxState().modules.push_back(root);
        }
        root->ctrId = settings.rootCtrID;
        root->secondCtrId = settings.rootSecondCtrID;
        root->ownCtrId = root->ctrId;
        root->propagateOwnerCtrID(root->ownCtrId);
        root->propagatePTL(root->ptl);
        if (settings.elementIndexMode >= 0) {
            root->setElementIndexNames();
        }
        if (writesTargetFiles) {
            return exportTargets();
        }
    }
    if (hasMode(MODE_EXPORT_JAVA)) {
        runJavaExport();
    }
    model.system->exported = 1;
    return 0;
}

std::unique_ptr<Modul> Factory::createModulInstance(ModulDef* def, std::string_view name, std::u16string_view info,
                                                    std::u16string_view desc, Modul* outer, int16_t /*smType*/) {
    std::unique_ptr<Modul> modul;
    try {
        modul = std::make_unique<Modul>(name, desc, info, outer, def);
    } catch (const std::bad_alloc&) {
        errorCode = moduleNotBuilt;
        return nullptr;
    }
    if (!def) {
        return modul;
    }
    if (systemSettings().vmOption == 0) {
        modul->virt = 0;
    }
    if (!createSubModules(def, modul.get())) {
        return nullptr;
    }

    ErrHandler& errors = errHandler();
    errors.setSourceName(def->getSourceName());
    errors.pushContext("MODULDEF");
    errors.pushContext("MODUL");
    errors.pushAttribute("ID", def->getName());
    errors.pushContext("ELEMENT");
    const bool elementsBuilt = createElements(def, modul.get());
    errors.popContext();
    if (elementsBuilt) {
        modul->debugViewPending = 1;
        if (const Surface* templates = def->getFirstSurface()) {
            auto copy = std::make_unique<Surface>(templates->getType());
            copy->copyListFrom(*templates, modul.get(), modul->virt != 0);
            modul->setSurfaces(std::move(copy));
        }
    }
    errors.popContext();
    errors.popContext();
    errors.popContext();
    if (!elementsBuilt) {
        return nullptr;
    }
    return modul;
}

bool Factory::createSubModules(ModulDef* def, Modul* modul) {
    // Each sub-module goes behind the one before it: a walk from the first child for each of
    // them grew with the square of a definition's entries.
    Modul* last = nullptr;
    for (const SubModulDef* entry = def->getFirstSubModul(); entry; entry = entry->getNext()) {
        if (!entry->getDef()) {
            continue;
        }
        std::unique_ptr<Modul> sub = createModulInstance(entry->getDef(), entry->getName(), entry->getInfo(),
                                                         entry->getDesc(), modul, entry->getSmType());
        if (!sub) {
            return false;
        }
        sub->instanceIndex = entry->getInstanceIndex();
        sub->entryContext = entry->getContext();
        sub->smType = entry->getSmType();
        sub->ownCtrId = entry->getCtrId();
        sub->ctrId = entry->getCtrId();
        sub->ptl = entry->getPtl();
        if (!sub->ptl.empty()) {
            sub->ptlContext = entry->getContext();
        }
        sub->entryMark = entry->inherited;
        sub->arraySize = entry->getArraySize();
        if (isControllerModule(*sub)) {
            runModel().modulList->add(sub.get());
        }
        if (sub->smType == smTypeModulPointer) {
            systemSettings().hasModulPointer = 1;
        }
        last = modul->appendChild(std::move(sub), last);
    }
    return true;
}

bool Factory::createElements(ModulDef* def, Modul* modul) {
    for (ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
        e->deriveSizeAndSign();
    }
    if (modul->virt != 0) {
        return true;
    }
    // The defines are read before any module is built: looked up once for the tree, not for each of
    // its modules, as a model has defines in proportion to its modules.
    if (!diagnosis_) {
        diagnosis_ = Define::find("DIAG_ON") || Define::find("KALI_ON");
    }
    const bool diagnosis = *diagnosis_;
    ErrHandler& errors = errHandler();
    for (ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
        errors.pushAttribute("Name", e->name);
        std::unique_ptr<Element> made = ElementDef::createElement(e, modul);
        if (!made) {
            errors.popContext();
            if (e->getDevice()) {
                reportFatalError(missingElement, e->name, e->contextPath, false);
                return false;
            }
            // The missing template is reported; the module goes on without the element.
            continue;
        }
        Element* element = modul->appendElement(std::move(made));
        e->prepareAssign();
        if (e->comTypeD > 0) {
            element->addUseFlags(visualisedFlag);
        }
        std::unique_ptr<Assign> assign =
            ElementDef::createAssign(e->assignType, e->assignString, e->sim, e->writtenAssignString, modul, e);
        if (assign) {
            assign->setCalibration(e->cali);
        }
        element->setAssign(std::move(assign));
        element->applyAssignKind();
        element->checkLimits();
        if (diagnosis && isDiagnosedAssignType(e->assignType)) {
            element->addUseFlags(diagnosisFlags);
        }
        errors.popContext();
    }
    return true;
}

Modul* Factory::createBoxModule(Modul* root, std::string_view name, std::u16string_view label,
                                const std::string& surface) {
    Modul* box = root->appendChild(std::make_unique<Modul>(name, label, label, root, nullptr));
    Surface* surfaces = root->getFirstSurface();
    const Surface* found = surfaces ? surfaces->findByTypeAndName(Surface::SURFACE_VIS, surface) : nullptr;
    if (found) {
        auto copy = std::make_unique<Surface>(found->getType());
        copy->copyFrom(*found);
        box->appendSurface(std::move(copy));
    } else {
        errHandler().sendMessage(surface, systemSettings().settingsContext, messageSurfaceMissing);
    }
    return box;
}

void Factory::abandonTree() {
    RunModel& model = runModel();
    model.modulList->clear();
    elemIdxState().modules.clear();
    model.aboutBox = nullptr;
    model.vdmBox = nullptr;
    model.root.reset();
}

int Factory::assignStructOffsets(Modul* modul) {
    if (!modul) {
        return 0;
    }
    if (isRunningMode()) {
        readStructOffsets(modul);
    } else {
        numberStructOffsets(modul);
    }
    return 0;
}

void Factory::numberStructOffsets(Modul* modul) {
    for (Element* element = modul->getFirstElement(); element; element = element->getNext()) {
        if (!isExchanged(*element)) {
            continue;
        }
        element->setImageOffset(totalSize);
        element->setElementId(nextElementIndex);
        totalSize += element->getByteSize();
        elementIndices.push_back(nextElementIndex);
        ++nextElementIndex;
    }
    for (Modul* child = modul->getFirstChild(); child; child = child->getNext()) {
        numberStructOffsets(child);
    }
}

void Factory::readStructOffsets(Modul* modul) {
    if (struct_list::locate("struct.lst").empty()) {
        // Without the list no element can be exchanged; one message says why, rather than one
        // per element or none the operator sees.
        showRuntimeMessageText(fatalRuntimeMessage,
                               "Konnte struct.lst nicht finden: " + struct_list::runFolder() + "/struct.lst");
        return;
    }
    const struct_list list("struct.lst", nullptr, sendStructListMessage);
    std::vector<std::string> missing;
    for (const struct_entry& entry : list.entries()) {
        Element* element = modul->findElementRef(entry.path);
        if (!element) {
            element = modul->findElementInTree(entry.path);
        }
        if (element) {
            element->setImageOffset(totalSize);
            element->setImageWidth(entry.size);
            element->setElementId(entry.id);
        } else if (entry.path.find(".Activity_") == std::string::npos) {
            missing.push_back(entry.path);
        }
        // Every entry keeps its bytes, so that the elements after a missing one stay in place.
        totalSize += entry.size;
    }
    reportMissingElements(missing);
}

bool Factory::modelHasEmbeddedDisplay() const {
    return !embDisplayList().empty();
}

void Factory::deleteWindowStateFiles() const {
    for (const char* name : {"Windowstates.txt", "Windowstates.ascii"}) {
        const std::filesystem::path path = FDresolveFile(name, false);
        if (path.empty()) {
            continue;
        }
        if (!platform::removeFileEvenIfReadOnly(path)) {
            errHandler().send(ErrHandler::Severity::Log, std::string(name) + " kann nicht gel\xF6scht werden\r\n");
        }
    }
}
