/*
 * Turns one reference in a module's user code into C text that reaches the named element or calls
 * the named method. translateReference finds the definition whose code holds the reference, reads
 * the prefix signs, and has resolveModulPath walk to the target module. It then hands over to
 * elementSteps or methodSteps and puts their result in the reference's place. A Reference carries
 * the state between these steps: the stretch start to pos, the module reached, the access text so
 * far, and whether the target can be addressed directly or only through the module pointer. The
 * steps run in this order because each one starts at the pos its predecessor left. A step that
 * fails has already reported its message, so callers just stop.
 */
#include "lumeno/model/ReferenceResolver.h"

#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// One bit per sign, so that several signs before a name add up in one mask. Only the search sign
// may stand together with another one; translateReference rejects any other pair.
enum Prefix : unsigned {
    actualValue = 1, // ">"
    definition = 2,  // "#"
    address = 4,     // "*"
    search = 8,      // "~"
    sdo = 16,        // "@"
};

// Messages.
constexpr int modulNotFound = 1;
constexpr int elementNotFound = 3;
constexpr int functionNotPublic = 104;
constexpr int readOnly = 184;
constexpr int wrongStringAssignment = 202;
constexpr int backwardReference = 107;
constexpr int notAnArray = 118;
constexpr int wrongFunctionTyp = 171;
constexpr int indexMissing = 176;
constexpr int virtualModul = 178;
constexpr int prefixesCombined = 179;
constexpr int indistinctModul = 181;
constexpr int notRtosOrEvent = 185;
constexpr int rtosFormMissing = 186;
constexpr int eventFormMissing = 187;
constexpr int ownInWrite = 189;
constexpr int foreignOutWrite = 190;
constexpr int notCommunicated = 191;
constexpr int indexTooBig = 192;
constexpr int noSdoElement = 193;
constexpr int indexWithSpecial = 195;
constexpr int specialOnConst = 196;
constexpr int specialWithState = 197;
constexpr int stateNotFound = 198;
constexpr int callIntoSubnode = 199;
constexpr int specialOnFunction = 200;
constexpr int argumentsMissing = 201;
constexpr int generalError = 203;
constexpr int ioInIndistinct = 206;
constexpr int differentEventMask = 159;
constexpr int functionNameEmpty = 212;
constexpr int referenceNotFound = 215;
constexpr int arrayInMultiInstance = 216;

// Assign types.
constexpr int16_t aDin = 6, aDout = 7, aAin = 8, aAout = 9, aCnt = 10, aIn = 18, aOut = 19, aTim = 21, aStat = 22,
                  aConst = 25, aSema = 26, aMail = 27, aEvent = 28, aInEvent = 29, aOutEvent = 30;

// True for the types 6 to 10 and for 21, the kinds that elementSteps reads and writes through
// di_test, ao_write, ti_read and the like instead of as plain data.
bool isIoKind(int16_t type) {
    return (type >= aDin && type <= aCnt) || type == aTim;
}

// The cast matters: isalnum is undefined for a negative value, which a char outside ASCII can be.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Answers `from` itself when no name character stands there, so the caller then gets an empty
// name, and the text size when the name runs to the end.
std::size_t nameEnd(const std::string& text, std::size_t from) {
    while (from < text.size() && isNameChar(text[from])) {
        ++from;
    }
    return from;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// 0 stands for a missing definition or device, so callers can compare types without checking for
// null first.
int16_t typeOf(const ElementDef* def) {
    const Device* device = def ? def->getDevice() : nullptr;
    return device ? device->getType() : int16_t{0};
}

// Modules for which this holds are exempt from the indistinct-module check in resolveModulPath and
// from the instance comparison in elementSteps.
bool liesInPointer(const Modul& m) {
    return m.smType == 3 || m.isUnderModulPointer() != 0 || m.liesInModulPointer();
}

const SystemSettings* settings() {
    return systemSettingsIfAny();
}

// Without settings the answer is false, and no "_" is appended to names that cross into an
// independent module.
bool flatCopies() {
    return settings() && settings()->ukeOption != 0;
}

} // namespace

ReferenceResolver::Reference::Reference(UserCodeTranslator& translator, std::size_t start)
    : translator(translator), text(translator.text()), start(start) {}

// Texts passed in stay the caller's and must outlive the resolver; with null the resolver makes
// and owns a ModelElementTexts. Either way texts_ is set afterwards, and the other methods use it
// unchecked.
ReferenceResolver::ReferenceResolver(ElementCodeTexts* texts) : texts_(texts) {
    if (!texts_) {
        ownTexts_ = std::make_unique<ModelElementTexts>();
        texts_ = ownTexts_.get();
    }
}

