/*
 * Turns the step chain of a sequence diagram into the C body of a function. Steps are made from
 * their tags, filled by attribute and appended to the diagram; generateCode then checks the whole
 * chain and joins the text that each step builds. A reference step first has its target diagram
 * built and copies that body, and the build state of the diagrams stops cycles. An asynchronous
 * message puts an event into the body instead of its call. writeDispatchLines later writes the
 * test of that event together with the call, and it relies on the code and arguments that
 * generateCode left in the message step.
 */
#include "lumeno/model/SeqDiagram.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/LeadingNumber.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/plugin/ErrHandler.h"

#include <array>

namespace {

// The number is narrowed to 16 bits without a range check.
int16_t shortOf(std::string_view value) {
    return static_cast<int16_t>(leadingDecimal(value));
}

std::string diagramName(const SeqdiagrObj& step) {
    return step.diagram ? step.diagram->name : std::string();
}

// The drawing offsets that conditions and references take.
bool takeOffset(std::string_view attribute, std::string_view value, int16_t& dx, int16_t& dy) {
    if (attribute == "dx") {
        dx = shortOf(value);
    } else if (attribute == "dy") {
        dy = shortOf(value);
    } else {
        return false;
    }
    return true;
}

// Sends the finding at once, whereas fatal findings are collected in the caller's vector.
void reportPlain(const std::string& text, const std::string& context) {
    errHandler().sendMessage(text, context, ErrHandler::freeText);
}

struct StepTag {
    std::string_view tag;
    std::unique_ptr<SeqdiagrObj> (*make)();
};

// Gives each step class a plain function of the same signature, so that the table can hold it as a
// pointer.
template <typename Step> std::unique_ptr<SeqdiagrObj> makeStep() {
    return std::make_unique<Step>();
}

// The order must follow SeqdiagrObj::Kind, because sequenceStepTag takes kind - 1 as the index:
// messageStep is 5 and SEQ_MESSAGE stands at index 4. A new kind needs its entry at the same
// place.
constexpr std::array<StepTag, 9> stepTags{{
    {"SEQ_IF", makeStep<SeqIF>},
    {"SEQ_ELSE", makeStep<SeqELSE>},
    {"SEQ_ENDIF", makeStep<SeqENDIF>},
    {"SEQ_CODE", makeStep<SeqCODE>},
    {"SEQ_MESSAGE", makeStep<SeqMESSAGE>},
    {"SEQ_REFERENCE", makeStep<SeqREFERENCE>},
    {"SEQ_LOOP", makeStep<SeqLOOP>},
    {"SEQ_ENDLOOP", makeStep<SeqENDLOOP>},
    {"SEQ_RETURN", makeStep<SeqRETURN>},
}};

} // namespace

std::unique_ptr<SeqdiagrObj> makeSequenceStep(std::string_view tag) {
    for (const StepTag& entry : stepTags) {
        if (entry.tag == tag) {
            return entry.make();
        }
    }
    return nullptr;
}

std::string_view sequenceStepTag(int16_t kind) {
    // The check keeps the index below within the table; a kind of 0 or 10 gets the empty tag.
    if (kind < 1 || kind > static_cast<int16_t>(stepTags.size())) {
        return {};
    }
    return stepTags[static_cast<std::size_t>(kind - 1)].tag;
}

// --- Steps -----------------------------------------------------------------------------------------

SeqdiagrObj::~SeqdiagrObj() {
    // The move takes the successor out of a step before that step is deleted, so each deleted step
    // has no chain left. A long diagram therefore does not nest one destructor call per step.
    for (std::unique_ptr<SeqdiagrObj> rest = std::move(next_); rest;) {
        rest = std::move(rest->next_);
    }
}

// `diagram` and the successor stay null in the copy; addStep sets both links when the copy joins a
// diagram.
SeqdiagrObj::SeqdiagrObj(const SeqdiagrObj& other)
    : code(other.code), context(other.context), did_(other.did_), kind_(other.kind_), dt_(other.dt_) {}

