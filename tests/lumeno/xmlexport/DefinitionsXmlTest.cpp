#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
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

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole document as the file holds it.
std::string fileText(const XmlExport& xml) {
    return serialiseXml(*xml.document(), XmlEncoding::Latin1).bytes;
}

// The run reads the model of one definition of each kind.
class DefinitionsXml : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
        setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
        createLanguageObjects();
    }

    void import() {
        dir.write("modul.xml", fixture("xml-export/definitions.xml"));
        importer = std::make_unique<ImportXml>();
        ASSERT_EQ(importer->readFile("modul.xml"), 0);
    }

    std::unique_ptr<ImportXml> importer;
    XmlExport xml;
    ModelXmlExport writer{xml};
};

// Sub-module entries, element definitions, the template surface, then the function group with its
// code before its functions; each function's code as the model file gave it.
TEST_F(DefinitionsXml, AModuleDefinitionWritesItsPartsInOrder) {
    import();
    writer.addModulDefs(xml.root());
    const std::string text = body(xml);
    EXPECT_EQ(text.find("<MODULDEF>|<MODUL ID=\"System\" Info=\"Plant\">"
                        "|<SUBMODUL ID=\"Pump\" Name=\"Pump\"/>|<SUBMODUL ID=\"Pump\" Info=\"Reserve\" Name=\"Spare\"/>"
                        "|<ELEMENT AssignType=\"PAR\" ID=\"TLevel\" Name=\"Level\"/>"
                        "|<ELEMENT AssignType=\"PAR\" ID=\"TMode\" Name=\"Mode\"/>"
                        "|<ELEMENT AssignType=\"PAR\" ID=\"TText\" Name=\"Note\"/>"
                        "|<SURFACE_VIS Nr=\"0\"/>|<FUNCTION LANG=\"C\"><![CDATA["),
              0U)
        << text;

    const std::string file = fileText(xml);
    // The group's code with its declarations in front of their mark, then the functions; no origin
    // marks of the import.
    EXPECT_EQ(file.find("@@@"), std::string::npos) << file;
    EXPECT_NE(file.find("<FUNCTION LANG=\"C\"><![CDATA[#define RUNS_MAX 3\r\n// +E-N+D-O+F-D+E-F+I-N+E-\r\n"
                        "static short runs;\r\n]]>\r\n\t\t\t\t<PROC "),
              std::string::npos)
        << file;
    // A code that begins with its line break keeps it; the other gets one.
    EXPECT_NE(file.find("NAME=\"Start\" RET=\"void\" TYP=\"PERM\"><![CDATA[\r\n{ runs++; }]]>\r\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("NAME=\"Stop\" RET=\"void\" TYP=\"PERM\"><![CDATA[\r\n{ runs = 0; }]]>\r\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("<PROC ARGS=\"(void)\" NAME=\"Start\""), std::string::npos) << file;
}

TEST_F(DefinitionsXml, TemplatesWriteTwoDecimalsAndTheirEntries) {
    import();
    writer.addDeviceDefs(xml.root());
    EXPECT_EQ(body(xml), "<DEVICEDEF>"
                         "|<ENUM Alarm1=\"0.00 100.00\" Alarm2=\"10.00 90.00\" Default=\"0.00\" Dez=\"1\" Digits=\"5\" "
                         "High=\"100.00\" ID=\"TLevel\" Low=\"-5.50\" Unit=\"m\"/>"
                         "|<EBIN ID=\"TMode\" NumSel=\"3\">"
                         "|<EB_ENTRY Define=\"OFF\" DescTxt=\"steht\" SelTxt=\"Aus\"/>"
                         "|<EB_ENTRY Define=\"MANUAL\" DescTxt=\"von Hand\" SelTxt=\"Hand\"/>"
                         "|<EB_ENTRY Define=\"AUTO\" DescTxt=\"folgt\" SelTxt=\"Auto\"/>"
                         "|</EBIN>"
                         "|<EBIN ID=\"TFaults\" NumSel=\"-4\"/>"
                         "|<ESTR ID=\"TText\" MaxChar=\"20\"/>"
                         "|<ETIM ID=\"TTime\" Type=\"1\"/>"
                         "|<EDAT ID=\"TDate\"/>"
                         "|</DEVICEDEF>");
}

