// The translation of the state machines into C: each machine and each unit state (a container)
// gets a selection type of its states, the elements Stat_ and OldStat_ of that type and a
// function executeStat_ that runs one cycle of it. The state variable holds the current state's
// number, and its bit 0x80 says that the state was left in this cycle (on OldStat_: that it was
// entered in the last one); at most one transition fires per cycle, its action code running at the
// end of the machine's function.

#include "lumeno/codegen/CommentText.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int missingCondition = 27;
constexpr int missingDestination = 28;
constexpr int missingState = 55;
constexpr int unknownDestination = 81;
constexpr int backToMachine = 87;

// Bits 0 to 6 of a state variable carry the state's number, bit 7 the flag.
constexpr int maxStatesPerContainer = 127;
// Only the start value in createStateElements is built from this constant. The generated C spells
// the masks 0x80 and 0x7F out in string literals, so a change here alone would leave those behind.
constexpr int flagBit = 0x80;

constexpr std::string_view openingLine = "/********************************************************";
constexpr std::string_view closingLine = " ********************************************************/";

// After every CR LF of the text: `tabs` tabs.
std::string formatCommentText(std::string_view text, int tabs) {
    const std::string insert(static_cast<std::size_t>(std::max(tabs, 0)), '\t');
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') {
            out += insert;
        }
    }
    return out;
}

// A description in a comment block, its lines behind `tabs` tabs and " * ".
std::string descriptionText(std::string_view text, int tabs) {
    return commentBlockText(text, std::string(static_cast<std::size_t>(std::max(tabs, 0)), '\t') + " * ");
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool isStateKind(const STMObj& o) {
    return o.kind == STMObj::state || o.kind == STMObj::unitState;
}

void markObject(Function& f, const STMObj& o) {
    const ErrHandler::PlaceScope place(errHandler(), o.context);
    markFunctionCode(errHandler(), f);
}

// The lines that set the state variables when a transition fires, a later line for a variable
// taking the place of an earlier one.
class StateLines {
public:
    // With a history initial child the line only sets the flag, and the number survives until the
    // unit state is entered again. Otherwise the number falls to 0, which no case carries because
    // createStateType numbers the states from 1.
    void exitLine(const STMObj& u) {
        const std::string variable = "$Stat_" + u.pathName();
        remove(variable);
        const STMObj* initial = u.initialChild();
        text_ += variable + (initial && initial->Type == STMObj::historyType ? " |= 0x80;\r\n" : " = 0x80;\r\n");
    }

    // An empty id asks for the container's initial state, a given one is written as it stands.
    void entryLine(STMObj& x, std::string id) {
        const std::string variable = "$Stat_" + x.pathName();
        remove(variable);
        if (id.empty()) {
            STMObj* initial = x.initialChild();
            if (!initial) {
                // Nothing to enter: the variable is given the type's entry 0 (reported by the checks).
                id = x.stateId() + "_UNDEFINED____";
            } else {
                if (initial->kind == STMObj::unitState) {
                    entryLine(*initial, "");
                }
                // History keeps the number the variable already holds and only flags it, so the
                // next cycle runs the Enter code of the state that was last active.
                if (initial->Type == STMObj::historyType) {
                    text_ += variable + " |= 0x80;\r\n";
                    return;
                }
                id = initial->stateId();
            }
        }
        text_ += variable + " = " + id + " | 0x80;\r\n";
    }

    // Every unit state among the descendants of `o`, pre-order.
    void exitDescendants(const STMObj& o) {
        for (const STMObj* child = o.getFirstChild(); child; child = child->getNext()) {
            if (child->kind == STMObj::unitState) {
                exitLine(*child);
            }
            exitDescendants(*child);
        }
    }

    const std::string& text() const { return text_; }

private:
    // The blank after the name keeps longer paths apart: removing "$Stat_M_A" must not hit a line
    // for "$Stat_M_AB". One hit ends the search, as exitLine and entryLine never leave two lines
    // for a variable.
    void remove(const std::string& variable) {
        const std::string start = variable + " ";
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t end = text_.find("\r\n", at);
            const std::size_t lineEnd = end == std::string::npos ? text_.size() : end + 2;
            if (text_.compare(at, start.size(), start) == 0) {
                text_.erase(at, lineEnd - at);
                return;
            }
            at = lineEnd;
        }
    }

    std::string text_;
};

