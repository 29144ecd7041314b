/*
 * Builds the node trees of activities, checks them and writes each activity out as one C function.
 * Attributes fill the nodes, addChild links them into an owning tree, the checks report findings
 * without changing anything, and createFunction turns the graph into labels and gotos. A flow
 * knows its target by name alone, so the checks, the loop search and the code text each look it up
 * among the activity's direct children, where the first node of that name wins. The rules for
 * choosing a node's way out stand twice, in certainJump and in ActivityCode, and must stay in
 * step.
 */
#include "lumeno/model/Activity.h"

#include "interfaces/DomElement.h"
#include "lumeno/codegen/CommentText.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/LeadingNumber.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/Colours.h"

#include <unordered_map>
#include <utility>
#include <vector>

// Node names become part of C labels ("AD_" + name), which none of these could stand in. A hex
// escape takes in every hex digit behind it, so a character from 0-9 or a-f must not be put
// directly after one of the escapes.
const std::string_view forbiddenNodeNameChars = " :?@+-\\#^'\"\xF6\xE4\xFC\x80,.}][{/()&%$\xA7!\xB0><|*\xDF;\xB5";

namespace {

constexpr int missingProcessingType = 94;
constexpr int moreThanOneElse = 145;
constexpr int nameUsedTwice = 149;
constexpr int noStartNode = 150;
constexpr int secondStartNode = 151;

// Flows to an end node and nodes without an "else" flow jump here. Labels of nodes begin with
// "AD_", so no node name can collide with it.
constexpr std::string_view endLabel = "_END_";
constexpr std::string_view bannerStars = "********************************************************";

void reportPlain(const std::string& text, const std::string& context) {
    errHandler().sendMessage(text, context, ErrHandler::freeText);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    // Both positions are inclusive, hence the + 1: for " else " they are 1 and 4, which gives 4
    // characters. The result points into the caller's text.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The node and everything below it and behind it, children before siblings, without recursing;
// `first` stands at `depth`, its children one deeper.
template <typename Node, typename Visit> void walkFrom(Node* first, int depth, Visit visit) {
    std::vector<std::pair<Node*, int>> pending;
    if (first) {
        pending.emplace_back(first, depth);
    }
    while (!pending.empty()) {
        // Taken as a copy, since the next line destroys the entry.
        const auto [node, level] = pending.back();
        pending.pop_back();
        visit(*node, level);
        // The sibling goes on the stack before the child, so the child comes off first: A with
        // children B and C and sibling D is visited as A, B, C, D. The links are read after the
        // visit, so `visit` must leave the node alive.
        if (node->getNext()) {
            pending.emplace_back(node->getNext(), level);
        }
        if (node->getFirstChild()) {
            pending.emplace_back(node->getFirstChild(), level + 1);
        }
    }
}

std::string header(const ActvObj& node) {
    // Indexed by kind and ending at start (5): an end node (6) would read past the array. prefix()
    // calls this for actions, branches, flows and start nodes only.
    static constexpr std::string_view titles[] = {"", "Action", "Branch", "", "Edge", "Start"};
    std::string text = "\r\n\t/" + std::string(bannerStars) + "\r\n\t * " + std::string(titles[node.kind]);
    // A start node is never shown by its name, and a flow seldom has one: the title then stands
    // alone rather than before an empty name.
    if (node.kind != ActvObj::start && !node.name.empty()) {
        text += ": " + node.name;
    }
    return text + "\r\n\t *\r\n\t * " + commentBlockText(node.desc, "\t * ") + "\r\n\t " + std::string(bannerStars) +
           "/\r\n";
}

// Whether `code` holds `word` as a word of its own, not as part of a longer name.
bool holdsWord(std::string_view code, std::string_view word) {
    const auto isNamePart = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    // A hit inside a longer name does not end the search: in "returnValue = 1; return" the first
    // hit is passed over and the second counts.
    for (std::size_t at = code.find(word); at != std::string_view::npos; at = code.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !isNamePart(code[at - 1])) && (end == code.size() || !isNamePart(code[end]))) {
            return true;
        }
    }
    return false;
}

