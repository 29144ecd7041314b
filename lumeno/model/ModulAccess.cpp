// How the generated code of one module reaches another module instance or an element: through an
// outer module's pointer member and an instance index, or, behind a module pointer, through a
// packed address that the controller resolves at run time.

#include "lumeno/model/Modul.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/QLActElement.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int messageSubmoduleNotFound = 0;
constexpr int messageElementNotFound = 3;
constexpr int messageNotAnArray = 118;
constexpr std::string_view outerStep = "_\\";
// Stands in for the bank while no settings exist or their arrayBitMask is still unset.
constexpr uint32_t defaultBank = 0xF0;

// The non-empty parts between the dots.
std::vector<std::string_view> dottedParts(std::string_view text) {
    // The parts are views into the given text, so that text must outlive them. Leading, doubled
    // and trailing dots add nothing: ".a..b" gives "a" and "b", and an empty text gives an empty
    // list.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            dot = text.size();
        }
        if (dot > start) {
            parts.push_back(text.substr(start, dot - start));
        }
        start = dot + 1;
    }
    return parts;
}

// The address by which the controller finds an element behind a module pointer: for the pointer
// module itself its bank, access number and the chosen instance above the element's row number;
// below it the row number alone.
uint32_t packedElementAddress(const Modul& module, int16_t instanceIndex, int16_t elementNumber) {
    // Going through uint16_t first keeps a negative number from sign-extending into the upper
    // half, where bank, access number and instance belong.
    const auto number = static_cast<uint32_t>(static_cast<uint16_t>(elementNumber));
    if (module.smType != 3) {
        return number;
    }
    const SystemSettings* settings = systemSettingsIfAny();
    const uint8_t mask = settings ? settings->arrayBitMask : arrayBitMaskUnset;
    const uint32_t bank = mask == arrayBitMaskUnset ? defaultBank : static_cast<uint32_t>(mask) * 16U;
    const uint32_t high = bank + static_cast<uint32_t>(static_cast<uint16_t>(module.getAccessNr()));
    // With bank 0xF0, access number 5, instance 2 and element number 7, high is 0xF5 and the
    // result is 0xF5020007.
    return ((high * 256U + static_cast<uint32_t>(static_cast<uint16_t>(instanceIndex))) * 65536U) + number;
}

} // namespace

// An empty path yields this module's own pointer member in its outer module, a path with an index
// yields the array access, and anything that leaves the text empty falls back to this module's C
// name. For example, "Pump[2].Valve.Seat" below an outer module named Main becomes
// "Main.pPump[2]->pValve->pSeat", as long as the names need no cutting. With keepLastPart the
// final name is left at full length.
std::string Modul::getElemAccessText(std::string_view modulPath, std::string_view context, bool keepLastPart) {
    std::string text;
    if (modulPath.empty()) {
        if (outer_ && outer_ != this) {
            text = outer_->getCName() + ".p" + getShortCName();
        }
    } else if (const std::size_t open = modulPath.find('['); open != std::string_view::npos) {
        Modul* m = findModulByPath(modulPath.substr(0, open));
        if (m && m->getOuter()) {
            if (m->arraySize < 2) {
                errHandler().sendMessage(m->getDisplayName(), context, messageNotAnArray);
            } else {
                text = m->getOuter()->getCName() + ".p" + cutToNameLength(m->getShortCName());
                if (const std::size_t close = modulPath.find(']', open); close != std::string_view::npos) {
                    const std::string_view index = modulPath.substr(open + 1, close - open - 1);
                    // An index without '$' is copied as written; one with '$' names an element,
                    // whose C access text becomes the index.
                    if (index.find('$') == std::string_view::npos) {
                        text += "[" + std::string(index) + "]";
                    } else if (!findElementRef(index)) {
                        errHandler().sendMessage(index, context, messageElementNotFound);
                    } else {
                        Modul* owner = nullptr;
                        Element* element = findElementRefIndexed(index, &owner, context);
                        text += "[" + (element ? element->getCAccessName(owner) : std::string()) + "]";
                    }
                    const std::vector<std::string_view> parts = dottedParts(modulPath.substr(close + 1));
                    for (std::size_t i = 0; i < parts.size(); ++i) {
                        const bool last = i + 1 == parts.size();
                        text += "->p" + (last && keepLastPart ? std::string(parts[i]) : cutToNameLength(parts[i]));
                    }
                }
            }
        }
    }
    if (text.empty()) {
        text = getCName();
    }
    // A text with a dot goes through a pointer member and already yields an address; a bare module
    // name needs the address operator.
    if (text.find('.') == std::string::npos) {
        text.insert(0, "&");
    }
    return text;
}

