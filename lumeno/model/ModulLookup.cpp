// How modules and elements are found from the texts that name them: surface objects, actions,
// formats, assign strings and code name them relative to the module where they were written.

#include "lumeno/model/Modul.h"

#include "lumeno/model/ModulDef.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view outerStep = "_\\";
constexpr int16_t messageElementNotFound = 3;
constexpr int16_t messageNotAnArray = 118;
constexpr int16_t messageIndexMissing = 176;
constexpr int16_t fatalModuleNotFound = 1;
constexpr int16_t fatalMissingElement = -12;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool hasDigit(std::string_view text) {
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

bool isModulPointer(const Modul* m) {
    return m->smType == 3;
}

// A leading "$" marks a reference in code; it is not part of the name. A "$" whose first
// occurrence stands inside the first pair of brackets belongs to the index and stays.
std::string dropLeadingDollar(std::string_view reference) {
    const std::size_t dollar = reference.find('$');
    if (dollar == std::string_view::npos || reference.empty()) {
        return std::string(reference);
    }
    const std::size_t open = reference.find('[');
    // In "pump[$i].level" the "$" is inside the brackets and the text stays; "$pump[$i].level"
    // loses only the first one.
    if (open != std::string_view::npos && open < dollar) {
        const std::size_t close = reference.find(']', open);
        if (close != std::string_view::npos && dollar < close) {
            return std::string(reference);
        }
    }
    return std::string(reference.substr(1));
}

// Where the first bracket pair of a reference stands; none without a "]" after the "[".
struct Brackets {
    std::size_t open = std::string_view::npos;
    std::size_t close = std::string_view::npos;
    // open alone does not tell: "pump[2" has an open but no close. inside and replaced may be
    // called only when found() is true, since they calculate with both positions.
    bool found() const { return close != std::string_view::npos; }
    std::string_view inside(std::string_view text) const { return text.substr(open + 1, close - open - 1); }
    // The text with the brackets and what they hold replaced by `replacement`.
    std::string replaced(std::string_view text, std::string_view replacement) const {
        std::string out(text.substr(0, open));
        out += replacement;
        out += text.substr(close + 1);
        return out;
    }
};

Brackets findBrackets(std::string_view text) {
    Brackets b;
    b.open = text.find('[');
    if (b.open != std::string_view::npos) {
        b.close = text.find(']', b.open);
    }
    return b;
}

// The instance number n of an index selects the sibling named with n+1; 0 and below the plain name.
std::string instanceSuffix(int32_t index) {
    // "pump[1]" stands for the sibling "pump2" and "pump[0]" for "pump" itself. Adding in 64 bits
    // keeps the largest int32_t index from overflowing.
    return index > 0 ? std::to_string(static_cast<int64_t>(index) + 1) : std::string();
}

// Tells the tree search "~" and "$~" from other references: answers the name to search for.
std::optional<std::string_view> treeSearchName(std::string_view reference) {
    // "$~" is tested first because it contains "~" as well: "$~level" drops two characters and
    // "~level" one, both giving "level". The cut is made at the front, so the mark has to stand
    // there.
    if (contains(reference, "$~")) {
        return reference.substr(std::min<std::size_t>(2, reference.size()));
    }
    if (contains(reference, "~")) {
        return reference.substr(1);
    }
    return std::nullopt;
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isTreeNameChar(char c) {
    return isIdentifierChar(c) || c == '.' || c == '[' || c == ']' || c == '\\';
}

// The end of the index text that starts behind `open`: the matching "]", counting nested brackets
// outside double quotes; the text's size when it has none.
std::size_t matchingBracket(std::string_view text, std::size_t open) {
    // open must be the position of the "[", which raises the depth to 1. In "tab[idx[2]].x" the
    // inner pair goes to 2 and back, and the answer is 10, the outer "]". A quote behind a
    // backslash does not switch the quoted state.
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) {
            quoted = !quoted;
        } else if (!quoted && c == '[') {
            ++depth;
        } else if (!quoted && c == ']' && --depth == 0) {
            return i;
        }
    }
    return text.size();
}

bool isNumber(std::string_view text) {
    const std::string trimmed = withoutBlanks(text);
    std::size_t i = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
    if (i == trimmed.size()) {
        return false;
    }
    for (; i < trimmed.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(trimmed[i]))) {
            return false;
        }
    }
    return true;
}