// One writer serves a machine with all its unit states, as writeStateCase calls translateContainer
// again for a nested one. Action code travels upward in caseCode, from transition to state to
// container, until the machine's function writes it out. Leaving state 2 for state 3 shows the
// timing: the variable becomes 3 | 0x80 = 131 while its old copy still holds 2, so the Exit code
// of 2 runs; the next cycle copies 131, masks the variable to 3 and runs the Enter code of 3.
class MachineWriter {
public:
    MachineWriter(ModulDef& def, StateMachine& machine)
        : def_(def), machine_(machine), transitionsEnabled_(systemSettings().teOption != 0) {}

    // State type, then under the container's place its elements and its function with the body.
    void translateContainer(STMObj& c) {
        // The type comes first because it finds initialIndex, which createStateElements puts into
        // the start value.
        createStateType(c);
        const ErrHandler::PlaceScope place(errHandler(), c.context);
        createStateElements(c);
        Function& f = createFunction(c);
        writeBody(f, c);
    }

private:
    void createStateType(STMObj& c) {
        c.initialIndex = 0;
        std::vector<STMObj*> states;
        for (STMObj* child : c.children()) {
            if (isStateKind(*child)) {
                states.push_back(child);
            }
        }
        // Number 127 still fits into seven bits, 128 would be the flag alone. The message does not
        // stop the translation.
        if (static_cast<int>(states.size()) > maxStatesPerContainer) {
            // The flag bit of the state variable would read as part of the state's number.
            errHandler().sendMessage("machine(" + c.Name + ") : more than 127 states", c.context, ErrHandler::freeText);
        }
        DBin* type = newDBin();
        type->setContext(c.context);
        type->setAttr("ID", c.stateId());
        // Entry 0 stands for no state, so three states give NumSel 4 and the numbers 1 to 3. Its
        // Define has to match the ending that entryLine appends when a container has no initial
        // child.
        type->setAttr("NumSel", std::to_string(1 + states.size()));
        type->setEntryAttrText("SelTxt", "UNDEF", 0);
        type->setEntryAttrText("Define", "UNDEFINED____", 0);
        type->setEntryAttrText("DescTxt", "UNDEF", 0);
        int16_t number = 0;
        for (STMObj* s : states) {
            ++number;
            type->setEntryAttrText("SelTxt", s->Name, number);
            type->setEntryAttrText("Define", upperCased(s->Name), number);
            type->setEntryAttrText("DescTxt", s->Desc, number);
            if (s->Type != 0) {
                c.initialIndex = number;
            }
        }
    }

    void createStateElements(STMObj& c) {
        const std::string path = c.pathName();
        const std::string id = c.stateId();
        ElementDef* state = def_.newElementDef();
        ElementDef* old = def_.newElementDef();
        for (ElementDef* e : {state, old}) {
            e->contextPath = errHandler().getContextPath();
            e->setRemanent(c.Remanent);
            e->setSigned(0);
            e->setByteSize(1);
        }
        const auto both = [&](std::string_view attribute, const std::string& forState, const std::string& forOld) {
            state->setAttrText(attribute, forState);
            old->setAttrText(attribute, forOld);
        };
        both("ID", id, id);
        both("Name", "Stat_" + path, "OldStat_" + path);
        both("Desc", "Stat_" + path, "OldStat_" + path);
        both("Info", "aktueller Status der Maschine " + path, "alter Status der Maschine " + path);
        both("AssignType", "STAT", "STAT");
        both("AssignString", "CTR", "CTR");
        // With initialIndex 2 the state element gets SV=130, that is 2 | 0x80: a variable starting
        // there looks freshly entered, and the first cycle runs the Enter code of state 2. Without
        // an initial state it gets 128, whose number 0 matches no case.
        both("FormatString", "IS=" + path + ", SV=" + std::to_string(c.initialIndex | flagBit) + ", DL=5",
             "IS=" + path + ", SV=0, DL=5");
        both("CF", "1", "1");
    }