// Empty for a definition without a device or with a device type below 1. elementSteps uses the
// defines to check a state name written after "^".
std::optional<UserCodeModel::ValueType> ReferenceResolver::valueType(const ElementDef& definition) {
    const Device* device = definition.getDevice();
    if (!device || device->getType() < 1) {
        return std::nullopt;
    }
    ValueType type;
    type.type = device->getType();
    type.byteSize = definition.getByteSize();
    type.name = device->getId();
    if (const auto* numeric = dynamic_cast<const DNum*>(device)) {
        type.decimals = numeric->dez;
    }
    // The selection count can be negative, so its absolute value is the number of defines: -3 and
    // 3 both give the defines 0, 1 and 2.
    if (const auto* selection = dynamic_cast<const DBin*>(device)) {
        const int32_t count = std::abs(selection->getNumSel());
        for (int32_t i = 0; i < count; ++i) {
            type.defines.push_back(selection->getDefine(static_cast<int16_t>(i)));
        }
    }
    return type;
}

// Reports at ref.start as it stands now, so a step that has moved the start must store it in ref
// before it fails.
void ReferenceResolver::fail(Reference& ref, std::string_view argument, int number) {
    ref.translator.reportError(argument, ref.start, number);
}

void ReferenceResolver::failWith(Reference& ref, std::string_view name, int answer) {
    // Each number a template answers, written out: the messages the library raises are checked
    // against their texts by their numbers in the code.
    switch (answer) {
    case readOnly:
        return fail(ref, name, readOnly);
    case rtosFormMissing:
        return fail(ref, name, rtosFormMissing);
    case eventFormMissing:
        return fail(ref, name, eventFormMissing);
    case ownInWrite:
        return fail(ref, name, ownInWrite);
    case foreignOutWrite:
        return fail(ref, name, foreignOutWrite);
    case wrongStringAssignment:
        return fail(ref, name, wrongStringAssignment);
    default:
        return fail(ref, name, generalError);
    }
}