// A top-level node of an activity and the flow by which its code always goes on to it.
struct Jump {
    const ActvObj* target = nullptr;
    const ActvObj* flow = nullptr;
};

// Where the generated code of `node` (a top-level node of `activity`; only actions, branches and
// start nodes have code) always goes on to, as its flows are written: the first flow without a
// guard, when no guarded flow comes before it, else its "else" flow. Nothing when a guarded flow
// may lead elsewhere, when it ends or goes to a node that is not an action or a branch, and when
// its code may leave by itself ("return", "goto").
Jump certainJump(const ActvObj& node, const Activity& activity) {
    if (node.kind != ActvObj::action && node.kind != ActvObj::branch && node.kind != ActvObj::start) {
        return {};
    }
    const ActvObj* taken = nullptr;
    const ActvObj* elseFlow = nullptr;
    // The loop runs on after the flow is found, because a code node further back in the list may
    // still hold a "return" or "goto".
    for (const ActvObj* child = node.getFirstChild(); child; child = child->getNext()) {
        if (child->kind == ActvObj::codeNode) {
            // The raw text is searched, so the word in a comment or a string counts too. That can
            // only suppress a loop report, not cause one.
            if (holdsWord(child->code, "return") || holdsWord(child->code, "goto")) {
                return {};
            }
        } else if (child->kind == ActvObj::flow && !taken) {
            // An unguarded flow wins even over an "else" flow before it: appendFlow writes its
            // goto in place, while the "else" jump comes after all flows. Flows behind it are
            // never reached and are not looked at.
            if (child->cond.empty()) {
                taken = child;
            } else if (isElseGuard(child->cond)) {
                // A later "else" flow replaces an earlier one, as it does in appendFlow.
                elseFlow = child;
            } else {
                return {};
            }
        }
    }
    if (!taken) {
        taken = elseFlow;
    }
    const ActvObj* target = taken ? activity.findChildByName(taken->newState) : nullptr;
    if (!target || (target->kind != ActvObj::action && target->kind != ActvObj::branch)) {
        return {};
    }
    return {target, taken};
}

// Reports each loop of nodes of `activity` whose code goes round for ever: every node of it goes
// on to the next with no guarded flow before, and no code of them leaves by itself. A controller
// cycle that never returns is a fault.
void reportEndlessLoops(const Activity& activity) {
    // Each node always goes on to one node at most, so following those steps from each node in
    // model order finds every loop once.
    enum class Seen { notYet, onPath, done };
    // The map's operator[] gives a node it has not met the value 0, so notYet must stay the first
    // enumerator.
    std::unordered_map<const ActvObj*, Seen> seen;
    for (const ActvObj* first = activity.getFirstChild(); first; first = first->getNext()) {
        // Each node with the flow it goes on by.
        std::vector<std::pair<const ActvObj*, const ActvObj*>> path;
        const ActvObj* node = first;
        while (node && seen[node] == Seen::notYet) {
            seen[node] = Seen::onPath;
            const Jump jump = certainJump(*node, activity);
            path.emplace_back(node, jump.flow);
            node = jump.target;
        }
        // Only a walk that ran into its own path has found a new loop. A node already done belongs
        // to an earlier walk, which has reported any loop it leads to.
        if (node && seen[node] == Seen::onPath) {
            // Nodes before the point of return only lead into the loop and are left out: for
            // Start, A, B and back to A the message reads "A -> B -> A".
            auto loop = path.begin();
            while (loop->first != node) {
                ++loop;
            }
            std::string steps;
            for (auto step = loop; step != path.end(); ++step) {
                steps += step->first->name + " -> ";
            }
            reportPlain("Activity: endless loop " + steps + node->name + ", no flow with a condition leaves it",
                        loop->second->context);
        }
        // Marked only now: during the walk, onPath has to tell this path from those of earlier
        // walks.
        for (const auto& step : path) {
            seen[step.first] = Seen::done;
        }
    }
}

} // namespace

bool isElseGuard(std::string_view cond) {
    std::string_view word = trimmed(cond);
    // The length test keeps front() and back() off an empty text. One pair of brackets is taken
    // away: "[ else ]" is an "else" guard, "((else))" and "ELSE" are ordinary conditions.
    if (word.size() >= 2 &&
        ((word.front() == '[' && word.back() == ']') || (word.front() == '(' && word.back() == ')'))) {
        word = trimmed(word.substr(1, word.size() - 2));
    }
    return word == "else";
}

