/*
 * Holds the module definitions of a model, the sub-module entries they contain, and an index by
 * name over the run's chain of definitions. Definitions are filled through setAttr, appended to
 * one owning chain by newModulDef and found through DefinitionIndex, which rebuilds itself at the
 * next lookup once a change to the chain has made it stale. Entries name their definitions by id;
 * bindSubModulDefinitions turns the ids into pointers and has to run before SubModulDef::check and
 * the path search of findSubModul. Instance counts, use marks and the single-or-array mark spread
 * from a definition to those its entries name, the two marks also to its bases.
 */
#include "lumeno/model/ModulDef.h"

#include "lumeno/model/ActivityList.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// An entry of this type stands for as many instances as its array size says, and marks its
// definition as singly used whatever that size is.
constexpr int16_t modulPointer = 3;

// Message numbers for sendMessage, except invalidNameChars: its text is formatted first and sent
// as free text, so that the name can be added.
constexpr int missingSubModulDef = 0;
constexpr int missingName = 36;
constexpr int invalidNameChars = 38;
constexpr int missingNodeType = 42;
constexpr int reservedName = 72;
constexpr int underscoreInSubModulName = 56;
constexpr int missingArraySize = 117;
constexpr int singleAndArrayUse = 182;

int16_t toShort(std::u16string_view value) {
    return static_cast<int16_t>(platform::atoiC(value));
}

// The size of an instance array as written. One the model cannot count (beyond 16 bits) is
// refused at the place being read, with the limit; the array keeps one instance rather than a
// size cut to 16 bits, which would make another, or a negative, count in silence. The number is
// shown as written, as one past 64 bits would read as the largest; an ArraySize read before the
// Name has no name yet.
int16_t arraySizeOf(std::string_view text, std::string_view name) {
    // Read in 64 bits so that the range can be tested before the cut: 70000 is refused here, where
    // a plain cast would make it 4464.
    const int64_t size = platform::atoi64C(text);
    if (size > INT16_MAX || size < INT16_MIN) {
        // The search for the end starts one past the first character, so that a sign is kept:
        // "-40000]" is shown as "-40000". Without a closing character the rest of the text is
        // shown.
        const std::size_t start = std::min(text.find_first_not_of(" \t"), text.size());
        const std::size_t digits = text.find_first_not_of("0123456789", start + 1);
        errHandler().report("instance array" + (name.empty() ? std::string() : " " + std::string(name)) + ": size " +
                                std::string(text.substr(start, digits - start)) + " lies beyond the largest size " +
                                std::to_string(INT16_MAX),
                            ErrHandler::freeText);
        return 1;
    }
    // The range test above makes this cast exact. A negative size that fits 16 bits passes here
    // and is reported later by SubModulDef::check.
    return static_cast<int16_t>(size);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // tolower is defined only for unsigned char values and EOF; where char is signed, an
        // umlaut in Windows-1252 would otherwise arrive as a negative number.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// n instances of a holder, each holding `per` of the contained definition; a count that would not
// fit stays at the largest one.
int32_t timesClamped(int32_t n, int32_t per) {
    // Multiplied in 64 bits: 100000 holders of 30000 each give 3000000000, which is cut to
    // 2147483647 instead of overflowing. A negative product becomes 0.
    const int64_t product = static_cast<int64_t>(n) * per;
    return static_cast<int32_t>(std::clamp<int64_t>(product, 0, std::numeric_limits<int32_t>::max()));
}

// A definition that has been in the run's chain changed its link, name or life.
void noteChainChange(bool listed) {
    // A definition can change or die while no run is bound, and then there is no count to raise.
    // One step of the count is enough to make DefinitionIndex rebuild at its next lookup.
    if (listed && RunBinding<ModulDefState>::isBound()) {
        ++modulDefState().chainChanges;
    }
}

} // namespace

// --- Sub-module entries --------------------------------------------------------------------------

SubModulDef::SubModulDef(const SubModulDef& other)
    : inherited(other.inherited), derivationDepth(other.derivationDepth), name_(other.name_), desc_(other.desc_),
      info_(other.info_), id_(other.id_), ctrId_(other.ctrId_), smType_(other.smType_), context_(other.context_),
      arraySize_(other.arraySize_), def_(other.def_), instanceIndex_(other.instanceIndex_), ptl_(other.ptl_) {}