// Works by recursion, consuming one step of the reference per call and moving to the outer or
// inner module until only the element is left. An empty result means that nothing was resolved,
// while "NULL" means that the address is left to the controller. Instance index, pointer number
// and reference code are handed back through the writer.
std::string resolveElemReference(CodeWriter& writer, Modul* module, std::string_view reference,
                                 std::string_view context) {
    if (!module) {
        return {};
    }
    if (isQLActElement(std::string(reference))) {
        return std::string(reference);
    }
    if (reference.find(outerStep) != std::string_view::npos && module->getOuter()) {
        return resolveElemReference(writer, module->getOuter(), reference.substr(outerStep.size()), context);
    }
    if (const std::size_t dot = reference.find('.'); dot != std::string_view::npos && module->getFirstChild()) {
        const std::string_view modulPart = reference.substr(0, dot);
        Modul* inner = module->findModulByPath(modulPart);
        // The index is stored in the writer because the packed address is built only in a deeper
        // call. For "Pump[3].Level" the conversion receives "3].Level" and has to stop at the
        // bracket. Without a bracket, a module under a pointer gets instance 1, and otherwise the
        // previous value stays.
        if (const std::size_t open = reference.find('['); open != std::string_view::npos) {
            writer.elemInstanceIndex = static_cast<int16_t>(platform::atoiC(reference.substr(open + 1)));
        } else if (inner && inner->isUnderModulPointer()) {
            writer.elemInstanceIndex = 1;
        }
        if (!inner) {
            errHandler().sendMessage(modulPart, context, messageSubmoduleNotFound);
            return {};
        }
        return resolveElemReference(writer, inner, reference.substr(dot + 1), context);
    }

    Element* element = nullptr;
    std::string modulPath;
    if (module->isUnderModulPointer()) {
        Modul* target = module->getPointerTarget();
        element = target ? target->findElementRef(reference) : nullptr;
        writer.elemPointerNumber = static_cast<int32_t>(module->getAccessNr()) * 256;
        if (!element) {
            // The target instance does not hold it: the controller finds the element through the
            // pointer's row in the element pointer table at run time.
            const Element* own = module->findOwnElement(reference);
            // An element that is missing and one without a row in the table both end up negative
            // and are reported alike.
            const int16_t number = own ? own->getPointerTableNumber() : int16_t{-1};
            if (number < 0) {
                errHandler().sendMessage(reference, context, messageElementNotFound);
                return {};
            }
            // This function sets the code only on this path, so it belongs to the result "NULL".
            // With a high bank such as 0xF0 the signed value is negative, but its bits are
            // unchanged.
            writer.elemReferenceCode =
                static_cast<int32_t>(packedElementAddress(*module, writer.elemInstanceIndex, number));
            return "NULL";
        }
        modulPath = module->getPointerPath();
    } else {
        element = module->findElementRef(reference);
        modulPath = module->buildCNameString();
        writer.elemPointerNumber = 0;
    }
    if (!element) {
        return {};
    }
    if (modulPath.empty()) {
        modulPath = "Root";
    }
    // getCAddress receives the writer, so the module path is switched for this one call and then
    // put back for the caller's further output.
    const std::string saved = writer.getModulPath();
    writer.setModulPath(modulPath);
    std::string address = element->getCAddress(&writer);
    writer.setModulPath(saved);
    return address;
}

Element* findInstanceElement(std::string_view name, Modul* referenced, int index, Modul* current) {
    if (!current) {
        return nullptr;
    }
    // Index 0 is the referenced module itself, so the search stays in the current module, as it
    // does for modules reached through a pointer.
    if (!referenced || index < 1 || referenced->liesInModulPointer() || referenced->isUnderModulPointer() != 0) {
        return current->findOwnElement(name);
    }
    Modul* outer = referenced->getOuter();
    if (!outer) {
        return nullptr;
    }
    // Further instances are siblings named with a number one above the index: index 1 of "Pump" is
    // "Pump2".
    Modul* instance = outer->findModulByPath(referenced->getDisplayName() + std::to_string(index + 1));
    // The sub-module names from the referenced module down to the current one, innermost first.
    std::vector<const std::string*> chain;
    // If current is Seat inside Valve inside Pump, and Pump is referenced, the chain holds Seat,
    // Valve. If current is the referenced module, it stays empty and the instance itself is
    // searched.
    for (const Modul* m = current; m && m != referenced; m = m->getOuter()) {
        chain.push_back(&m->getDisplayName());
        if (!m->getOuter()) {
            chain.clear(); // the current module lies outside the array: the instance itself
        }
    }
    // Walking the chain backwards descends from the outside in, here Valve and then Seat. A name
    // without a matching child makes instance null, which ends the loop and returns null.
    for (auto step = chain.rbegin(); instance && step != chain.rend(); ++step) {
        Modul* child = instance->getFirstChild();
        while (child && child->getDisplayName() != **step) {
            child = child->getNext();
        }
        instance = child;
    }
    return instance ? instance->findOwnElement(name) : nullptr;
}
