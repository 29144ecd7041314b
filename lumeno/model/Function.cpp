/*
 * Keeps functions in groups by language, edits their names, arguments and code text, and carries
 * functions from base definitions into derived ones. Groups and functions are both singly linked
 * chains in which each node owns the next, so a raw pointer from a lookup lasts only as long as
 * its node. resolveFunctions sets the inherited and overriding marks that markOverrides reads when
 * addBaseDefinitionCode calls it, so inheritance has to be resolved first. Code text enters a
 * group through addCode, which splits declarations from the rest, while a function's own code
 * grows by the append methods.
 */
#include "lumeno/model/Function.h"

#include "lumeno/codegen/CommentText.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <vector>

namespace {

// Message numbers for the error handler: the first three report an override whose typ, args or ret
// differs from the base's function, the last names an override that needs a function pointer.
constexpr int typOverridden = 217;
constexpr int argsOverridden = 218;
constexpr int retOverridden = 219;
constexpr int functionPointerNeeded = 220;

constexpr std::string_view bannerStars = "********************************************************";

// Line ends made CR LF, each line end converted once.
std::string withCrLf(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped because the LF after it writes both characters: "a\r\nb\nc"
        // becomes "a\r\nb\r\nc". A CR without an LF stays, and text that already has CR LF passes
        // unchanged.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n') {
            lines += "\r\n";
        } else {
            lines += text[i];
        }
    }
    return lines;
}

// From `from` along the chain: the first function that `matches` accepts.
template <typename Match> Function* firstMatching(Function* from, Match matches) {
    // The search includes `from` itself, and a null `from` gives null.
    for (Function* f = from; f; f = f->getNext()) {
        if (matches(*f)) {
            return f;
        }
    }
    return nullptr;
}

// The bases of `def` along the first-base chain, `def` itself left out; a chain that leads back
// stops where it would repeat.
std::vector<ModulDef*> firstBaseChain(const ModulDef& def) {
    std::vector<ModulDef*> chain;
    // The nearest base comes first. The test against `def` ends a loop that returns to the start;
    // the search in `chain` ends one that closes further up and never reaches `def` again.
    for (ModulDef* base = def.getBaseDef(); base && base != &def; base = base->getBaseDef()) {
        if (std::find(chain.begin(), chain.end(), base) != chain.end()) {
            break;
        }
        chain.push_back(base);
    }
    return chain;
}

// An inlined method is written as one line of statements: line comments become block comments,
// braces and line ends go, and so do the blanks that followed the origin marker's end.
std::string toStatementLine(std::string text) {
    // Once the lines are joined, a line comment would swallow every statement after it. Turning
    // the second slash into a star also makes the search move on, since the same place no longer
    // matches.
    for (std::size_t at = text.find("//"); at != std::string::npos; at = text.find("//")) {
        text[at + 1] = '*';
        const std::size_t lineFeed = text.find('\n', at);
        if (lineFeed == std::string::npos) {
            text += "*/";
        } else {
            text.insert(lineFeed, "*/");
        }
    }
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (c != '{' && c != '}' && c != '\r' && c != '\n') {
            kept += c;
        }
    }
    // The last '@' is taken as the end of the origin marker; blanks and tabs directly behind it
    // are cut, those elsewhere in the text stay.
    const std::size_t marker = kept.rfind('@');
    if (marker != std::string::npos) {
        std::size_t end = marker + 1;
        while (end < kept.size() && (kept[end] == ' ' || kept[end] == '\t')) {
            ++end;
        }
        kept.erase(marker + 1, end - marker - 1);
    }
    return kept + "\r\n\r\n";
}

} // namespace

Function::~Function() {
    // Takes the chain apart in a loop. Left to the members, each node would destroy its successor
    // from within its own destructor, and a long chain would nest that many calls deep. Here each
    // node has already given up its successor when it is deleted.
    for (std::unique_ptr<Function> rest = std::move(next_); rest;) {
        rest = std::move(rest->next_);
    }
}

void Function::appendCodeIndented(std::string_view text) {
    // Line ends are unified first because the loop below looks for CR LF only. With an indent of
    // 1, "a\nb\n" is appended as "\ta\r\n\tb\r\n"; a negative indent counts as 0.
    std::string lines = withCrLf(text);
    const std::string tabs(static_cast<std::size_t>(indent_ > 0 ? indent_ : 0), '\t');
    if (!lines.empty()) {
        lines.insert(0, tabs);
    }
    if (!tabs.empty()) {
        for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) {
            at += 2;
            // No tabs after the final line end, so that text appended next starts at the line's
            // beginning and gets its own indent.
            if (at == lines.size()) {
                break;
            }
            lines.insert(at, tabs);
            at += tabs.size();
        }
    }
    code_ += lines;
}

