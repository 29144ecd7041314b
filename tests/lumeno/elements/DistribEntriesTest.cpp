#include "lumeno/codegen/CodeWriter.h"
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

    std::vector<std::string> entries(const CodeWriter& writer) const {
        std::vector<std::string> texts;
        for (const CodeWriter::DistribEntry& entry : writer.distribEntries()) {
            texts.push_back(entry.group + ":" + entry.name + ":" + std::to_string(entry.assignType));
        }
        return texts;
    }
};

// Letters in alphabetical order, then the B groups, then the C groups; the name carries the module
// path except at Root; the chain after the element follows.
TEST_F(DistribEntries, LettersThenGroupsForTheWholeChain) {
    Element& first = element("P1", "ca", 5, 0);
    element("P2", "", 0, 0x202);
    CodeWriter atRoot;
    first.collectComDistribution(atRoot, "Root");
    EXPECT_EQ(entries(atRoot), (std::vector<std::string>{"a:P1:1", "c:P1:1", "B1:P1:1", "B3:P1:1", "C2:P2:1"}));
    CodeWriter below;
    first.getNext()->collectComDistribution(below, "Pump1");
    EXPECT_EQ(entries(below), (std::vector<std::string>{"C2:Pump1_P2:1"}));
    EXPECT_EQ(below.distribEntries().front().element, first.getNext());
}

// An element without letters or groups gives nothing.
TEST_F(DistribEntries, NoLettersNoEntries) {
    Element& plain = element("Quiet", "", 0, 0);
    CodeWriter writer;
    plain.collectComDistribution(writer, "Root");
    EXPECT_TRUE(writer.distribEntries().empty());
}

} // namespace