void SeqdiagrObj::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "dt") {
        dt_ = shortOf(value);
    } else if (attribute == "DID") {
        did_ = shortOf(value);
    }
}

void SeqdiagrObj::check(std::vector<DeferredFatal>&) const {}

std::string SeqdiagrObj::sourceMarker() const {
    return "@@@" + context + "@@@";
}

// Names are tried from the most special to the most general: the condition, the drawing offsets,
// then the base's "dt" and "DID".
void SeqIF::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Expr") {
        expr = value;
    } else if (!takeOffset(attribute, value, dx, dy)) {
        SeqdiagrObj::setAttribute(attribute, value);
    }
}

// An empty condition is reported but is not fatal, so the build goes on.
void SeqIF::check(std::vector<DeferredFatal>&) const {
    if (expr.empty()) {
        reportPlain("SEQUENCEDIAGRAM(" + diagramName(*this) + "): If condition is invalid", context);
    }
}

// The brace opened here is closed by a later SeqELSE or SeqENDIF step, so the order of the steps
// has to supply the matching end.
void SeqIF::generateCode(std::vector<DeferredFatal>&) {
    code = sourceMarker() + "\tif(" + expr + ")\r\n\t{\r\n";
}

// Closes the block of the condition and opens a new one, which leaves one brace open for SeqENDIF.
void SeqELSE::generateCode(std::vector<DeferredFatal>&) {
    code = "\t}\r\n\telse\r\n\t{\r\n";
}

void SeqENDIF::generateCode(std::vector<DeferredFatal>&) {
    code = "\t}\r\n";
}

void SeqCODE::generateCode(std::vector<DeferredFatal>&) {
    code = sourceMarker() + codeText + "\r\n";
}

// Repeated calls add to the same text. With an indent of 1, "a;\r\nb;\r\n" becomes
// "\ta;\r\n\tb;\r\n"; a negative indent counts as 0.
void SeqCODE::addCode(std::string_view text, int indent) {
    std::string lines(text);
    const std::string tabs(static_cast<std::size_t>(indent > 0 ? indent : 0), '\t');
    if (!lines.empty()) {
        lines.insert(0, tabs);
    }
    for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) {
        // A final CR LF gets no tabs behind it, so text added by the next call starts at the
        // beginning of its line.
        if (at + 2 == lines.size()) {
            break;
        }
        lines.insert(at + 2, tabs);
        // One character past the tabs: a CR LF right there (an empty line) is passed over, so the
        // line behind it keeps its own indentation.
        at += 2 + tabs.size() + 1;
    }
    codeText += lines;
}

void SeqMESSAGE::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Name") {
        name = value;
    } else if (attribute == "Type") {
        type = shortOf(value);
    } else if (attribute == "Args") {
        args = value;
    } else {
        SeqdiagrObj::setAttribute(attribute, value);
    }
}

// Empty arguments pass; otherwise both brackets must occur somewhere in the text. Their order and
// content are not looked at.
void SeqMESSAGE::check(std::vector<DeferredFatal>&) const {
    if (!args.empty() && (args.find('(') == std::string::npos || args.find(')') == std::string::npos)) {
        reportPlain("SEQUENCEDIAGRAM(" + diagramName(*this) + "): Argument is invalid", context);
    }
}

void SeqMESSAGE::generateCode(std::vector<DeferredFatal>&) {
    // The change is made in the member and not in a copy, because writeDispatchLines reads `args`
    // again when it builds the call for an instance.
    if (args == "void" || args == "(void)") {
        args = "()";
    }
    std::string call = "\t" + name + args + ";\r\n";
    // A call of another module's function is written in user-code notation.
    if (call.find('$') == std::string::npos) {
        // Position 1 is right behind the tab: the name "Start" with "(void)" gives
        // "\t$Start();\r\n".
        call.insert(1, "$");
    }
    code = sourceMarker() + call;
}

void SeqREFERENCE::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Name") {
        name = value;
    } else if (!takeOffset(attribute, value, dx, dy)) {
        SeqdiagrObj::setAttribute(attribute, value);
    }
}