// Only picture lists are written; a picture the model names but does not define leaves its
// attribute empty, and a list whose first picture is missing is written empty.
TEST_F(DefinitionsXml, DisplayDefinitionsWritePictureListsOnly) {
    writer.addVisualDefs(xml.root());
    EXPECT_EQ(body(xml), "<VISUALDEF/>") << "the built-in definitions are bars and texts";

    import();
    XmlExport model;
    ModelXmlExport(model).addVisualDefs(model.root());
    EXPECT_EQ(body(model), "<VISUALDEF>"
                           "|<VISBINICON BKImg=\"Red\" DelImg=\"Green\" ID=\"Lamp\" ImgList=\"Red Green\" count=\"2\"/>"
                           "|<VISBINICON ID=\"Broken\" count=\"2\"/>"
                           "|</VISUALDEF>");
}

TEST_F(DefinitionsXml, SystemDefinitionHoldsTheProjectsSettings) {
    writer.addSystemDef(xml.root());
    EXPECT_EQ(body(xml), "<SYSTEMDEF>|<DOCTITLE/>|<SETTINGS ES=\"1\" PR=\"0\" WK=\"0\" XA=\"0\" ZX=\"5\"/>|<VERSION/>"
                         "|<NAMEROOT/>|</SYSTEMDEF>")
        << "no embedded display, no define";

    import();
    XmlExport model;
    ModelXmlExport(model).addSystemDef(model.root());
    const std::string text = body(model);
    EXPECT_EQ(text.find("<SYSTEMDEF>|<DOCTITLE TITLE=\"Plant &quot;A&quot; &lt;1&gt;\"/>"), 0U) << text;
    // Newest define first.
    EXPECT_NE(text.find("|<DEFINE Data=\"7\" Name=\"SECOND\"/>|<DEFINE Data=\"1\" Name=\"FIRST\"/>|"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("|<SETTINGS ES=\"0\" PR=\"-3\" WK=\"2\" XA=\"70000\" ZX=\"7\"/>|<VERSION VERSION=\"2.5\"/>"
                        "|<EMB_HMI BH=\"2\" CX=\"6\" CY=\"8\" NX=\"40\" NY=\"16\" SX=\"240\" SY=\"128\"/>|<NAMEROOT/>"
                        "|</SYSTEMDEF>"),
              std::string::npos)
        << text;
}

// The text records name their languages first, so that the model reads them back as they were.
TEST_F(DefinitionsXml, TheTextTableReadsBack) {
    import();
    writer.addTextDef(xml.root());
    const std::string file = fileText(xml);
    const std::string records =
        "ID: GR, UK;\r\nHELLO: 0, \"Hallo\", \"Hello\";\r\nONLY: 0, \"Nur & <mehr>\", \" \";\r\n";
    EXPECT_NE(file.find("<TEXTDEF><![CDATA[" + records + "]]>\r\n\t</TEXTDEF>"), std::string::npos) << file;

    LanguageTexts again;
    ASSERT_EQ(again.importTextDefinitions(platform::windows1252ToUtf16(records) + u"}", "Again", ""), 0);
    for (const auto& [language, key, expected] :
         {std::tuple{int16_t{1}, u"HELLO", u"Hallo"}, std::tuple{int16_t{2}, u"HELLO", u"Hello"},
          std::tuple{int16_t{1}, u"ONLY", u"Nur & <mehr>"}}) {
        again.setLanguage(language);
        std::u16string text = key;
        again.translate(text);
        EXPECT_EQ(text, expected) << language;
    }
}

} // namespace
