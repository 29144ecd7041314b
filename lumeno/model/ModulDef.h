#pragma once

// Module definitions: the type of a module as the model file gives it, with the entries of the
// modules it contains and its template surfaces. All definitions of a run form one chain in file
// order, held by the system settings; the module tree, the code generator and the documentation
// find definitions by name in it, count their instances and walk the instances built from them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ActivityList;
struct ActivityDocOutput;
class ElementDef;
class Function;
class FunctionList;
class Modul;
class ModulDef;
class StateMachineList;
class Surface;
class TaskFunctionSet;

// One contained module of a definition, or an array of them: the instance name, the definition it
// is an instance of, and how it is built (SmType, array size, controller ids).
class SubModulDef {
public:
    SubModulDef() = default;
    // Copies every field but the link to the next entry.
    SubModulDef(const SubModulDef& other);
    SubModulDef& operator=(const SubModulDef&) = delete;
    // Frees the entries after it, one after another rather than nested.
    ~SubModulDef();

    // "Name" (a "[n]" suffix sets the array size), "ID", "CtrID" (a "PTL=" word goes to the PTL),
    // "Info", "Desc", "SmType", "ArraySize"; other names are ignored.
    void setAttr(std::string_view attribute, std::u16string_view value);

    std::string getName() const { return name_; }
    std::string getId() const { return id_; }
    std::string getCtrId() const { return ctrId_; }
    std::string getPtl() const { return ptl_; }
    std::u16string getDesc() const { return desc_; }
    std::u16string getInfo() const { return info_; }
    int16_t getSmType() const { return smType_; }
    int16_t getArraySize() const { return arraySize_; }
    void setArraySize(int16_t size) { arraySize_ = size; }
    // The index of this entry within the array it was expanded from; 0 for the first.
    int16_t getInstanceIndex() const { return instanceIndex_; }
    void setInstanceIndex(int16_t index) { instanceIndex_ = index; }
    const std::string& getContext() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }

    // The definition that `getId()` names, once bound.
    ModulDef* getDef() const { return def_; }
    SubModulDef* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<SubModulDef> next) { next_ = std::move(next); }

    // Binds this entry and the following ones to the definitions their ids name (null for an
    // unknown name).
    void bindDefinitions();
    // Depth first in chain order: this entry, then the entries of the definition it names (among
    // those read so far), then the next entry. The first entry whose id equals `id`, or null.
    const SubModulDef* findByDefinitionName(std::string_view id) const;
    // This entry or the first following one of that instance name; null when there is none.
    const SubModulDef* findByName(std::string_view name) const;
    // This entry and the following ones by name, each name to its first entry (as findByName
    // finds it): for a lookup of every sub-module's entry.
    std::unordered_map<std::string, const SubModulDef*> firstByName() const;
    // How many instances of its definition this entry stands for: an array that the import
    // expanded has an entry per instance, a module pointer stays one entry for its whole array.
    int32_t instancesPerEntry() const;
    // Counts the instances of this entry and the following ones into their definitions, for `n`
    // instances of the definition that holds them.
    void addInstanceCount(int32_t n) const;
    // Checks this entry and the following ones; every test reports whatever the others found.
    void check() const;
    // Message 18 for each entry whose name, cut to the significant name length of the generated
    // member names, equals that of an earlier entry of the chain; the instances an array was
    // expanded into do not clash with their own entry, only with every other.
    void checkInstanceNames() const;

    // Set by the merge of base definitions for the entries it copies.
    int16_t inherited = 0;
    int16_t derivationDepth = 0;

private:
    std::string name_;
    std::u16string desc_;
    std::u16string info_;
    std::string id_;
    std::string ctrId_;
    int16_t smType_ = -1;
    std::string context_;
    int16_t arraySize_ = 1;
    ModulDef* def_ = nullptr;
    std::unique_ptr<SubModulDef> next_;
    int16_t instanceIndex_ = 0;
    std::string ptl_;
};

class ModulDef {
public:
    // Use newModulDef, which puts the definition into the run's chain.
    ModulDef(std::string name, std::u16string info);
    // Frees, in this order, the following definitions (one after another rather than nested), the
    // sub-module entries, the element definitions and the template surfaces.
    ~ModulDef();
    ModulDef(const ModulDef&) = delete;
    ModulDef& operator=(const ModulDef&) = delete;

    // Definitions of the run alive now.
    static int32_t liveCount();

    // "ID", "Info", "VIRT" (ignored while the model's Debug option is on), "BASEMODULES", "REM",
    // "Type"; other names are ignored.
    void setAttr(std::string_view attribute, std::u16string_view value);