const std::string& Function::getCodeWithLeadingNewline() {
    // Changes the stored code, not a copy, so repeated calls add the line end once. Only the first
    // character is tested, and empty code becomes a single line end.
    if (code_.empty() || code_.front() != '\r') {
        code_.insert(0, "\r\n");
    }
    return code_;
}

void Function::addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                                 std::string_view context) {
    // Each call that gets past this test uses up one queued text, in the order they were queued;
    // with an empty queue or another typ, `target` stays untouched.
    if (typ != "SIGNAL" || queued_.empty()) {
        return;
    }
    target.appendCode("\r\n\r\n");
    target.appendCode("/********************************************************\r\n");
    target.appendCode(" * Signalicon (virtual): ");
    target.appendCodeRaw(title);
    target.appendCodeRaw("\r\n");
    target.appendCode(" * ");
    target.appendCodeRaw(description);
    target.appendCodeRaw("\r\n");
    target.appendCode(" ********************************************************/\r\n");
    {
        // The block ends the place scope as soon as the marker is written, so the place given by
        // `context` does not outlast it.
        const ErrHandler::PlaceScope place(errHandler(), context);
        markFunctionCode(errHandler(), target);
    }
    // The text is moved out before pop_front destroys its queue entry. toStatementLine then
    // flattens it, and the indent applied is that of `target`, not of this function.
    std::string text = std::move(queued_.front());
    queued_.pop_front();
    target.appendCodeIndented(toStatementLine(std::move(text)));
}

FunctionList::~FunctionList() {
    // Unlinked in a loop for the same reason as the function chain: the depth of destructor calls
    // must not grow with the number of groups.
    for (std::unique_ptr<FunctionList> rest = std::move(next_); rest;) {
        rest = std::move(rest->next_);
    }
}

Function* FunctionList::addFunction(std::unique_ptr<Function> function) {
    if (!function) {
        return nullptr;
    }
    // The raw pointer is taken before ownership moves into the chain; it is what the caller gets
    // back. Appending at the end keeps the order of arrival, which the text output and the
    // first-match lookups follow.
    Function* added = function.get();
    if (!functions_) {
        functions_ = std::move(function);
        return added;
    }
    Function* last = functions_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(function));
    return added;
}

void FunctionList::addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                                     std::string_view context) {
    if (functions_) {
        functions_->addSignalIconCode(target, title, description, context);
    }
}

FunctionList* FunctionList::findCGroup() {
    for (FunctionList* group = this; group; group = group->getNext()) {
        if (group->lang == "C") {
            return group;
        }
        // Every group passed on the way to the C group is reported at its own place, with 23 for a
        // missing language and 24 for a different one. Groups behind the C group are not looked
        // at.
        errHandler().sendMessage("functiondef", group->context, group->lang.empty() ? 23 : 24);
    }
    return nullptr;
}

// --- Function: copies, attributes, texts --------------------------------------------------------

Function::Function(const Function& other)
    : name(other.name), ret(other.ret), args(other.args), desc(other.desc), typ(other.typ),
      headerComment(other.headerComment), context(other.context), inherited(other.inherited),
      overriding(other.overriding), needsFunctionPointer(other.needsFunctionPointer), emitted(other.emitted),
      translated(other.translated), indent_(other.indent_), kind_(other.kind_), code_(other.code_),
      queued_(other.queued_) {}

std::unique_ptr<Function> Function::copy() const {
    // The copy stands alone: the copy constructor leaves out next_, which a unique_ptr could not
    // share. It also leaves out derivationDepth, which resolveFunctions sets on the copies it
    // makes.
    return std::unique_ptr<Function>(new Function(*this));
}

int Function::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "TYP") {
        typ = value;
    } else if (attribute == "NAME") {
        name = value;
    } else if (attribute == "DESC") {
        desc = value;
    } else if (attribute == "RET") {
        ret = value;
    } else if (attribute == "ARGS") {
        // Blanks are removed only to recognise an empty list: "( )" becomes "(void)", while other
        // values are stored as written. addModulParameter relies on this, as it can replace "void"
        // but would leave a dangling comma in "()".
        std::string packed(value);
        packed.erase(std::remove_if(packed.begin(), packed.end(), [](char c) { return c == ' ' || c == '\t'; }),
                     packed.end());
        args = packed == "()" ? std::string("(void)") : std::string(value);
    }
    // Unknown attributes are ignored and give the same 0 as known ones.
    return 0;
}