// Frees the followers in a loop. Each one gives up its own follower before it is deleted, so a
// long chain does not cost a nested destructor call per entry.
SubModulDef::~SubModulDef() {
    std::unique_ptr<SubModulDef> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

// An attribute not named here is ignored. Names and ids are kept as Windows-1252, Info and Desc as
// UTF-16.
void SubModulDef::setAttr(std::string_view attribute, std::u16string_view value) {
    if (attribute == "Name") {
        const std::string text = platform::utf16ToWindows1252(value);
        const std::size_t bracket = text.find('[');
        if (bracket == std::string::npos) {
            name_ = text;
        } else {
            // "Axis[4]" gives the name "Axis" and the size text "4]", where the number ends at the
            // bracket. The name is stored first because arraySizeOf puts it into its message.
            name_ = text.substr(0, bracket);
            arraySize_ = arraySizeOf(std::string_view(text).substr(bracket + 1), name_);
        }
    } else if (attribute == "ID") {
        id_ = platform::utf16ToWindows1252(value);
    } else if (attribute == "CtrID") {
        const std::string text = platform::utf16ToWindows1252(value);
        // Without a "PTL=" the value is kept whole, blanks included; only a value that has one is
        // split into words.
        if (text.find("PTL=") == std::string::npos) {
            ctrId_ = text;
            return;
        }
        // "C1 PTL=T2" sets ctrId_ to "C1" and ptl_ to "T2". Of several words without "PTL=" the
        // last one stays, and if there is none ctrId_ keeps its earlier value.
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, end - at);
            at = end + 1;
            if (word.empty()) {
                continue;
            }
            if (const std::size_t ptl = word.find("PTL="); ptl != std::string::npos) {
                ptl_ = word.substr(ptl + 4);
            } else {
                ctrId_ = word;
            }
        }
    } else if (attribute == "Info") {
        info_ = value;
    } else if (attribute == "Desc") {
        if (value.find(u"$DM") != std::u16string_view::npos) {
            errHandler().report("$DM within module description not allowed", ErrHandler::freeText);
        }
        // The text is stored even when the "$DM" in it has just been reported.
        desc_ = value;
    } else if (attribute == "SmType") {
        smType_ = toShort(value);
    } else if (attribute == "ArraySize") {
        arraySize_ = arraySizeOf(platform::utf16ToWindows1252(value), name_);
    }
}

// Stores a pointer the entry does not own. An id that no definition bears gives null, which check
// reports; of several definitions with the same id the first in the chain is taken.
void SubModulDef::bindDefinitions() {
    for (SubModulDef* e = this; e; e = e->next_.get()) {
        e->def_ = findModulDef(e->id_);
    }
}

const SubModulDef* SubModulDef::findByDefinitionName(std::string_view id) const {
    // Walked with a stack of chain positions, each definition entered once: definitions that
    // contain each other must not send the search round for ever.
    std::vector<const SubModulDef*> pending{this};
    std::unordered_set<const ModulDef*> entered;
    while (!pending.empty()) {
        const SubModulDef* e = pending.back();
        if (!e) {
            pending.pop_back();
            continue;
        }
        // The position moves on before the entry is looked at, so that after the sub-modules
        // pushed below the search resumes with the next entry. The order is therefore an entry,
        // then everything inside its definition, then its follower.
        pending.back() = e->next_.get();
        if (e->id_ == id) {
            return e;
        }
        // Looked up by id instead of through def_, so the search also works before bindDefinitions
        // has run.
        const ModulDef* named = findModulDef(e->id_);
        if (named && named->getFirstSubModul() && entered.insert(named).second) {
            pending.push_back(named->getFirstSubModul());
        }
    }
    return nullptr;
}

const SubModulDef* SubModulDef::findByName(std::string_view name) const {
    for (const SubModulDef* e = this; e; e = e->next_.get()) {
        if (e->name_ == name) {
            return e;
        }
    }
    return nullptr;
}

