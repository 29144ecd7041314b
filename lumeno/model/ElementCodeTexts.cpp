/*
 * Answers the questions of code generation about an element, as C access texts or as properties,
 * by combining what the element and its owning module tell.
 */
#include "lumeno/model/ElementCodeTexts.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"

namespace {

// The outermost module has no outer one and goes by the fixed path "Root" instead of its C name.
std::string modulPathOf(Modul& owner) {
    return owner.getOuter() ? owner.getCName() : std::string("Root");
}

} // namespace

std::string ModelElementTexts::dataAccess(Element& element, Modul& owner) {
    std::string access = element.getCAccessName(&owner);
    // An element without a data area of its assign is reached under its own C name.
    return access.empty() ? element.getCNameAt(modulPathOf(owner)) : access;
}

std::string ModelElementTexts::globalAccess(Element& element, Modul& owner) {
    // Joined without a separator, so the module's access name has to bring its own.
    return owner.getGlobalAccessName() + element.getDisplayName();
}

std::string ModelElementTexts::descriptorAddress(Element& element, Modul& owner) {
    return element.getCAddressAt(modulPathOf(owner));
}

std::string ModelElementTexts::ioAccess(Element& element, Modul& owner) {
    // Inputs and outputs are reached like any other data, including the fallback to the C name.
    return dataAccess(element, owner);
}

uint16_t ModelElementTexts::eventMask(const Element& element) {
    return element.getComTypeE();
}

bool ModelElementTexts::isInUse(const Element& element) {
    return element.isInUse();
}

bool ModelElementTexts::isCanOpenSdoOnly(const Element& element) {
    return element.isCanOpenSdoOnly();
}

int32_t ModelElementTexts::elementIndex(const Element& element) {
    return element.getElIdx();
}