Function* SeqREFERENCE::findReferenced() const {
    if (!diagram || !diagram->owningGroup) {
        return nullptr;
    }
    // The split is at the last dot, so "a.b.f" looks for the function "f" in the definition of the
    // sub-module entry "a.b".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return diagram->owningGroup->findFunction(name);
    }
    const ModulDef* owner = diagram->owningGroup->owner;
    const ModulDef* entryDef = owner ? owner->findSubModulDef(name.substr(0, dot)) : nullptr;
    const FunctionList* groups = entryDef ? entryDef->getFirstFunctionList() : nullptr;
    return groups ? groups->findFunction(name.substr(dot + 1)) : nullptr;
}

// Stops at the first finding. A missing target and one in a sub-module are plain reports; a
// reference to the diagram itself or to one that refers straight back is fatal, because the bodies
// would contain each other.
void SeqREFERENCE::check(std::vector<DeferredFatal>& fatal) const {
    const std::string own = diagramName(*this);
    const Function* found = findReferenced();
    if (!found) {
        reportPlain("SEQUENCEDIAGRAM(" + own + "): reference " + name + " not found", context);
        return;
    }
    if (name.find('.') != std::string::npos) {
        reportPlain("SEQUENCEDIAGRAM(" + own + "): reference (" + name + ") to submoduls is not supported", context);
        return;
    }
    if (name == own) {
        fatal.push_back({"SEQUENCEDIAGRAM(" + own + "): reference to self (" + name + ")", context});
        return;
    }
    const auto* target = dynamic_cast<const SeqDiagram*>(found);
    if (target && target->refersTo(own)) {
        fatal.push_back(
            {"SEQUENCEDIAGRAM(" + own + "): reference from " + own + " to " + name + " and back!!", context});
    }
}

// Copies the body of the function referred to into this step. A target that is not found leaves
// the code empty, as the check has already reported it.
void SeqREFERENCE::generateCode(std::vector<DeferredFatal>& fatal) {
    Function* found = findReferenced();
    if (!found) {
        return;
    }
    if (auto* target = dynamic_cast<SeqDiagram*>(found); target && found->getKind() == Function::sequenceDiagram) {
        if (target->isBeingBuilt()) {
            // A self or back reference was reported by the check; a longer cycle is found only here.
            const std::string own = diagramName(*this);
            // Example of a longer cycle: A refers to B, B to C and C to A. While A is being built,
            // C meets it again; A names B and not C, so the check of C found nothing and the
            // finding is added here. Returning without code ends the recursion.
            if (target != diagram && !target->refersTo(own)) {
                fatal.push_back(
                    {"SEQUENCEDIAGRAM(" + own + "): reference from " + own + " to " + name + " and back!!", context});
            }
            return;
        }
        // The target's body must be complete before its text is taken below; for a diagram already
        // built this returns at once.
        target->generateCode(fatal);
    }
    code = "\t/*REFERENCE : " + name + "*/" + sourceMarker() + "\t" +
           tabAfterLineFeeds(found->getCodeWithLeadingNewline());
    // The rewriting put a tab behind the final line feed.
    if (const std::size_t lastTab = code.rfind('\t'); lastTab != std::string::npos) {
        code.erase(lastTab, 2);
    }
}

void SeqLOOP::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Expr") {
        expr = value;
    } else {
        SeqdiagrObj::setAttribute(attribute, value);
    }
}

// The brace stays open until a SeqENDLOOP step closes it.
void SeqLOOP::generateCode(std::vector<DeferredFatal>&) {
    code = sourceMarker() + "\twhile(" + expr + ")\r\n\t{\r\n";
}

void SeqENDLOOP::generateCode(std::vector<DeferredFatal>&) {
    code = "\t}\r\n";
}

void SeqRETURN::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Ret") {
        ret = value;
    } else {
        SeqdiagrObj::setAttribute(attribute, value);
    }
}

// Without a value the text is "return ;", which is valid in a function of type void.
void SeqRETURN::generateCode(std::vector<DeferredFatal>&) {
    code = "\treturn " + ret + ";\r\n";
}