    // --- Chains --------------------------------------------------------------------------------

    ModulDef* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<ModulDef> next);
    std::unique_ptr<ModulDef> takeNext();

    // A new entry with the defaults, at the end of the entries.
    SubModulDef* newSubModulEntry();
    // At the end of the entries; null is not appended.
    SubModulDef* appendSubModul(std::unique_ptr<SubModulDef> entry);
    SubModulDef* getFirstSubModul() const { return subModules_.get(); }

    // A new element definition with the defaults, at the end of the element definitions.
    ElementDef* newElementDef();
    // At the end of the element definitions; null is not appended.
    ElementDef* appendElementDef(std::unique_ptr<ElementDef> def);
    ElementDef* getFirstElementDef() const { return elementDefs_.get(); }
    // The element definition of that name, or null. An index ("[" on) is left out; a dotted name
    // is an entry name followed by a name looked up in that entry's (bound) definition.
    ElementDef* findElementDef(std::string_view name) const;
    // The element definition just before the first one of that name; null when that one is the
    // first or there is none.
    ElementDef* findElementPredecessor(std::string_view name) const;
    // Appends the consumption elements of the energy profiles that the element definitions name.
    void addEnergyElements();
    // For this and every following definition that is not virtual: the consumption elements, then
    // per energy group (in name order) the group's sum over the definition and its sub-modules and
    // the group's running total, whose type is a copy of the group's type in the group's unit.
    void createEnergyElements();
    // Sums each group sum again over the definition as it stands: a derived definition's sums are
    // made before its bases are merged, so what it inherits (own consumption elements and
    // sub-modules of the base) joins them only here.
    void refreshEnergySums();

    // A new surface of the kind, named "0", put first: the chain holds the surfaces newest first.
    Surface* newSurface(int16_t type);
    Surface* getFirstSurface() const { return surfaces_.get(); }
    // At the end of the surfaces.
    void addSurface(std::unique_ptr<Surface> surface);
    // The template surfaces of that type.
    int32_t countSurfaces(int16_t type) const;

    // The state-machine sections and activity sections, each at the end of its chain, owned by
    // this definition, which becomes their owner; null is not appended. Answers the section.
    StateMachineList* addStateMachineList(std::unique_ptr<StateMachineList> section);
    StateMachineList* getFirstStateMachineList() const { return stateMachineLists_.get(); }
    ActivityList* addActivityList(std::unique_ptr<ActivityList> section);
    ActivityList* getFirstActivityList() const { return activityLists_.get(); }
    // The activity section of the definition's documentation page: its heading, then per activity
    // its picture, description and node tables; without activities a note on the element table.
    void writeActivityDoc(ActivityDocOutput& out) const;
    // For this and every following definition: every sub-machine reference expanded, then every
    // machine that is no template for references translated into its state types, state elements
    // and functions.
    void translateStateMachines();
    // For this and every following definition: machine names used twice, and each machine's checks.
    void checkStateMachines();
    // The machines of the base that this definition has no machine of the same name for are
    // copied in; one of the same name overrides the base's when its structure matches.
    void mergeStateMachines(const ModulDef& base);

    // For this and every following definition: the unique names and the checks of its activities.
    void checkActivities();
    // For this and every following definition: the function of each of its activities.
    void generateActivityFunctions();
    // The base merge: every activity of the base that this definition lacks is copied into its
    // first section (made when there is none); both kinds are marked inherited.
    void mergeActivities(const ModulDef& base);

    // At the end of the function groups, owned by this definition; null is not appended. Answers
    // the group.
    FunctionList* addFunctionList(std::unique_ptr<FunctionList> group);
    FunctionList* getFirstFunctionList() const { return functionLists_.get(); }
    // The first group whose LANG is "C"; groups of no or another LANG on the way are reported.
    FunctionList* getFirstCFunction() const;

    // --- Signal and task functions -------------------------------------------------------------

    // The four passes that turn every SIGNAL surface of a definition's first registered instance
    // into its function "executeSignal" + surface name, each over this and all following
    // definitions: the temporaries between inlined modules, the temporaries of outputs, the
    // inlined code of the virtual sub-modules, and the functions themselves in the first C group
    // (made when there is none).
    void emitSignalTempDecls();
    void emitSignalConnections();
    void emitSignalIconCode();
    void createSignalFunctions();
    // The four passes in their order, each over this and all following definitions.
    void emitSignalFunctions();

    // For this and the following definitions that have a generated instance and function groups:
    // the TYP texts of their functions; the call lines of the task being built.
    void collectFunctionTyps(TaskFunctionSet& tasks);
    void writeTaskCalls(TaskFunctionSet& tasks);
    // The declarations of the function groups of this and all following definitions.
    void writeFunctionDeclarations(std::string& file) const;
    // Every function of this and the following definitions gets the C name that the module tables
    // write it under: an inherited function that is not overridden the name of the base that holds
    // its code.
    void assignFunctionCNames();
    // The bodies of the sequence diagrams of this and all following definitions.
    void generateSequenceDiagrams();
    // The written marks of this and the following definitions and of their functions go.
    void clearFunctionMarks();
    // What one export leaves in this and the following definitions goes before the next: their
    // code counters, the mark of the definition written, whether its base instance was written,
    // the surface reference and which instances were written. A later target writes each
    // definition anew for its own sources.
    void resetForRun();
    // Whether every function of the definition's groups was written (true without groups).
    bool allFunctionsMarked() const;

    // The base merge: the function groups of the base, each into this definition's group of the
    // same LANG (a new one when there is none).
    void mergeFunctions(ModulDef& base);
    // The functions of that NAME of this definition and, through their bases, of its bases need a
    // function pointer.
    void markFunctionUsed(std::string_view name);
    // Along the first-base chain: the first base whose groups hold a function of that NAME that is
    // not itself inherited; null for none.
    ModulDef* findDefiningBase(std::string_view functionName) const;
    // The elements that the code of the definition's functions names, flagged in `module`.
    void registerCodeUses(Modul& module) const;

    // --- Lookup --------------------------------------------------------------------------------

    // This definition or a following one of that exact name; the first wins.
    ModulDef* findInList(std::string_view name);
    std::string getName() const { return name_; }
    // The first base, null without one.
    ModulDef* getBaseDef() const { return bases[0]; }
    // The first method of that NAME in the function groups; null when there is none.
    const Function* findFunction(std::string_view name) const;
    // Info in the current language: the stored text is translated in place.
    std::u16string getInfo();
    // A translated copy of Info, in the code page.
    std::string getInfoText() const;
    // The bound definition of the entry of that instance name; null when none or unbound.
    ModulDef* findSubModulDef(std::string_view name) const;
    // The same for a name without a dot. A dotted name is a path of entry names, followed from
    // entry to entry through their definitions.
    ModulDef* findSubModul(std::string_view name) const;
    // Binds the entries of this definition and of all following ones.
    void bindSubModulDefinitions();

    int16_t getType() const { return type_; }
    int16_t getVirtualFlag() const { return virtualFlag_; }
    std::string getRem() const { return rem_; }
    std::string getBaseModules() const { return baseModules_; }
    const std::string& getContext() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }
    // The model source being read when the definition was made.
    const std::optional<std::string>& getSourceName() const { return sourceName_; }

    // --- Instances and counts ------------------------------------------------------------------

    // Called by every instance built from the definition.
    void registerInstance(Modul* module);
    void addInstance(Modul* module);
    // The first listed instance and its name; null and the name unchanged when there is none.
    Modul* getFirstListedInstance(std::string& name) const;
    int32_t getRegisteredInstanceCount() const { return static_cast<int32_t>(registeredInstances_.size()); }
    // The registered instances in registration order.
    std::vector<Modul*> getRegisteredInstances() const;
    Modul* getFirstInstance(std::string& name) const;
    // The module C tables mark the instances whose structure they wrote.
    void markInstanceGenerated(const Modul* module);
    // Whether a registered instance lies in an independent module. Asked for every instance of
    // a definition, the walk over all of them made the compilation grow with the square of the
    // instances: the answer is kept. The code generation takes modules out of independent ones
    // but never puts one in, so a "no" holds until an instance is added, and a "yes" as long as
    // the instance it was found on still lies in an independent module.
    bool anyInstanceInIndependent() const;
    // Whether the module tables of the current export wrote the instance.
    bool isInstanceGenerated(const Modul* module) const;
    Modul* getFirstGeneratedInstance() const;
    // Iterates the registered instances; one iteration must end before the next begins. At the
    // end the name becomes "" and the answer null. Outside the HTML exports an instance whose
    // structure was not written is passed over.
    Modul* firstInstance(std::string& name);
    Modul* nextInstance(std::string& name);
    // Every registered instance, by position: the one at `index` (its name into `name`, the index
    // moved on), or null when there is none there, with "" as the name at the end of the list.
    // Walks of their own, independent of the iteration above.
    Modul* nextInstance(std::string& name, int32_t& index) const;

    // Marks this definition and every definition of a name that its base list or its entries give.
    void markUsed();
    bool isUsed() const { return used_ != 0; }
    // Counts `n` instances of this definition and, through its entries, the instances they hold.
    void addInstanceCount(int32_t n);
    int32_t getInstanceCount() const { return instanceCount_; }
    // 1 when the definition serves a module pointer or an entry of array size below 1 (its data
    // are global), 0 when used by arrays of 1 or more, -1 while unused.
    void propagateSingleInstance(int16_t arraySize, int16_t smType);
    int8_t getSingleInstance() const { return singleInstance_; }

    // --- Module pointers -----------------------------------------------------------------------

    // Access numbers 1 to 15 set their bit in the mask of the first-base root; others are ignored.
    void setAccessBit(int16_t number);
    int16_t getAccessMask() const;

    // --- Derivation and definition checks -------------------------------------------------------

    // Ends the run with message 157 when the chain of whole base texts from a definition leads
    // back to its name; starts here and goes on through the base and the entries' definitions,
    // each definition once.
    void checkBaseCycle();
    // Fills the base slots of this and the following definitions from their base lists.
    void resolveBaseModules();
    // True when this and every following definition are merged.
    bool allBasesResolved() const;
    // One round over this and the following definitions: each one not yet merged whose bases all
    // are gets them merged in slot order. Answers how many definitions were merged.
    int32_t mergeBasesWhenReady();
    // Rounds of mergeBasesWhenReady until all are merged. A round that merges nothing leaves
    // definitions whose bases lead in a circle: each of them is reported with message 157, the
    // last one ending the run; answers false then.
    bool mergeAllBases();
    // Takes over the base's elements, surfaces and sub-module entries; same-named ones of this
    // definition override the base's.
    void mergeBase(ModulDef& base);
    // Marks the element definitions of that name in all bases, through their bases too.
    void markElementInBases(const ElementDef& def);
    // True when `def` or a same-named element definition of a base (depth first) is marked.
    bool isElementMarkedInBases(const ElementDef& def) const;
    // The checks of this and every following definition: names, texts, elements, entries, surfaces.
    void checkAll();
    // Reports element definitions of the same name, and entries whose member names clash, for
    // this and every following definition.
    void checkDuplicateElementNames();
    // Reports what a virtual definition among this and the following ones may not hold.
    void checkVirtualContents();

    // --- Marks of the passes that follow the import --------------------------------------------

    int16_t transitionCounter = 0;
    int16_t basesMerged = 0;
    std::array<ModulDef*, 10> bases{};
    std::string outerDefName;
    int16_t outerDefCount = 1;
    int16_t derivationMember = 0;
    int16_t derivedCount = 0;
    int16_t derivationDepth = 0;
    uint8_t hasBaseInstance = 0;
    uint8_t inheritedFunctions = 0;
    // Signal functions, state machines, C functions, sequence diagrams, activities.
    std::array<int16_t, 5> codeCounters{};
    std::string surfaceRef;
    int16_t generatedMarkA = 0;
    int16_t generatedMarkB = 0;
    // The documentation's mark: the assign type whose element rows an instance of this definition
    // wrote last (documenting a type once per definition skips the further instances while it
    // holds that type), or whether its pictures are still to be made; -1 while pending.
    int16_t docMark = 0;
    uint8_t functionMark = 0;

