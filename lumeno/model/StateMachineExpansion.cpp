// The expansion of sub-machine references: the contents of the referenced machine are copied in
// place of the reference, under names that start with the reference's Name, and the destinations
// of the copied transitions are rewritten so that they resolve in the referencing machine.

#include "lumeno/elements/DBin.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace {

bool isModelled(const STMObj& o);

// A copy of the object and of its subtree as the model gave them: what an expansion of the source
// machine's own references added is left out, since the copy's references are expanded where the
// copy lands. So a machine gives the same copies whether its own references were expanded first.
std::unique_ptr<STMObj> copyAsModelled(const STMObj& source, const std::vector<const StateMachine*>& path) {
    std::unique_ptr<STMObj> root = STMObj::copyFields(source);
    root->expandedFrom = path;
    std::vector<std::pair<const STMObj*, STMObj*>> pending{{&source, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const STMObj* child = from->getFirstChild(); child; child = child->getNext()) {
            if (!isModelled(*child)) {
                continue;
            }
            std::unique_ptr<STMObj> copy = STMObj::copyFields(*child);
            copy->expandedFrom = path;
            STMObj* added = copy.get();
            to->addChild(std::move(copy));
            pending.emplace_back(child, added);
        }
    }
    return root;
}

bool isModelled(const STMObj& o) {
    return o.expandedFrom.empty();
}

StateMachine* machineNamed(ModulDef* def, std::string_view name) {
    StateMachineList* sections = def ? def->getFirstStateMachineList() : nullptr;
    return sections ? sections->findMachine(name) : nullptr;
}

// The object and its subtree, pre-order.
template <typename Visit> void forSubtree(STMObj& root, Visit visit) {
    std::vector<STMObj*> pending{&root};
    while (!pending.empty()) {
        STMObj* o = pending.back();
        pending.pop_back();
        visit(*o);
        const std::vector<STMObj*> children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back(*it);
        }
    }
}

// The translation refuses a container of more than this many states: its state variable keeps the
// number in 7 bits.
constexpr long maxStatesPerContainer = 127;

// A state's Name is the text of its entry in its container's state type, which holds no longer
// selection texts.
constexpr long maxStateName = static_cast<long>(DBin::maxTextLength);

// Lengths along a chain of references are summed; kept far below the type's end so that no sum
// can overflow whatever the model holds.
constexpr long lengthCap = std::numeric_limits<long>::max() / 4;

// The longest name whose text is kept to be shown.
constexpr long maxShownName = 4 * maxStateName;

// A state name the expansion will give, by its length. Its text is kept while it is built of
// parts within the limit and short enough to show, so that the machine where a chain first passes
// the limit can show it; deeper in a chain the text would grow with every reference, and every
// machine above would keep a copy.
struct StateName {
    long length = 0;
    std::string text;

    static StateName of(const std::string& name) {
        const long length = std::min(static_cast<long>(name.size()), lengthCap);
        return StateName{length, length <= maxShownName ? name : std::string()};
    }

    void takeLonger(const StateName& other) {
        if (other.length > length) {
            *this = other;
        }
    }

    static StateName prefixed(const std::string& prefix, const StateName& inner) {
        StateName name;
        name.length = std::min(static_cast<long>(prefix.size()) + 1 + inner.length, lengthCap);
        if (inner.length <= maxStateName && name.length <= maxShownName) {
            name.text = prefix + "_" + inner.text;
        }
        return name;
    }
};

// How many states the expansion will give each container of a machine, and how long their names
// will be, counted on the model alone: a reference adds the states its machine holds (with what
// that machine's own references add) to the container it stands in, each under the reference's
// Name as prefix, and its unit states come along as containers of their own. Counting first lets a
// model whose expansion would only be refused be refused before the copies are made; a chain of
// references would otherwise copy every deeper machine into each one above it.
class ExpansionCount {
public:
    struct Result {
        long states = 0;
        // The unit state (in the machine or in one it refers to) that holds the most states.
        const STMObj* fullest = nullptr;
        long fullestStates = 0;
        // When the machine's states pass the limit: the machine the excess comes from, the
        // deepest one along the references whose states pass it. A chain of references is
        // refused for that one machine, not once for every machine above it.
        const StateMachine* overLimit = nullptr;
        // The longest name of the states the machine's contents give the container they stand
        // in, the longest of any container of the expanded machine, and the longest the model
        // itself gives a state of the machine.
        StateName topName;
        StateName longestName;
        long ownName = 0;
        // When the longest name passes the limit: the deepest machine along the references whose
        // names pass it, as for the states.
        const StateMachine* namesOverLimit = nullptr;
    };