void reportNotFound(std::string_view reference, std::string_view context) {
    errHandler().sendMessage(reference, context, messageElementNotFound);
}

// findElementRefIndexed from `from`; its checks report under *context, none without a context.
Element* lookUpIndexed(Modul& from, std::string_view reference, Modul** owner, const std::string_view* context) {
    // A tree search starts at the root and leaves *owner as it was; isElemAccessible looks the
    // owner up itself in that case.
    if (const std::optional<std::string_view> name = treeSearchName(reference)) {
        return from.getRoot()->findElementDeep(*name);
    }
    const Brackets b = findBrackets(reference);
    // The checks only report: the lookup goes on below with the same result whether they find
    // something or not, and without a context they are left out.
    if (b.open != std::string_view::npos && context) {
        if (!b.found()) {
            reportNotFound(reference, *context);
        } else {
            const std::string_view base = reference.substr(0, b.open);
            Modul* array = from.findModulByPath(base);
            // A dotted base is not checked at this level. For "a.b[2].x" the lookup splits at the
            // first dot further down and calls itself on a with "b[2].x", where the check applies.
            if (array && !isModulPointer(array) && !contains(base, ".")) {
                const std::string index = withoutBlanks(b.inside(reference));
                // An index that names an element is tested first: element names may hold digits.
                if (contains(index, "$")) {
                    if (!from.findElementRef(index)) {
                        reportNotFound(reference, *context);
                    }
                } else if (!hasDigit(index)) {
                    // An index such as "i", with neither "$" nor a digit, is reported. A positive
                    // number must lead to an existing instance that has the element:
                    // "pump[2].level" needs "level" in "pump3". Index 0 means the array's own
                    // entry and is not checked.
                    reportNotFound(reference, *context);
                } else if (const int32_t n = platform::atoiC(index); n > 0) {
                    Modul* instance = from.findModulByPath(std::string(base) + instanceSuffix(n));
                    const std::string_view after = reference.substr(b.close + 1);
                    const std::string_view elementName = after.substr(after.empty() || after[0] != '.' ? 0 : 1);
                    if (!instance || !instance->findElementRef(elementName)) {
                        reportNotFound(reference, *context);
                    }
                }
            }
        }
    }
    std::string text(reference);
    if (contains(text, "$")) {
        const std::size_t dollar = text.find('$');
        // Decided before the brackets are removed, while the positions still fit the text.
        // "$pump[1].level" and "pump[$i].level" both become "pump.level", the first one losing its
        // "$" as well, so the element comes from the array's first instance. Without a "$" the
        // brackets stay and findModulByPath works the index out.
        const bool dollarInBrackets = b.found() && dollar > b.open && dollar < b.close;
        if (b.found()) {
            text = b.replaced(text, "");
        }
        if (!dollarInBrackets && !text.empty()) {
            text.erase(0, 1);
        }
    }
    if (contains(text, outerStep)) {
        Modul* outer = from.getOuter();
        return outer ? lookUpIndexed(*outer, std::string_view(text).substr(2), owner, context) : nullptr;
    }
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        Modul* modul = from.findModulByPath(std::string_view(text).substr(0, dot));
        return modul ? lookUpIndexed(*modul, std::string_view(text).substr(dot + 1), owner, context) : nullptr;
    }
    // *owner is written only on a hit, so callers set it to null beforehand.
    Element* e = from.findOwnElement(text);
    if (e && owner) {
        *owner = &from;
    }
    return e;
}

} // namespace

// --- Modules -------------------------------------------------------------------------------------