private:
    // The function "executeSignal" + surface name of one signal surface, in the first C group.
    void createSignalFunction(Surface& surface);
    // The definition that the whole base list names, as the cycle check reads it; null for none.
    static ModulDef* baseByWholeText(const ModulDef& def);
    ModulDef* rootOfFirstBases();
    const ModulDef* rootOfFirstBases() const;

    struct Instance {
        Modul* module;
        bool generated;
    };

    // Wide enough for large arrays in large arrays.
    int32_t instanceCount_ = 0;
    uint8_t used_ = 0;
    std::optional<std::string> sourceName_;
    std::unique_ptr<SubModulDef> subModules_;
    // The end of the entries, where the next one goes; an array of thousands is expanded at once.
    SubModulDef* lastSubModul_ = nullptr;
    std::string context_;
    int16_t type_ = 0;
    int8_t singleInstance_ = -1;
    // While the single-instance mark passes through this definition: a chain of bases that leads
    // back here ends instead of recursing for ever.
    bool propagating_ = false;
    std::unique_ptr<ElementDef> elementDefs_;
    // The end of the element definitions, where the next one goes.
    ElementDef* lastElementDef_ = nullptr;
    std::unique_ptr<Surface> surfaces_;
    std::unique_ptr<FunctionList> functionLists_;
    std::unique_ptr<StateMachineList> stateMachineLists_;
    std::unique_ptr<ActivityList> activityLists_;
    std::unique_ptr<ModulDef> next_;
    // Set once the definition has been in the run's chain: a change to its link or name from then
    // on makes the chain's index out of date.
    bool listed_ = false;
    // The next definition of the chain with the same name, while the chain's index is current.
    ModulDef* nextSameName_ = nullptr;
    std::u16string info_;
    std::string rem_;
    std::string name_;
    int16_t accessMask_ = 0;
    std::vector<Instance> registeredInstances_;
    // Where markInstanceGenerated found the last instance: the tables mark them in their order.
    std::size_t markCursor_ = 0;
    // The instance that answered anyInstanceInIndependent with yes, and how many instances there
    // were when it answered no.
    mutable const Modul* independentInstance_ = nullptr;
    mutable std::size_t instancesWithoutIndependent_ = static_cast<std::size_t>(-1);
    std::vector<Modul*> listedInstances_;
    std::size_t instanceCursor_ = 0;
    std::string baseModules_;
    int16_t virtualFlag_ = 0;

    friend class DefinitionIndex;
};