    const Result& of(const StateMachine& machine) {
        if (const auto known = results_.find(&machine); known != results_.end()) {
            return known->second;
        }
        // A reference back into the path counts nothing: the expansion reports it and stops there.
        static const Result nothing;
        if (std::find(path_.begin(), path_.end(), &machine) != path_.end()) {
            return nothing;
        }
        Result result;
        path_.push_back(&machine);
        result.states = statesIn(machine, result, result.topName);
        path_.pop_back();
        result.longestName.takeLonger(result.topName);
        if (result.states > maxStatesPerContainer && !result.overLimit) {
            result.overLimit = &machine;
        } else if (result.states <= maxStatesPerContainer) {
            result.overLimit = nullptr;
        }
        if (result.longestName.length > maxStateName && !result.namesOverLimit) {
            result.namesOverLimit = &machine;
        }
        return results_[&machine] = result;
    }

private:
    // The states the container will hold; longest becomes the longest of their names.
    long statesIn(const STMObj& container, Result& result, StateName& longest) {
        long states = 0;
        for (STMObj* child = container.getFirstChild(); child; child = child->getNext()) {
            if (!isModelled(*child)) {
                continue;
            }
            if (child->kind == STMObj::state || child->kind == STMObj::unitState) {
                ++states;
                const StateName name = StateName::of(child->Name);
                longest.takeLonger(name);
                result.ownName = std::max(result.ownName, name.length);
            }
            if (child->kind == STMObj::unitState) {
                StateName inside;
                note(*child, statesIn(*child, result, inside), result);
                result.longestName.takeLonger(inside);
            } else if (child->kind == STMObj::subMachine) {
                if (const StateMachine* referenced = machineNamed(child->getModulDef(), child->SubName)) {
                    // Copied before the lookup below may grow the table.
                    const Result inner = of(*referenced);
                    states = std::min(states + inner.states, std::numeric_limits<long>::max() / 2);
                    if (!result.overLimit) {
                        result.overLimit = inner.overLimit;
                    }
                    if (inner.fullest) {
                        note(*inner.fullest, inner.fullestStates, result);
                    }
                    if (inner.states > 0) {
                        longest.takeLonger(StateName::prefixed(child->Name, inner.topName));
                    }
                    // The unit states of the referenced machine are copied with their names.
                    result.longestName.takeLonger(inner.longestName);
                    if (!result.namesOverLimit) {
                        result.namesOverLimit = inner.namesOverLimit;
                    }
                }
            }
        }
        return states;
    }

    static void note(const STMObj& unit, long states, Result& result) {
        if (states > result.fullestStates) {
            result.fullest = &unit;
            result.fullestStates = states;
        }
    }

    std::map<const StateMachine*, Result> results_;
    std::vector<const StateMachine*> path_;
};

} // namespace

void StateMachineList::expandSubmachines() {
    // Machines share the containers of the machines they refer to: each is reported once.
    std::set<const STMObj*> reported;
    const auto refuse = [&reported](const STMObj& container) {
        if (reported.insert(&container).second) {
            errHandler().sendMessage("machine(" + container.Name + ") : more than 127 states", container.context,
                                     ErrHandler::freeText);
        }
    };
    std::set<const STMObj*> reportedNames;
    ExpansionCount count;
    const auto refuseNames = [&reportedNames, &count](const StateMachine& machine) {
        if (!reportedNames.insert(&machine).second) {
            return;
        }
        // The machine is the deepest whose names pass the limit, so its longest name is built of
        // parts within it; only a name far past the limit is not shown.
        const StateName& longest = count.of(machine).longestName;
        const std::string shown = longest.text.empty() ? std::string() : " " + longest.text;
        errHandler().sendMessage("machine(" + machine.Name + ") : state name" + shown + " has " +
                                     std::to_string(longest.length) + " characters, more than the " +
                                     std::to_string(maxStateName) + " a selection text holds",
                                 machine.context, ErrHandler::freeText);
    };
    for (StateMachineList* s = this; s; s = s->getNext()) {
        for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            const ExpansionCount::Result& result = count.of(*m);
            const bool translated = !m->isSubmachineDefinition();
            bool refused = false;
            // A container over a limit by its own states or names is reported by the translation,
            // which then goes on with the machine.
            bool ownOver = false;
            if (result.states > maxStatesPerContainer) {
                refused = true;
                ownOver = m->countOwnStates() > maxStatesPerContainer;
                const StateMachine& cause = *result.overLimit;
                const bool causeTranslatedOver =
                    !cause.isSubmachineDefinition() && cause.countOwnStates() > maxStatesPerContainer;
                if (translated && !ownOver && !causeTranslatedOver) {
                    refuse(cause);
                }
            }
            if (result.fullestStates > maxStatesPerContainer) {
                refused = true;
                const bool fullestOver = result.fullest->countOwnStates() > maxStatesPerContainer;
                ownOver = ownOver || fullestOver;
                if (translated && !fullestOver) {
                    refuse(*result.fullest);
                }
            }
            if (result.longestName.length > maxStateName) {
                // A name the model itself gives is reported by the state type that takes it.
                const bool ownNameOver = result.ownName > maxStateName;
                ownOver = ownOver || ownNameOver;
                const StateMachine& cause = *result.namesOverLimit;
                const bool causeTranslatedOver =
                    !cause.isSubmachineDefinition() && count.of(cause).ownName > maxStateName;
                // A machine refused for its states is refused once: its names, which the same
                // chain makes too long, are no second error of it.
                if (translated && !ownNameOver && !causeTranslatedOver && !refused) {
                    refuseNames(cause);
                }
                refused = true;
            }
            if (!refused) {
                m->expandSubmachines(m);
            } else if (!ownOver) {
                m->expansionRefused = true;
            }
        }
    }
}

