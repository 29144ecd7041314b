#include "lumeno/codegen/DistribNode.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/model/Modul.h"
#include "tests/lumeno/elements/ElementTestBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DistribEntries : public ElementTestBase {
protected:
    // An element of its own definition at the end of the module's chain.
    Element& element(const std::string& name, const std::string& letters, uint16_t b, uint16_t c) {
        ElementDef& def = newDefinition(name, "");
        def.comTypeLetters = letters;
        def.comTypeB = b;
        def.comTypeC = c;
        return *modul.appendElement(std::make_unique<Element>(&def, std::make_unique<APar>("", nullptr)));
    }

    Modul modul{"Root", nullptr};

    // "<group>:<name>:<kind>" of every member, the groups in the order they were made.
    std::vector<std::string> entries(const DistribList& list) const {
        std::vector<const DistribNode*> groups;
        for (const DistribNode* group = list.first(); group; group = group->next()) {
            groups.insert(groups.begin(), group);
        }
        std::vector<std::string> texts;
        for (const DistribNode* group : groups) {
            for (const DistribNode::Member& member : group->members()) {
                texts.push_back(group->comType() + ":" + member.name + ":" + std::to_string(group->kind()));
            }
        }
        return texts;
    }
};

// Letters in alphabetical order, then the B groups, then the C groups; the name carries the module
// path except at Root; the chain after the element follows.
TEST_F(DistribEntries, LettersThenGroupsForTheWholeChain) {
    Element& first = element("P1", "ca", 5, 0);
    element("P2", "", 0, 0x202);
    DistribList atRoot;
    first.collectComDistribution(atRoot, "Root");
    EXPECT_EQ(entries(atRoot), (std::vector<std::string>{"a:P1:1", "c:P1:1", "B1:P1:1", "B3:P1:1", "C2:P2:1"}));
    DistribList below;
    first.getNext()->collectComDistribution(below, "Pump1");
    EXPECT_EQ(entries(below), (std::vector<std::string>{"C2:Pump1_P2:1"}));
}

// An element without letters or groups gives nothing.
TEST_F(DistribEntries, NoLettersNoEntries) {
    Element& plain = element("Quiet", "", 0, 0);
    DistribList list;
    plain.collectComDistribution(list, "Root");
    EXPECT_EQ(list.first(), nullptr);
}

} // namespace