void Function::setHeaderComment(const ModulDef& def) {
    const std::string info = commentBlockText(def.getInfoText(), " * ");
    headerComment = "\r\n\r\n\r\n/" + std::string(bannerStars) + "\r\n * Function / Method: " + def.getName() +
                    "\r\n * \r\n * " + info + "\r\n " + std::string(bannerStars) + "/";
}

void Function::addModulParameter(std::string_view defName) {
    const std::string parameter = "QL_CONST struct S_Modul" + std::string(defName) + " QL_MROM *_pMod";
    // Nothing is added when the definition's name already occurs in the arguments. As the
    // parameter contains that name, a second call changes nothing.
    const std::size_t open = args.find('(');
    if (defName.empty() || args.find(defName) != std::string::npos || open == std::string::npos) {
        return;
    }
    if (args.find("void") == std::string::npos) {
        const char* separator = args.find("M_D_SCR_KV") != std::string::npos ? " " : ",";
        args.insert(open + 1, parameter + separator);
        return;
    }
    // Whichever comes first, '*' or ')', tells an empty list from a void pointer. In "(void)" it
    // is ')', and the parameter replaces the word; in "(void *p)" it is '*', and the parameter
    // goes in front with a comma.
    const std::size_t decisive = args.find_first_of("*)");
    if (decisive == std::string::npos) {
        return;
    }
    if (args[decisive] == ')') {
        args.replace(args.find("void"), 4, parameter);
    } else {
        args.insert(open + 1, parameter + ",");
    }
}

std::string Function::makeCName(std::string_view defName) const {
    std::string made = "CModul" + std::string(defName) + "_" + name;
    // For the definition "Pump" and the function "Start", typ "PUBLIC" gives CModulPump_Start,
    // while a typ outside the non-task list, such as "INIT", gives CModulPump_Start_INIT.
    if (!typ.empty() && !isNonTaskTyp(typ)) {
        made += "_" + typ;
    }
    return made;
}

Function* Function::findByName(std::string_view functionName) {
    return firstMatching(this, [functionName](const Function& f) { return f.name == functionName; });
}

Function* Function::findByTyp(std::string_view wantedTyp, bool differing) {
    // With `differing` set the test is turned round: the first function whose typ is not
    // `wantedTyp` is returned.
    return firstMatching(this, [=](const Function& f) { return (f.typ == wantedTyp) != differing; });
}

void Function::markOverrides(Modul& module) {
    ModulDef* def = module.getDefinition();
    if (!def) {
        return;
    }
    // Without a base the inner loop never runs, and the marks stay as resolveFunctions left them.
    const std::vector<ModulDef*> bases = firstBaseChain(*def);
    for (Function* f = this; f; f = f->getNext()) {
        for (ModulDef* base : bases) {
            if (base->getSingleInstance() == 1 && base->getRegisteredInstanceCount() == 0) {
                // The base's data are the derived module's own: its functions take no module pointer.
                if (f->getKind() == cFunction || f->getKind() == sequenceDiagram) {
                    def->derivationMember = 0;
                }
                // With the inherited mark gone, the branch below no longer applies to this
                // function for the bases further up the chain.
                f->inherited = false;
                f->overriding = false;
            } else if (f->inherited && !f->overriding) {
                // Inherited but not overriding means a copy taken unchanged from a base. The whole
                // chain is marked, not just the base under test.
                for (ModulDef* marked : bases) {
                    marked->inheritedFunctions = 1;
                }
            }
        }
    }
}

bool isNonTaskTyp(std::string_view typ) {
    static constexpr std::string_view nonTasks[] = {"local", "lokal", "public", "signal"};
    std::string lower(typ);
    // Folds ASCII letters only, without regard to the locale, so "LOCAL" and "Local" both match.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(std::begin(nonTasks), std::end(nonTasks), lower) != std::end(nonTasks);
}

// --- FunctionList: code, chain, lookups -----------------------------------------------------------

FunctionList::FunctionList(const FunctionList& source)
    : lang(source.lang), context(source.context), codeTaken(source.codeTaken), code_(" ") {}

int FunctionList::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "LANG") {
        lang = value;
    }
    return 0;
}

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The part of a code text that the end-of-declarations marker at `marker` takes with it: its
// comment mark, and nothing else of its line.
struct MarkerSpan {
    // Offsets into the text, `end` being one past the last character taken.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool commented = false; // false: the marker stands behind no comment mark
};

