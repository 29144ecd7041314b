/*
 * Appends elements to modules and checks that the chain keeps their order, that each sampled
 * element is found by name, by dotted path and by a search of the tree, and that appending null
 * changes nothing.
 */
#include "lumeno/model/Modul.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Element> element(const std::string& name) {
    return std::make_unique<Element>(name, 2, nullptr);
}

std::vector<std::string> chainNames(const Modul& modul) {
    std::vector<std::string> names;
    for (const Element* e = modul.getFirstElement(); e; e = e->getNext()) {
        names.push_back(e->getName());
    }
    return names;
}

} // namespace

TEST(ModulElements, ManyAppendsKeepTheirOrderAndStayFindable) {
    // If each append walked the chain to its end, this count would cost about 200 million steps.
    constexpr int count = 20000;
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
        const std::string name = "e" + std::to_string(i);
        auto made = element(name);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        const Element* handedOver = made.get();
        EXPECT_EQ(pump->appendElement(std::move(made)), handedOver);
        expected.push_back(name);
    }

    EXPECT_EQ(chainNames(*pump), expected);
    for (const int i : {0, 1, count / 2, count - 1}) {
        const std::string name = "e" + std::to_string(i);
        const Element* found = pump->findOwnElement(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->getName(), name);
        EXPECT_EQ(root.findElementRef("Pump." + name), found) << name;
        EXPECT_EQ(root.findElementInTree(name), found) << name;
    }
    // Names run from "e0" to "e19999", so "e20000" is the first one that must not be found.
    EXPECT_EQ(pump->findOwnElement("e" + std::to_string(count)), nullptr);
    EXPECT_EQ(root.getFirstElement(), nullptr);
}

TEST(ModulElements, AppendingNothingLeavesTheChainAsItWas) {
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {{{}, {"b"}}, {{"a"}, {"a", "b"}}};
    for (const Case& c : cases) {
        Modul modul("Root", nullptr);
        for (const std::string& name : c.before) {
            modul.appendElement(element(name));
        }
        // A null append must leave the end of the chain intact: with "a" present, the next append
        // still has to give "a", "b".
        EXPECT_EQ(modul.appendElement(nullptr), nullptr);
        modul.appendElement(element("b"));
        EXPECT_EQ(chainNames(modul), c.after);
    }
}
