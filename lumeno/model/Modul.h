#pragma once

// One module instance of the module tree, whose top is "Root". A module owns its elements, its
// copies of its definition's surfaces and its sub-modules; the sub-modules are chained through
// their next-sibling links, each owning the siblings after it.

#include "lumeno/elements/Element.h"
#include "lumeno/elements/Head.h"
#include "lumeno/surface/SurfaceView.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CodeWriter;
class DistribList;
struct DrawContext;
class EmbDisplay;
class JavaExport;
class ModulDef;
struct ModulTablePass;
class PlugInSystem;
class Surface;
class VisObj;

class Modul : public Head {
public:
    // Not linked into the tree: the caller does that. Counts the module in the run and registers it
    // with its definition when one is given.
    Modul(std::string_view name, std::u16string_view desc, std::u16string_view info, Modul* outer, ModulDef* def);
    // A module without texts and definition; `outer` is the module that will hold it, null for
    // "Root".
    Modul(std::string name, Modul* outer);
    ~Modul();
    Modul(const Modul&) = delete;
    Modul& operator=(const Modul&) = delete;

    Modul* getOuter() const { return outer_; }
    // The top of the tree this module lies in.
    Modul* getRoot() { return root(); }
    Element* getFirstElement() const { return firstElement_.get(); }
    Modul* getFirstChild() const { return firstChild_.get(); }
    Modul* getNext() const { return next_.get(); }
    Surface* getFirstSurface() const { return surfaces_.get(); }
    ModulDef* getDefinition() const { return definition_; }

    // Appends at the end of the element chain and answers the element; takes the same time however
    // long the chain is.
    Element* appendElement(std::unique_ptr<Element> element);
    // Appends at the end of the sub-module list and answers the sub-module.
    Modul* appendChild(std::unique_ptr<Modul> child);
    // The same, starting the walk to the end at `last` (a child of this module; null: the first).
    Modul* appendChild(std::unique_ptr<Modul> child, Modul* last);
    // Appends after the last surface of the module's list.
    Surface* appendSurface(std::unique_ptr<Surface> surface);
    void setSurfaces(std::unique_ptr<Surface> first);

    // --- Instances: the module tree ----------------------------------------------------------------

    // The modules of SmType 2 or 11 (export targets) in this module's tree, this one included.
    int countSmType2And11() const;

    // --- Path and name resolution ------------------------------------------------------------------

    // Names compare with the display names, case-sensitively; the first match in chain order wins.
    // "" and "this" name this module, a leading "Root" the root, "_\" steps outwards, "[n]" picks the
    // instance n of an array (the sibling named with n+1 appended).
    Modul* findModulByPath(std::string_view path);
    // By name or relative path, here, below and in the following siblings; *inIndependent becomes 1
    // when the module found lies in an independent module.
    Modul* findModulByName(std::string_view name, int16_t* inIndependent);
    // As findModulByPath, but an index in brackets always picks the array sibling.
    Modul* findArrayInstance(std::string_view path);
    // The module that a module pointer, or a module inside one, stands for.
    Modul* getPointerTarget();
    // True when this module or an outer one is a module pointer.
    bool liesInModulPointer() const;