std::unordered_map<std::string, const SubModulDef*> SubModulDef::firstByName() const {
    std::unordered_map<std::string, const SubModulDef*> entries;
    for (const SubModulDef* e = this; e; e = e->next_.get()) {
        // emplace leaves an existing key alone, so for a name given twice the map holds the same
        // entry that findByName returns. The pointers are valid only while the chain lives.
        entries.emplace(e->name_, e);
    }
    return entries;
}

// A modulPointer entry of array size 4 counts as 4 and one of negative size as 0; an entry of
// another type counts as 1 even when it is an array.
int32_t SubModulDef::instancesPerEntry() const {
    if (smType_ == modulPointer) {
        return std::max<int32_t>(arraySize_, 0);
    }
    return 1;
}

// Works in turn with ModulDef::addInstanceCount, which passes the number on to the next level.
// With n = 3, a modulPointer entry of size 4 adds 12 to its definition.
void SubModulDef::addInstanceCount(int32_t n) const {
    for (const SubModulDef* e = this; e; e = e->next_.get()) {
        if (ModulDef* def = findModulDef(e->id_)) {
            def->addInstanceCount(timesClamped(n, e->instancesPerEntry()));
        }
    }
}

// Reads the pointers set by bindDefinitions; an entry still unbound is reported as having no
// definition.
void SubModulDef::check() const {
    ErrHandler& handler = errHandler();
    for (const SubModulDef* e = this; e; e = e->next_.get()) {
        const std::string& context = e->context_;
        if (e->name_.empty()) {
            handler.sendMessage("SubModulDef", context, missingName);
        }
        if (e->name_.find('_') != std::string::npos) {
            handler.sendMessage("SubModulDef", context, underscoreInSubModulName);
        }
        // Only one of the two name tests can report, so a bad character and a leading digit in the
        // same name give one message. An empty name passes both and is reported only as missing.
        if (hasInvalidNameChar(e->name_, "[]")) {
            reportInvalidNameChars(e->name_, context);
        } else {
            reportNonIdentifierName(e->name_, context);
        }
        if (!e->def_) {
            handler.sendMessage(e->id_, context, missingSubModulDef);
        }
        if (e->smType_ == -1) {
            handler.sendMessage("SubModulDef", context, missingNodeType);
        }
        if (e->arraySize_ < 0) {
            handler.sendMessage("SubModulDef", context, missingArraySize);
        }
        checkRtxt(e->desc_, context);
        checkRtxt(e->info_, context);
    }
}

// --- Definitions ---------------------------------------------------------------------------------

ModulDef::ModulDef(std::string name, std::u16string info)
    : sourceName_(errHandler().getSourceName()), info_(std::move(info)), name_(std::move(name)) {
    // The state is taken without asking whether a run is bound, while the destructor does ask: a
    // definition is made within a run but may be destroyed outside one.
    ++modulDefState().liveCount;
}

ModulDef::~ModulDef() {
    // Counted before anything is freed, so that the index does not go on using pointers to this
    // definition.
    noteChainChange(listed_);
    std::unique_ptr<ModulDef> rest = std::move(next_);
    while (rest) {
        // takeNext empties the follower's link before the follower is deleted, so its own
        // destructor finds no chain and the depth stays constant.
        rest = rest->takeNext();
    }
    subModules_.reset();
    lastSubModul_ = nullptr;
    // Each element definition frees its followers one after another.
    elementDefs_.reset();
    lastElementDef_ = nullptr;
    surfaces_.reset();
    stateMachineLists_.reset();
    activityLists_.reset();
    if (RunBinding<ModulDefState>::isBound()) {
        --modulDefState().liveCount;
    }
}

int32_t ModulDef::liveCount() {
    return modulDefState().liveCount;
}

ModulDefState& modulDefState() {
    return RunBinding<ModulDefState>::current();
}

// Frees the followers held so far. On a listed definition the change is counted and the index
// rebuilt at the next lookup, which DefinitionIndex::append avoids by setting the link itself.
void ModulDef::setNext(std::unique_ptr<ModulDef> next) {
    noteChainChange(listed_);
    next_ = std::move(next);
}

// The caller becomes the owner of the followers. They stay marked as listed, so later changes to
// them still count as changes to the chain.
std::unique_ptr<ModulDef> ModulDef::takeNext() {
    noteChainChange(listed_);
    return std::move(next_);
}