    Function& createFunction(STMObj& c) {
        const bool isMachine = c.kind == STMObj::machineKind;
        // Only a machine restarts the count; its unit states carry it on, because all their action
        // code ends up in one switch. In the generated transID, 0 means that nothing has fired and
        // 1 that a transition without action code has, which leaves 2 as the first case number.
        if (isMachine) {
            transitionCounter_ = 2;
        }
        FunctionList* group = def_.getFirstCFunction();
        if (!group) {
            auto made = std::make_unique<FunctionList>();
            made->setAttribute("LANG", "C");
            group = def_.addFunctionList(std::move(made));
            const ErrHandler::PlaceScope place(errHandler(), c.context);
            markCodeBlock(errHandler(), *group);
        }
        if (isMachine) {
            group->addCode(c.code, c.context);
            group->addCode("\r\n\r\n");
        }
        const std::string path = c.pathName();
        auto made = std::make_unique<Function>();
        // A unit state's function works on the machine's own transID through the pointer, so a
        // transition fired at one level is seen at the others.
        made->args = isMachine ? "(void)" : "(short* pTransID)";
        made->desc = "Funktion der SM Stat_" + path;
        made->name = "executeStat_" + path;
        made->ret = "void";
        made->context = errHandler().getContextPath();
        made->typ = isMachine ? machine_.TYP : "LOCAL";
        made->setKind(isMachine ? Function::stateMachine : Function::localStateMachine);
        Function& f = *group->addFunction(std::move(made));
        reportBaseClash(f.name, c.context);
        return f;
    }

    // A method of the base definition that the generated function would take the name of.
    void reportBaseClash(const std::string& name, const std::string& context) {
        ModulDef* base = findModulDef(def_.getBaseModules());
        FunctionList* groups = base ? base->getFirstFunctionList() : nullptr;
        Function* first = groups ? groups->getFirstFunction() : nullptr;
        const Function* same = first ? first->findByName(name) : nullptr;
        // Functions that a machine of the base produced may share the name; only a function of
        // another kind is reported, and the new function is kept all the same.
        if (same && same->getKind() != Function::stateMachine && same->getKind() != Function::localStateMachine) {
            errHandler().sendMessage("Func: " + name + " exists", context, ErrHandler::freeText);
        }
    }

    void writeBody(Function& f, STMObj& c) {
        const std::string path = c.pathName();
        f.headerComment = "\r\n\r\n\r\n" + std::string(openingLine) + "\r\n * Statemachine\r\n *\r\n * " +
                          descriptionText(c.Desc, 0) + "\r\n" + std::string(closingLine);
        f.appendCode("\r\n{");
        f.setIndent(1);
        writeHead(f, c);
        // The switch goes by the old value, not the new one: a transition fired in the head has
        // already changed the state variable, yet the state being left must still be found so that
        // its Exit code runs. The mask takes off the entered flag.
        f.appendCode("\r\nswitch(");
        f.appendCodeRaw("$OldStat_" + path + " & 0x7F)\r\n");
        f.appendCode("{");
        f.setIndent(2);
        bool anyState = false;
        for (STMObj* s : c.children()) {
            if (!isStateKind(*s)) {
                continue;
            }
            anyState = true;
            f.appendCode("\r\n" + std::string(openingLine) + "\r\n * Status\r\n *\r\n * ");
            f.appendCodeRaw(descriptionText(s->Desc, 2) + "\r\n");
            f.appendCode(std::string(closingLine) + "\r\n");
            markObject(f, *s);
            f.appendCode("case ");
            f.appendCodeRaw(s->stateId() + ":\r\n");
            f.setIndent(3);
            // Fills s->caseCode, through the state's transitions or, for a unit state, through its
            // whole function, so it has to run before the next line collects it.
            writeStateCase(f, c, *s);
            c.caseCode += s->caseCode;
            f.appendCode("break;\r\n");
            f.setIndent(2);
        }
        if (!anyState) {
            errHandler().sendMessage("STATE", c.context, missingState);
        }
        f.setIndent(1);
        f.appendCode("}\r\n");
        // Standing after the state switch, the action code runs after the Exit code of this cycle
        // and before the Enter code of the next. A unit state's caseCode is not written here but
        // taken over by its container. The values 0 and 1 fall to the default.
        if (c.kind == STMObj::machineKind && !c.caseCode.empty()) {
            f.appendCode("\r\nswitch(*pTransID)\r\n");
            f.appendCode("{\r\n");
            f.setIndent(2);
            f.appendCode(c.caseCode);
            f.appendCode("\r\ndefault:\r\n");
            f.appendCode("\tbreak;\r\n");
            f.setIndent(1);
            f.appendCode("}\r\n");
        }
        f.setIndent(0);
        f.appendCode("}\r\n");
    }