// Answers the position where the translator can go on: behind the inserted text on success, so
// that call arguments left in the text are still ahead, or the start of the reference after an
// error. ref.start is returned rather than `start` once a step may have inserted text in front of
// the reference.
std::size_t ReferenceResolver::translateReference(UserCodeTranslator& translator, std::size_t start) {
    if (!namesAssigned_) {
        // Calls name a method by the C name that the module tables write it under.
        if (ModulDef* definitions = modulDefList()) {
            definitions->assignFunctionCNames();
        }
        namesAssigned_ = true;
    }
    std::string& text = translator.text();
    Reference ref(translator, start);
    // The opening sign is overwritten before anything can fail, so a reference left in the text
    // after an error no longer begins with it.
    text[start] = 'S';
    // Cleared for each reference, so that one which fails or names a method does not leave the
    // previous reference's definition or sequence context behind.
    translator.currentElementDef = nullptr;
    translator.sequenceContext.reset();

    // The region: the definition named by the nearest label before the reference.
    const std::size_t label = translator.labelBefore(start);
    ModulDef* regionDef = nullptr;
    if (label != std::string::npos) {
        const std::size_t nameAt = label + 1;
        std::size_t end =
            text.find_first_not_of("[]\\.abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", nameAt);
        if (end == std::string::npos) {
            end = text.size();
        }
        // A label that runs to the end of the text gives no region. A label made of "*" alone
        // yields an empty name and stands for the system's code, which also lifts the
        // indistinct-module and subnode checks further on.
        if (end < text.size()) {
            std::string name = text.substr(nameAt, end - nameAt);
            if (name.empty() && text[nameAt] == '*') {
                name = "System";
                ref.system = true;
            }
            regionDef = lookupModulDef(name);
        }
    }
    std::string firstName;
    // The first instance stands in for all instances of the definition while the path is resolved.
    // What differs between instances must therefore not go into the C text as a fixed address;
    // ref.direct and ref.global keep track of that.
    ref.code = regionDef ? regionDef->getFirstInstance(firstName) : nullptr;
    if (!ref.code) {
        // Code outside every definition's region has no module to be resolved in.
        fail(ref, "", generalError);
        return start;
    }
    // Code that derived definitions share runs for several modules, so it may not use one module's
    // addresses. Later steps only take `direct` away, except for an indexed module, which sets it
    // anew.
    ref.direct = regionDef->derivedCount <= 0;
    ref.current = ref.code;
    ref.currentDef = ref.code->getDefinition();
    ref.global = ref.code->hasGlobalData() ? 1 : 0;

    ref.pos = start + 1;
    // The signs may come in any order, and repeating one changes nothing because the bits are
    // or-ed.
    while (ref.pos < text.size() && std::string_view(">#*~@").find(text[ref.pos]) != std::string_view::npos) {
        switch (text[ref.pos]) {
        case '>':
            ref.prefixes |= actualValue;
            break;
        case '#':
            ref.prefixes |= definition;
            break;
        case '*':
            ref.prefixes |= address;
            break;
        case '~':
            ref.prefixes |= search;
            break;
        default:
            ref.prefixes |= sdo;
            break;
        }
        ++ref.pos;
    }
    if (ref.pos >= text.size()) {
        // A "$" that the text ends with names nothing.
        fail(ref, "", generalError);
        return start;
    }
    // Clearing the lowest set bit leaves something only if two or more are set. For ">*" the mask
    // is 5, and 5 & 4 is 4, so it is refused; for "~>" the search bit is masked out first, and 1 &
    // 0 is 0.
    const unsigned exclusive = ref.prefixes & (actualValue | definition | address | sdo);
    if ((exclusive & (exclusive - 1)) != 0) {
        fail(ref, "Elem Access", prefixesCombined);
        return start;
    }
    // The bare name is replaced in the text by the path that the root module finds for it, so that
    // resolveModulPath walks it as if the user had written it out.
    if (ref.prefixes & search) {
        const std::size_t end = nameEnd(text, ref.pos);
        const std::string name = text.substr(ref.pos, end - ref.pos);
        Modul* root = ref.code->getRoot();
        const std::string path = root ? root->getElementMemberPath(name) : std::string();
        if (path.empty()) {
            fail(ref, name, elementNotFound);
            return start;
        }
        text.replace(ref.pos, end - ref.pos, path);
    }
    if (resolveModulPath(ref) < 0) {
        return ref.start;
    }
    // methodSteps relies on this two-character ending and cuts it off again to get the plain
    // module pointer.
    ref.modAccess += "->";

    const std::size_t nameAt = ref.pos;
    ref.pos = nameEnd(text, ref.pos);
    const std::string name = text.substr(nameAt, ref.pos - nameAt);
    if (ref.current->virt != 0 || (ref.currentDef && ref.currentDef->getVirtualFlag() != 0)) {
        fail(ref, name, virtualModul);
        return ref.start;
    }

    // The lookup order decides which meaning wins: an element of that name, then a method. Only
    // when both are missing is the name tried as a state machine, as element "Stat_" plus name if
    // "^" follows, otherwise as method "executeStat_" plus name.
    Element* element = ref.current->findOwnElement(name);
    const Function* function = nullptr;
    if (!element && ref.currentDef) {
        function = ref.currentDef->findFunction(name);
    }
    if (!element && !function) {
        if (ref.pos < text.size() && text[ref.pos] == '^') {
            if (ref.prefixes != 0) {
                fail(ref, "Statemachine", specialWithState);
                return ref.start;
            }
            element = ref.current->findOwnElement("Stat_" + name);
        } else if (ref.currentDef) {
            function = ref.currentDef->findFunction("executeStat_" + name);
        }
    }
    if (!element && !function) {
        const std::string written = text.substr(nameAt, ref.pos - nameAt);
        if (isOutsidePreprocessorIf(text, ref.start) != 0) {
            fail(ref, written, referenceNotFound);
            return ref.start;
        }
        // Code that the preprocessor may leave out is allowed to name what this model lacks.
        translator.reportWarning(written, ref.start, referenceNotFound);
        text.erase(ref.start, ref.pos - ref.start);
        return ref.start;
    }
    if (element) {
        translator.currentElementDef = element->getDefinition();
        if (!elementSteps(ref, element)) {
            return ref.start;
        }
    } else {
        if (function->getKind() == Function::sequenceDiagram) {
            translator.sequenceContext = function->context;
        }
        if (!methodSteps(ref, *function)) {
            return ref.start;
        }
    }
    // The marker is left behind an index text in the result. The element definition has to be
    // saved before the result goes into the text.
    if (ref.result.find(UserCodeTranslator::marker) != std::string::npos) {
        translator.saveElementDef();
    }
    // Both ends are taken from ref, not from the start passed in, because a write or special form
    // may have widened the stretch or shifted it.
    text.replace(ref.start, ref.pos - ref.start, ref.result);
    return ref.start + ref.result.size();
}