MarkerSpan markerSpan(std::string_view text, std::size_t marker) {
    MarkerSpan span{marker, marker + endOfDefinitionMarker.size(), false};
    // Blanks between the comment mark and the marker are skipped, so "//MARK" and "//   MARK" are
    // treated alike. `span` still covers the bare marker until a comment mark is found.
    std::size_t before = marker;
    while (before > 0 && isBlankOrTab(text[before - 1])) {
        --before;
    }
    if (before >= 2 && text.substr(before - 2, 2) == "//") {
        span.begin = before - 2;
        span.commented = true;
        return span;
    }
    if (before >= 2 && text.substr(before - 2, 2) == "/*") {
        std::size_t after = span.end;
        while (after < text.size() && isBlankOrTab(text[after])) {
            ++after;
        }
        if (text.substr(after, 2) == "*/") {
            span.begin = before - 2;
            span.end = after + 2;
            span.commented = true;
        }
    }
    return span;
}

} // namespace

void FunctionList::addCode(std::string_view text, std::optional<std::string_view> place) {
    // Without a marker the whole text is code. With one, what stands before it is added to the
    // declarations and what follows goes on to the code; only the first marker in a text is
    // handled.
    const std::size_t marker = text.find(endOfDefinitionMarker);
    if (marker != std::string_view::npos) {
        // The modelling tool writes the marker as a line comment. Only its comment mark goes with
        // it: a fixed count of characters would eat into the declarations of any other form.
        const MarkerSpan span = markerSpan(text, marker);
        if (!span.commented) {
            // Nothing of the line is lost, but its form is not the tool's: said where it stands.
            const std::size_t newline = text.rfind('\n', marker);
            const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
            // On a last line without a line end the search finds nothing, and std::min brings the
            // result back to the text's size.
            const std::size_t lineEnd = std::min(text.find_first_of("\r\n", marker), text.size());
            const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(marker), '\n');
            errHandler().send(ErrHandler::Severity::Warning,
                              "line " + std::to_string(line) + " of the code: " + std::string(endOfDefinitionMarker) +
                                  " stands behind no comment mark (\"// \"): \"" +
                                  std::string(text.substr(lineStart, lineEnd - lineStart)) + "\"",
                              place);
        }
        declarations_ += text.substr(0, span.begin);
        declarations_ += "\r\n\r\n";
        text = text.substr(span.end);
    }
    code_ += withCrLf(text);
}

std::unique_ptr<Function> FunctionList::unlink(const Function* function) {
    // The function is found by address and only in this group, not in the groups behind it; if it
    // is not here, the result is null and the chain stays as it was.
    if (!function || !functions_) {
        return nullptr;
    }
    if (functions_.get() == function) {
        std::unique_ptr<Function> taken = std::move(functions_);
        // The rest of the chain is taken off the removed node before that node is handed out.
        // Otherwise the caller would own, and later delete, all the functions behind it too.
        functions_ = taken->takeNext();
        return taken;
    }
    for (Function* before = functions_.get(); before->getNext(); before = before->getNext()) {
        if (before->getNext() == function) {
            std::unique_ptr<Function> taken = before->takeNext();
            before->setNext(taken->takeNext());
            return taken;
        }
    }
    return nullptr;
}

Function* FunctionList::findFunction(std::string_view name) const {
    // Searches this group and those behind it, in chain order, so the first of several functions
    // of the same name wins.
    for (const FunctionList* group = this; group; group = group->getNext()) {
        if (Function* found = group->functions_ ? group->functions_->findByName(name) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

Function* FunctionList::findFunctionByTyp(std::string_view typ, bool differing) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        if (Function* found = group->functions_ ? group->functions_->findByTyp(typ, differing) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

Function* FunctionList::findByName(std::string_view name) const {
    for (Function* before = functions_.get(); before && before->getNext(); before = before->getNext()) {
        if (before->getNext()->name == name) {
            return before;
        }
    }
    return nullptr;
}

FunctionList* FunctionList::findByLang(std::string_view language) {
    for (FunctionList* group = this; group; group = group->getNext()) {
        if (group->lang == language) {
            return group;
        }
    }
    return nullptr;
}

int32_t FunctionList::countFunctions(int16_t kind) const {
    int32_t count = 0;
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            count += f->getKind() == kind ? 1 : 0;
        }
    }
    return count;
}

void FunctionList::writeDeclarations(std::string& file) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        // Only what addCode split off at a marker is here; a group whose texts had no marker
        // contributes nothing.
        file += group->declarations_;
    }
}