// --- The diagram -------------------------------------------------------------------------------------

SeqDiagram::SeqDiagram() {
    typ = "LOCAL";
    args = "(void)";
    ret = "void";
    setKind(sequenceDiagram);
    setCode(std::string(sequencePlaceholder));
}

SeqDiagram::SeqDiagram(const SeqDiagram& other)
    : Function(other), x1(other.x1), x2(other.x2), y1(other.y1), y2(other.y2), did(other.did),
      owningGroup(other.owningGroup), ownCode(other.ownCode) {
    // Going through addStep ties each copied step to the new diagram and sets the end of the chain
    // as well.
    for (const SeqdiagrObj* step = other.steps_.get(); step; step = step->getNext()) {
        addStep(step->copy());
    }
    // addStep has counted the copied messages; the copy starts again at 0.
    messageCount_ = 0;
}

// Plain `new` is needed, because the copy constructor is private and std::make_unique could not
// call it.
std::unique_ptr<Function> SeqDiagram::copy() const {
    return std::unique_ptr<Function>(new SeqDiagram(*this));
}

// An unknown name is ignored and answers 0 like the others.
int SeqDiagram::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "Type") {
        typ = value;
    } else if (attribute == "Args") {
        args = value;
    } else if (attribute == "Ret") {
        ret = value;
    } else if (attribute == "Name") {
        name = value;
    } else if (attribute == "Desc") {
        desc = value;
    } else if (attribute == "DID") {
        did = shortOf(value);
    } else if (attribute == "X1") {
        x1 = shortOf(value);
    } else if (attribute == "X2") {
        x2 = shortOf(value);
    } else if (attribute == "Y1") {
        y1 = shortOf(value);
    } else if (attribute == "Y2") {
        y2 = shortOf(value);
    }
    return 0;
}

SeqdiagrObj* SeqDiagram::addStep(std::unique_ptr<SeqdiagrObj> step) {
    if (!step) {
        return nullptr;
    }
    // The raw pointer is taken before ownership moves into the chain; it stays valid, since the
    // step itself does not move.
    SeqdiagrObj* added = step.get();
    added->diagram = this;
    if (added->getKind() == SeqdiagrObj::messageStep) {
        ++messageCount_;
    }
    if (lastStep_) {
        lastStep_->setNext(std::move(step));
    } else {
        steps_ = std::move(step);
    }
    lastStep_ = added;
    return added;
}

// Looks at this diagram's own reference steps and not at those of their targets, so it finds
// direct references but no longer paths. The names are compared as written.
bool SeqDiagram::refersTo(std::string_view referenced) const {
    for (const SeqdiagrObj* step = steps_.get(); step; step = step->getNext()) {
        if (step->getKind() == SeqdiagrObj::referenceStep &&
            static_cast<const SeqREFERENCE*>(step)->name == referenced) {
            return true;
        }
    }
    return false;
}

void SeqDiagram::generateCode(std::vector<DeferredFatal>& fatal) {
    if (state_ != BuildState::unbuilt) {
        return;
    }
    // Set before any step runs, so that a reference leading back here through other diagrams sees
    // that the body is unfinished.
    state_ = BuildState::building;
    const std::string current = getCodeWithLeadingNewline();
    // Everything up to and including the placeholder is dropped; text behind it stays in front of
    // the new body.
    if (const std::size_t at = current.find(sequencePlaceholder); at != std::string::npos) {
        setCode(current.substr(at + sequencePlaceholder.size()));
    }
    // The whole chain is checked before its first step generates code, so the checks see the
    // message arguments as they were set.
    for (const SeqdiagrObj* step = steps_.get(); step; step = step->getNext()) {
        step->check(fatal);
    }
    // The diagram's own code comes first in the block, in front of the text of the steps.
    std::string body = "{\r\n\t" + tabAfterLineFeeds(ownCode) + "\r\n";
    for (SeqdiagrObj* step = steps_.get(); step; step = step->getNext()) {
        step->generateCode(fatal);
        const auto* message = step->getKind() == SeqdiagrObj::messageStep ? static_cast<SeqMESSAGE*>(step) : nullptr;
        // The call built by the step is left out of the body here but stays in its `code` for
        // writeDispatchLines. The body sets the event in the "<PUT,1>" form, which
        // expandEventAccess turns into a run-time call.
        if (message && message->getMessageType() == 1) {
            body += "\t/*Message Asynchron*/\r\n\t$" + message->eventName + "<PUT,1>;\r\n";
        } else {
            body += step->code;
        }
    }
    body += "\r\n}\r\n";
    appendCodeIndented(body);
    state_ = BuildState::built;
}