    Element* findOwnElement(std::string_view name) const;
    // Own elements, then the sub-modules that hold data (ArraySize above 0), depth first; *viaPointer
    // becomes 1 when the element lies in a direct sub-module that is a module pointer.
    Element* findElementDeep(std::string_view name, int16_t* viaPointer = nullptr);
    // As findElementDeep without entering module pointers; *path receives the names of the
    // sub-modules passed, outermost first, joined with "_".
    Element* findElementPath(std::string_view name, std::string* path);
    // Own elements, then every sub-module; *smType receives the SmType of the module that holds it.
    Element* findElementWithSmType(std::string_view name, int16_t* smType);
    // Own elements, then those of the outer modules; *owner receives the C name of the holder.
    Element* findElementOutward(std::string_view name, std::string* owner);
    // With a module path: the element there; otherwise, or when that module does not exist, the
    // first element of the name in the tree order of this module, its sub-modules and the
    // following siblings.
    Element* findElementInTree(std::string_view name);
    // An element reference ("$", "~", "_\", module path, "[n]"); none when any part is missing.
    Element* findElementRef(std::string_view reference);
    // As findElementRef; *owner receives the module that holds the element (none when none).
    Element* findElementRef(std::string_view reference, Modul** owner);
    // As findElementRef, checking the instance indices for the design compilation (message 3 under
    // `context`); *owner receives the module that holds the element.
    Element* findElementRefIndexed(std::string_view reference, Modul** owner, std::string_view context);
    // Whether generated target data of this module may name the element: always when no element
    // of that name is found or it lies in no independent module; otherwise, when independent
    // modules are copied flat (UKE) and `flag` is clear or this module lies in one as well; else
    // only when the element is in use, since an unused element of an independent module gets no
    // place in its data.
    bool isElemAccessible(std::string_view name, int16_t flag = 0);
    // The module of this module's tree (itself included) whose element chain holds `element`.
    Modul* findElementOwner(const Element* element);
    // As findElementRef, with "[$e]" resolved from the current value of e.
    Element* findElementRefAtRuntime(std::string_view reference, Modul** owner);
    // The display name of the last own element that holds `assign`; empty when none does.
    std::string getElementNameByAssign(const Assign* assign) const;
    // SmType of the module that holds the referenced element, 0 when it is not found.
    int16_t getRefOwnerSmType(std::string_view reference);
    // What resolveElementLink binds `reference` to now, without waiting and without a report.
    Element* findLinkTarget(std::string_view reference);
    // Binds `reference` into *slot, or leaves it pending while the model is still being built.
    // 0 when bound or pending; -1 after the fatal error that an unbindable reference ends the run
    // with.
    int16_t resolveElementLink(std::string_view reference, std::string_view context, int16_t flags, Element** slot,
                               int16_t noDefer, bool keepSlot);
    // Gives the use `flags` to the element that the code text names at its start (each instance's
    // for an index that is no number); answers the number of elements flagged.
    int flagElementsInText(std::string_view text, uint16_t flags, std::string_view context,
                           bool (*accept)(Element*) = nullptr);

    // --- Names -------------------------------------------------------------------------------------

    // Kind 0, 1, 2: the display name; 5: the dotted display names from "Root"; 3: the descriptions
    // from "Root" joined with "."; 4: the own description.
    std::u16string getFullName(int16_t kind);
    std::string getFullNameNarrow(int16_t kind);
    // The names of the outer modules below "Root" and the own, each cut to the Ctr setting NL,
    // joined with "_"; appends to `buffer` and answers the length.
    int16_t buildCName(std::string& buffer);
    std::string buildCNameString();
    std::string getCName() { return buildCNameString(); }
    // The part of the C name after its last "_".
    std::string getShortCName();
    // The C name, with "[0]." after an outer module that is an array.
    std::string buildArrayCName();
    std::string getCAccessPath() { return buildArrayCName(); }
    // Appends the prefix of the element index names and answers the depth below "Root".
    int16_t buildIndexNamePrefix(std::string& buffer);
    std::string getIndexNamePrefix();
    // The "PATH_" name of assign strings; a `length` above 0 puts the outer modules' names in front.
    std::string buildPathName(int16_t length);
    // The C member path from this module to the module that holds the element; empty when none.
    std::string getElementMemberPath(std::string_view name);
    // The path of a module inside a module pointer; empty elsewhere.
    std::string getPointerPath();
    int16_t getAccessNr() const { return accessNumber; }
    // How the code of this module reaches the module that `modulPath` names: through the outer
    // module's pointer member and an instance index; module names are cut to NL, the last part
    // only without `keepLastPart`. Without a path, this module itself. Messages 3 and 118 go
    // under `context`.
    std::string getElemAccessText(std::string_view modulPath, std::string_view context, bool keepLastPart);

    // --- Tree walks --------------------------------------------------------------------------------

    // Enters the elements of this module and of every module below it into the communication
    // distribution, under each module's C name (its global access name inside an independent
    // module).
    void collectComDistribution(DistribList& list);

    struct PointerNumbering {
        // Both start at 1: the modules that the walk visits itself, and those given a number.
        int32_t walked = 1;
        int32_t numbered = 1;
        int16_t nextNumber = 1;
    };
    // Gives each module pointer of this module's tree and its following siblings the next access
    // number, and every module below it the same.
    PointerNumbering numberModulPointers();
    void numberModulPointers(PointerNumbering& numbering);
    // This module, its sub-tree and its following siblings take the access number `number`.
    void setAccessNumber(int16_t number, int32_t* visited = nullptr);
    // Sub-modules first: a module whose surfaces show an embedded display through a module icon
    // keeps it as its icon display.
    void bindIconDisplays();
    // Whether the module, its sub-tree or a following sibling has a definition named `name`.
    static bool treeUsesDefinition(const Modul* module, std::string_view name);
    // The case number of a value expression in the module's value function; 0 for none.
    int addValueCase(std::string_view expression, int code);
    // Notes in each definition the definition of its instances' outer module.
    void noteOuterDefinitions();
    // The embedded display that a module icon of the module's surfaces shows; set by bindIconDisplays.
    VisObj* iconDisplay = nullptr;