    // The copy must come before the mask, or the old value would miss the entered flag. All unit
    // states are latched from the machine's function, since their own functions run only while the
    // switch of their container selects them.
    void writeLatch(Function& f, const STMObj& c) {
        const std::string path = c.pathName();
        f.appendCode("$OldStat_" + path);
        f.appendCodeRaw(" = $Stat_" + path + ";\r\n");
        f.appendCode("$Stat_" + path);
        f.appendCodeRaw(" &= 0x7F;\r\n");
        for (const STMObj* child = c.getFirstChild(); child; child = child->getNext()) {
            writeLatchesBelow(f, *child);
        }
    }

    // Looks through objects that have no variable of their own. It stops at a unit state because
    // writeLatch goes on below it; a second latch of the same variable would copy the value with
    // the flag already cleared.
    void writeLatchesBelow(Function& f, const STMObj& o) {
        if (o.kind == STMObj::unitState) {
            writeLatch(f, o);
            return;
        }
        for (const STMObj* child = o.getFirstChild(); child; child = child->getNext()) {
            writeLatchesBelow(f, *child);
        }
    }

    void writeHead(Function& f, STMObj& c) {
        const bool isMachine = c.kind == STMObj::machineKind;
        if (isMachine) {
            markObject(f, c);
            f.appendCode("\r\nshort transID = 0;\r\n");
            f.appendCode("short *pTransID = &transID;\r\n\r\n");
            writeLatch(f, c);
        }
        for (STMObj* d : c.children()) {
            if (d->kind == STMObj::during) {
                writeDuringBlock(f, *d);
            }
        }
        std::vector<STMObj*> transitions;
        for (STMObj* t : c.children()) {
            if (t->kind == STMObj::transition) {
                transitions.push_back(t);
            }
        }
        if (transitions.empty()) {
            return;
        }
        // The machine's function has just set transID to 0 and needs no test. A unit state may be
        // called after an outer transition fired, and its own must then not fire: outer ones are
        // tried first because the head comes before the switch.
        if (!isMachine) {
            f.appendCode("\r\nif (!*pTransID)\r\n");
            f.appendCode("{\r\n");
            f.setIndent(static_cast<int16_t>(f.getIndent() + 1));
        }
        writeTransitionChain(f, c, transitions);
        if (!isMachine) {
            f.setIndent(static_cast<int16_t>(f.getIndent() - 1));
            f.appendCode("}\r\n");
        }
    }

    // The flag opened is shared by the whole chain, branches of choices included, so that only the
    // first one written starts with a plain if and at most one can fire. The order of the children
    // is their priority.
    void writeTransitionChain(Function& f, STMObj& owner, const std::vector<STMObj*>& transitions) {
        bool opened = false;
        for (STMObj* t : transitions) {
            writeTransition(f, *t, opened);
            owner.caseCode += t->caseCode;
        }
    }

    // Joins the code of all children of the given kind in their order. Without such a child the
    // text stays empty, and writeGuardedBlock then writes nothing, not even the test.
    std::string actionBlock(std::string_view title, const STMObj& s, uint8_t kind) {
        std::string text;
        for (const STMObj* a = s.getFirstChild(); a; a = a->getNext()) {
            if (a->kind != kind) {
                continue;
            }
            text += std::string(openingLine) + "\r\n" + std::string(title) + " *\r\n * " + descriptionText(a->Desc, 0) +
                    "\r\n" + std::string(closingLine) + "\r\n";
            {
                const ErrHandler::PlaceScope place(errHandler(), a->context);
                errHandler().appendMarker(text);
            }
            text += a->code + ";\r\n";
        }
        return text;
    }

    void writeGuardedBlock(Function& f, const std::string& guard, const std::string& text) {
        if (text.empty()) {
            return;
        }
        f.appendCode("if (");
        f.appendCodeRaw(guard + " & 0x80)\r\n");
        f.appendCode("{\r\n");
        f.setIndent(static_cast<int16_t>(f.getIndent() + 1));
        f.appendCode(text);
        f.setIndent(static_cast<int16_t>(f.getIndent() - 1));
        f.appendCode("}\r\n");
    }

    void openGuard(Function& f) {
        f.appendCode("\r\nif (!*pTransID)\r\n");
        f.appendCode("{\r\n");
        f.setIndent(static_cast<int16_t>(f.getIndent() + 1));
    }

    void closeGuard(Function& f) {
        f.setIndent(static_cast<int16_t>(f.getIndent() - 1));
        f.appendCode("}\r\n");
    }

