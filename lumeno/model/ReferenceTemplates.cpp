// The access templates of the reference translation: the statement around a reference decides
// whether it is read or written and how, and the access text (and where needed the statement)
// takes the run-time calls of IO, string, event, RTOS, SDO and communication elements.

#include "lumeno/model/ReferenceResolver.h"

#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/SystemSettings.h"

#include <string_view>

namespace {

// Codes the templates return to their caller; -1 means that the reference was expanded or needed
// no change.
constexpr int readOnly = 184;
constexpr int eventFormMissing = 187;
constexpr int rtosFormMissing = 186;
constexpr int wrongStringAssignment = 202;
constexpr int generalError = 203;

// Line ends count as blanks, so an operator is found even when it stands on another line than the
// reference. The backward search can therefore land in front of the statement, and its callers
// compare the position with the statement's start.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The last character before `position` that is not blank; npos for none.
std::size_t lastNonBlankBefore(const std::string& text, std::size_t position) {
    // The position is lowered before it is used, so the character at `position` itself is never
    // looked at and the unsigned index cannot pass below 0.
    while (position > 0) {
        --position;
        if (!isBlank(text[position])) {
            return position;
        }
    }
    return std::string::npos;
}

std::size_t firstNonBlankFrom(const std::string& text, std::size_t position) {
    while (position < text.size() && isBlank(text[position])) {
        ++position;
    }
    return position;
}

// A position past the end gives '\0', which matches no operator, so the callers can look one or
// two characters ahead without checking the length.
char charAt(const std::string& text, std::size_t position) {
    return position < text.size() ? text[position] : '\0';
}

std::string strip(std::string_view text) {
    return UserCodeTranslator::stripMarkers(text);
}

} // namespace

// The start is the position behind the nearest brace, semicolon or line end in front of the
// reference, or 0 when there is none. In "a = 1; $X = 2;" the reference starts at 7, the semicolon
// stands at 5 and the answer is 6.
std::size_t ReferenceResolver::statementStart(const std::string& text, std::size_t start) {
    const std::size_t before = start == 0 ? std::string::npos : text.find_last_of("{};\r\n", start - 1);
    return before == std::string::npos ? 0 : before + 1;
}