    // --- Tree passes and marks ----------------------------------------------------------------------

    // SmType 1 or 10.
    int16_t isIndependent() const { return smType == 1 || smType == 10 ? 1 : 0; }
    int16_t hasGlobalData() const { return globalData; }
    int16_t isUnderIndependent() const { return underIndependent; }
    int16_t isUnderModulPointer() const { return underModulPointer; }
    // True when this module or an outer one is independent.
    bool isInIndependent() const;
    // True when this module is a "V_" instance of a base definition or lies in one: such modules
    // have no data of their own in the sources, so nothing may call or reach them.
    bool isInBaseInstance() const;
    // Whether this module, or with several instances of its definition any of them, lies in an
    // independent module.
    bool isAnyInstanceIndependent() const;
    // With several instances of its definition: whether any of them lies outside every
    // independent module; false for a single instance or without a definition.
    bool isAnyInstanceDependent() const;
    // Whether, in this module, its sub-modules and its following siblings, a module whose
    // definition's base list is `baseName` has a registered instance inside an independent module
    // whose own element `elementName` is in use.
    bool isBaseElementUsed(std::string_view baseName, std::string_view elementName);
    // The C access text of data that lie in the global structure of the nearest independent module.
    std::string getGlobalAccessName();
    // The marks are only ever set: a later call on a changed module can only add marks. Each covers
    // the module, its sub-modules and its following siblings.
    void markUnderIndependent(int16_t outer);
    void markUnderModulPointer(int16_t outer);
    // Gives every module the name of the structure that holds its data; modules below a global-data
    // module share its "__Global" structure, module pointers take no outer structure.
    void assignGlobalDataNames(int16_t flag, int16_t index, const std::string& name);
    // Lists the modules in their definitions in tree pre-order, leaving out SmType 1 and everything
    // in module pointers.
    void addToDefinitionInstances();
    // Within independent modules only; a sub-module of SmType 1 or 2 ends the walk along its siblings.
    void setCtrIDInIndependent(const std::string& newCtrId, const std::string& newOwnCtrId);

    // Element passes over this module's tree (not its siblings): sub-modules first, then own elements.
    void updateShownValues();
    void readAllFromImage();
    void evalAllOutputEquations();
    // Own elements first; nothing while the simulation equations are switched off.
    void evalSimEquations();
    // Own elements, the sub-modules, then the following siblings.
    void setStdValuesOfAssignType(int16_t type);
    // The following siblings first, then the sub-modules, then own elements: of a module's
    // sub-modules the last gets the lowest offsets, and "Root"'s own elements come last.
    void allocElementOffsets();
    // Every element's index name: the module's index-name prefix, "_" and the element's name.
    void setElementIndexNames();
    // Sub-modules first, then every element of this module gives its index, rows and texts to the
    // element-index tables, keyed with the module's controller id (with UKE a second time for the
    // instance entry). `number` is the number of the nearest numbered outer module.
    void writeElIndizes(const std::string& systemName, int16_t number);
    // Sub-modules first, then own elements of `type` under the module's display name, then the
    // following siblings.
    void addProtElements(int16_t type);
    // Surface passes: own surfaces, the following siblings, then the sub-modules.
    void checkSurfaceConditions();
    // The objects of the visualisation surfaces decode their coordinates; once per tree.
    void prepareSurfaces();
    void markPrintSurfaces();

    // --- Tree check and element uses ---------------------------------------------------------------

    // Checks this module, its following siblings and all their sub-modules: independent modules and
    // module arrays inside others of their kind, global-data modules that are not plain
    // sub-modules, unknown text keys in the module texts, the surfaces, methods named like elements.
    // Reports and goes on.
    void checkTree();
    // Registers what this module's tree uses: the elements that the controller surfaces show, the
    // format references, the assigned elements of global-data modules, the elements that the code
    // of the definition's methods names; notes whether a surface shows the module name.
    void registerElementUses();

    // --- Surfaces, their drawing and keys ----------------------------------------------------------

