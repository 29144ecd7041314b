#include "lumeno/codegen/Define.h"

#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Whether a line for the modelling tool holds the text.
bool saidSomewhere(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// A blank name adds nothing; a repeated name is kept beside the first as "_err"; the display
// switches go into the option header, or with 0 (or no number) are renamed so that they stay off.
TEST_F(DefineListTest, BadNamesAndTheDisplaySwitchesAreTakenCareOf) {
    addDefine(Define("   ", "1", "here", false));
    EXPECT_TRUE(defineList().empty());
    EXPECT_TRUE(saidSomewhere(lineSink->toolLines, "Define: Name is empty"));

    addDefine(Define("MAXLEN", "4", "", false));
    addDefine(Define("MAXLEN", "9", "", false));
    EXPECT_TRUE(reported(105, "MAXLEN"));
    EXPECT_EQ(defineList().front().name, "MAXLEN_err");
    EXPECT_EQ(Define::getValue("MAXLEN"), 4);

    struct Case {
        const char* name;
        const char* data;
        const char* kept;
        bool optionHeader;
    };
    const Case cases[] = {
        {"DISP_GRA", "1", "DISP_GRA", true}, {"DISP_TXT", "0", "DISP_TXT0", false},
        {"DISP_GRA", "abc", "DISP_GRA0", false}, {"DISP_TXT", "", "DISP_TXT0", false},
        {"DISP_TXT", "2", "DISP_TXT", true},
    };
    for (const Case& c : cases) {
        runDefineList().clear();
        addDefine(Define(c.name, c.data, "", false));
        ASSERT_EQ(defineList().size(), 1u) << c.name << "=" << c.data;
        EXPECT_EQ(defineList().front().name, c.kept) << c.data;
        EXPECT_EQ(defineList().front().optionHeader, c.optionHeader) << c.name << "=" << c.data;
    }
}

// setValue changes only a define that is there; the two adding rules keep an existing define's
// flags or the define itself.
TEST_F(DefineListTest, ValuesAreReplacedOnlyWhereTheNameIsThere) {
    EXPECT_EQ(Define::setValue("NONE", "1"), static_cast<int32_t>(0x80000001u));
    EXPECT_TRUE(defineList().empty());
    addDefine(Define("LIMIT", "4", "", true));
    EXPECT_EQ(Define::setValue("LIMIT", "7"), 0);
    EXPECT_EQ(Define::getValue("LIMIT"), 7);

    addOrReplaceDefine("LIMIT", "8", false, true);
    EXPECT_EQ(Define::find("LIMIT")->data, "8");
    EXPECT_TRUE(Define::find("LIMIT")->optionHeader);
    EXPECT_FALSE(Define::find("LIMIT")->guarded);
    addDefineIfMissing("LIMIT", "9");
    EXPECT_EQ(Define::find("LIMIT")->data, "8");
    addDefineIfMissing("OTHER", "3", true, true);
    EXPECT_TRUE(Define::find("OTHER")->optionHeader);
    EXPECT_TRUE(Define::find("OTHER")->guarded);
    EXPECT_EQ(defineList().size(), 2u);
}

} // namespace
