// The checks of the methods at the end of the model import, the translation of the statement
// language, the name conflicts with the module's elements, and the element uses of the code.

#include "lumeno/elements/Element.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/statement/StatementTranslator.h"

#include <string>

namespace {

// The numbers go to ErrHandler::sendMessage unchanged, so each has to keep matching the message
// registered under it.
constexpr int noLanguage = 23;
constexpr int noGlobalCode = 41;
constexpr int noName = 43;
constexpr int noReturnType = 44;
constexpr int noArguments = 45;
constexpr int noCode = 46;
constexpr int argumentParentheses = 47;
constexpr int codeBraces = 48;
constexpr int closingBracesMissing = 49;
constexpr int openingBracesMissing = 50;
constexpr int closingParenthesesMissing = 51;
constexpr int openingParenthesesMissing = 52;
constexpr int nameIsElement = 152;
constexpr int argumentIsModulName = 153;

// Two different single bits: a marked "$" use hands over both, in two separate calls.
constexpr uint16_t markedReferenceUse = 0x10;
constexpr uint16_t communicatedUse = 0x800;

// The pair comes in its order: both there, and the first closing one after the first opening one.
bool pairedInOrder(const std::string& text, char open, char close) {
    // Only the first character of each sort is compared, comments included. ")(" fails because the
    // closing one is at 0 and the opening one at 1; "(a))" passes here, and surplus partners are
    // left to the balance count.
    const std::size_t first = text.find(open);
    const std::size_t firstClose = text.find(close);
    return first != std::string::npos && firstClose != std::string::npos && firstClose > first;
}

// How many of the character stand outside comments.
int countOutsideComments(const std::string& code, char c) {
    int count = 0;
    // The scan object is kept over the whole loop and asked at rising positions; each call of the
    // function starts a new one because its search begins at the front again.
    CommentScan comments;
    for (std::size_t at = code.find(c); at != std::string::npos; at = code.find(c, at + 1)) {
        count += comments.isOutside(code, at);
    }
    return count;
}

// Used as the filter of the communicatedUse call; the markedReferenceUse call has no filter.
bool hasComTypeE(Element* element) {
    return element->getComTypeE() != 0;
}

} // namespace

// No finding ends the check early, so one empty field can give two messages: empty ARGS gives 45
// and then 47, empty code gives 46 and then 48.
void Function::check() const {
    ErrHandler& errors = errHandler();
    const auto report = [&](int number) { errors.sendMessage("Function", context, number); };
    if (name.empty()) {
        report(noName);
    }
    if (hasInvalidNameChar(name, "")) {
        reportInvalidNameChars(name, context);
    }
    if (ret.empty()) {
        report(noReturnType);
    }
    if (args.empty()) {
        report(noArguments);
    }
    if (!pairedInOrder(args, '(', ')')) {
        report(argumentParentheses);
    }
    if (code_.empty()) {
        report(noCode);
    }
    if (!pairedInOrder(code_, '{', '}')) {
        report(codeBraces);
    }
    // Generated state machines and activities are balanced by their generator.
    if (kind_ == stateMachine || kind_ == activity) {
        return;
    }
    reportCodeBalance(code_, context);
}

void reportCodeBalance(const std::string& code, std::string_view context) {
    const auto balance = [&](char open, char close, int closingMissing, int openingMissing) {
        const int opened = countOutsideComments(code, open);
        const int closed = countOutsideComments(code, close);
        // Totals are compared, not nesting. "{ { }" counts 2 against 1 and gives message 49;
        // however many partners are missing, each sort of bracket gives at most one message.
        if (opened != closed) {
            errHandler().sendMessage("Function", context, opened > closed ? closingMissing : openingMissing);
        }
    };
    balance('{', '}', closingBracesMissing, openingBracesMissing);
    balance('(', ')', closingParenthesesMissing, openingParenthesesMissing);
}