Modul* Modul::findModulByPath(std::string_view path) {
    std::string text(path);
    if (contains(text, "$")) {
        const std::size_t start = text.find_first_not_of(' ');
        text.erase(0, start == std::string::npos ? text.size() : start);
        if (!text.empty() && text[0] == '$') {
            text.erase(0, 1);
        }
    }
    if (text.empty() || text == "this") {
        return this;
    }
    const std::size_t outward = text.find(outerStep);
    if (outward != std::string::npos && outer_) {
        return outer_->findModulByPath(std::string_view(text).substr(outward + outerStep.size()));
    }
    std::string base = text;
    std::string alternative = text;
    if (text.find('[') != std::string::npos) {
        const Brackets b = findBrackets(text);
        if (!b.found()) {
            return nullptr;
        }
        const int32_t n = platform::atoiC(withoutBlanks(b.inside(text)));
        // Two readings of the path: for "pump[2].motor" base is "pump.motor" and alternative
        // "pump3.motor". base finds the module and tells what kind it is; only then is it decided
        // whether the name with the number applies.
        base = b.replaced(text, "");
        alternative = b.replaced(text, instanceSuffix(n));
    }
    const std::size_t dot = base.find('.');
    const std::string first = base.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : base.substr(dot + 1);
    const std::size_t altDot = alternative.find('.');
    const std::string altFirst = alternative.substr(0, altDot);
    const std::string altRest = altDot == std::string::npos ? std::string() : alternative.substr(altDot + 1);

    Modul* candidate = nullptr;
    if (first == "Root") {
        candidate = root();
    } else {
        candidate = findChild(first);
        // Only an array takes the numbered name. For a single module or a module pointer the index
        // is dropped, so "pump[2]" answers "pump" when that is not an array; for an array without
        // "pump3" it answers null.
        if (candidate && candidate->arraySize > 1 && !isModulPointer(candidate)) {
            Modul* sibling = findChild(altFirst);
            // With the sub-modules "pump2", "pump", "pump2" in this order, the name lookup for
            // "pump[1]" can answer the first one. Its place lies before "pump", so it is no
            // instance of that array, and the walk from "pump" takes the one behind it.
            if (sibling && sibling->chainPlace_ < candidate->chainPlace_) {
                // An instance name that an earlier sub-module holds too: the instance is the
                // first of that name behind the array's first instance.
                sibling = candidate;
                while (sibling && sibling->getDisplayName() != altFirst) {
                    sibling = sibling->next_.get();
                }
            }
            candidate = sibling;
            rest = altRest;
        }
    }
    if (!candidate) {
        return nullptr;
    }
    return rest.empty() ? candidate : candidate->findModulByPath(rest);
}

Modul* Modul::findChild(std::string_view name) const {
    const auto found = childrenByName_.find(name);
    return found == childrenByName_.end() ? nullptr : found->second;
}

// Searches this module, its following siblings and what lies inside them, depth first.
// *inIndependent is set to 1 when the module found or one passed on the way to it has smType 1 or
// 10, and is not cleared here, so the caller presets it.
Modul* Modul::findModulByName(std::string_view name, int16_t* inIndependent) {
    for (Modul* m = this; m; m = m->next_.get()) {
        const bool mIndependent = m->smType == 1 || m->smType == 10;
        if (m->getDisplayName() == name) {
            if (mIndependent && inIndependent) {
                *inIndependent = 1;
            }
            return m;
        }
        Modul* found = nullptr;
        if (contains(name, outerStep) && m->outer_) {
            found = m->outer_->findModulByName(name.substr(std::min<std::size_t>(2, name.size())), inIndependent);
            if (!found) {
                // The siblings share the outer module: asking it again from each of them finds
                // nothing new and, over several levels, takes exponential time.
                return nullptr;
            }
        } else if (m->firstChild_) {
            std::string_view inner = name;
            // Inside a module that the name mentions, the part up to the first dot has been used:
            // below "pump", "pump.motor" is searched as "motor".
            if (contains(name, m->getDisplayName())) {
                const std::size_t dot = name.find('.');
                inner = dot == std::string_view::npos ? name : name.substr(dot + 1);
            }
            found = m->firstChild_->findModulByName(inner, inIndependent);
        }
        if (found) {
            if (mIndependent && inIndependent) {
                *inIndependent = 1;
            }
            return found;
        }
    }
    return nullptr;
}

// The first lookup shows whether the path leads to a module pointer, which is answered as it is.
// Otherwise the number is written into the name and looked up again, "a.b[2]" as "a.b3".
Modul* Modul::findArrayInstance(std::string_view path) {
    Modul* found = findModulByPath(path);
    if (!found || isModulPointer(found)) {
        return found;
    }
    const Brackets b = findBrackets(path);
    if (!b.found()) {
        return found;
    }
    const int32_t n = platform::atoiC(withoutBlanks(b.inside(path)));
    return findModulByPath(b.replaced(path, instanceSuffix(n)));
}