// Leaves ref.pos on the element or method name and ref.current on the module that owns it, and
// builds the pointer chain to it in ref.modAccess. Answers the new position, or -1 once an error
// has been reported.
int ReferenceResolver::resolveModulPath(Reference& ref) {
    std::string& text = ref.text;
    ref.modAccess = "_pMod";
    if (!ref.current) {
        fail(ref, "", generalError);
        return -1;
    }
    int outerSteps = 0;
    // Each "_\" goes one module outwards. Two of them give "_pMod->_pMod.topmodul->topmodul",
    // where only the first step passes through the inner _pMod member.
    while (text.compare(ref.pos, 2, "_\\") == 0) {
        ref.modAccess += outerSteps == 0 ? "->_pMod.topmodul" : "->topmodul";
        ref.pos += 2;
        Modul* outer = ref.current->getOuter();
        if (!outer) {
            fail(ref, "_\\", modulNotFound);
            return -1;
        }
        // A definition used inside several outer definitions has no single outer type, so the cast
        // further down could not be right for all of them.
        if (ref.currentDef && ref.currentDef->outerDefCount > 1) {
            fail(ref, "", backwardReference);
            return -1;
        }
        ref.current = outer;
        ref.currentDef = outer->getDefinition();
        ++outerSteps;
    }
    if (ref.currentDef && ref.currentDef->getRegisteredInstanceCount() > 1) {
        ref.direct = false;
    }
    // 1 means that code and target share the same global data block. Stepping out to a module
    // without such data changes it to 2, and from then on entering a module with global data is
    // refused as indistinct.
    if (!ref.current->hasGlobalData() && ref.global == 1) {
        ref.global = 2;
    }
    // The chain of topmodul members does not carry the type of the module reached, so it is cast
    // to that module's struct before a member is taken from it.
    if (outerSteps > 0) {
        ref.modAccess = "((struct S_Modul" + (ref.currentDef ? ref.currentDef->getName() : std::string()) +
                        " QL_MROM *)" + ref.modAccess + ")";
    }
    Modul* m = ref.current;
    for (;;) {
        // Each pass takes one path part. A name followed by "." or by "[...]." is a module;
        // anything else ends the loop with pos still on the name, which then belongs to the
        // element or method.
        const std::size_t end = nameEnd(text, ref.pos);
        if (end >= text.size()) {
            break;
        }
        const std::string name = text.substr(ref.pos, end - ref.pos);
        if (text[end] == '[') {
            const std::size_t close = ref.translator.findClosingBracket(end, name);
            if (close == std::string::npos) {
                return -1;
            }
            ref.indexText = text.substr(end + 1, close - end - 1);
            if (close + 1 >= text.size() || text[close + 1] != '.') {
                // The name is the element's and the bracket its index.
                break;
            }
            Modul* sub = m->findModulByPath(name);
            if (!sub) {
                fail(ref, name, modulNotFound);
                return -1;
            }
            const std::string defName = sub->getDefinition() ? sub->getDefinition()->getName() : std::string();
            // Which module such a pointer holds is known only at run time, so the generated text
            // looks up its modIdx in Unbestimmte_Module, and no address can be fixed from here on.
            if (sub->smType == 3) {
                ref.modAccess = "((CModul" + defName + " QL_MROM *)Unbestimmte_Module[Pnt_" + sub->getCName() + "[" +
                                ref.indexText + std::string(UserCodeTranslator::marker) + "].modIdx])";
                ref.direct = false;
            } else {
                if (sub->arraySize == 1) {
                    fail(ref, name, notAnArray);
                    return -1;
                }
                // The generated getModul function belongs to one particular array, so it cannot
                // serve code that runs for several instances. For the same reason, the parts
                // behind the index stay direct only if the array's smType is 1.
                if (!ref.direct) {
                    fail(ref, name, arrayInMultiInstance);
                    return -1;
                }
                ref.modAccess = "((struct S_Modul" + defName + "*)getModul" + sub->getCName() + "(" + ref.indexText +
                                std::string(UserCodeTranslator::marker) + "))";
                ref.direct = sub->smType == 1;
            }
            ref.reached = sub;
            // Skips the "]" and the "." behind it, which was checked above.
            ref.pos = close + 2;
            m = sub;
        } else if (text[end] == '.') {
            // "Root" starts again at the root module and drops the chain built so far. The global
            // state is cleared with it, because the path no longer starts from the code's own data
            // block.
            if (name == "Root") {
                ref.modAccess = "((struct S_ModulSystem QL_MROM *)&Root)";
                m = m->getRoot();
                ref.global = 0;
            } else {
                Modul* sub = m->findModulByPath(name);
                if (!sub) {
                    fail(ref, name, modulNotFound);
                    return -1;
                }
                // An array or a module pointer named without an index does not say which module is
                // meant.
                if (sub->arraySize > 1 || sub->smType == 3) {
                    fail(ref, name, indexMissing);
                    return -1;
                }
                // A submodule is reached through a member named "p" plus its name: Pump below the
                // code's own module gives "_pMod->pPump".
                ref.modAccess += "->p" + cutToNameLength(name);
                m = sub;
            }
            ref.pos = end + 1;
        } else {
            break;
        }
        ref.current = m;
        ref.currentDef = m->getDefinition();
        // Checked after every part, not just at the end, so that a path cannot pass through a
        // module whose data block is unknown at this point.
        if (!ref.system && !liesInPointer(*m) && m->hasGlobalData() && (ref.global == 0 || ref.global == 2)) {
            fail(ref, name, indistinctModul);
            return -1;
        }
    }
    // Only the sign matters to translateReference; the position is capped so that the cast cannot
    // turn a large one negative.
    return static_cast<int>(std::min<std::size_t>(ref.pos, 0x7FFFFFFF));
}