// Decides from the characters around the span whether the statement writes the element. It wraps
// `access` in the `write` or `read` call and widens the span over an operator that the call
// replaces. With `writable` false a write leaves text, span and access untouched and answers
// `readOnly`, while a read answers -1; expandSdoAccess and expandEventWrite use that as a plain
// test for a write. Any reference without a semicolon behind it answers `generalError` before
// anything changes.
int ReferenceResolver::expandElementWrite(std::string& text, Span& span, std::string& access, std::string_view write,
                                          std::string_view read, bool writable, int16_t type) {
    if (span.end >= text.size()) {
        return generalError;
    }
    const std::size_t first = statementStart(text, span.start);
    std::size_t semicolon = text.find(';', span.end);
    if (semicolon == std::string::npos) {
        return generalError;
    }
    // Where a template needs the access twice, one copy is this stripped one and the other is
    // `access` itself, so the markers in it appear once in the result.
    const std::string plain = strip(access);
    const std::string w(write);
    const std::string r(read);
    const bool isString = type == 3;
    bool handled = false;

    const std::size_t before = lastNonBlankBefore(text, span.start);
    const std::size_t after = firstNonBlankFrom(text, span.end);
    const char next = charAt(text, after);
    const char second = charAt(text, after + 1);
    // Prefix form. `before > first` makes sure that both operator characters belong to this
    // statement before text[before - 1] is read.
    if (before != std::string::npos && before > first &&
        ((text[before] == '+' && text[before - 1] == '+') || (text[before] == '-' && text[before - 1] == '-'))) {
        handled = true;
        if (writable) {
            if (isString) {
                return wrongStringAssignment;
            }
            const char op = text[before];
            // The operator is blanked rather than erased, which keeps the positions valid; the
            // brace then moves span and semicolon by one. With access A, "++$X;" becomes "
            // {R(A);W(A, R(A) + 1);}" once the caller has put `access` in the span's place.
            text[before] = ' ';
            text[before - 1] = ' ';
            text.insert(span.start, "{");
            ++span.start;
            ++span.end;
            ++semicolon;
            text.insert(semicolon + 1, w + "(" + plain + ", " + r + "(" + plain + ") " + op + " 1);}");
            access = r + "(" + access + ")";
        }
    } else if ((next == '+' && second == '+') || (next == '-' && second == '-')) {
        handled = true;
        if (writable) {
            if (isString) {
                return wrongStringAssignment;
            }
            // The span takes in the operator, so "$X++" as a whole gives way to "W(A, R(A) + 1)".
            span.end = after + 2;
            access = w + "(" + plain + ", " + r + "(" + access + ") " + next + " 1)";
        }
    } else if (isString && before != std::string::npos && text[before] == '(' && [&] {
                   // `name` is the index of the last letter in front of the bracket, so the six
                   // letters of strcpy begin at name - 5. In "strcpy($S, t);" the bracket is at 6,
                   // `name` is 5 and the comparison starts at 0. As the bracket must stand
                   // directly in front of the reference, a source argument does not match here.
                   const std::size_t name = lastNonBlankBefore(text, before);
                   return name != std::string::npos && name >= 5 && name - 5 >= first &&
                          text.compare(name - 5, 6, "strcpy") == 0;
               }()) {
        // The element is the destination of the code's own strcpy: written, and left as it stands.
        handled = true;
    } else if (next == '=' && second != '=') {
        // The operator and the blanks behind it give way to the call: "$X = v;" becomes "W(A, v);".
        handled = true;
        if (writable) {
            span.end = firstNonBlankFrom(text, after + 1);
            access = (isString ? "QL_strcpy(" : w + "(") + access + ", ";
            // The semicolon lies at or behind the new span end, so this insertion does not move
            // the span.
            text.insert(semicolon, ")");
        }
    } else if (isString && next == '+' && second == '=') {
        handled = true;
        if (writable) {
            span.end = firstNonBlankFrom(text, after + 2);
            access = "QL_strcat(" + access + ", ";
            text.insert(semicolon, ")");
        }
    } else if (second == '=' && std::string_view("+-*/%&^|").find(next) != std::string_view::npos && next != '\0') {
        handled = true;
        if (writable) {
            if (isString) {
                return wrongStringAssignment;
            }
            span.end = firstNonBlankFrom(text, after + 2);
            // The right side gets its own brackets, because an operator inside it may bind less
            // tightly: "$X *= a + b;" becomes "W(A, R(A) * (a + b));". The first of the two
            // inserted brackets closes this group, the second the call.
            access = w + "(" + plain + ", " + r + "(" + access + ") " + next + " (";
            text.insert(semicolon, "))");
        }
    } else if (charAt(text, after + 2) == '=' && ((next == '<' && second == '<') || (next == '>' && second == '>'))) {
        handled = true;
        if (writable) {
            if (isString) {
                return wrongStringAssignment;
            }
            span.end = firstNonBlankFrom(text, after + 3);
            access = w + "(" + plain + ", " + r + "(" + access + ") " + next + second + " (";
            text.insert(semicolon, "))");
        }
    }
    if (handled) {
        return writable ? -1 : readOnly;
    }
    access = r + "(" + access + ")";
    return -1;
}

// Replaces the form behind an event reference, such as "<GET>", by the matching run-time call. The
// form has to start right at `span.end` and ends at the next '>'; without one the answer is
// `eventFormMissing` and nothing has changed.
int ReferenceResolver::expandEventAccess(std::string& text, Span& span, std::string& access, int16_t type) {
    const std::size_t close = span.end < text.size() ? text.find('>', span.end) : std::string::npos;
    if (close == std::string::npos) {
        return eventFormMissing;
    }
    const std::string form = text.substr(span.end, close + 1 - span.end);
    // The form is taken out of the statement even for the types that get no call; their access
    // stays as it is.
    span.end = close + 1;
    if (type != 1 && type != 2) {
        return -1;
    }
    const char* size = type == 1 ? "Long" : "Byte";
    if (form == "<GET>") {
        access = std::string("QLEvtGet") + size + "(" + access + ")";
    } else if (form == "<TEST>") {
        access = std::string("QLEvtStat") + size + "(" + access + ")";
    } else if (form.compare(0, 4, "<PUT") == 0) {
        // The value keeps its leading comma, which then separates the call's arguments: "<PUT,1>"
        // gives ",1" and, for type 2, "QLEvtPutByte(A,1)".
        const std::string value = form.substr(4, form.size() - 5);
        // One of these characters shows that the '>' found belongs to a later statement and not to
        // this form.
        if (value.find_first_of(";}") != std::string::npos) {
            return eventFormMissing;
        }
        access = std::string("QLEvtPut") + size + "(" + access + value + ")";
    }
    return -1;
}