// --- Nodes -------------------------------------------------------------------------------------------

ActvObj::ActvObj(const ActvObj& other)
    : did(other.did), name(other.name), desc(other.desc), info(other.info), code(other.code),
      backgroundColour(other.backgroundColour), kind(other.kind), x(other.x), xe(other.xe), y(other.y), ye(other.ye),
      newState(other.newState), event(other.event), cond(other.cond), remanent(other.remanent), domNode(other.domNode),
      context(other.context) {
    // Recursion goes one level per nesting depth, not per sibling. The copies have no activity
    // until this node is itself added to one, when addChild sets it for the whole subtree. domNode
    // still points at the original's element, which must outlive the copy.
    for (const ActvObj* child = other.firstChild_.get(); child; child = child->getNext()) {
        addChild(std::make_unique<ActvObj>(*child));
    }
}

ActvObj::~ActvObj() {
    std::vector<std::unique_ptr<ActvObj>> pending;
    if (firstChild_) {
        pending.push_back(std::move(firstChild_));
    }
    if (next_) {
        pending.push_back(std::move(next_));
    }
    while (!pending.empty()) {
        // The node's links are moved onto the stack before it is freed at the end of the round, so
        // its own destructor finds nothing left to do. Otherwise a long sibling chain would cost
        // one nested call per node.
        std::unique_ptr<ActvObj> node = std::move(pending.back());
        pending.pop_back();
        if (node->firstChild_) {
            pending.push_back(std::move(node->firstChild_));
        }
        if (node->next_) {
            pending.push_back(std::move(node->next_));
        }
    }
}

// A name not listed here is ignored without a message. Kind, code, remanent and context are not
// set this way; whoever builds the node fills them in.
void ActvObj::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "BkCol") {
        backgroundColour = colorNameToRgb(value);
    } else if (attribute == "Name") {
        name = value;
    } else if (attribute == "Desc") {
        desc = value;
    } else if (attribute == "DID") {
        // Narrowed to 16 bits, so a larger number does not survive: 70000 would be kept as 4464.
        did = static_cast<int16_t>(leadingDecimal(value));
    } else if (attribute == "Info") {
        info = value;
    } else if (attribute == "Cond") {
        cond = value;
    } else if (attribute == "NewState") {
        newState = value;
    } else if (attribute == "Event") {
        event = value;
    } else if (attribute == "x") {
        x = leadingDecimal(value);
    } else if (attribute == "xe") {
        xe = leadingDecimal(value);
    } else if (attribute == "y") {
        y = leadingDecimal(value);
    } else if (attribute == "ye") {
        ye = leadingDecimal(value);
    }
}

// `child` must come without nodes behind it: they would get no parent, and the next addChild would
// overwrite the link to them and free them. A null child is ignored.
ActvObj* ActvObj::addChild(std::unique_ptr<ActvObj> child) {
    if (!child) {
        return nullptr;
    }
    ActvObj* added = child.get();
    added->parent = this;
    // Trusts `kind`, whose default is activityNode: a plain node needs its real kind before it
    // gets children, or this cast treats it as an Activity.
    added->activity = kind == activityNode ? static_cast<Activity*>(this) : activity;
    // A copied subtree takes its new activity all the way down.
    walkFrom(added->getFirstChild(), 0, [added](ActvObj& below, int) { below.activity = added->activity; });
    if (lastChild_) {
        lastChild_->next_ = std::move(child);
    } else {
        firstChild_ = std::move(child);
    }
    lastChild_ = added;
    return added;
}

ModulDef* ActvObj::getModulDef() const {
    const ActvObj* node = this;
    while (node && node->kind != activityNode) {
        node = node->parent;
    }
    // The loop stops at an activity node or at null, so the cast rests on `kind` alone, as in
    // addChild.
    const auto* owner = static_cast<const Activity*>(node);
    return owner && owner->section ? owner->section->owner : nullptr;
}