    // The module's surface of the type and name; null when there is none.
    Surface* findSurface(int16_t type, std::string_view name) const;
    Surface* findCtrSurface(std::string_view name) const;
    // The first object of that surface; null without the surface or without objects.
    VisObj* findFirstVisObj(int16_t type, std::string_view name) const;
    // The Java export: every object of the visualisation surface "0" writes its entries, one after
    // the other. Logs whether the surface had any object; true when it had.
    bool runJavaExport(JavaExport* exporter);
    // Lets the first object of that surface prepare its diagram.
    void callDiagramHook(int16_t type, std::string_view name);
    // The drawing size of a diagram picture on that surface, scaled by its zoom; the out values
    // stay as they are without one.
    void getSurfaceExtent(std::string_view name, int16_t type, int16_t* width, int16_t* height);
    // Draws the static picture of the surface into the context, as the view's back buffer or a
    // picture of it takes it; the caller has set the map mode. The view's state records the module
    // and surface drawn. No window message is handled while it draws.
    void drawSurface(const DrawContext& ctx, std::string_view name, int16_t type);
    // Draws the print surface "0" as a page shows it: its conditions decide, then each shown object
    // draws its dynamic part (a module icon the print surface of its module). The caller maps the
    // context. Answers 0, also when there is no print surface.
    int16_t printSurface(const DrawContext& ctx);
    // After a reset: in every open view of the tree, objects whose visibility changed are drawn
    // again or the view is redrawn, and every shown chart draws itself anew.
    void clearViews();
    // The size of the open view of the surface `name`, as its module's window; nothing while none
    // is open.
    void setWindowHeight(int16_t height, std::string_view name);
    void setWindowWidth(int16_t width, std::string_view name);
    // Brings the objects of every open view of this module's tree up to date: the sub-modules
    // first, then the debug view, then the module's own views, numbered views and signal views.
    void updateViews();
    // Sets the titles of all open views again and redraws them.
    void updateViewTitles();
    // A key pressed in a view of the visualisation surface `name` (a Windows virtual-key code): the
    // surface's action keys and icons, key elements and full views react; then every open view of
    // the tree is brought up to date.
    void handleKeyDown(const DrawContext& ctx, int16_t virtualKey, std::string_view name);
    // The module's embedded display, handed down to the sub-modules that are not independent and
    // bound to the display objects of its surfaces.
    void setEmbDisplay(EmbDisplay* display);

    // --- Windows of the surfaces --------------------------------------------------------------------

    // Gives each module of this module's tree and its following siblings that has no embedded
    // display and is no array its copy of a display definition: its definition's, the root the one
    // without owner, or, while no module has one yet, the newest. Each copy is numbered, announced to
    // the simulation library (not in the controller export) and handed down the tree.
    void assignEmbDisplay();

    // The title of a view of the surface: for a debug view the menu text of "EnergyView" (an energy
    // surface) or "ModulDebug" and ": "; then the display name of the module (of the module a debug
    // view belongs to), its outer modules' descriptions joined with "." when the SYSTEMDEF setting
    // WK is set, else its own; then `appended`. The root module's title is also kept as the root
    // information.
    std::string composeViewTitle(std::string_view surfaceNumber, std::string_view appended);
    // Opens the view of the visualisation surface (or finds the one open), places its window and
    // brings it to the front: at (x, y) with the saved size when width and height are not 0, else
    // as large as the surface's objects; then as the surface's PosX, PosY, SizeX and SizeY say.
    // Null when the mode makes no views or no window could be made.
    SurfaceView* openView(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& surface);
    // The same for the numbered surfaces "1" to "10" of a debug module, in its table of ten.
    void openNumberedView(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& surface);
    // The same for a signal surface; an empty name lets the operator choose among the module's
    // signal surfaces when it has more than one.
    SurfaceView* openSignalView(int32_t x, int32_t y, int32_t width, int32_t height, std::string surface);
    // Opens the windows of this module's tree and its following siblings that were open at the end
    // of the last run or whose surfaces are AutoOpen. Windows opened so run no enter actions.
    void openStartViews();
    // Takes the view out of the table of numbered views.
    void forgetView(SurfaceView* view);
    // 0 when the module has the surface with at least one object, else 1.
    int16_t isSurfaceEmpty(std::string_view surface, int16_t type) const;
    // This module when it has the surface, else the nearest outer one that has it; null for none.
    Modul* findModulWithSurface(int16_t type, std::string_view surface);
    // With tool tips on, the open visualisation views of this module, its following siblings and
    // their sub-modules take their objects' tool tips again (in the new language).
    void applyVisLanguage();
    // A view of the surface scrolled: its objects' tool tips move by the module's offsets.
    void applyScrollOffset(int16_t type, std::string_view surface);