// --- Inheritance ----------------------------------------------------------------------------------

void FunctionList::resolveFunctions(const FunctionList& base, ModulDef& baseDef) {
    ErrHandler& errors = errHandler();
    // Each base function ends up at the tail, copied or moved, so the group's own additions come
    // first and the rest follow in the base's order: own A, C with base A, B gives C, A, B.
    for (const Function* q = base.functions_.get(); q; q = q->getNext()) {
        Function* r = functions_ ? functions_->findByName(q->name) : nullptr;
        if (!r) {
            std::unique_ptr<Function> copied = q->copy();
            copied->inherited = true;
            copied->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
            addFunction(std::move(copied));
            continue;
        }
        // Differences are reported at the override's place but do not stop it: the derived
        // function keeps its own typ, arguments and return type.
        if (r->typ != q->typ) {
            errors.sendMessage("Function", r->context, typOverridden);
        }
        if (r->args != q->args) {
            errors.sendMessage("Function", r->context, argsOverridden);
        }
        if (r->ret != q->ret) {
            errors.sendMessage("Function", r->context, retOverridden);
        }
        if (r->typ == "LOCAL" || r->typ == "PUBLIC" || r->typ == "SIGNAL") {
            // Called through the module's descriptor, the override must be found at run time.
            baseDef.markFunctionUsed(r->name);
            r->needsFunctionPointer = true;
            if (systemSettings().fvsStatus != 0) {
                errors.send(ErrHandler::Severity::Warning, {functionPointerNeeded, r->name}, r->context);
            }
        }
        // unlink hands over ownership without destroying the node, so pointers to the override
        // stay valid while it moves to the end.
        std::unique_ptr<Function> moved = unlink(r);
        moved->inherited = true;
        moved->overriding = true;
        moved->derivationDepth = static_cast<int16_t>(q->derivationDepth + 1);
        addFunction(std::move(moved));
    }
}

void FunctionList::addBaseDefinitionCode(Modul& module) {
    ModulDef* def = module.getDefinition();
    if (!def) {
        return;
    }
    const std::vector<ModulDef*> bases = firstBaseChain(*def);
    for (FunctionList* group = this; group; group = group->getNext()) {
        for (ModulDef* base : bases) {
            if (base->getSingleInstance() != 1) {
                continue;
            }
            for (FunctionList* taken = base->getFirstFunctionList(); taken; taken = taken->getNext()) {
                // The flag sits on the base's group, so its code is appended once however many
                // groups ask. The first group of this chain therefore takes the code of all
                // single-instance bases, nearest base first.
                if (!taken->codeTaken) {
                    taken->codeTaken = true;
                    group->addCode(taken->code_);
                }
            }
        }
        if (group->functions_) {
            group->functions_->markOverrides(module);
        }
    }
}

// --- Walks ----------------------------------------------------------------------------------------

void FunctionList::generateSequenceDiagrams(std::vector<DeferredFatal>& fatal) {
    for (FunctionList* group = this; group; group = group->getNext()) {
        for (Function* f = group->functions_.get(); f; f = f->getNext()) {
            if (f->getKind() == Function::sequenceDiagram) {
                f->generateIfSequenceDiagram(fatal);
            }
        }
    }
}

void FunctionList::clearMarks() {
    for (FunctionList* group = this; group; group = group->getNext()) {
        // Resets both kinds of mark, the group's and its functions', so that the chain can be
        // written again.
        group->codeWritten = false;
        for (Function* f = group->functions_.get(); f; f = f->getNext()) {
            f->emitted = false;
        }
    }
}

bool FunctionList::allMarked() const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            // Only the functions' marks count, not codeWritten; a chain without functions gives
            // true.
            if (!f->emitted) {
                return false;
            }
        }
    }
    return true;
}

std::string tabAfterLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        out += c;
        // The first line gets no tab, but a closing line feed does: "a\nb\n" becomes "a\n\tb\n\t".
        // This differs from appendCodeIndented, which indents the first line and leaves the end
        // bare.
        if (c == '\n') {
            out += '\t';
        }
    }
    return out;
}

void markFunctionCode(const ErrHandler& handler, Function& function) {
    std::string marker;
    handler.appendMarker(marker);
    function.appendCodeRaw(marker);
}

void markCodeBlock(const ErrHandler& handler, FunctionList& group) {
    std::string marker;
    handler.appendMarker(marker);
    // The marker passes through addCode like other text, so its line ends become CR LF and it
    // lands behind the code collected so far.
    group.addCode(marker);
}