void STMObj::expandSubmachines(STMObj* container) {
    for (STMObj* o = this; o; o = o->next_.get()) {
        if (o->kind == state || o->kind == unitState) {
            container = o;
        }
        if (o->kind == subMachine) {
            o->expandReference(container);
        }
        if (o->firstChild_) {
            o->firstChild_->expandSubmachines(container);
        }
    }
}

void STMObj::expandReference(STMObj* container) {
    StateMachine* referenced = machineNamed(getModulDef(), SubName);
    if (!referenced) {
        return;
    }
    StateMachine* own = getMachine();
    bool onPath = referenced == own;
    for (const StateMachine* through : expandedFrom) {
        onPath = onPath || through == referenced;
    }
    if (onPath) {
        // Expanding it would copy this reference again, without end.
        errHandler().sendMessage("submachine(" + Name + ") : recursive reference to machine " + SubName, context,
                                 ErrHandler::freeText);
        return;
    }
    std::vector<const StateMachine*> path = expandedFrom;
    path.push_back(referenced);
    const std::string& prefix = Name;
    STMObj* target = parent_ ? parent_ : container;
    for (STMObj* c : referenced->children()) {
        if (!isModelled(*c)) {
            continue;
        }
        if (c->kind != entryPoint && c->kind != exitPoint) {
            std::unique_ptr<STMObj> copy = copyAsModelled(*c, path);
            copy->Name = prefix + "_" + copy->Name;
            copy->parent_ = target;
            copy->rewriteForSubmachine(*referenced, prefix);
            STMObj* added = copy.get();
            if (target) {
                target->addChild(std::move(copy));
            }
            added->qualifyExitPoints(prefix, *referenced);
        } else if (c->kind == entryPoint) {
            STMObj* point = pointNamed(c->Name);
            STMObj* pointTransition = c->firstChild_.get();
            while (pointTransition && !isModelled(*pointTransition)) {
                pointTransition = pointTransition->next_.get();
            }
            if (point && pointTransition) {
                std::unique_ptr<STMObj> copy = copyAsModelled(*pointTransition, path);
                copy->parent_ = point;
                copy->rewriteForSubmachine(*referenced, prefix);
                point->addChild(std::move(copy));
            }
        }
    }
}

namespace {

// Whether the object of the machine keeps its Name where the machine's contents are copied: only
// the machine's own children are copied under the reference's Name as prefix, what lies inside
// one of its unit states comes along as it is.
bool keepsItsName(const STMObj& o, const STMObj& machine) {
    return o.getParent() != &machine;
}

} // namespace

void STMObj::rewriteForSubmachine(StateMachine& referenced, const std::string& prefix) {
    forSubtree(*this, [&](STMObj& x) {
        if (x.parent_ && x.parent_->kind == entryPoint) {
            const STMObj* found = referenced.findObject(x.NewState);
            if (!found || !keepsItsName(*found, referenced)) {
                x.NewState = prefix + "_" + x.NewState;
            }
        } else if (x.kind == transition && x.NewState.find('.') == std::string::npos) {
            const STMObj* found = referenced.findObject(x.NewState);
            if (found && found->kind != exitPoint && !keepsItsName(*found, referenced)) {
                x.NewState = prefix + "_" + x.NewState;
            }
        } else if (x.kind == transition) {
            x.rewriteDottedDestination(prefix);
        }
    });
}

void STMObj::rewriteDottedDestination(const std::string& prefix) {
    STMObj* t = getMachine();
    std::string text = prefix + "." + NewState;
    std::string result;
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.')) {
        const std::string segment = text.substr(0, dot);
        STMObj* found = t ? t->findObject(segment) : nullptr;
        for (std::size_t cut = segment.find('_'); t && !found && cut != std::string::npos;
             cut = segment.find('_', cut + 1)) {
            found = t->findObject(segment.substr(0, cut));
        }
        if (!found) {
            // The rest of the path cannot be followed: the destination stays for the translation
            // to report.
            return;
        }
        t = machineNamed(found->getModulDef(), found->SubName);
        result += segment + "_";
        text = text.substr(dot + 1);
    }
    STMObj* q = t ? t->findObject(text) : nullptr;
    if (q && q->kind != exitPoint && q->firstChild_) {
        const std::string& destination = q->firstChild_->NewState;
        const STMObj* found = t->findObject(destination);
        NewState = found && keepsItsName(*found, *t) ? destination : result + destination;
    }
}

void STMObj::qualifyExitPoints(const std::string& prefix, StateMachine& referenced) {
    if (prefix.empty()) {
        return;
    }
    forSubtree(*this, [&](STMObj& x) {
        if (x.kind != transition) {
            return;
        }
        // The lookup passes over the points of the machine's own references, which may bear the
        // same names: the transition names its own machine's point.
        const STMObj* found = referenced.findObject(x.NewState);
        if (found && found->kind == exitPoint) {
            x.NewState = prefix + "." + x.NewState;
        }
    });
}