    // --- Controller ids and export targets ---------------------------------------------------------

    // Each of these walks covers this module, its following siblings and their sub-trees.
    // An empty CtrID takes `outer`; one with "s" or "S" moves to the second CtrID and takes `outer`.
    void propagateCtrID(std::string outer);
    // The own CtrID becomes that of the nearest export target (SmType 1 or 2) on the way to the
    // root, the module itself included, else `outer`.
    void propagateOwnerCtrID(std::string outer);
    // Settles the PTL list (a leading "_" overrides the sub-modules' own lists) and splits it into
    // the PTL entries; the PTL text is left empty.
    void propagatePTL(std::string outer);
    // Appends the modules of SmType 1 and 2 to the run's export targets: siblings from the last to
    // this one, each before the targets inside it.
    void collectTargets();
    // Clears what one export pass leaves in the modules.
    void resetForRun();
    // Every SmType other than 1, 3, 10 and 13 becomes 0.
    void normalizeSmTypes();
    // The largest count of the controller surfaces of the modules walked.
    int16_t maxCtrObjectCount();
    int16_t maxBarFieldCount();
    int16_t maxMenuItemCount();
    int16_t maxEditSelLength();

    // --- Module C tables (ModulTables.cpp) ---------------------------------------------------------

    // The element pointer tables of the sub-modules, then of this module.
    void writeElementTables(ModulTablePass& pass);
    // The structures and descriptors of the sub-modules, then of this module; mode 1 for the export
    // targets, 3 for the "V_" instances of base definitions.
    void writeModulStructs(ModulTablePass& pass, int16_t mode);
    // The element table number of this module, else of the first instance of its definition that
    // has one; 255 when none has.
    int16_t getElemTableNr() const;
    // Reports the names that the documentation tables of the surfaces list and their module lacks,
    // for this module, its sub-tree and the following siblings with theirs (ModulDisplayCheck.cpp);
    // nothing in the controller export, whose run reads no tables.
    void checkDisplayElements();
    // The same for the module's own surfaces alone.
    void checkOwnDisplayElements();
    // The member declaration of a pointer to this module, named `name` or "p" + the short C name.
    std::string getSubModulDecl(std::string_view name);

    // --- The module's data, as the model and the tree passes set them ------------------------------

    int32_t cStructuresMark = 1;
    // 1 when a surface of the module shows the module name ("$DM").
    int16_t usesModuleName = 0;
    // Code texts and value-case tables collected by the module C tables.
    std::string cText;
    std::string cTableText;
    std::map<int, std::string> valueCases;
    std::map<int, std::string> valueCaseCodes;
    // 1 on the extra "V_" instances of base definitions.
    uint8_t virtualBase = 0;
    // The views of the numbered surfaces "1" to "10" of a debug-view module.
    std::array<SurfaceView*, 10> numberedViews{};
    std::map<std::string, SurfaceView*> signalViews;
    std::map<std::string, SurfaceView*> views;
    // The geometry that all views of the module's surfaces share.
    ViewGeometry viewGeometry;
    int16_t virt = 0;
    // 1 when the sub-module entry was inherited from a base definition.
    int16_t entryMark = 0;
    int16_t accessNumber = 0;
    // The module's own debug-view module, built on first use through the run's maker when the
    // factory left it pending; null for a module that has none.
    Modul* getDebugView();
    // The debug-view module once built (or set in place); null until then.
    std::unique_ptr<Modul> debugView;
    uint8_t isDebugView = 0;
    // 1 while the module's debug view is still to be built: most runs never show one, and it costs
    // the import as much memory as the module's own elements.
    uint8_t debugViewPending = 0;
    EmbDisplay* embDisplay = nullptr;
    SurfaceView* mainView = nullptr;
    // 0 a global-data module, 1 a single instance, n > 1 an instance of an array of n.
    int16_t arraySize = 1;
    int16_t elementTableNumber = -1;
    // 0 ordinary, 1 independent, 2 export target, 3 module pointer, 10, 11, 12, 13 "GloSysInfo".
    int16_t smType = 0;
    std::string ownCtrId;
    std::string ctrDir;
    std::string ctrId;
    std::string secondCtrId;
    // In global-struct mode: the index and subindex rows of its SDO objects for its SDO_ initialiser.
    std::string sdoRows;
    int16_t structuresWritten = 0;
    int16_t underIndependent = 0;
    int16_t globalData = 0;
    int16_t globalIndex = 0;
    int16_t underModulPointer = 0;
    std::string dataOwnerName;
    PlugInSystem* system = nullptr;
    int16_t cloneCounter = 0;
    // 0 for the first (or only) instance, i for the instance named with the number i+1.
    int16_t instanceIndex = 0;
    int16_t valueCaseCounter = 0;
    // Where the sub-module entry stands in the model.
    std::string entryContext;
    uint8_t skipDisplays = 0;
    std::vector<std::string> ptlEntries;
    std::string ptl;
    // Where the model gave this module its own PTL list; empty when it has none of its own.
    std::string ptlContext;

private:
    Modul* root();
    // The first sub-module of the display name; null when none has it.
    Modul* findChild(std::string_view name) const;
    // Puts the module's own part of its C name behind its outer module's C name in `buffer`
    // (`hasOuter`), as buildCName does at each level: a walk down the tree names each module
    // without walking its outer modules again.
    void joinOwnCName(std::string& buffer, bool hasOuter);
    // assignGlobalDataNames for siblings whose outer module's C name `cName` holds (`hasOuter`);
    // `cName` holds it again on return.
    void assignGlobalDataNames(int16_t flag, int16_t index, const std::string& name, std::string& cName,
                               bool hasOuter);
    // Updates the objects of the surface that one open view shows, in the view's back buffer;
    // `mapped` gives the buffer the module's mapping, `signal` walks a signal surface's visible
    // objects only.
    void updateViewObjects(SurfaceView& view, Surface* surface, bool mapped, bool signal);
    // Opens the window of one of the module's surfaces at the start when the last run left it open
    // or it is AutoOpen.
    void openIfMarked(Surface& surface);