// What makes appending to the run's chain of definitions and finding a name in it constant time:
// the chain's end, and for each name its first and last definition, each one linking to the next
// of its name in chain order. It describes the chain as it was when last brought up to date; any
// change to the chain or to a name in it that did not go through it leaves it out of date, and it
// is built again from the chain at its next use.
class DefinitionIndex {
public:
    // The first definition of the chain with that exact name, or null.
    ModulDef* first(std::string_view name);
    // The next definition after `def` in the chain with the same name, or null; `def` is in the
    // chain.
    ModulDef* nextOfName(const ModulDef& def);
    // Puts `def`, which is in no chain, at the end of the chain.
    void append(std::unique_ptr<ModulDef> def);
    // After a definition of the chain changed its name from `previous`.
    void renamed(ModulDef& def, std::string_view previous);
    // Forgets the chain, which is going.
    void clear();

private:
    struct Named {
        ModulDef* first;
        ModulDef* last;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    bool current() const;
    void bringUpToDate();
    void add(ModulDef& def);

    const ModulDef* head_ = nullptr;
    ModulDef* tail_ = nullptr;
    uint64_t generation_ = 0;
    bool built_ = false;
    std::unordered_map<std::string, Named, NameHash, std::equal_to<>> byName_;
};

// What a run counts of its module definitions.
struct ModulDefState {
    int32_t liveCount = 0;
    // Counts the changes to the links and names of the definitions that were in the chain.
    uint64_t chainChanges = 0;
    // Definitions named "System" or "MSystem" met by the checks, and where the last one stands.
    int32_t systemDefCount = 0;
    std::string lastSystemDefContext;
    // The definition under check while checkAll runs, for the checks it calls; null otherwise.
    ModulDef* checkedDef = nullptr;
};
// The current run's.
ModulDefState& modulDefState();

// Makes a definition of that name and Info (read in the code page) at the end of the run's chain.
ModulDef* newModulDef(std::string id, std::string_view info);
// The run's first definition; null while there is none.
ModulDef* modulDefList();
// The first definition of the run's chain with that exact name, or null.
ModulDef* findModulDef(std::string_view name);
ModulDef* lookupModulDef(std::string_view name);

// The pieces of a base list: names separated by commas and/or blanks, empty pieces left out.
std::vector<std::string> splitBaseModules(std::string_view list);

// A letter, a digit or "_".
bool isNameChar(char c);
// True when the name, without its leading and trailing blanks, holds a character that is neither a
// name character nor one of `allowed`.
bool hasInvalidNameChar(std::string_view name, std::string_view allowed);
// Message 38 under `context`, followed by the name it concerns: a definition has many names, and
// the message alone does not say which one to mend.
void reportInvalidNameChars(std::string_view name, std::string_view context);
// The generated code declares an element or a sub-module instance under its own name, so that name
// must also be a C identifier: a leading digit is reported as an invalid character, a C keyword as
// a name that may not be used (message 72), each naming the name. An index ("[" on) is left out.
// True when something was reported.
bool reportNonIdentifierName(std::string_view name, std::string_view context);

// The name under which a display definition is searched: every Windows font name, and every
// custom font name of the newest embedded display, stands for "VNTextWinFonts".
std::string visDefSearchName(std::string_view name, const std::vector<std::string>& customFontNames);
