#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class InstanceElement : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        std::ifstream in(std::string(FIXTURES_DIR) + "/compile-split/modul.xml", std::ios::binary);
        dir.write("modul.xml", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Plant"), 0);
    }
    static Modul* at(const char* path) { return runModel().root->findModulByPath(path); }

    std::unique_ptr<Factory> factory;
};

// Code of Line.Pump that names an element of instance i of the array Line reaches the Pump of
// that instance; below index 1 it stays with its own module.
TEST_F(InstanceElement, TheInstanceIsReachedOnThePathToTheCurrentModule) {
    Modul* line = at("Line");
    Modul* current = at("Line.Pump");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(current, nullptr);
    struct Case {
        const char* element;
        int index;
        Element* expected;
    };
    const Case cases[] = {
        {"Level", 1, at("Line2.Pump")->findOwnElement("Level")},
        {"Level", 0, current->findOwnElement("Level")},
        {"Level", 2, nullptr}, // no third instance
        {"Missing", 1, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findInstanceElement(c.element, line, c.index, current), c.expected) << c.element << c.index;
    }
    ASSERT_NE(cases[0].expected, nullptr);
    EXPECT_NE(cases[0].expected, cases[1].expected);
    // From outside the array the instance's own elements are meant.
    EXPECT_EQ(findInstanceElement("Level", at("Line"), 1, runModel().root.get()), nullptr);
}

} // namespace