// Builds the call name from `kind` and the form. Unlike the event forms, an unknown form is an
// error here, and the span is widened only after the form has been accepted.
int ReferenceResolver::expandObjectAccess(std::string& text, Span& span, std::string& access, std::string_view kind) {
    const std::size_t close = span.end < text.size() ? text.find('>', span.end) : std::string::npos;
    if (close == std::string::npos) {
        return rtosFormMissing;
    }
    const std::string form = text.substr(span.end, close + 1 - span.end);
    const std::string k(kind);
    if (form == "<PUT>") {
        access = k + "Put(" + access + ")";
    } else if (form == "<TEST>") {
        access = k + "Stat(" + access + ")";
    } else if (form == "<GET>") {
        access = k + "Get(" + access + ")";
    } else if (form == "<WAIT>") {
        access = k + "Wait(" + access + ")";
    } else {
        // What stands between "<WAIT" and '>' must be digits alone: "<WAIT100>" gives "WaitT(A,
        // 100)" behind the kind, while "<WAIT,100>" is refused because of the comma.
        const std::string count = form.compare(0, 5, "<WAIT") == 0 ? form.substr(5, form.size() - 6) : std::string();
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) {
            return rtosFormMissing;
        }
        access = k + "WaitT(" + access + ", " + count + ")";
    }
    span.end = close + 1;
    return -1;
}

// A read becomes a call that fetches the value. A write keeps its assignment to the element's own
// variable and gets a call behind it that sends the value on. Both calls share one argument list:
// node, index, subindex, data pointer and byte size.
int ReferenceResolver::expandSdoAccess(Reference& ref, std::string& access, Element& element) {
    std::string& text = ref.text;
    const int16_t type = element.getDefinition() && element.getDefinition()->getDevice()
                             ? element.getDefinition()->getDevice()->getType()
                             : int16_t{0};
    std::string base;
    bool globalBase = false;
    if (ref.direct) {
        base = ref.current->dataOwnerName;
        const std::size_t global = base.find("__Global");
        // The part from "__Global" on is replaced by an entry of the SDO array: "M__Global" with
        // the index text "2" becomes "M__SDO[2]". The node is then a member of that entry itself,
        // so "_pMod." is left out below.
        if (global != std::string::npos) {
            base = base.substr(0, global) + "__SDO[" + ref.indexText + "]";
            globalBase = true;
        }
        base += ".";
    } else {
        base = strip(ref.modAccess);
    }
    const std::string name = element.getDisplayName();
    const std::string arguments = base + (globalBase ? "" : "_pMod.") + "NodeID, " + base + name + "_idxSDO, " + base +
                                  name + "_subidxSDO, " + (type == 3 ? "" : "(void*)&") + strip(access) + ", " +
                                  std::to_string(element.getByteSize());
    // A trial run on copies of access and span; `writable` is false, so the text stays as it is
    // and just the result counts.
    std::string probe = access;
    Span probeSpan{ref.start, ref.pos};
    const int written = expandElementWrite(text, probeSpan, probe, "", "", false, type);
    if (written == generalError) {
        // A write whose statement has no end is left as it stands.
        return generalError;
    }
    if (written != -1) {
        // The trial run has already found this semicolon, so the search cannot fail. The call goes
        // in before the brace in front, because the brace would shift the semicolon. "$X = 5;"
        // ends as "{A = 5; QLwrCANOPEN(…);}".
        const std::size_t semicolon = text.find(';', ref.pos);
        text.insert(semicolon + 1, std::string(type == 3 ? " QLwrCANOPENstr(" : " QLwrCANOPEN(") + arguments + ");}");
        text.insert(ref.start, "{");
        ++ref.start;
        ++ref.pos;
        return -1;
    }
    access = type == 3 ? "((QL_char QL_MRAM *)QLrdCANOPENstr(" + arguments + "))"
                       : "(*(unsigned char QL_MRAM *)QLrdCANOPEN(" + arguments + "))";
    return -1;
}

