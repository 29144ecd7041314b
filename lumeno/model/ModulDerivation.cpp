// Derived module definitions: the bases named in a definition's base list are found, merged into
// the definitions that derive from them, base before derived, and the definitions are checked.

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/DocAnnouncements.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ErrorTexts.h"
#include "lumeno/plugin/Placeholders.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int selfInheritance = 157;
constexpr int missingName = 36;
constexpr int reservedSystemName = 37;
constexpr int clashingInstanceNames = 18;
constexpr int virtualAssignType = 162;
constexpr int virtualProcCount = 163;
constexpr int virtualStateMachine = 164;
constexpr int virtualActivity = 165;
constexpr int virtualProcessingType = 170;
constexpr int virtualSurface = 166;
constexpr int virtualSubModul = 167;
constexpr int virtualEmbHmi = 168;
constexpr int duplicateElementName = 10068;

constexpr int16_t assignIn = 18;
constexpr int16_t assignOut = 19;
constexpr int16_t assignStat = 22;

constexpr std::size_t baseSlotCount = std::tuple_size_v<decltype(ModulDef::bases)>;

// Texts put together here have no number of their own in the message table, so they go out under
// freeText.
void reportFreeText(const std::string& text, const std::string& context) {
    errHandler().sendMessage(text, context, ErrHandler::freeText);
}

bool isSystemName(const std::string& name) {
    return name == "System" || name == "MSystem";
}

} // namespace

// --- Lookups -------------------------------------------------------------------------------------

ElementDef* ModulDef::findElementDef(std::string_view name) const {
    name = name.substr(0, name.find('['));
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        // Each dot leads one definition inward: "a.b.c" asks the definition of sub-module a for
        // "b.c". When a is unknown the answer is null, and this definition's own elements are not
        // tried.
        const ModulDef* inner = findSubModulDef(name.substr(0, dot));
        return inner ? inner->findElementDef(name.substr(dot + 1)) : nullptr;
    }
    for (ElementDef* def = elementDefs_.get(); def; def = def->next.get()) {
        if (def->name == name) {
            return def;
        }
    }
    return nullptr;
}

// Null has two meanings: the name stands first in the list, or it is not in it. Names are compared
// whole, without the index and dot handling of findElementDef.
ElementDef* ModulDef::findElementPredecessor(std::string_view name) const {
    ElementDef* before = nullptr;
    for (ElementDef* def = elementDefs_.get(); def; def = def->next.get()) {
        if (def->name == name) {
            return before;
        }
        before = def;
    }
    return nullptr;
}

int32_t ModulDef::countSurfaces(int16_t type) const {
    int32_t count = 0;
    for (const Surface* s = surfaces_.get(); s; s = s->getNext()) {
        count += s->getType() == type ? 1 : 0;
    }
    return count;
}

// --- Base cycle ----------------------------------------------------------------------------------

ModulDef* ModulDef::baseByWholeText(const ModulDef& def) {
    return def.baseModules_.empty() ? nullptr : findModulDef(def.baseModules_);
}

// Reaches definitions through base texts and sub-module entries and tests for each whether its
// chain of bases comes back to its own name. It reads the texts and not the bases slots, so
// resolveBaseModules need not have run. The first hit ends the check.
void ModulDef::checkBaseCycle() {
    // A worklist rather than recursion: entries that contain each other must not recurse for ever.
    std::vector<ModulDef*> pending{this};
    std::unordered_set<const ModulDef*> visited{this};
    const auto enqueue = [&](ModulDef* def) {
        if (def && visited.insert(def).second) {
            pending.push_back(def);
        }
    };
    while (!pending.empty()) {
        ModulDef* def = pending.back();
        pending.pop_back();
        // An empty base text names no definition, not one whose ID is missing.
        std::unordered_set<const ModulDef*> chain;
        // The chain set stops the walk on a loop that def is not part of. With X based on A, A on
        // B and B on A, the walk from X stops at the second A without a report; A is then queued
        // as X's base, and its own walk comes back to A and reports it.
        for (const ModulDef* d = baseByWholeText(*def); d && chain.insert(d).second; d = baseByWholeText(*d)) {
            if (d->name_ == def->name_) {
                reportFatalError(selfInheritance, def->name_, def->context_, true);
                return;
            }
        }
        enqueue(baseByWholeText(*def));
        for (const SubModulDef* e = def->subModules_.get(); e; e = e->getNext()) {
            enqueue(findModulDef(e->getId()));
        }
    }
}