void ModulDef::setAttr(std::string_view attribute, std::u16string_view value) {
    if (attribute == "ID") {
        std::string name = platform::utf16ToWindows1252(value);
        if (name != name_) {
            // The new name has to be in place before the index is told, because renamed files the
            // definition under name_ and finds the old place by the name passed to it.
            const std::string previous = std::exchange(name_, std::move(name));
            if (listed_) {
                modelRoots().definitionIndex.renamed(*this, previous);
            }
        }
    } else if (attribute == "Info") {
        info_ = value;
    } else if (attribute == "VIRT") {
        // A debug build of the model keeps every definition concrete.
        if (systemSettings().debugIds == 0) {
            virtualFlag_ = toShort(value);
        }
    } else if (attribute == "BASEMODULES") {
        baseModules_ = platform::utf16ToWindows1252(value);
    } else if (attribute == "REM") {
        // The remark is shown as HTML, where a line end alone breaks no line.
        const std::string text = platform::utf16ToWindows1252(value);
        // A second REM replaces the first. "a\r\nb" becomes "a\r\n<br>b"; a line feed without a
        // carriage return gets no <br>.
        rem_.clear();
        std::size_t at = 0;
        for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", at)) {
            rem_ += text.substr(at, end + 2 - at) + "<br>";
            at = end + 2;
        }
        rem_ += text.substr(at);
    } else if (attribute == "Type") {
        type_ = toShort(value);
    }
}

SubModulDef* ModulDef::newSubModulEntry() {
    return appendSubModul(std::make_unique<SubModulDef>());
}

// The chain owns the entry and the returned pointer only refers to it. A null entry changes
// nothing and gives null back.
SubModulDef* ModulDef::appendSubModul(std::unique_ptr<SubModulDef> entry) {
    SubModulDef* appended = entry.get();
    if (!appended) {
        return nullptr;
    }
    if (lastSubModul_) {
        lastSubModul_->setNext(std::move(entry));
    } else {
        subModules_ = std::move(entry);
    }
    // An appended entry may bring followers of its own.
    lastSubModul_ = appended;
    while (lastSubModul_->getNext()) {
        lastSubModul_ = lastSubModul_->getNext();
    }
    return appended;
}

ElementDef* ModulDef::newElementDef() {
    return appendElementDef(std::make_unique<ElementDef>());
}

ElementDef* ModulDef::appendElementDef(std::unique_ptr<ElementDef> def) {
    ElementDef* appended = def.get();
    if (!appended) {
        return nullptr;
    }
    if (lastElementDef_) {
        lastElementDef_->next = std::move(def);
    } else {
        elementDefs_ = std::move(def);
    }
    // An appended definition may bring followers of its own.
    lastElementDef_ = appended;
    while (lastElementDef_->next) {
        lastElementDef_ = lastElementDef_->next.get();
    }
    return appended;
}

void ModulDef::addEnergyElements() {
    if (elementDefs_) {
        // New definitions are made through newElementDef, so that they join the end of this chain
        // and lastElementDef_ stays right.
        elementDefs_->addEnergyElements([this]() -> ElementDef& { return *newElementDef(); });
    }
}

// Puts the surface at the end of the chain, whereas newSurface puts its own at the front; the two
// give different orders.
void ModulDef::addSurface(std::unique_ptr<Surface> surface) {
    if (!surface) {
        return;
    }
    if (!surfaces_) {
        surfaces_ = std::move(surface);
        return;
    }
    Surface* last = surfaces_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(surface));
}

Surface* ModulDef::newSurface(int16_t type) {
    auto surface = std::make_unique<Surface>(type);
    // The old chain is hung behind the new surface before surfaces_ is replaced; the other way
    // round the replacement would free it.
    surface->setNext(std::move(surfaces_));
    surfaces_ = std::move(surface);
    return surfaces_.get();
}

const Function* ModulDef::findFunction(std::string_view name) const {
    for (const FunctionList* group = functionLists_.get(); group; group = group->getNext()) {
        for (const Function* function = group->getFirstFunction(); function; function = function->getNext()) {
            if (function->name == name) {
                return function;
            }
        }
    }
    return nullptr;
}