// Puts the numbered QLWrEvt calls behind a statement that writes the element; a read leaves
// everything unchanged and answers -1. It runs on an access that may already be expanded, so it
// looks for a put call in it first and tests the surrounding statement after that.
int ReferenceResolver::expandEventWrite(Reference& ref, std::string& access, const std::string& descriptor,
                                        Element& element) {
    std::string& text = ref.text;
    const ElementDef* def = element.getDefinition();
    const Device* device = def ? def->getDevice() : nullptr;
    const int16_t type = device ? device->getType() : int16_t{0};
    std::string value = access;
    bool written = false;
    const std::string put = "QLEvtPutLong(";
    if (const std::size_t at = access.find(put); at != std::string::npos) {
        const std::size_t comma = access.find(',', at + put.size());
        const std::size_t last = access.rfind(')');
        if (comma != std::string::npos && last != std::string::npos && last > comma) {
            std::string target = access.substr(at + put.size(), comma - at - put.size());
            // The put call is turned back into an assignment, so that the target can also serve as
            // the value handed to the calls: "QLEvtPutLong(&E,5)" becomes "E = 5" with the value
            // "E". A target without '&' is a pointer and is dereferenced.
            target = target.compare(0, 1, "&") == 0 ? target.substr(1) : "*(" + target + ")";
            value = target;
            access.replace(at, last + 1 - at, target + " = " + access.substr(comma + 1, last - comma - 1));
            written = true;
        }
    }
    if (!written) {
        std::string probe = access;
        Span probeSpan{ref.start, ref.pos};
        const int result = expandElementWrite(text, probeSpan, probe, "", "", false, type);
        if (result == generalError) {
            return generalError;
        }
        written = result != -1;
    }
    if (!written) {
        return -1;
    }
    // The statement's end is found before anything is inserted: without it nothing changes.
    const std::size_t semicolon = text.find(';', ref.pos);
    if (semicolon == std::string::npos) {
        return generalError;
    }
    text.insert(ref.start, "{");
    ++ref.start;
    ++ref.pos;
    // One position for the brace just inserted in front of the semicolon and one to get behind the
    // semicolon.
    const std::size_t statementEnd = semicolon + 2;

    // Completes the name of the call: an unsigned element of two bytes gives "UShort". Sizes other
    // than 1 and 2 count as "Long".
    std::string valueType;
    if (type == 3) {
        valueType = "String";
    } else if (type == 1 && element.getForcedType() == 6) {
        valueType = "Float";
    } else if (type == 1 && element.getForcedType() == 7) {
        valueType = "Double";
    } else {
        const int16_t size = element.getByteSize();
        valueType = std::string(element.isSigned() ? "" : "U") + (size == 1 ? "Char" : size == 2 ? "Short" : "Long");
    }

    // The argument order is fixed: in a simulation export the writing module's node, then the node
    // of the written element, its index, the value and, for strings, the maximum length.
    std::string arguments;
    // The simulation's calls name the node of the module whose code writes first.
    if (ref.translator.isSimulationExport()) {
        const ModulDef* codeDef = ref.code->getDefinition();
        const bool throughPointer =
            (codeDef && (codeDef->derivationMember != 0 || codeDef->getRegisteredInstanceCount() > 1)) ||
            ref.code->hasGlobalData() != 0;
        arguments = (throughPointer ? std::string("_pMod->") : ref.code->getCName() + ".") + "_pMod.NodeID, ";
    }
    const SystemSettings* settings = systemSettingsIfAny();
    if (settings && settings->aisOption != 0) {
        arguments += ref.indexText.empty() ? "0" : ref.indexText;
    } else if (ref.code->isInIndependent()) {
        Modul* root = ref.code->getRoot();
        arguments += root ? root->ownCtrId : std::string();
    } else if (!ref.direct) {
        std::string modulPart = descriptor;
        if (modulPart.size() >= 2 && modulPart.front() == '(' && modulPart.back() == ')') {
            modulPart = modulPart.substr(1, modulPart.size() - 2);
        }
        // Keeps the path up to and including the last arrow: "(p->E)" loses its brackets, is cut
        // to "p->" and gives "(p->_pMod.NodeID)".
        const std::size_t cut = modulPart.find_last_of("->");
        modulPart = cut == std::string::npos ? std::string() : modulPart.substr(0, cut + 1);
        arguments += "(" + strip(modulPart) + "_pMod.NodeID)";
    } else {
        arguments += ref.current->ctrId.empty() ? "0" : ref.current->ctrId;
    }
    arguments += ", ";
    if (ref.direct) {
        arguments += std::to_string(texts_->elementIndex(element));
    } else {
        arguments += "((CElement QL_MROM *)" + strip(descriptor) + ")->qli_index";
    }
    // The calls stand behind the assignment, so this expression yields the value just written.
    arguments += ", " + strip(value);
    if (type == 3) {
        const auto* text16 = dynamic_cast<const DStr*>(device);
        arguments += ", " + std::to_string(text16 ? text16->maxChar : 0);
    }
    arguments += ");";

    text.insert(statementEnd, "}");
    const uint16_t mask = texts_->eventMask(element);
    // Each call is inserted at the same position and pushes the earlier ones back, so counting
    // down leaves them in rising order in front of the closing brace. A mask of 5 gives QLWrEvt1
    // and then QLWrEvt3.
    for (int n = 9; n >= 1; --n) {
        if (mask & (1u << (n - 1))) {
            text.insert(statementEnd, " QLWrEvt" + std::to_string(n) + valueType + "(" + arguments);
        }
    }
    return -1;
}