// --- Resolution and merge ------------------------------------------------------------------------

void ModulDef::resolveBaseModules() {
    for (ModulDef* d = this; d; d = d->next_.get()) {
        // Definitions without a base text count as merged from the start: they are what the first
        // pass of mergeBasesWhenReady builds on.
        if (d->baseModules_.empty()) {
            d->basesMerged = 1;
            continue;
        }
        d->bases.fill(nullptr);
        std::size_t used = 0;
        for (const std::string& name : splitBaseModules(d->baseModules_)) {
            ModulDef* base = findModulDef(name);
            if (!base) {
                reportFreeText("Derived-Modul " + name + " not found", d->context_);
                continue;
            }
            bool derivesFromItself = false;
            std::unordered_set<const ModulDef*> chain;
            // Follows only bases[0], as far as it is filled by now. With A based on B and B on A,
            // A stands first and takes B while B's slots are empty; then B's walk goes from A to
            // B, meets its own name and refuses A. A loop through a later slot is stopped by
            // mergeAllBases.
            for (const ModulDef* b = base; b && chain.insert(b).second; b = b->bases[0]) {
                if (b->name_ == d->name_) {
                    derivesFromItself = true;
                    break;
                }
            }
            if (derivesFromItself) {
                errHandler().sendMessage(d->name_, d->context_, selfInheritance);
                continue;
            }
            // Tested last, so this message is kept for a name that was found and passed the loop
            // test; the continue keeps the write below inside the array.
            if (used == baseSlotCount) {
                reportFreeText("Derived-Modul " + name + " ignored: at most " + std::to_string(baseSlotCount) +
                                   " base modules",
                               d->context_);
                continue;
            }
            d->bases[used++] = base;
        }
    }
}

bool ModulDef::allBasesResolved() const {
    for (const ModulDef* d = this; d; d = d->next_.get()) {
        if (!d->basesMerged) {
            return false;
        }
    }
    return true;
}

// One pass over the list. A definition merged early can make a later one ready in the same pass;
// one that stands ahead of its base waits. For the order C, B, A with C based on B and B on A, the
// first pass merges B and the second C.
int32_t ModulDef::mergeBasesWhenReady() {
    int32_t merged = 0;
    for (ModulDef* d = this; d; d = d->next_.get()) {
        if (d->basesMerged) {
            continue;
        }
        // Empty slots count as ready, so a definition whose bases were all refused merges nothing
        // but is still marked and counted, and mergeAllBases sees progress.
        const bool ready = std::all_of(d->bases.begin(), d->bases.end(),
                                       [](const ModulDef* base) { return !base || base->basesMerged; });
        if (!ready) {
            continue;
        }
        // Slot order decides between bases that share an element name: the copy from the first
        // base is already in the list when the next one is merged, so mergeBase treats it as the
        // override of that one.
        for (ModulDef* base : d->bases) {
            if (base) {
                d->mergeBase(*base);
            }
        }
        // Set only after the whole merge, because it releases the definitions that derive from
        // this one, and they copy what it inherited too.
        d->basesMerged = 1;
        ++merged;
    }
    return merged;
}