bool Modul::liesInModulPointer() const {
    for (const Modul* m = this; m; m = m->outer_) {
        if (isModulPointer(m)) {
            return true;
        }
    }
    return false;
}

Modul* Modul::getPointerTarget() {
    // Below a pointer the way is first taken up to the outermost pointer, whose target is the
    // first listed instance of its definition, and then down again by name: for motor inside
    // pointer p the answer is motor inside p's target. A module neither in a pointer nor itself
    // one has no target.
    if (outer_ && outer_->liesInModulPointer()) {
        Modul* outerTarget = outer_->getPointerTarget();
        return outerTarget ? outerTarget->findModulByPath(getDisplayName()) : nullptr;
    }
    if (isModulPointer(this) && definition_) {
        std::string name;
        return definition_->getFirstListedInstance(name);
    }
    return nullptr;
}

// --- Elements ------------------------------------------------------------------------------------

Element* Modul::findOwnElement(std::string_view name) const {
    for (Element* e = firstElement_.get(); e; e = e->getNext()) {
        if (e->getDisplayName() == name) {
            return e;
        }
    }
    return nullptr;
}

// Own elements come before those of sub-modules, so with the same name in several places the first
// in depth-first order wins. Sub-modules with array size 0 or less are left out. *viaPointer is
// only set to 1, when a module pointer lies on the way, so it must be preset.
Element* Modul::findElementDeep(std::string_view name, int16_t* viaPointer) {
    if (Element* e = findOwnElement(name)) {
        return e;
    }
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        if (child->arraySize <= 0) {
            continue;
        }
        if (Element* e = child->findElementDeep(name, viaPointer)) {
            if (viaPointer && isModulPointer(child)) {
                *viaPointer = 1;
            }
            return e;
        }
    }
    return nullptr;
}

// The path is put together on the way back: an element in motor inside pump gives "pump_motor".
// For an element of this module itself *path is not written. Module pointers are not entered here,
// unlike in findElementDeep.
Element* Modul::findElementPath(std::string_view name, std::string* path) {
    if (Element* e = findOwnElement(name)) {
        return e;
    }
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        if (child->arraySize <= 0 || isModulPointer(child)) {
            continue;
        }
        std::string inner;
        if (Element* e = child->findElementPath(name, &inner)) {
            if (path) {
                *path = inner.empty() ? child->getDisplayName() : child->getDisplayName() + "_" + inner;
            }
            return e;
        }
    }
    return nullptr;
}

Element* Modul::findElementWithSmType(std::string_view name, int16_t* foundSmType) {
    if (Element* e = findOwnElement(name)) {
        if (foundSmType) {
            *foundSmType = smType;
        }
        return e;
    }
    for (Modul* child = firstChild_.get(); child; child = child->next_.get()) {
        // Every sub-module is entered here, whatever its array size or kind, and the smType
        // reported is that of the module that holds the element.
        if (Element* e = child->findElementWithSmType(name, foundSmType)) {
            return e;
        }
    }
    return nullptr;
}

Element* Modul::findElementOutward(std::string_view name, std::string* owner) {
    for (Modul* m = this; m; m = m->outer_) {
        if (Element* e = m->findOwnElement(name)) {
            if (owner) {
                *owner = m->buildCNameString();
            }
            return e;
        }
    }
    return nullptr;
}

Element* Modul::findElementInTree(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        // A module that is found gives the final answer, even null. If the first part names no
        // module, the search goes on below with the whole name, dot included.
        if (Modul* modul = findModulByPath(name.substr(0, dot))) {
            return modul->findElementInTree(name.substr(dot + 1));
        }
    }
    // The following siblings belong to the search, since the call for the inside of a module
    // starts at its first child.
    for (Modul* m = this; m; m = m->next_.get()) {
        if (Element* e = m->findOwnElement(name)) {
            return e;
        }
        if (m->firstChild_) {
            if (Element* e = m->firstChild_->findElementInTree(name)) {
                return e;
            }
        }
    }
    return nullptr;
}

Element* Modul::findElementRef(std::string_view reference) {
    Modul* owner = nullptr;
    return findElementRef(reference, &owner);
}