ActvObj* ActvObj::findChildByName(std::string_view wanted) const {
    // Looks at direct children of every kind and does not go deeper. An empty name finds the first
    // nameless child.
    for (ActvObj* child = firstChild_.get(); child; child = child->getNext()) {
        if (child->name == wanted) {
            return child;
        }
    }
    return nullptr;
}

bool ActvObj::isFlowTarget(std::string_view target) const {
    bool found = false;
    // Covers the nodes behind this one as well, so asking the first child asks the whole list. The
    // walk cannot stop early; `found` keeps the first hit.
    walkFrom(this, 0,
             [&](const ActvObj& node, int) { found = found || (node.kind == flow && node.newState == target); });
    return found;
}

std::string ActvObj::sourceMarker() const {
    return "@@@" + context + "@@@";
}

void ActvObj::check() const {
    // Call it on the first child only: the walk already takes in the siblings, and a call on each
    // would repeat their findings.
    walkFrom(this, 0, [](const ActvObj& node, int) { node.checkNode(); });
}

void ActvObj::checkNode() const {
    if (kind == action || kind == branch || kind == end) {
        // The lookup gives the first node of the name, so the finding falls on the second and
        // later ones and the first stays without.
        if (parent && parent->findChildByName(name) != this) {
            errHandler().sendMessage(name, context, nameUsedTwice);
        }
        if (name.empty()) {
            reportPlain("Activity: missing action/branch name", context);
        }
        if (name.find_first_of(forbiddenNodeNameChars) != std::string::npos) {
            reportPlain("Activity: (" + name + ") contains not allowed character (" +
                            std::string(forbiddenNodeNameChars) + ") ",
                        context);
        }
    } else if (kind == start) {
        // Here too the name decides: the second start node of the same name, usually the empty
        // one, is reported.
        if (parent && parent->findChildByName(name) != this) {
            errHandler().sendMessage("Start", context, secondStartNode);
        }
    } else if (kind == flow && activity && !activity->findChildByName(newState)) {
        reportPlain("FLOW(" + desc + ") : destination not found ", context);
    }
    if (!code.empty()) {
        reportCodeBalance(code, context);
    }
}

// --- Activities --------------------------------------------------------------------------------------

Activity::Activity(const Activity& other) : ActvObj() {
    // The base is default-constructed on purpose: its copy constructor would already copy the
    // children, and the loop below would add them a second time.
    typ = other.typ;
    name = other.name;
    desc = other.desc;
    did = other.did;
    info = other.info;
    code = other.code;
    remanent = other.remanent;
    // The element lives in `document`, so the two are copied together: the shared pointer keeps it
    // alive for the copy.
    domNode = other.domNode;
    document = other.document;
    linkName = other.linkName;
    context = other.context;
    kind = activityNode;
    for (const ActvObj* child = other.getFirstChild(); child; child = child->getNext()) {
        addChild(std::make_unique<ActvObj>(*child));
    }
}

Activity::~Activity() {
    for (std::unique_ptr<Activity> rest = std::move(nextActivity_); rest;) {
        // The assignment takes the successor out before it frees the old activity, whose
        // destructor then finds no chain to follow.
        rest = std::move(rest->nextActivity_);
    }
}

void Activity::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "TYP") {
        typ = value;
    } else if (attribute == "Remanent") {
        remanent = leadingDecimal(value) != 0 ? 1 : 0;
    } else if (attribute == "Name" || attribute == "Desc" || attribute == "DID" || attribute == "Info") {
        // Only these four reach the base; "Cond", "x" or "BkCol" on an activity are dropped.
        ActvObj::setAttribute(attribute, value);
    }
}

void Activity::check() const {
    for (const Activity* a = this; a; a = a->getNextActivity()) {
        a->checkNode();
        if (a->getFirstChild()) {
            // One call covers all top-level nodes and everything below them.
            a->getFirstChild()->check();
        }
    }
}

void Activity::checkNode() const {
    if (name.empty()) {
        reportPlain("missing activity name", context);
    }
    if (typ.empty()) {
        errHandler().sendMessage("Activity", context, missingProcessingType);
    }
    if (remanent != 0) {
        reportPlain("activity : remanent not allowed", context);
    }
    if (!code.empty()) {
        reportCodeBalance(code, context);
    }
    reportEndlessLoops(*this);
}