// Needs resolveBaseModules first, which fills the slots and marks the definitions without bases.
// Each turn merges at least one definition or leaves the loop; on false, those in a cycle and
// those based on them stay unmerged.
bool ModulDef::mergeAllBases() {
    while (!allBasesResolved()) {
        if (mergeBasesWhenReady() > 0) {
            continue;
        }
        // Nothing merged: the definitions left wait for one another through their bases.
        std::vector<const ModulDef*> left;
        for (const ModulDef* d = this; d; d = d->next_.get()) {
            if (!d->basesMerged) {
                left.push_back(d);
            }
        }
        // left is not empty, as allBasesResolved has just answered false. The last entry is kept
        // for the fatal error: with X, Y and Z left, X and Y go out as messages first.
        for (std::size_t i = 0; i + 1 < left.size(); ++i) {
            errHandler().sendMessage(left[i]->name_, left[i]->context_, selfInheritance);
        }
        reportFatalError(selfInheritance, left.back()->name_, left.back()->context_, true);
        return false;
    }
    return true;
}

// The base must be fully merged itself, or what it inherits would be missing here. Afterwards the
// elements new in this definition come first and the base's follow in the base's order: own x, b
// and base a, b, c give x, a, b, c, with b the own one.
void ModulDef::mergeBase(ModulDef& base) {
    announceDerivation(*this, base);
    ++base.derivedCount;
    if (elementDefs_) {
        elementDefs_->incNotInBaseCount();
    }
    derivationMember = 1;
    base.derivationMember = 1;
    derivationDepth = static_cast<int16_t>(base.derivationDepth + 1);

    const bool warnDevices = systemSettings().warningLevel >= 4;
    for (ElementDef* q = base.elementDefs_.get(); q; q = q->next.get()) {
        std::unique_ptr<ElementDef> r;
        // Only this definition's own list is searched: the override is taken out of it.
        ElementDef* before = nullptr;
        ElementDef* own = elementDefs_.get();
        while (own && own->name != q->name) {
            before = own;
            own = own->next.get();
        }
        if (own) {
            if (warnDevices && own->deviceName != q->deviceName && own->assignType != assignStat) {
                errHandler().send(ErrHandler::Severity::Warning,
                                  "Elem(" + own->name + ") : device (" + own->deviceName +
                                      ") is different from derived elem device (" + q->deviceName + ") ",
                                  own->contextPath);
            }
            // The override moves to the place of the element it overrides.
            std::unique_ptr<ElementDef>& link = before ? before->next : elementDefs_;
            // The order matters: the element leaves its link, the link takes over the rest of the
            // chain, and r keeps an empty next, so appending it does not drag its old followers
            // along.
            r = std::move(link);
            link = std::move(r->next);
            if (lastElementDef_ == r.get()) {
                lastElementDef_ = before;
            }
            // A plain pointer into the base's list, so the base definition has to live as long as
            // this element uses it.
            r->base = q;
            r->inheritedFromBase = 1;
            r->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
            r->decNotInBaseCount();
        } else {
            r = std::make_unique<ElementDef>(*q);
            r->inheritedFromBase = 1;
            r->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
            r->setOwnerDefName(name_);
        }
        appendElementDef(std::move(r));
    }

    for (const Surface* s = base.surfaces_.get(); s; s = s->getNext()) {
        // A surface of the same type and name hides the base's surface as a whole. This also holds
        // for one copied from an earlier base, so among several bases the first wins.
        if (surfaces_ && surfaces_->findByTypeAndName(s->getType(), s->getName())) {
            continue;
        }
        auto copy = std::make_unique<Surface>(s->getType());
        copy->copyFrom(*s);
        if (!surfaces_) {
            surfaces_ = std::move(copy);
            continue;
        }
        Surface* last = surfaces_.get();
        while (last->getNext()) {
            last = last->getNext();
        }
        last->setNext(std::move(copy));
    }

    mergeFunctions(base);
    mergeStateMachines(base);
    mergeActivities(base);

    for (const SubModulDef* e = base.subModules_.get(); e; e = e->getNext()) {
        bool overridden = false;
        for (const SubModulDef* own = subModules_.get(); own && !overridden; own = own->getNext()) {
            overridden = own->getName() == e->getName();
        }
        if (overridden) {
            continue;
        }
        auto copy = std::make_unique<SubModulDef>(*e);
        copy->inherited = 1;
        copy->derivationDepth = static_cast<int16_t>(e->derivationDepth + 1);
        appendSubModul(std::move(copy));
    }
    refreshEnergySums();
}