// owner must not be null; it is cleared first, so a failed lookup leaves null behind.
// "$pump.level" loses its "$", pump is looked up from here, and "level" among its own elements;
// outward steps go through outer_ in the same way.
Element* Modul::findElementRef(std::string_view reference, Modul** owner) {
    *owner = nullptr;
    if (const std::optional<std::string_view> name = treeSearchName(reference)) {
        Element* found = root()->findElementDeep(*name);
        *owner = found ? root()->findElementOwner(found) : nullptr;
        return found;
    }
    const std::string text = contains(reference, "$") ? dropLeadingDollar(reference) : std::string(reference);
    if (contains(text, outerStep)) {
        return outer_ ? outer_->findElementRef(std::string_view(text).substr(2), owner) : nullptr;
    }
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        Modul* modul = findModulByPath(std::string_view(text).substr(0, dot));
        return modul ? modul->findElementRef(std::string_view(text).substr(dot + 1), owner) : nullptr;
    }
    Element* own = findOwnElement(text);
    *owner = own ? this : nullptr;
    return own;
}

Element* Modul::findElementRefIndexed(std::string_view reference, Modul** owner, std::string_view context) {
    return lookUpIndexed(*this, reference, owner, &context);
}

Element* Modul::findElementRefAtRuntime(std::string_view reference, Modul** owner) {
    if (const std::optional<std::string_view> name = treeSearchName(reference)) {
        return root()->findElementDeep(*name);
    }
    std::string text(reference);
    const Brackets b = findBrackets(reference);
    if (b.found()) {
        const std::string_view base = reference.substr(0, b.open);
        Modul* array = findModulByPath(base);
        if (array && !isModulPointer(array) && !contains(base, ".")) {
            const std::string index = withoutBlanks(b.inside(reference));
            if (contains(index, "$")) {
                Element* indexElement = findElementRef(index);
                if (!indexElement) {
                    return nullptr;
                }
                // The index is the element's value at this moment: with 2 in it, "pump[$i].level"
                // becomes "pump3.level" and is looked up again, now without brackets. 0 or less
                // gives the plain "pump.level".
                const int32_t v = platform::truncateToInt32(indexElement->getValue());
                return findElementRefAtRuntime(b.replaced(reference, instanceSuffix(v)), owner);
            }
            if (!hasDigit(index)) {
                return nullptr;
            }
            if (const int32_t n = platform::atoiC(index); n > 0) {
                Modul* instance = findModulByPath(std::string(base) + instanceSuffix(n));
                const std::string_view after = reference.substr(b.close + 1);
                return instance ? instance->findElementRefAtRuntime(
                                      after.substr(after.empty() || after[0] != '.' ? 0 : 1), owner)
                                : nullptr;
            }
            // Reached with index 0 or below, which means the array's own entry; the brackets go,
            // and "pump[0].level" is looked up as "pump.level".
            text = b.replaced(reference, "");
        }
    }
    if (contains(text, "$")) {
        text = dropLeadingDollar(text);
    }
    if (contains(text, outerStep)) {
        return outer_ ? outer_->findElementRefAtRuntime(std::string_view(text).substr(2), owner) : nullptr;
    }
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        Modul* modul = findModulByPath(std::string_view(text).substr(0, dot));
        return modul ? modul->findElementRefAtRuntime(std::string_view(text).substr(dot + 1), owner) : nullptr;
    }
    Element* e = findOwnElement(text);
    if (e && owner) {
        *owner = this;
    }
    return e;
}

std::string Modul::getElementNameByAssign(const Assign* assign) const {
    std::string name;
    for (Element* e = firstElement_.get(); e; e = e->getNext()) {
        // The search does not stop at a match, so the last element with this assign gives the
        // name; without one it stays empty.
        if (e->getAssign() == assign) {
            name = e->getDisplayName();
        }
    }
    return name;
}

int16_t Modul::getRefOwnerSmType(std::string_view reference) {
    if (const std::optional<std::string_view> name = treeSearchName(reference)) {
        int16_t found = 0;
        return root()->findElementWithSmType(*name, &found) ? found : int16_t{0};
    }
    std::string_view text = reference;
    if (!text.empty() && text[0] == '$') {
        text.remove_prefix(1);
    }
    if (contains(text, outerStep)) {
        return outer_ ? outer_->getRefOwnerSmType(text.substr(text.find(outerStep) + outerStep.size())) : int16_t{0};
    }
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        Modul* modul = findModulByPath(text.substr(0, dot));
        return modul ? modul->getRefOwnerSmType(text.substr(dot + 1)) : int16_t{0};
    }
    return findOwnElement(text) ? smType : int16_t{0};
}