    // The order of the parts matters. Enter code comes first, then During code and transitions.
    // Exit code stands last because the transitions before it, here, in the head or inside a unit
    // state, set the flag it tests.
    void writeStateCase(Function& f, STMObj& c, STMObj& s) {
        const std::string containerPath = c.pathName();
        writeGuardedBlock(f, "$OldStat_" + containerPath, actionBlock(" * Enter / Entry\r\n", s, STMObj::enter));
        if (s.kind == STMObj::state) {
            std::vector<STMObj*> durings;
            std::vector<STMObj*> transitions;
            for (STMObj* child : s.children()) {
                if (child->kind == STMObj::during) {
                    durings.push_back(child);
                } else if (child->kind == STMObj::transition) {
                    transitions.push_back(child);
                }
            }
            if (!durings.empty()) {
                openGuard(f);
                for (STMObj* d : durings) {
                    writeDuringBlock(f, *d);
                }
                closeGuard(f);
            }
            if (!transitions.empty()) {
                openGuard(f);
                writeTransitionChain(f, s, transitions);
                closeGuard(f);
            }
        } else {
            f.appendCode("/* Unitstate ");
            f.appendCodeRaw(s.Name + " */\r\n");
            f.appendCode("$executeStat_");
            f.appendCodeRaw(containerPath + "_" + s.Name + "(pTransID);\r\n");
            translateContainer(s);
        }
        writeGuardedBlock(f, "$Stat_" + containerPath, actionBlock(" * Exit\r\n", s, STMObj::exit));
    }

    void writeDuringBlock(Function& f, const STMObj& d) {
        f.appendCode("\r\n" + std::string(openingLine) + "\r\n");
        f.appendCode(" * During / Activity\r\n *\r\n * ");
        f.appendCodeRaw(descriptionText(d.Desc, f.getIndent()) + "\r\n");
        f.appendCode(std::string(closingLine) + "\r\n");
        if (!d.code.empty()) {
            markObject(f, d);
            f.appendCode(d.code);
            f.appendCodeRaw(";\r\n\r\n");
        }
    }

    // Writes the transition as the next branch of its chain: "if (" for the first one written,
    // "else if (" after it. A transition that a message stops writes only its comment.
    void writeTransition(Function& f, STMObj& t, bool& opened) {
        const std::string comment = "\r\n" + std::string(openingLine) + "\r\n * Transition\r\n *\r\n * " +
                                    descriptionText(t.Desc, f.getIndent()) + "\r\n" + std::string(closingLine) + "\r\n";
        f.appendCode(comment);
        markObject(f, t);
        ErrHandler& errors = errHandler();
        if (trimmed(t.Cond).empty()) {
            errors.sendMessage("Condition", t.context, missingCondition);
            return;
        }
        if (t.NewState.empty()) {
            errors.sendMessage("Condition", t.context, missingDestination);
            return;
        }
        STMObj* destination = machine_.findObject(t.NewState);
        if (!destination) {
            errors.sendMessage(t.NewState, t.context, unknownDestination);
            return;
        }
        if (destination == &machine_) {
            errors.sendMessage(destination->Name, t.context, backToMachine);
            return;
        }
        // A choice is not a state to stop in: no branch is written for the transition into it,
        // only for those leaving it. When none of their conditions holds, the chain tries the next
        // transition.
        if (destination->kind == STMObj::choice) {
            if (std::find(choicePath_.begin(), choicePath_.end(), destination) != choicePath_.end()) {
                // Its leaving transitions lead back into it: writing them would never end.
                errors.sendMessage("CHOICE(" + destination->Name + "): transition leads back into the choice",
                                   t.context, ErrHandler::freeText);
                return;
            }
            choicePath_.push_back(destination);
            // The loop further down reads this to combine conditions. With two transitions into
            // one choice, its branches are written once for each.
            destination->incoming = &t;
            for (STMObj* x : destination->children()) {
                writeTransition(f, *x, opened);
                t.caseCode += x->caseCode;
            }
            choicePath_.pop_back();
            return;
        }

        std::string condition = t.Cond;
        STMObj* parent = t.getParent();
        if (parent && parent->kind == STMObj::choice && trimmed(t.Cond) == "else") {
            // The last branch of a choice: taken whenever the ones before it are not. In first place
            // the checks report it; it still writes a condition the compiler takes, so one broken
            // machine does not stop the module's other code from building.
            condition = "1";
        }
        std::string action = t.code;
        STMObj* source = parent;
        // Works outward through nested choices to the state or container the path starts from. A
        // transition with condition a into a choice whose branches are b and else gives ((a) &&
        // (b)) and ((a) && (1)). Code is put in front at each step, so the outermost action runs
        // first.
        while (source && source->kind == STMObj::choice && source->incoming) {
            const STMObj& in = *source->incoming;
            condition = "((" + in.Cond + ") && (" + condition + "))";
            if (!in.code.empty()) {
                action = in.code + "\r\n" + action;
            }
            source = in.getParent();
        }
        condition = formatCommentText(condition, f.getIndent() + 1);

        f.appendCode(opened ? "else if (" : "if (");
        opened = true;
        if (transitionsEnabled_) {
            f.appendCodeRaw("(*FTransEnabled) && (");
        }
        f.appendCodeRaw(condition);
        f.appendCodeRaw(transitionsEnabled_ ? "))\r\n" : ")\r\n");
        f.appendCode("{\r\n");
        f.setIndent(static_cast<int16_t>(f.getIndent() + 1));
        // The variables change at once, while the action code only gets its number here and waits
        // for the machine's closing switch, so the Exit code runs in between.
        if (source) {
            f.appendCode(stateLines(*source, *destination));
        }
        if (!action.empty()) {
            const std::string number = std::to_string(transitionCounter_);
            Function block;
            markObject(block, t);
            block.setIndent(1);
            block.appendCode(action);
            t.caseCode =
                comment + "case " + number + ":\r\n{" + block.getCodeWithLeadingNewline() + "\r\n}\r\nbreak;\r\n";
            f.appendCode("*pTransID = ");
            f.appendCodeRaw(number + ";\r\n");
            ++transitionCounter_;
        } else {
            f.appendCode("*pTransID = 1;\r\n");
        }
        f.setIndent(static_cast<int16_t>(f.getIndent() - 1));
        f.appendCode("}\r\n");
    }