// --- Marks along the bases -----------------------------------------------------------------------

void ModulDef::markElementInBases(const ElementDef& def) {
    // Visits the bases at all levels but not this definition itself. The visited set handles a
    // base reached along two ways once and ends the walk on a loop.
    std::vector<ModulDef*> pending{this};
    std::unordered_set<const ModulDef*> visited{this};
    while (!pending.empty()) {
        ModulDef* d = pending.back();
        pending.pop_back();
        for (ModulDef* base : d->bases) {
            if (!base || !visited.insert(base).second) {
                continue;
            }
            if (ElementDef* same = base->findElementDef(def.name)) {
                same->pointerMark = 1;
            }
            pending.push_back(base);
        }
    }
}

namespace {

// The visited set is shared by all branches. Skipping a base seen before loses nothing: had its
// first visit found a mark, the search would have ended with true there.
bool markedInBases(const ModulDef& def, const std::string& name, std::unordered_set<const ModulDef*>& visited) {
    for (const ModulDef* base : def.bases) {
        if (!base || !visited.insert(base).second) {
            continue;
        }
        const ElementDef* same = base->findElementDef(name);
        if ((same && same->pointerMark) || markedInBases(*base, name, visited)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The mark may come from another deriving definition: when B and C are both based on A, a mark
// that markElementInBases set on A's element for B is found from C too.
bool ModulDef::isElementMarkedInBases(const ElementDef& def) const {
    if (def.pointerMark) {
        return true;
    }
    std::unordered_set<const ModulDef*> visited{this};
    return markedInBases(*this, def.name, visited);
}

// --- Checks --------------------------------------------------------------------------------------

void ModulDef::checkAll() {
    ErrHandler& handler = errHandler();
    ModulDefState& state = modulDefState();
    for (ModulDef* d = this; d; d = d->next_.get()) {
        state.checkedDef = d;
        if (d->name_.empty()) {
            handler.sendMessage("Moduldef", d->context_, missingName);
        } else if (isSystemName(d->name_)) {
            // Reports under the context of the system definition before this one, as the stored
            // context is replaced only afterwards. Counting from zero, three of them give two
            // messages, under the first and the second context.
            if (++state.systemDefCount > 1) {
                handler.sendMessage("Moduldef", state.lastSystemDefContext, reservedSystemName);
            }
            state.lastSystemDefContext = d->context_;
        }
        if (hasInvalidNameChar(d->name_, "")) {
            reportInvalidNameChars(d->name_, d->context_);
        }
        if (d->stateMachineLists_) {
            d->stateMachineLists_->checkStateNames();
        }
        checkRtxt(d->info_, d->context_);
        if (d->elementDefs_) {
            d->elementDefs_->check();
            d->elementDefs_->checkLanguageElement(d);
        }
        if (d->functionLists_) {
            d->functionLists_->translateST();
        }
        if (d->subModules_) {
            d->subModules_->check();
        }
        if (d->surfaces_) {
            d->surfaces_->check(d);
        }
    }
    // The definitions may go before anything asks again.
    state.checkedDef = nullptr;
}

// Each pair is reported under the context of the earlier element, so a name used three times gives
// three messages. An element that overrides an inherited one is no pair, because mergeBase keeps
// only the override.
void ModulDef::checkDuplicateElementNames() {
    for (ModulDef* d = this; d; d = d->next_.get()) {
        for (const ElementDef* first = d->elementDefs_.get(); first; first = first->next.get()) {
            for (const ElementDef* later = first->next.get(); later; later = later->next.get()) {
                if (later->name != first->name) {
                    continue;
                }
                std::string text;
                getRuntimeMessageTextA(duplicateElementName, text, first->name, d->name_);
                errHandler().send(ErrHandler::Severity::Log, text + "\r\n");
                reportFreeText(text, first->contextPath);
            }
        }
        if (d->subModules_) {
            d->subModules_->checkInstanceNames();
        }
    }
}

void SubModulDef::checkInstanceNames() const {
    // The number of leading characters in which names must differ; zero or less compares them
    // whole. With 8, "PumpStation1" and "PumpStation2" are both cut to "PumpStat", and the second
    // is reported.
    const int16_t significant = systemSettings().nameLength;
    const ErrorText& format = errorText(clashingInstanceNames);
    const std::string_view language = errHandler().getSystemLanguage() == 0 ? format.german : format.english;
    // Each cut name with the entry that claimed it first: the instances of an array share the
    // member of the entry they were expanded from, so they clash with any other entry but not
    // with their own array.
    std::map<std::string, const SubModulDef*> claimedBy;
    const SubModulDef* array = nullptr;
    for (const SubModulDef* e = this; e; e = e->getNext()) {
        if (e->instanceIndex_ == 0) {
            array = e;
        }
        // The import puts an array's instances right behind its entry, named after it; an
        // instance whose entry was left behind (a derived definition replaced it) stands alone.
        const bool ofArray =
            e->instanceIndex_ > 0 && array && e->name_ == array->name_ + std::to_string(e->instanceIndex_ + 1);
        // Behind an entry "Valve", the instance with index 1 belongs to it only under the name
        // "Valve2". Any other instance is its own owner and can clash.
        const SubModulDef* owner = ofArray ? array : e;
        const std::string cut = significant > 0 ? e->name_.substr(0, static_cast<std::size_t>(significant)) : e->name_;
        const auto [claim, first] = claimedBy.try_emplace(cut, owner);
        if (!first && claim->second != owner) {
            const std::string length = std::to_string(significant);
            reportFreeText(fillPlaceholders<char>(language, {e->name_, length}, "sd"), e->context_);
        }
    }
}

void ModulDef::checkVirtualContents() {
    ErrHandler& handler = errHandler();
    for (ModulDef* d = this; d; d = d->next_.get()) {
        if (d->virtualFlag_ == 0) {
            continue;
        }
        for (const ElementDef* e = d->elementDefs_.get(); e; e = e->next.get()) {
            // "Stat" anywhere in the name exempts an element from this rule; upper and lower case
            // count, so "PumpStat" is exempt and "status" is not.
            if (e->assignType != assignIn && e->assignType != assignOut && e->name.find("Stat") == std::string::npos) {
                handler.sendMessage("Element", e->contextPath, virtualAssignType);
            }
        }
        if (const FunctionList* groups = d->functionLists_.get()) {
            const int32_t procs = groups->countFunctions(Function::cFunction);
            if (procs > 1) {
                handler.sendMessage("Function", d->context_, virtualProcCount);
            } else if (procs == 1) {
                if (const Function* other = groups->findFunctionByTyp("SIGNAL", true)) {
                    handler.sendMessage("Function", other->context, virtualProcessingType);
                }
            }
            if (groups->countFunctions(Function::stateMachine) > 0) {
                handler.sendMessage("Statemachine", d->context_, virtualStateMachine);
            }
            if (groups->countFunctions(Function::activity) > 0) {
                handler.sendMessage("Activity", d->context_, virtualActivity);
            }
        }
        // A virtual module shows itself only as a signal icon.
        for (const Surface* s = d->surfaces_.get(); s; s = s->getNext()) {
            // A range test on the enum: it covers whatever types are declared between the two, so
            // a type inserted there falls under the rule. The break keeps it to one message per
            // definition.
            if ((s->getType() >= Surface::SURFACE_VIS && s->getType() <= Surface::SURFACE_PRINT) ||
                s->getType() == Surface::SIGNAL) {
                handler.sendMessage("Surfaces", d->context_, virtualSurface);
                break;
            }
        }
        if (d->subModules_) {
            handler.sendMessage("Submodul", d->context_, virtualSubModul);
        }
        for (const EmbDisplay& display : embDisplayList()) {
            if (display.getOwner() == d) {
                handler.sendMessage("EMB_HMI", display.context, virtualEmbHmi);
            }
        }
    }
}
