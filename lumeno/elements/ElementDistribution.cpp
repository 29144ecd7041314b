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
};

void addGroups(DistribList& list, char letter, uint16_t mask, const Entry& entry) {
    for (int group = 1; group <= 9; ++group) {
        if ((mask & (1u << (group - 1))) != 0) {
            list.addDistribEntry(std::string{letter, static_cast<char>('0' + group)}, entry.type, entry.name,
                                 entry.element, entry.channel, entry.cType, entry.valueArray);
        }
    }
}

} // namespace

void Element::collectComDistribution(DistribList& list, const std::string& modulePath) {
    for (Element* element = this; element; element = element->getNext()) {
        const Assign* assign = element->getAssign();
        const int16_t type = assign ? assign->getType() : int16_t{-1};
        const int16_t channel = assign ? assign->getChannel() : int16_t{0};
        const std::string name =
            modulePath == "Root" ? element->getDisplayName() : modulePath + "_" + element->getDisplayName();
        std::string cType;
        element->getCType(cType);
        const ElementDef* definition = element->getDefinition();
        const bool valueArray = element->getElemType() == 3 || (definition && definition->arraySize > 1);
        const Entry entry{type, name, element, channel, cType, valueArray};
        const std::string& letters = element->getComTypeLetters();
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (letters.find(letter) != std::string::npos) {
                list.addDistribEntry(std::string(1, letter), type, name, element, channel, cType, valueArray);
            }
        }
        addGroups(list, 'B', element->getComTypeB(), entry);
        addGroups(list, 'C', element->getComTypeC(), entry);
    }
}
