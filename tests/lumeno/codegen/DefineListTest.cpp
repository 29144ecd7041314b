#include "lumeno/codegen/Define.h"

#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DefineListTest : public RunTest {};

// The define a walk from the front of the list finds first: the answer the index must give.
const Define* firstFromFront(std::string_view name) {
    for (const Define& define : defineList()) {
        if (define.name == name) {
            return &define;
        }
    }
    return nullptr;
}

// Many defines whose names repeat: the list keeps them newest first, a repeated name is renamed
// as a single define's is, and every lookup finds what a walk from the front finds.
TEST_F(DefineListTest, FiveThousandDefinesKeepTheirOrderAndTheNewestOfEachNameIsFound) {
    constexpr int count = 5000;
    constexpr int names = 1700;
    for (int i = 0; i < count; ++i) {
        addDefine(Define(" N" + std::to_string(i % names) + " ", std::to_string(i), "", false));
    }
    ASSERT_EQ(defineList().size(), static_cast<std::size_t>(count));
    int i = count;
    for (const Define& define : defineList()) {
        --i;
        const std::string name = "N" + std::to_string(i % names);
        EXPECT_EQ(define.name, i < names ? name : name + "_err") << i;
        EXPECT_EQ(define.data, std::to_string(i)) << i;
    }
    for (int n = 0; n < names; ++n) {
        for (const std::string& name : {"N" + std::to_string(n), "N" + std::to_string(n) + "_err"}) {
            const Define* found = Define::find(name);
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found, firstFromFront(name)) << name;
        }
        EXPECT_EQ(Define::getValue("N" + std::to_string(n)), n);
    }
    EXPECT_EQ(Define::find("N" + std::to_string(names)), nullptr);
    EXPECT_EQ(Define::find(""), nullptr);
}

// A cleared list finds nothing, and a name added again after it is no repeat.
TEST_F(DefineListTest, AClearedListForgetsItsNames) {
    addDefine(Define("A", "1", "", false));
    addDefine(Define("B", "2", "", false));
    runDefineList().clear();
    EXPECT_TRUE(defineList().empty());
    EXPECT_EQ(Define::find("A"), nullptr);
    addDefine(Define("A", "3", "", false));
    ASSERT_EQ(defineList().size(), 1u);
    EXPECT_EQ(defineList().front().name, "A");
    EXPECT_EQ(Define::getValue("A"), 3);
    EXPECT_EQ(Define::find("B"), nullptr);
}

// Changing the data of a found define is seen by the next lookup.
TEST_F(DefineListTest, TheDataOfAFoundDefineMayChange) {
    addDefine(Define("LIMIT", "4", "", false));
    Define* found = runDefineList().find("LIMIT");
    ASSERT_NE(found, nullptr);
    found->data = "9";
    EXPECT_EQ(Define::getValue("LIMIT"), 9);
    EXPECT_EQ(Define::find("LIMIT"), found);
}

} // namespace
