/*
 * Checks the attributes that the elements of a built module tree write to XML. The set-up imports
 * a model file and has the factory build the tree from it, which the test then reaches through the
 * run model. Single elements are written into a document of their own and compared whole; the
 * export of the full tree is then searched for the same attributes.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/elements/Element.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/xmlexport/XmlExportSupport.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using xmlexporttest::body;

// A file that cannot be opened gives an empty string, not an error here.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstancesXml : public RunTest {
protected:
    // The order matters: the files must lie in the run's folder before readFile, and the
    // definitions must be read before CreateSystem builds the tree. A failed ASSERT here makes
    // GoogleTest skip the test body.
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        dir.write("modul.xml", fixture("xml-export/definitions.xml"));
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Title"), 0);
        ASSERT_TRUE(runModel().root);
    }

    // The ELEMENT written for the element of that name in the module.
    static std::string elementOf(Modul& modul, const std::string& name) {
        for (Element* element = modul.getFirstElement(); element; element = element->getNext()) {
            if (element->getName() == name) {
                XmlExport xml;
                // The caller makes the ELEMENT and the element only adds its attributes, so the
                // Name seen in the tree export is absent here.
                element->writeXmlAttrs(&xml, xml.appendElement(xml.root(), "ELEMENT"));
                return body(xml);
            }
        }
        // This text matches no expected XML, so a missing element fails the comparison and shows
        // its name.
        return "no element " + name;
    }

    ImportXml importer;
    std::unique_ptr<Factory> factory;
};

// Each kind adds its own attributes to what every element writes.
TEST_F(InstancesXml, EachKindWritesItsAttributes) {
    Modul& root = *runModel().root;
    Modul* pump = root.getFirstChild();
    ASSERT_NE(pump, nullptr);
    struct Case {
        Modul* modul;
        std::string name;
        std::string expected;
    };
    // The limits are expected with six decimals. Day has nothing of its own to add, so its ELEMENT
    // stays bare.
    const std::vector<Case> cases{
        {&root, "Level",
         "<ELEMENT Alarm1=\"0.000000\" Alarm2=\"10.000000\" Dez=\"1\" Digits=\"5\" High=\"100.000000\" "
         "Low=\"-5.500000\" Unit=\"m\"/>"},
        {&root, "Note", "<ELEMENT MaxChar=\"20\"/>"},
        {pump, "Start", "<ELEMENT Type=\"1\"/>"},
        {pump, "Day", "<ELEMENT/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elementOf(*c.modul, c.name), c.expected) << c.name;
    }

    // The module tree carries them in its ELEMENTs.
    XmlExport xml;
    ModelXmlExport(xml).fillInstances();
    const std::string tree = body(xml);
    // Each search text spans neighbouring attributes and so relies on their name order: Name falls
    // between MaxChar and Type.
    EXPECT_NE(tree.find("Dez=\"1\" Digits=\"5\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("MaxChar=\"20\" Name=\"Note\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("Name=\"Start\" Type=\"1\""), std::string::npos) << tree;
}

} // namespace