// Adds the event tests of the asynchronous messages to the task function's call text. It has to
// run after generateCode, which fills `code` and normalises `args` of the messages.
void SeqDiagram::writeDispatchLines(TaskFunctionSet& tasks, ModulDef& def) const {
    const std::vector<Modul*> instances = def.getRegisteredInstances();
    for (const SeqdiagrObj* step = steps_.get(); step; step = step->getNext()) {
        if (step->getKind() != SeqdiagrObj::messageStep) {
            continue;
        }
        const auto& message = static_cast<const SeqMESSAGE&>(*step);
        if (message.getMessageType() != 1) {
            continue;
        }
        std::string text;
        // Without a registered instance there is no C name to write, so the test stays in
        // user-code notation and uses the message's call as built.
        if (instances.empty()) {
            text = "\tif ($" + message.eventName + "<GET> == 1) \r\n\t" + message.code;
        }
        std::string_view callee = message.name;
        // The function is searched by its bare name, so the '$' of the user-code notation has to
        // go first.
        if (callee.starts_with('$')) {
            callee.remove_prefix(1);
        }
        // A message to a function the definition lacks has no C name to call.
        const Function* called = def.findFunction(callee);
        for (Modul* instance : instances) {
            // Only the instances of the export's tree are in its sources.
            if (!called || instance->isUnderModulPointer() != 0 || instance->virtualBase != 0 ||
                !def.isInstanceGenerated(instance)) {
                continue;
            }
            Element* event = instance->findOwnElement(message.eventName);
            std::string access = event ? event->getCVariable() : std::string();
            // An element the module source writer has not named yet is reached in its assign's data
            // area, as the generated code reaches it there.
            if (event && access.empty()) {
                access = event->getCAccessName(instance);
            }
            // Without an event element that the code can reach (none, or one of an independent
            // module that is not in use) no event can fire the call, and the test would read
            // "QLEvtGetByte(&)": the instance gets no dispatch line.
            if (access.empty()) {
                continue;
            }
            // A module the export leaves to its own controller keeps its dispatch line for the
            // reader, like its calls.
            const bool commented = TaskFunctionSet::callStaysCommented(*instance);
            if (commented) {
                text += "/*";
            }
            text += "\tif (QLEvtGetByte(&" + access + ") == 1) \r\n\t\t";
            text += called->cName;
            std::string callArgs = message.args;
            const ModulDef* instanceDef = instance->getDefinition();
            // When instances share the function, or the instance's definition has a
            // derivationMember, the call passes the instance's address first. For an instance M1,
            // "(3)" becomes "(&M1,3)" and "()" becomes "(&M1)"; the comma depends on a non-blank
            // character between the brackets. Arguments without a bracket are left as they are.
            const std::size_t open = callArgs.find('(');
            if (open != std::string::npos &&
                (def.getRegisteredInstanceCount() > 1 || (instanceDef && instanceDef->derivationMember != 0))) {
                // Any argument of the message follows the instance's, a single-character one too.
                const std::size_t close = callArgs.rfind(')');
                const bool hasArguments =
                    close != std::string::npos && close > open && callArgs.find_first_not_of(" \t", open + 1) < close;
                callArgs.insert(open + 1, "&" + instance->getCName() + (hasArguments ? "," : ""));
            }
            text += callArgs + ";\r\n";
            if (commented) {
                text += "*/";
            }
            text += "\r\n";
        }
        tasks.callText() += text;
    }
}