// Searches only from this definition onwards and does not use the index, so it also works on a
// chain that is not the run's.
ModulDef* ModulDef::findInList(std::string_view name) {
    for (ModulDef* d = this; d; d = d->next_.get()) {
        if (d->name_ == name) {
            return d;
        }
    }
    return nullptr;
}

std::u16string ModulDef::getInfo() {
    if (LanguageTexts* texts = languageTexts()) {
        // Translates the stored text itself, so the member is changed for later readers.
        // getInfoText translates a copy and leaves the member alone.
        texts->translate(info_);
    }
    return info_;
}

std::string ModulDef::getInfoText() const {
    std::u16string text = info_;
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(text);
    }
    return platform::utf16ToWindows1252(text);
}

// Null means either that no entry has this name or that the entry's definition is not bound.
ModulDef* ModulDef::findSubModulDef(std::string_view name) const {
    for (const SubModulDef* e = subModules_.get(); e; e = e->getNext()) {
        if (e->getName() == name) {
            return e->getDef();
        }
    }
    return nullptr;
}

// Resolves a path one step per call: for "A.B.C" entry A is found here, then "B.C" is sought in
// A's definition. A step that is not found ends the search with null.
ModulDef* ModulDef::findSubModul(std::string_view name) const {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return findSubModulDef(name);
    }
    const ModulDef* inner = findSubModulDef(name.substr(0, dot));
    return inner ? inner->findSubModul(name.substr(dot + 1)) : nullptr;
}

// Needs the definitions to be in the run's chain already, as an entry may name one that stands
// further back.
void ModulDef::bindSubModulDefinitions() {
    for (ModulDef* d = this; d; d = d->next_.get()) {
        if (d->subModules_) {
            d->subModules_->bindDefinitions();
        }
    }
}

// Registered instances carry a generated mark and serve the walks below. The list that addInstance
// fills is separate and has no marks.
void ModulDef::registerInstance(Modul* module) {
    registeredInstances_.push_back({module, false});
}

void ModulDef::addInstance(Modul* module) {
    listedInstances_.push_back(module);
}

Modul* ModulDef::getFirstListedInstance(std::string& name) const {
    if (listedInstances_.empty()) {
        return nullptr;
    }
    name = listedInstances_.front()->getName();
    return listedInstances_.front();
}

std::vector<Modul*> ModulDef::getRegisteredInstances() const {
    std::vector<Modul*> instances;
    instances.reserve(registeredInstances_.size());
    for (const Instance& instance : registeredInstances_) {
        instances.push_back(instance.module);
    }
    return instances;
}

// Leaves name as it was when there is no instance, unlike the nextInstance walk, which clears it
// at its end.
Modul* ModulDef::getFirstInstance(std::string& name) const {
    if (registeredInstances_.empty()) {
        return nullptr;
    }
    name = registeredInstances_.front().module->getName();
    return registeredInstances_.front().module;
}

void ModulDef::markInstanceGenerated(const Modul* module) {
    // A module registers itself once, when it is made. The search starts where the last one was
    // found, so that the tables' walk in registration order costs a step per instance.
    const std::size_t count = registeredInstances_.size();
    for (std::size_t step = 0; step < count; ++step) {
        // With the last hit at 4, instance 5 is found in the second step; the remainder wraps
        // round to the front. With no instances the loop does not run, so there is no division by
        // zero.
        const std::size_t at = (markCursor_ + step) % count;
        if (registeredInstances_[at].module == module) {
            registeredInstances_[at].generated = true;
            markCursor_ = at;
            return;
        }
    }
}

bool ModulDef::anyInstanceInIndependent() const {
    // A remembered instance is asked again each time, so a yes is not given from memory alone.
    if (independentInstance_ && independentInstance_->isInIndependent()) {
        return true;
    }
    // A no is remembered as the number of instances it covered: after a no for 3 instances the
    // answer stands until a fourth registers.
    if (!independentInstance_ && instancesWithoutIndependent_ == registeredInstances_.size()) {
        return false;
    }
    independentInstance_ = nullptr;
    for (const Instance& instance : registeredInstances_) {
        if (instance.module->isInIndependent()) {
            independentInstance_ = instance.module;
            return true;
        }
    }
    instancesWithoutIndependent_ = registeredInstances_.size();
    return false;
}