// Builds two texts side by side: `access` for the value and `descriptor` for the element's
// describing object. Then come the checks, the expansion for the assign type, event and SDO
// handling, and strings last. False means that an error has been reported and ref.result must not
// be used.
bool ReferenceResolver::elementSteps(Reference& ref, Element* element) {
    std::string& text = ref.text;
    ElementDef* def = element->getDefinition();
    const std::string name = element->getDisplayName();
    const int16_t type = typeOf(def);
    const int16_t assignType = element->getAssignType();
    const bool crossesIntoIndependent = ref.current->isInIndependent() && !ref.code->isInIndependent();

    std::string access;
    std::string descriptor;
    // A single known instance gets fixed names from texts_. Otherwise everything goes through the
    // module pointer: an element Speed has the access "_pMod->Speed" and the descriptor
    // "(_pMod->pSpeed)".
    if (ref.direct && ref.global == 0) {
        descriptor = texts_->descriptorAddress(*element, *ref.current);
        if (crossesIntoIndependent) {
            access = texts_->globalAccess(*element, *ref.current);
            // "__Global[" is nine characters long, so open + 9 is the first character of the
            // index. The index that texts_ wrote is exchanged for the one from the reference.
            const std::size_t open = access.find("__Global[");
            const std::size_t close = open == std::string::npos ? std::string::npos : access.find(']', open + 9);
            if (close != std::string::npos) {
                access.replace(open + 9, close - open - 9, ref.indexText + std::string(UserCodeTranslator::marker));
            }
            if (flatCopies()) {
                descriptor += "_";
            }
        } else {
            access = texts_->dataAccess(*element, *ref.current);
        }
    } else {
        // Cleared even if only the global state led here, because the member reached this way is a
        // pointer and the later steps use `direct` to decide whether to dereference it.
        ref.direct = false;
        access = ref.modAccess + name;
        descriptor = "(" + ref.modAccess + "p" + name;
        if (flatCopies() && crossesIntoIndependent) {
            access += "_";
            descriptor += "_";
        }
        descriptor += ")";
    }
    if ((ref.current->hasGlobalData() || liesInPointer(*ref.current)) && isIoKind(assignType)) {
        // Reported, and translated all the same.
        fail(ref, name, ioInIndistinct);
    }
    if (ref.prefixes & (actualValue | definition | address)) {
        return specialAccess(ref, *element, descriptor);
    }

    const std::string cast = def ? def->getPointerCast() : std::string();
    // The access text is used as an offset: it is added as a long to the data pointer of the table
    // entry, and the sum is cast back to the element's pointer type.
    if (ref.reached && ref.reached->smType == 3) {
        access =
            cast + "((long)Pnt_" + ref.reached->getCName() + "[" + ref.indexText + "].data+(long)(" + access + "))";
        ref.direct = false;
    }
    // The same offset arithmetic against the shared global data block. It wraps what the step
    // above may have built, so the order of the two matters.
    if (ref.global == 1) {
        access = cast + "((long)G_Procdata+(long)(" + access + "))";
    }
    // Type 3 may be indexed without being an array, which picks a single character. The index is
    // copied without its "]", older markers are removed, and one new marker is set before the
    // bracket: "[i+1]" ends as "[i+1", marker, "]".
    if (ref.pos < text.size() && text[ref.pos] == '[') {
        if ((!def || def->arraySize < 2) && type != 3) {
            fail(ref, name, notAnArray);
            return false;
        }
        ref.arrayFlag = true;
        const std::size_t close = ref.translator.findClosingBracket(ref.pos, name);
        if (close == std::string::npos) {
            return false;
        }
        access += text.substr(ref.pos, close - ref.pos);
        access = UserCodeTranslator::stripMarkers(access) + std::string(UserCodeTranslator::marker) + "]";
        ref.pos = close + 1;
    }
    if (crossesIntoIndependent && !texts_->isInUse(*element)) {
        fail(ref, name, notCommunicated);
        return false;
    }
    // A number of up to five digits picks one instance, so its own element is used from here on,
    // including its event mask; "12" looks for instance 12. For any other index the instance is
    // unknown, and the generated code can be right only if all instances have the same event mask.
    if (ref.reached && ref.reached->smType != 3 && !liesInPointer(*ref.reached)) {
        const std::string& index = ref.indexText;
        const bool numeric =
            !index.empty() && index.find_first_not_of("0123456789") == std::string::npos && index.size() < 6;
        if (!numeric) {
            const uint16_t mask = texts_->eventMask(*element);
            for (int k = 0; k < ref.reached->arraySize; ++k) {
                Element* instance = findInstanceElement(def ? def->name : name, ref.reached, k, ref.current);
                if (instance && texts_->eventMask(*instance) != mask) {
                    fail(ref, name, differentEventMask);
                    return false;
                }
            }
        } else {
            element = findInstanceElement(def ? def->name : name, ref.reached, std::atoi(index.c_str()), ref.current);
            if (!element) {
                fail(ref, ref.reached->getDisplayName(), indexTooBig);
                return false;
            }
        }
    }

    // "<PUT>" must be tested before "<PUT", which would match it too. Semaphores, mails and RTOS
    // events need kind 1 or 3, in- and out-events kind 2 or 3, and every other element must have
    // none.
    int formKind = 0;
    if (text.compare(ref.pos, 5, "<WAIT") == 0 || text.compare(ref.pos, 5, "<PUT>") == 0) {
        formKind = 1;
    } else if (text.compare(ref.pos, 5, "<GET>") == 0 || text.compare(ref.pos, 6, "<TEST>") == 0) {
        formKind = 3;
    } else if (text.compare(ref.pos, 4, "<PUT") == 0) {
        formKind = 2;
    }
    const bool rtos = assignType == aSema || assignType == aMail || assignType == aEvent;
    const bool event = assignType == aInEvent || assignType == aOutEvent;
    if (formKind > 0 && !rtos && !event) {
        fail(ref, name, notRtosOrEvent);
        return false;
    }
    if (rtos && (formKind == 0 || formKind == 2)) {
        fail(ref, name, rtosFormMissing);
        return false;
    }
    if (event && (formKind == 0 || formKind == 1)) {
        fail(ref, name, eventFormMissing);
        return false;
    }

    // The expand functions get the stretch by reference and may move both ends, for example over
    // an assignment that follows. An answer of -1 means success; any other is a message number for
    // failWith.
    Span span{ref.start, ref.pos};
    int r = -1;
    // Takes the read name first, while expandElementWrite expects the write name first; the swap
    // happens here. Kinds that cannot be written pass an empty write name and false.
    const auto readWrite = [&](const char* read, const char* write, bool writable) {
        r = expandElementWrite(text, span, access, write, read, writable, type);
    };
    bool wrapped = false;
    switch (assignType) {
    case aDin:
        readWrite("di_test", "", false);
        break;
    case aDout:
        readWrite("do_test", "do_write", true);
        break;
    case aAin:
        readWrite("ai_read", "", false);
        break;
    case aAout:
        readWrite("ao_read", "ao_write", true);
        break;
    case aCnt:
        readWrite("cnt_read", "cnt_writeP", true);
        break;
    case aTim:
        readWrite("ti_read", "ti_write", true);
        break;
    case aConst:
        access = texts_->dataAccess(*element, *ref.current);
        break;
    case aSema:
        r = expandObjectAccess(text, span, access, "QLSema");
        break;
    case aMail:
        r = expandObjectAccess(text, span, access, "QLMail");
        break;
    case aEvent:
        r = expandObjectAccess(text, span, access, "QLEvent");
        break;
    case aIn:
    // The expansion runs on copies of the access and the stretch, only to learn whether a write
    // follows. With writing forbidden, any answer but -1 means it does, and the answer is replaced
    // by the message that fits the direction.
    case aOut:
        // An IN element is written from outside its module, an OUT element from its own.
        if ((assignType == aIn) == (ref.current == ref.code)) {
            std::string probe = access;
            Span probeSpan = span;
            if (expandElementWrite(text, probeSpan, probe, "", "", false, type) != -1) {
                r = assignType == aIn ? ownInWrite : foreignOutWrite;
            }
        }
        wrapped = true;
        break;
    case aInEvent:
    case aOutEvent:
        // The event expansion works on an address. An indirect access is a pointer already, so
        // only the direct one needs the "&".
        if (ref.direct) {
            access = "&(" + access + ")";
        }
        r = expandEventAccess(text, span, access, type);
        break;
    default:
        // "^" reads a state without its top bit, so 0x83 gives 3. A name behind it becomes a
        // comparison that yields 1 or 0: state run of a value type called Mode is compared with
        // MODE_RUN. The pointer is dereferenced here, so this branch leaves `wrapped` false to
        // avoid doing it twice.
        if (assignType == aStat && span.end < text.size() && text[span.end] == '^') {
            ++span.end;
            if (!ref.direct) {
                access = "*(" + access + ")";
            }
            access = "(" + access + " & 0x7F)";
            const std::size_t stateEnd = nameEnd(text, span.end);
            const std::string state = text.substr(span.end, stateEnd - span.end);
            if (!state.empty()) {
                const std::optional<ValueType> states = def ? valueType(*def) : std::nullopt;
                const std::string wanted = upperCase(state);
                const bool known = states && std::find(states->defines.begin(), states->defines.end(), wanted) !=
                                                 states->defines.end();
                if (!known) {
                    ref.pos = span.end;
                    fail(ref, state, stateNotFound);
                    return false;
                }
                access = "((" + access + " == " + upperCase(states->name + "_" + state) + ") ? 1 : 0)";
                span.end = stateEnd;
            }
            break;
        }
        wrapped = true;
        break;
    }
    if (wrapped) {
        // Strings stay pointers, and an index has already dereferenced the access, so neither gets
        // a further "*".
        if (!ref.direct && type != 3 && !ref.arrayFlag) {
            access = "*(" + access + ")";
        }
        access = "(" + access + ")";
    }
    // Stored before the check, so that a message refers to the current start and the following
    // expansions see the moved stretch.
    ref.start = span.start;
    ref.pos = span.end;
    if (r != -1) {
        failWith(ref, name, r);
        return false;
    }
    // Elements with an event mask need more than a plain assignment when written, which is why the
    // descriptor is passed along with the access.
    if (texts_->eventMask(*element) > 0) {
        r = expandEventWrite(ref, access, descriptor, *element);
        if (r != -1) {
            failWith(ref, name, r);
            return false;
        }
    }
    // On an element that is not SDO-only the sign just gives a warning, and the normal access is
    // kept.
    if (ref.prefixes & sdo) {
        if (!texts_->isCanOpenSdoOnly(*element)) {
            ref.translator.reportWarning(name, ref.start, noSdoElement);
        } else {
            r = expandSdoAccess(ref, access, *element);
            if (r != -1) {
                failWith(ref, name, r);
                return false;
            }
        }
    }
    // Whole strings come last because C cannot assign them with "=". The stretch is built again
    // from ref, as the event and SDO steps may have changed it. A single indexed character is left
    // as a plain access.
    if (type == 3 && !ref.arrayFlag) {
        span = {ref.start, ref.pos};
        r = expandElementWrite(text, span, access, "", "", true, type);
        ref.start = span.start;
        ref.pos = span.end;
        if (r != -1) {
            failWith(ref, name, r);
            return false;
        }
    }
    ref.result += access;
    return true;
}