void Activity::walkNodes(const std::function<void(const ActvObj&, int depth)>& visit) const {
    visit(*this, 0);
    walkFrom(getFirstChild(), 1, visit);
}

void Activity::createFunction(ModulDef& def) {
    for (Activity* a = this; a; a = a->getNextActivity()) {
        a->createOwnFunction(def);
    }
}

void Activity::createOwnFunction(ModulDef& def) {
    ErrHandler& handler = errHandler();
    FunctionList* group = def.getFirstCFunction();
    if (!group) {
        auto made = std::make_unique<FunctionList>();
        made->setAttribute("LANG", "C");
        const ErrHandler::PlaceScope place(handler, context);
        markCodeBlock(handler, *made);
        group = def.addFunctionList(std::move(made));
    }
    // The activity's own code goes into the group, outside the function. In the body the activity
    // node leaves only its source marker.
    group->addCode(code, context);

    auto made = std::make_unique<Function>();
    made->setKind(Function::activity);
    made->args = "(void)";
    made->desc = desc;
    made->name = name;
    made->ret = "char";
    made->typ = typ;
    // Messages about the function name the activity's place.
    made->context = context;
    made->headerComment = "\r\n\r\n\r\n/" + std::string(bannerStars) + "\r\n * Activity: " + name + "\r\n *\r\n * " +
                          commentBlockText(desc, " * ") + "\r\n " + std::string(bannerStars) + "/";

    const ModulDef* base = findModulDef(def.getBaseModules());
    const FunctionList* baseGroups = base ? base->getFirstFunctionList() : nullptr;
    Function* existing =
        baseGroups && baseGroups->getFirstFunction() ? baseGroups->getFirstFunction()->findByName(name) : nullptr;
    // `made` is empty from here on; the function is reached through the returned pointer.
    Function* function = group->addFunction(std::move(made));
    // An activity of the same name in the base module is no clash; a function of another kind is
    // reported, and the new one is generated all the same.
    if (existing && existing->getKind() != Function::activity) {
        reportPlain("Func: " + name + " exists", context);
    }

    std::string body;
    // A fresh ActivityCode for each activity, since it collects the exits of one graph's nodes.
    ActivityCode().generateNodeCode(*this, body);
    // A label needs a statement behind it in C, hence the ";". Every path that reaches it goes on
    // to "return 0".
    body += "\r\n\r\n\t" + std::string(endLabel) + ":;\r\n";
    function->appendCode("\r\n{\r\n");
    function->appendCodeIndented(body);
    function->appendCode("\r\n\treturn 0;\r\n}\r\n");
}

// --- Body text ---------------------------------------------------------------------------------------

std::string ActivityCode::prefix(const ActvObj& node) const {
    std::string text = node.sourceMarker();
    if (node.kind == ActvObj::action || node.kind == ActvObj::branch || node.kind == ActvObj::flow ||
        node.kind == ActvObj::start) {
        text += header(node);
        // The label is written only when some flow leads to the node, which avoids unused labels.
        // Its form must match the goto in appendFlow.
        if (node.parent && node.parent->getFirstChild() && node.parent->getFirstChild()->isFlowTarget(node.name)) {
            text += "\r\n\tAD_" + node.name + ":;\r\n";
        }
    }
    return text;
}

void ActivityCode::appendExit(const ActvObj& node, std::string& out) const {
    // Must run after the node's flows, which fill the entry. With or without one a goto is
    // written, so a block never falls through into the next, whatever order the nodes have.
    const auto found = exits_.find(&node);
    if (found == exits_.end()) {
        out += "\r\n\tgoto " + std::string(endLabel) + ";\r\n";
    } else {
        out += found->second;
    }
}