// Clears the marks and counters of this definition and its followers but keeps the registrations.
// markCursor_ may stay, being only the place where a search that covers the whole list begins.
void ModulDef::resetForRun() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        def->codeCounters = {};
        def->generatedMarkB = 0;
        def->hasBaseInstance = 0;
        def->surfaceRef.clear();
        for (Instance& instance : def->registeredInstances_) {
            instance.generated = false;
        }
    }
}

bool ModulDef::isInstanceGenerated(const Modul* module) const {
    return std::any_of(registeredInstances_.begin(), registeredInstances_.end(),
                       [module](const Instance& instance) { return instance.module == module && instance.generated; });
}

Modul* ModulDef::getFirstGeneratedInstance() const {
    for (const Instance& instance : registeredInstances_) {
        if (instance.generated) {
            return instance.module;
        }
    }
    return nullptr;
}

// The walk's position is kept in the definition, so two walks over the same definition disturb
// each other. The overload with an index leaves the position to its caller.
Modul* ModulDef::firstInstance(std::string& name) {
    instanceCursor_ = 0;
    return nextInstance(name);
}

Modul* ModulDef::nextInstance(std::string& name) {
    // The HTML documentation describes every instance, the code only those it wrote.
    const bool everyInstance = hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML);
    while (instanceCursor_ < registeredInstances_.size()) {
        const Instance& instance = registeredInstances_[instanceCursor_++];
        if (everyInstance || instance.generated) {
            name = instance.module->getName();
            return instance.module;
        }
    }
    name.clear();
    return nullptr;
}

// Start with index 0; each call returns that instance and moves the index on. Instances are
// returned whether generated or not, and with none registered name is left as it was.
Modul* ModulDef::nextInstance(std::string& name, int32_t& index) const {
    if (registeredInstances_.empty()) {
        return nullptr;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= registeredInstances_.size()) {
        name.clear();
        return nullptr;
    }
    Modul* instance = registeredInstances_[static_cast<std::size_t>(index++)].module;
    name = instance->getName();
    return instance;
}

void ModulDef::markUsed() {
    // Marked once: a base list that leads back here must not recurse for ever.
    if (used_) {
        return;
    }
    // Set before the bases and sub-modules are visited, as that is what stops a circle.
    used_ = 1;
    // Every definition of a name is kept, so that a name given twice is reported rather than one
    // of its definitions dropped without a word.
    const auto markNamed = [](std::string_view name) {
        DefinitionIndex& index = modelRoots().definitionIndex;
        for (ModulDef* def = index.first(name); def; def = index.nextOfName(*def)) {
            def->markUsed();
        }
    };
    for (const std::string& base : splitBaseModules(baseModules_)) {
        markNamed(base);
    }
    for (const SubModulDef* e = subModules_.get(); e; e = e->getNext()) {
        markNamed(e->getId());
    }
}

void ModulDef::addInstanceCount(int32_t n) {
    instanceCount_ = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(instanceCount_) + n, std::numeric_limits<int32_t>::max()));
    if (subModules_) {
        // Passes on the number just added, not the new total. Calls with 2 and then 3 give the
        // sub-modules 5 in all; passing the total would give them 2 + 5 = 7.
        subModules_->addInstanceCount(n);
    }
}

// The guard is taken back at the end, unlike used_ in markUsed: it only breaks circles, and a
// definition has to be visited again for each further use so that uses can be compared.
void ModulDef::propagateSingleInstance(int16_t arraySize, int16_t smType) {
    if (propagating_) {
        return;
    }
    // A size of 0 gives 1 and a size of 4 gives 0, but a modulPointer entry of size 4 gives 1. A
    // value of -1 in singleInstance_ means no use has been seen yet.
    const int8_t flag = (smType == modulPointer || arraySize < 1) ? 1 : 0;
    if (singleInstance_ != -1 && singleInstance_ != flag) {
        errHandler().sendMessage(name_, context_, singleAndArrayUse);
    }
    // The latest use is kept even after a conflict, so a further use is compared with this one and
    // not with the first.
    singleInstance_ = flag;
    propagating_ = true;
    // Only a single base hands the mark on: a list of several names is no definition name.
    if (ModulDef* base = findModulDef(baseModules_)) {
        base->propagateSingleInstance(arraySize, smType);
    }
    for (const SubModulDef* e = subModules_.get(); e; e = e->getNext()) {
        if (ModulDef* def = findModulDef(e->getId())) {
            def->propagateSingleInstance(e->getArraySize(), e->getSmType());
        }
    }
    propagating_ = false;
}