// --- Binding -------------------------------------------------------------------------------------

namespace {

// What a link lookup found: the element, or the module part that named no module.
struct LinkLookup {
    // With both fields empty the modules on the way were found but not the element, or the missing
    // one lay behind an outward step.
    Element* element = nullptr;
    std::string missingModule;
};

LinkLookup lookUpLink(Modul* modul, std::string_view reference) {
    LinkLookup result;
    // A reference that starts with "_" is not split yet: in "_\pump.level" the part before the dot
    // still holds the outward step, which has to be taken first.
    if (contains(reference, ".") && (reference.empty() || reference[0] != '_')) {
        const std::size_t dot = reference.find('.');
        Modul* inner = modul->findModulByPath(reference.substr(0, dot));
        if (!inner) {
            result.missingModule = std::string(reference.substr(0, dot));
            return result;
        }
        return lookUpLink(inner, reference.substr(dot + 1));
    }
    if (reference.substr(0, outerStep.size()) == outerStep) {
        if (modul->getOuter()) {
            result = lookUpLink(modul->getOuter(), reference.substr(outerStep.size()));
            // A module missing further out is no reason to give up here: the link may wait.
            result.missingModule.clear();
        }
        return result;
    }
    if (PlugInSystem* system = plugInSystem()) {
        // System elements come first and hide a module's own element of the same name, also behind
        // a module part, because the lookup of the last name ends here.
        result.element = system->findSystemElement(reference);
        if (result.element) {
            return result;
        }
    }
    result.element = modul->findOwnElement(reference);
    return result;
}

} // namespace

Element* Modul::findLinkTarget(std::string_view reference) {
    return lookUpLink(this, reference).element;
}

// Answers 0 when the element is bound and also when the link was put off, so 0 does not mean that
// *slot is filled; -1 means the failure was reported.
int16_t Modul::resolveElementLink(std::string_view reference, std::string_view context, int16_t flags, Element** slot,
                                  int16_t noDefer, bool keepSlot) {
    if (slot) {
        *slot = nullptr;
    }
    const LinkLookup found = lookUpLink(this, reference);
    if (found.element) {
        if (slot) {
            *slot = found.element;
        }
        return 0;
    }
    // While the tree is still growing the link waits for the rest of the model.
    PlugInSystem* system = plugInSystem();
    if (noDefer == 0 && system && !system->areLinksClosed()) {
        // Only with keepSlot is the slot's address handed over, so it then has to stay valid until
        // the waiting links are dealt with.
        system->addPendingLink(this, keepSlot ? slot : nullptr, std::string(context), flags, std::string(reference));
        return 0;
    }
    // A missing module is reported by its own name: for "pump.level" without pump that is "pump".
    // Otherwise the whole reference is given.
    if (!found.missingModule.empty()) {
        reportFatalError(fatalModuleNotFound, found.missingModule, std::string(context), false);
    } else {
        reportFatalError(fatalMissingElement, std::string(reference), " ", false);
    }
    return -1;
}