    // Lifts both ends to siblings a and b, then writes the lines from there. From state A in unit
    // state U to state C beside U, a is U and b is C: the variable of U gets its exit line, that
    // of the common container the number of C. The way back sets the container to U and U to A.
    static std::string stateLines(STMObj& source, STMObj& destination) {
        STMObj* a = &source;
        STMObj* b = &destination;
        while (a->depth() > b->depth()) {
            a = a->getParent();
        }
        while (b->depth() > a->depth()) {
            b = b->getParent();
        }
        while (a->getParent() != b->getParent()) {
            a = a->getParent();
            b = b->getParent();
        }
        StateLines lines;
        STMObj* s = &source;
        // A source that is a container may have any of its unit states active, so all of them get
        // an exit line, whichever state it is in.
        if (s->kind != STMObj::state) {
            lines.exitDescendants(*s);
            if (a != b) {
                lines.exitLine(*s);
            }
        }
        while (s != a) {
            lines.exitLine(*s->getParent());
            s = s->getParent();
        }
        // The common container changes its state unless the destination lies inside the source. A
        // transition from a state back to itself counts as a change, so its Exit and Enter code
        // runs again.
        if ((a != b || a == &destination) && a->getParent()) {
            lines.entryLine(*a->getParent(), b->stateId());
        }
        // Each container on the way from b down to the destination is set to the object below it;
        // a unit state as destination also starts its initial state. These lines replace exit
        // lines written above for the same variable.
        STMObj* d = &destination;
        if (d->kind == STMObj::unitState) {
            lines.entryLine(*d, "");
        }
        while (d != b) {
            lines.entryLine(*d->getParent(), d->stateId());
            d = d->getParent();
        }
        return lines.text();
    }

    ModulDef& def_;
    StateMachine& machine_;
    bool transitionsEnabled_;
    int32_t transitionCounter_ = 2;
    // The choices whose leaving transitions are being written, outermost first.
    std::vector<STMObj*> choicePath_;
};

} // namespace

// Goes through this definition and those that follow it in the list. Submachines are expanded
// before any machine of the definition is translated, and a fresh writer for each machine starts
// with an empty choice path.
void ModulDef::translateStateMachines() {
    for (ModulDef* d = this; d; d = d->getNext()) {
        StateMachineList* sections = d->getFirstStateMachineList();
        if (!sections) {
            continue;
        }
        sections->expandSubmachines();
        for (StateMachineList* s = sections; s; s = s->getNext()) {
            for (StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
                if (!m->isSubmachineDefinition() && !m->expansionRefused) {
                    MachineWriter(*d, *m).translateContainer(*m);
                }
            }
        }
    }
}