// Within a group the shared code is translated first, then names are compared, and last each
// function is translated and checked.
void FunctionList::translateST() {
    ErrHandler& errors = errHandler();
    for (FunctionList* group = this; group; group = group->getNext()) {
        if (group->lang.empty()) {
            errors.sendMessage("functiondef", group->context, noLanguage);
        }
        if (group->code_.empty()) {
            errors.sendMessage(group->owner ? group->owner->getName() : std::string("functiondef"), group->context,
                               noGlobalCode);
        }
        // A group without LANG is reported above but goes on, its code left untranslated.
        const bool statements = group->lang == "ST";
        if (statements) {
            group->code_ = translateStatements(group->code_, group->context, 0, false, errors);
        }
        // Names are compared across all groups of the owner, so a group without an owner skips
        // this step.
        if (group->owner && group->owner->getFirstFunctionList()) {
            const FunctionList* groups = group->owner->getFirstFunctionList();
            for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
                int sameName = 0;
                for (const FunctionList* g = groups; g; g = g->getNext()) {
                    for (const Function* other = g->functions_.get(); other; other = other->getNext()) {
                        sameName += other->name == f->name ? 1 : 0;
                    }
                }
                // The count includes the function itself, so 1 means unique. Two functions of the
                // same name are each reported, at their own context.
                if (sameName > 1) {
                    errors.sendMessage("multiple proc " + f->name, f->context, ErrHandler::freeText);
                }
            }
        }
        for (Function* f = group->functions_.get(); f; f = f->getNext()) {
            // The mark keeps a second run from feeding already translated C through the translator
            // again.
            if (statements && !f->translated) {
                f->setCode(translateStatements(f->getCode(), f->context, 1, true, errors));
                f->translated = true;
            }
            // Has to follow the translation: the brace checks expect C, not statement-language
            // text.
            f->check();
        }
    }
}

void FunctionList::checkNameConflicts(Modul& module) const {
    ErrHandler& errors = errHandler();
    const ModulDef* def = module.getDefinition();
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            if (module.findOwnElement(f->name)) {
                errors.sendMessage(f->name, f->context, nameIsElement);
            }
            // A plain text search: the definition's name counts wherever it occurs in ARGS, also
            // inside a longer identifier. Without a definition only the element check runs.
            if (def && f->args.find(def->getName()) != std::string::npos) {
                errors.sendMessage(f->name, f->context, argumentIsModulName);
            }
        }
    }
}

// Searches the code of the functions only, not the code their group shares.
void FunctionList::registerCodeUses(Modul& module) const {
    for (const FunctionList* group = this; group; group = group->getNext()) {
        for (const Function* f = group->functions_.get(); f; f = f->getNext()) {
            const std::string& code = f->getCode();
            CommentScan comments;
            for (std::size_t dollar = code.find('$'); dollar != std::string::npos;
                 dollar = code.find('$', dollar + 1)) {
                // For a "$" at the very end this equals the code's size; the marker loop then does
                // nothing and substr still accepts the position, giving an empty rest.
                const std::size_t p = dollar + 1;
                if (comments.isOutside(code, p) == 0) {
                    continue;
                }
                bool marked = false;
                // Reads the run of marker characters behind the "$". "~" is passed over without
                // marking, so "$~#x" is marked while "$~x" and "$x" are not.
                for (std::size_t at = p; at < code.size(); ++at) {
                    const char c = code[at];
                    if (c == '#' || c == '*' || c == '>') {
                        marked = true;
                    } else if (c != '~') {
                        break;
                    }
                }
                // Starts right behind the "$" and runs to the end of the code, with the marker
                // characters still in front.
                const std::string_view rest = std::string_view(code).substr(p);
                if (marked) {
                    module.flagElementsInText(rest, markedReferenceUse, f->context);
                }
                // Done for marked and unmarked uses alike, but limited to elements that
                // hasComTypeE accepts.
                module.flagElementsInText(rest, communicatedUse, f->context, hasComTypeE);
            }
        }
    }
}