    Modul* outer_;
    ModulDef* definition_ = nullptr;
    std::unique_ptr<Surface> surfaces_;
    std::unique_ptr<Element> firstElement_;
    // The end of the element chain, where the next element goes. Only appendElement changes the
    // chain, which keeps this right.
    Element* lastElement_ = nullptr;
    std::unique_ptr<Modul> firstChild_;
    std::unique_ptr<Modul> next_;
    // The sub-modules by display name, the first in chain order for each name, and each
    // sub-module's place in the chain: a module may hold tens of thousands of instances, each
    // looked up by name while the model binds its references. Names never change and only
    // appendChild links sub-modules, which keeps both right.
    std::unordered_map<std::string_view, Modul*> childrenByName_;
    int32_t childCount_ = 0;
    int32_t chainPlace_ = 0;
};

// The window state of the last run for `modul`'s surface (number text, type) and the module-view
// flag: 1 when the window is to be opened, 2 when it was left closed (its surface not AutoOpen),
// 0 when none is known. On 1 and 2 the out values take its place and size (width and height);
// on 0 they keep what the caller preset. A state found is kept in the run's list, marked open on 1.
int16_t openModulSurface(Modul* modul, std::string_view surface, int16_t type, int16_t* left, int16_t* top,
                         int16_t* width, int16_t* height, int16_t moduleView);
// Whether the run's list or the last run's file holds the state of any debug view's window.
bool hasDebugViewStates();

// Whether a pressed key (Windows virtual-key code) is the key that the model names with `modelKey`
// for an action key or icon, and for a key element.
bool isActionKey(int16_t virtualKey, int16_t modelKey);
bool isElementKey(int16_t virtualKey, int16_t modelKey);

// Every module name in a C name is cut to the Ctr setting NL (5 without settings), counted per
// level.
std::string cutToNameLength(std::string_view name);

// The C address of the element that `reference` names, for code written in `module`; "NULL" for
// an element that the module reaches only through a module pointer, whose packed address is left
// in the writer. Empty when nothing is found (messages 0 and 3 under `context`).
std::string resolveElemReference(CodeWriter& writer, Modul* module, std::string_view reference,
                                 std::string_view context);

// The element `name` of instance `index` of the instance array `referenced`, as code written in
// `current` reaches it: the instance's module on the same path of sub-modules that leads from
// `referenced` down to `current`. Below index 1, and for a module pointer, `current`'s own element.
// Null when a module or the element is not found.
Element* findInstanceElement(std::string_view name, Modul* referenced, int index, Modul* current);

// The communication distribution of the export just made: collected from the module tree, written
// into distrib.h and distrib.c, and let go. False when a file could not be made or written.
bool writeComDistribution(Modul& root);