ModulDef* ModulDef::rootOfFirstBases() {
    ModulDef* d = this;
    while (d->getBaseDef()) {
        d = d->getBaseDef();
    }
    return d;
}

const ModulDef* ModulDef::rootOfFirstBases() const {
    // The cast only reuses the walk above, which changes nothing.
    return const_cast<ModulDef*>(this)->rootOfFirstBases();
}

// Numbers 1 to 15 map to bits 0 to 14, which keeps the sign bit of the 16-bit mask clear; others
// are ignored. Setting 1 and 3 gives the mask 5. The mask is kept at the root, so definitions that
// lead to the same root share it.
void ModulDef::setAccessBit(int16_t number) {
    if (number < 1 || number > 15) {
        return;
    }
    ModulDef* root = rootOfFirstBases();
    root->accessMask_ = static_cast<int16_t>(root->accessMask_ | (1 << (number - 1)));
}

int16_t ModulDef::getAccessMask() const {
    return rootOfFirstBases()->accessMask_;
}

// --- The chain's index -----------------------------------------------------------------------------

bool DefinitionIndex::current() const {
    // The head is compared as well, because putting another definition directly into
    // definitionList raises no count.
    return built_ && generation_ == modulDefState().chainChanges && head_ == modelRoots().definitionList.get();
}

void DefinitionIndex::bringUpToDate() {
    if (current()) {
        return;
    }
    byName_.clear();
    tail_ = nullptr;
    for (ModulDef* d = modelRoots().definitionList.get(); d; d = d->next_.get()) {
        // From here on the definition's own changes are counted. One that has not been listed can
        // be renamed or relinked without making the index stale.
        d->listed_ = true;
        add(*d);
    }
    head_ = modelRoots().definitionList.get();
    generation_ = modulDefState().chainChanges;
    built_ = true;
}

void DefinitionIndex::add(ModulDef& def) {
    // A link from an earlier build may still be there and must not survive into this one.
    def.nextSameName_ = nullptr;
    // For three definitions of one name, first stays at the first of them, last moves along and
    // the links run in chain order.
    const auto [named, inserted] = byName_.try_emplace(def.name_, Named{&def, &def});
    if (!inserted) {
        named->second.last->nextSameName_ = &def;
        named->second.last = &def;
    }
    tail_ = &def;
}

ModulDef* DefinitionIndex::first(std::string_view name) {
    bringUpToDate();
    const auto named = byName_.find(name);
    return named == byName_.end() ? nullptr : named->second.first;
}

ModulDef* DefinitionIndex::nextOfName(const ModulDef& def) {
    // Has to come before the link is read, since a rebuild sets the links anew.
    bringUpToDate();
    return def.nextSameName_;
}

void DefinitionIndex::append(std::unique_ptr<ModulDef> def) {
    // Comes first because tail_ is the true end of the chain only while the index is current. The
    // definition must not be null and should come without followers, as tail_ is set to it alone.
    bringUpToDate();
    ModulDef& appended = *def;
    // Linked past setNext: the index follows this change itself.
    if (tail_) {
        tail_->next_ = std::move(def);
    } else {
        modelRoots().definitionList = std::move(def);
        head_ = &appended;
    }
    appended.listed_ = true;
    add(appended);
}

void DefinitionIndex::renamed(ModulDef& def, std::string_view previous) {
    // The reader names the definition it has just appended: that one moves from the end of its old
    // name's definitions to the end of its new name's. Any other renaming rebuilds the index.
    const auto named = current() && &def == tail_ ? byName_.find(previous) : byName_.end();
    // Being last in the chain, def is the only one of its old name if it is also the first. A
    // namesake before it would hold a link to it, which only a rebuild puts right.
    if (named == byName_.end() || named->second.first != &def) {
        noteChainChange(true);
        return;
    }
    byName_.erase(named);
    add(def);
}

