// What the elements give the communication distribution, which copies values between
// controllers by communication letter and burst group.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"

namespace {

void addGroups(CodeWriter& writer, char letter, uint16_t mask, int16_t type, const std::string& name, Element* element,
               int16_t channel) {
    for (int group = 1; group <= 9; ++group) {
        if ((mask & (1u << (group - 1))) != 0) {
            writer.addDistribEntry(std::string{letter, static_cast<char>('0' + group)}, type, name, element, channel);
        }
    }
}

} // namespace

void Element::collectComDistribution(CodeWriter& writer, const std::string& modulePath) {
    for (Element* element = this; element; element = element->getNext()) {
        const Assign* assign = element->getAssign();
        const int16_t type = assign ? assign->getType() : int16_t{-1};
        const int16_t channel = assign ? assign->getChannel() : int16_t{0};
        const std::string name =
            modulePath == "Root" ? element->getDisplayName() : modulePath + "_" + element->getDisplayName();
        const std::string& letters = element->getComTypeLetters();
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            if (letters.find(letter) != std::string::npos) {
                writer.addDistribEntry(std::string(1, letter), type, name, element, channel);
            }
        }
        addGroups(writer, 'B', element->getComTypeB(), type, name, element, channel);
        addGroups(writer, 'C', element->getComTypeC(), type, name, element, channel);
    }
}
