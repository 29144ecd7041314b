// What the elements give the communication distribution, which copies values between
// controllers by communication letter and burst group.

#include "lumeno/codegen/DistribNode.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"

namespace {

struct Entry {
    int16_t type;
    const std::string& name;
    const Element* element;
    int16_t channel;
    const std::string& cType;
    bool valueArray;
    bool stored;
    std::string_view place;
};

void addGroups(DistribList& list, char letter, uint16_t mask, const Entry& entry) {
    for (int group = 1; group <= 9; ++group) {
        if ((mask & (1u << (group - 1))) != 0) {
            list.addDistribEntry(std::string{letter, static_cast<char>('0' + group)}, entry.type, entry.name,
                                 entry.element, entry.channel, entry.cType, entry.valueArray, entry.stored,
                                 entry.place);
        }
    }
}

struct Placed {
    std::string name;
    bool stored = true;
};

// The element's access name. Inside an independent module the value lies in the module's global
// structure under the member the export declared for it, which is named after the element's C
// name, not after the module path; an element the export gave no member has no value there.
Placed placedName(const Element& element, const std::string& modulePath) {
    const std::string& name = element.getDisplayName();
    if (modulePath == "Root") {
        return {name};
    }
    const std::size_t global = modulePath.find("__Global[");
    const std::size_t close = global == std::string::npos ? global : modulePath.find("].", global);
    if (close == std::string::npos) {
        return {modulePath + "_" + name};
    }
    const std::string member = element.getGlobalStructMember();
    if (member.empty()) {
        return {modulePath + "_" + name, false};
    }
    return {modulePath.substr(0, close + 2) + "_" + member};
}

} // namespace

void Element::collectComDistribution(DistribList& list, const std::string& modulePath) {
    for (Element* element = this; element; element = element->getNext()) {
        const Assign* assign = element->getAssign();
        const int16_t type = assign ? assign->getType() : int16_t{-1};
        const int16_t channel = assign ? assign->getChannel() : int16_t{0};
        const Placed placed = placedName(*element, modulePath);
        const std::string& name = placed.name;
        std::string cType;
        element->getCType(cType);
        const ElementDef* definition = element->getDefinition();
        const bool valueArray = element->getElemType() == 3 || (definition && definition->arraySize > 1);
        // What the distribution reports about the element stands where the element is defined.
        const std::string_view place = definition ? std::string_view(definition->contextPath) : std::string_view();
        const Entry entry{type, name, element, channel, cType, valueArray, placed.stored, place};
        const std::string& letters = element->getComTypeLetters();
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (letters.find(letter) != std::string::npos) {
                list.addDistribEntry(std::string(1, letter), type, name, element, channel, cType, valueArray,
                                     placed.stored, place);
            }
        }
        addGroups(list, 'B', element->getComTypeB(), entry);
        addGroups(list, 'C', element->getComTypeC(), entry);
    }
}