// Reads one reference at the start of the text, sets the flags on the elements it can mean and
// answers how many; what follows it is ignored. A module that is not found ends it with the count
// so far.
int Modul::flagElementsInText(std::string_view text, uint16_t flags, std::string_view context,
                              bool (*accept)(Element*)) {
    std::size_t pos = 0;
    if (pos < text.size() && text[pos] == '$') {
        ++pos;
    }
    bool treeSearch = false;
    // The marks may come in any order and number; a "~" among them turns the reference into a
    // search of the whole tree, which flags the first match only.
    while (pos < text.size() && (text[pos] == '#' || text[pos] == '*' || text[pos] == '>' || text[pos] == '~')) {
        treeSearch = treeSearch || text[pos] == '~';
        ++pos;
    }
    if (treeSearch) {
        std::size_t end = pos;
        while (end < text.size() && isTreeNameChar(text[end])) {
            ++end;
        }
        Element* e = root()->findElementDeep(text.substr(pos, end - pos));
        if (!e) {
            return 0;
        }
        e->addUseFlags(flags);
        return 1;
    }
    Modul* modul = this;
    while (text.substr(pos, outerStep.size()) == outerStep) {
        if (modul->outer_) {
            modul = modul->outer_;
        }
        pos += outerStep.size();
    }
    int count = 0;
    std::string name;
    while (true) {
        std::size_t end = pos;
        while (end < text.size() && isIdentifierChar(text[end])) {
            ++end;
        }
        name = std::string(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '.') {
            Modul* inner = modul->findModulByPath(name);
            if (!inner) {
                return count;
            }
            // A dot straight after an array or a module pointer lacks the index; after the message
            // the walk goes on with the module found by the plain name.
            if (inner->arraySize > 1 || isModulPointer(inner)) {
                errHandler().sendMessage(inner->getDisplayName(), context, messageIndexMissing);
            }
            modul = inner;
            ++pos;
            continue;
        }
        if (pos < text.size() && text[pos] == '[') {
            const std::size_t close = matchingBracket(text, pos);
            // Brackets with no dot behind them belong to the element, so "level[3]" flags "level".
            // An unclosed bracket ends here too, since close is then the text's size.
            if (close + 1 >= text.size() || text[close + 1] != '.') {
                break;
            }
            Modul* inner = modul->findModulByPath(name);
            if (!inner) {
                return count;
            }
            if (inner->arraySize == 1 && !isModulPointer(inner)) {
                errHandler().sendMessage(inner->getDisplayName(), context, messageNotAnArray);
            }
            const std::string_view index = text.substr(pos + 1, close - pos - 1);
            pos = close + 2;
            if (isNumber(index)) {
                const int32_t n = platform::atoiC(withoutBlanks(index));
                if (n >= 1 && !isModulPointer(inner)) {
                    inner = modul->findModulByPath(name + instanceSuffix(n));
                    if (!inner) {
                        return count;
                    }
                }
            } else {
                // An index that is not a plain number may select any instance, so all are flagged.
                // With array size 3, "pump2" and "pump3" get the rest of the text through a call
                // of their own, and the loop goes on with "pump" itself; for "pump[i].level" that
                // makes 3.
                for (int32_t i = 2; i <= inner->arraySize; ++i) {
                    if (Modul* sibling = modul->findModulByPath(name + std::to_string(i))) {
                        count += sibling->flagElementsInText(text.substr(pos), flags, context, accept);
                    }
                }
            }
            modul = inner;
            continue;
        }
        break;
    }
    Element* e = modul->findOwnElement(name);
    if (e && (!accept || accept(e))) {
        e->addUseFlags(flags);
        ++count;
    }
    return count;
}

Modul* Modul::findElementOwner(const Element* element) {
    if (!element) {
        return nullptr;
    }
    // Walked with an explicit stack: module trees of generated models can be deep.
    std::vector<Modul*> pending{this};
    while (!pending.empty()) {
        Modul* m = pending.back();
        pending.pop_back();
        for (const Element* e = m->firstElement_.get(); e; e = e->getNext()) {
            if (e == element) {
                return m;
            }
        }
        for (Modul* child = m->firstChild_.get(); child; child = child->next_.get()) {
            pending.push_back(child);
        }
    }
    return nullptr;
}

// Answers false only for an element that lies in an independent module and is not in use; a name
// that is not found counts as accessible.
bool Modul::isElemAccessible(std::string_view name, int16_t flag) {
    // The owner comes with the lookup: walking the tree for it per element made a compilation
    // quadratic in the model's size. The lookup takes instance indices as the generated data
    // does; a bad index was reported where the reference was bound, so it reports nothing here.
    Modul* owner = nullptr;
    Element* element = lookUpIndexed(*this, name, &owner, nullptr);
    if (element && !owner) {
        // A search of the whole tree ("~") names no holder; an unused element of an independent
        // module found so has no place in its data all the same.
        owner = root()->findElementOwner(element);
    }
    // owner is set only together with element, so past this test element is not null.
    if (!owner || !owner->isInIndependent()) {
        return true;
    }
    // With ukeOption set, the use of the element is not asked when flag is 0 or this module itself
    // lies in an independent one.
    if (systemSettings().ukeOption != 0 && (flag == 0 || isInIndependent())) {
        return true;
    }
    return element->isInUse();
}