// Handles ">", "#" and "*", which refer to the describing object instead of the value. An index or
// a constant is refused. A plain address is just the descriptor as built by elementSteps.
bool ReferenceResolver::specialAccess(Reference& ref, Element& element, std::string& descriptor) {
    std::string& text = ref.text;
    const std::string name = element.getDisplayName();
    ElementDef* def = element.getDefinition();
    const int16_t assignType = element.getAssignType();
    if (ref.pos < text.size() && text[ref.pos] == '[') {
        fail(ref, name, indexWithSpecial);
        return false;
    }
    if (assignType == aConst) {
        fail(ref, name, specialOnConst);
        return false;
    }
    // There are two forms. With the EMA option or a definition that is dynamic at run time, the
    // def pointer is used directly. Otherwise the definition is first fetched into a local copy,
    // so the statement is wrapped in a block that declares it: "x = $#Speed;" becomes "{
    // ...declaration and fetch... x = (&QL_KSML(def));}".
    if (ref.prefixes & definition) {
        static constexpr const char* typeNames[] = {"", "DENum", "DEBin", "DEStr", "DETim", "DEDat"};
        const int16_t type = typeOf(def);
        const char* typeName = type >= 1 && type <= 5 ? typeNames[type] : "";
        descriptor = "(CElement QL_MROM *)" + descriptor;
        const bool ema = settings() && settings()->emaOption != 0;
        if (ema || (def && def->isRtDyn())) {
            descriptor = std::string("((") + typeName + " QL_MBIN *)((" + descriptor + ")->def))";
        } else {
            const std::string head = std::string("{ QL_DECL_KSML(") + typeName + ", def); QL_GET_KSML(" + typeName +
                                     ", (" + descriptor + ")->def, def);";
            // The block closes behind the statement; without its end the text stays as it is.
            const std::size_t semicolon = text.find(';', ref.pos);
            if (semicolon == std::string::npos) {
                fail(ref, name, generalError);
                return false;
            }
            if (head.find(UserCodeTranslator::marker) != std::string::npos) {
                ref.translator.saveElementDef();
            }
            descriptor = "(&QL_KSML(def))";
            // The closing brace goes in first: it lies behind the reference and so shifts nothing
            // before it. The head then lands in front of the reference, and both positions have to
            // move by its length.
            text.insert(semicolon + 1, "}");
            text.insert(statementStart(text, ref.start), head);
            ref.start += head.size();
            ref.pos += head.size();
        }
    }
    if (ref.prefixes & actualValue) {
        // Direct access reads the act member through the descriptor, or the I/O text for I/O
        // kinds. Without it, the module's own member already is the pointer to the value.
        if (ref.direct) {
            ref.result += isIoKind(assignType)
                              ? texts_->ioAccess(element, *ref.current)
                              : "(" + (def ? def->getPointerCast() : std::string()) + "(" + descriptor + ")->act)";
        } else {
            ref.result += "(" + ref.modAccess + name + ")";
        }
        return true;
    }
    ref.result += descriptor;
    return true;
}