void ActivityCode::appendFlow(const ActvObj& flow, const std::string& prefix, std::string& out) {
    const ActvObj* source = flow.parent;
    // A flow hangs under its node and the node under the activity, so the targets are two levels
    // up.
    const ActvObj* graph = source ? source->parent : nullptr;
    const ActvObj* target = graph ? graph->findChildByName(flow.newState) : nullptr;
    // A flow to a node that is missing (reported by the checks) still gets its goto.
    const std::string destination =
        target && target->kind == ActvObj::end ? std::string(endLabel) : "AD_" + flow.newState;
    const std::string jump = "\r\n\tgoto " + destination + ";\r\n";
    if (flow.cond.empty()) {
        out += prefix + jump;
        return;
    }
    if (!isElseGuard(flow.cond)) {
        std::string guard;
        for (std::size_t i = 0; i < flow.cond.size(); ++i) {
            // A line break in the guard gets an indent behind it: "a\r\n&& b" becomes "a\r\n\t
            // && b". A lone '\r' or '\n' is copied as it is.
            if (flow.cond[i] == '\r' && i + 1 < flow.cond.size() && flow.cond[i + 1] == '\n') {
                guard += "\r\n\t    ";
                ++i;
            } else {
                guard += flow.cond[i];
            }
        }
        out += prefix + "\r\n\tif (" + guard + ")\r\n\t{\r\n\t\tgoto " + destination + ";\r\n\t}\r\n";
        return;
    }
    if (!source) {
        return;
    }
    // Nothing is written yet: an "else" flow may stand before guarded ones, and its goto at this
    // point would cut them off. appendExit writes it last.
    auto [slot, fresh] = exits_.try_emplace(source);
    if (!fresh) {
        errHandler().sendMessage("Activity: ", flow.context, moreThanOneElse);
    }
    // With several "else" flows the last one is kept, after the message.
    slot->second = prefix + jump;
}

void ActivityCode::generateNodeCode(const ActvObj& node, std::string& out) {
    const std::string before = prefix(node);
    const auto children = [&node](auto wanted) {
        std::vector<const ActvObj*> picked;
        for (const ActvObj* child = node.getFirstChild(); child; child = child->getNext()) {
            if (wanted(*child)) {
                picked.push_back(child);
            }
        }
        return picked;
    };
    // The inner lambda holds its own copy of `kind`, because it is used after the outer call has
    // returned.
    const auto ofKind = [](uint8_t kind) { return [kind](const ActvObj& n) { return n.kind == kind; }; };
    switch (node.kind) {
    case ActvObj::activityNode: {
        out += before;
        const std::vector<const ActvObj*> starts = children(ofKind(ActvObj::start));
        if (starts.empty()) {
            errHandler().send(ErrHandler::Severity::Warning, {noStartNode, "NoStart"}, node.context);
        } else {
            // The start node's code comes first wherever it stands in the list, as the function is
            // entered at its top. Further start nodes get no code: the loop below leaves them out.
            generateNodeCode(*starts.front(), out);
        }
        for (const ActvObj* child : children([](const ActvObj& n) { return n.kind != ActvObj::start; })) {
            generateNodeCode(*child, out);
        }
        break;
    }
    case ActvObj::action:
        out += before;
        // Code before flows, whatever their order in the model: a goto written first would skip
        // the code.
        for (const ActvObj* child : children(ofKind(ActvObj::codeNode))) {
            generateNodeCode(*child, out);
        }
        for (const ActvObj* child : children(ofKind(ActvObj::flow))) {
            generateNodeCode(*child, out);
        }
        appendExit(node, out);
        break;
    case ActvObj::branch:
        out += before;
        // A branch keeps the model's order, so code may stand between two guards and run only when
        // the earlier ones did not hold.
        for (const ActvObj* child : children([](const ActvObj&) { return true; })) {
            generateNodeCode(*child, out);
        }
        appendExit(node, out);
        break;
    case ActvObj::codeNode: {
        out += before + "\t" + tabAfterLineFeeds(node.code) + ";\r\n";
        break;
    }
    case ActvObj::flow:
        appendFlow(node, before, out);
        break;
    case ActvObj::start:
        out += before;
        for (const ActvObj* child : children(ofKind(ActvObj::flow))) {
            generateNodeCode(*child, out);
        }
        appendExit(node, out);
        break;
    // End nodes have no code of their own, as flows to them jump straight to the end label.
    default:
        break;
    }
}