// Drops the pointers without touching the definitions; the next lookup builds the index again from
// the run's chain.
void DefinitionIndex::clear() {
    byName_.clear();
    head_ = nullptr;
    tail_ = nullptr;
    built_ = false;
}

// --- The run's chain -----------------------------------------------------------------------------

ModulDef* newModulDef(std::string id, std::string_view info) {
    auto def = std::make_unique<ModulDef>(std::move(id), string2wstring(info));
    ModulDef* made = def.get();
    modelRoots().definitionIndex.append(std::move(def));
    return made;
}

ModulDef* modulDefList() {
    return modelRoots().definitionList.get();
}

// Gives the first definition of that name, or null; later ones are reached through
// DefinitionIndex::nextOfName. After a change to the chain this call pays for the rebuild.
ModulDef* findModulDef(std::string_view name) {
    return modelRoots().definitionIndex.first(name);
}

ModulDef* lookupModulDef(std::string_view name) {
    return findModulDef(name);
}

// Empty parts are dropped: "A, B,,C" gives A, B and C.
std::vector<std::string> splitBaseModules(std::string_view list) {
    std::vector<std::string> names;
    std::string current;
    for (const char c : list) {
        if (c == ',' || isBlank(c)) {
            if (!current.empty()) {
                names.push_back(std::move(current));
                // A moved-from string has no guaranteed content, so it is emptied before the next
                // name is collected.
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        names.push_back(std::move(current));
    }
    return names;
}

// Tests ASCII ranges instead of the locale, so an umlaut is not a name character on any system.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Blanks around the name are ignored, but one inside it is invalid unless allowed lists it. An
// empty name has no invalid character.
bool hasInvalidNameChar(std::string_view name, std::string_view allowed) {
    for (const char c : trimBlanks(name)) {
        if (!isNameChar(c) && allowed.find(c) == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void reportInvalidNameChars(std::string_view name, std::string_view context) {
    ErrHandler& handler = errHandler();
    handler.sendMessage(handler.formatMessage(invalidNameChars, "") + ": " + std::string(name), context,
                        ErrHandler::freeText);
}

// Returns true when it has reported something. The part before a bracket is what is tested, so
// "if[2]" is reserved like "if"; case matters, so "If" passes.
bool reportNonIdentifierName(std::string_view name, std::string_view context) {
    static constexpr std::array<std::string_view, 37> keywords{
        "auto",     "break",  "case",     "char",   "const",  "continue", "default",   "do",     "double",  "else",
        "enum",     "extern", "float",    "for",    "goto",   "if",       "inline",    "int",    "long",    "register",
        "restrict", "return", "short",    "signed", "sizeof", "static",   "struct",    "switch", "typedef", "union",
        "unsigned", "void",   "volatile", "while",  "_Bool",  "_Complex", "_Imaginary"};
    const std::string_view trimmed = trimBlanks(name);
    const std::string_view identifier = trimmed.substr(0, trimmed.find('['));
    if (!identifier.empty() && identifier.front() >= '0' && identifier.front() <= '9') {
        reportInvalidNameChars(name, context);
        return true;
    }
    if (std::find(keywords.begin(), keywords.end(), identifier) != keywords.end()) {
        errHandler().sendMessage(identifier, context, reservedName);
        return true;
    }
    return false;
}

// A font name anywhere inside the name is enough: "MyArial12" contains "arial" and gives
// "VNTextWinFonts". A name without a match is returned with its case unchanged.
std::string visDefSearchName(std::string_view name, const std::vector<std::string>& customFontNames) {
    static constexpr std::array<std::string_view, 6> windowsFonts{"arial",    "courier",   "fixedsys",
                                                                  "terminal", "sansserif", "tahoma"};
    const std::string lower = lowered(name);
    const bool windowsFont = std::any_of(windowsFonts.begin(), windowsFonts.end(),
                                         [&](std::string_view font) { return lower.find(font) != std::string::npos; });
    // The custom names are stored in lower case already, and compared as stored.
    const bool customFont = std::any_of(customFontNames.begin(), customFontNames.end(), [&](const std::string& font) {
        // An empty font name would be found in every text and so turn each name into a match.
        return !font.empty() && lower.find(font) != std::string::npos;
    });
    return windowsFont || customFont ? "VNTextWinFonts" : std::string(name);
}