// Writes the method's C name, the opening parenthesis and, where needed, the module pointer as
// first argument. The user's arguments and the closing parenthesis stay in the text behind the
// result, where references inside them are translated in turn.
bool ReferenceResolver::methodSteps(Reference& ref, const Function& function) {
    std::string& text = ref.text;
    const std::string modAccess = UserCodeTranslator::stripMarkers(ref.modAccess);
    const std::string typ = upperCase(function.typ);
    if (typ != "LOCAL" && typ != "PUBLIC" && typ != "SIGNAL") {
        fail(ref, function.name, wrongFunctionTyp);
        return false;
    }
    // Calls within the code's own module are free. From another module a LOCAL method is out of
    // reach, and so is any method in an independent module when the caller is outside one, unless
    // it is the system's code.
    if (ref.current != ref.code) {
        if (typ == "LOCAL") {
            fail(ref, function.name, functionNotPublic);
            return false;
        }
        if (!ref.system && ref.current->isInIndependent() && !ref.code->isInIndependent()) {
            fail(ref, function.name, callIntoSubnode);
            return false;
        }
    }
    if (ref.prefixes & (actualValue | definition | sdo)) {
        fail(ref, "Special access", specialOnFunction);
        return false;
    }
    // A method marked as needing a function pointer is called through the module's member, so that
    // the module at run time decides which one runs; with a known instance the C name is enough.
    std::string call = function.needsFunctionPointer && !ref.direct ? modAccess + function.name : function.cName;
    if (call.empty()) {
        fail(ref, "Funcname", functionNameEmpty);
        return false;
    }
    if (ref.prefixes & address) {
        call = "(" + call + ")";
        if (ref.direct) {
            call = "(&" + call + ")";
        }
        ref.result += call;
        return true;
    }
    // Blanks between the name and "(" are allowed and copied into the call. Without a parenthesis
    // only the address form above is accepted.
    std::size_t p = ref.pos;
    while (p < text.size() && isBlank(text[p])) {
        ++p;
    }
    if (p >= text.size() || text[p] != '(') {
        fail(ref, function.name, argumentsMissing);
        return false;
    }
    call += text.substr(ref.pos, p + 1 - ref.pos);
    ref.pos = p + 1;
    const ModulDef* currentDef = ref.currentDef;
    // Only definitions that are derived, have several instances or use global data get the module
    // pointer as an argument; other methods can serve just one module and do without it.
    if (currentDef && (currentDef->derivationMember != 0 || currentDef->getRegisteredInstanceCount() > 1 ||
                       ref.current->hasGlobalData())) {
        // An inherited method that is not overridden is the base's C function and expects the
        // base's module type. The search goes up to the nearest base that declares it itself, and
        // casts to the own type already in the call are changed to that base.
        if (function.inherited && !function.overriding) {
            for (const ModulDef* base = currentDef->getBaseDef(); base; base = base->getBaseDef()) {
                const FunctionList* group = base->getFirstFunctionList();
                const Function* own = nullptr;
                for (; group && !own; group = group->getNext()) {
                    for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
                        if (f->name == function.name && !f->inherited) {
                            own = f;
                            break;
                        }
                    }
                }
                if (own) {
                    const std::string cast = "(CModul" + base->getName() + " QL_MROM *)";
                    if (base->getName() != currentDef->getName()) {
                        const std::string ownCast = "(CModul" + currentDef->getName() + " QL_MROM *)";
                        for (std::size_t at = call.find(ownCast); at != std::string::npos;
                             at = call.find(ownCast, at + cast.size())) {
                            call.replace(at, ownCast.size(), cast);
                        }
                    }
                    call += cast;
                    break;
                }
            }
        }
        // Without direct access the trailing "->" is cut, so "_pMod->" is passed as "_pMod".
        call += ref.direct ? "&" + ref.current->getCName() : modAccess.substr(0, modAccess.size() - 2);
        std::size_t q = ref.pos;
        while (q < text.size() && isBlank(text[q])) {
            ++q;
        }
        // The comma is added only if the user wrote arguments: "(5)" becomes "(_pMod, 5)", while
        // "()" becomes "(_pMod)".
        if (q < text.size() && text[q] != ')') {
            call += ", ";
        }
    }
    ref.result += call;
    return true;
}
