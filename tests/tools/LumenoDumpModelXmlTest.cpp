// lumeno-dump --compile writes instances.xml of the module tree into its output folder when the
// project's controller settings switch the XML export on (GX=1). The file is what an XML reader
// takes: well-formed, valid against the schema of its vocabulary, each text as the model holds it.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string schema = std::string(FIXTURES_DIR) + "/xml-export/instances.xsd";

// The sample with the XML export switched on and the pump's description holding what a writer of
// XML must escape and a character beyond Latin-1.
void copySampleWithXmlExport(const TempFolder& project) {
    copySample(project);
    std::string model = project.read("modul.xml");
    const std::string settings = "EH=1\"";
    model.replace(model.find(settings), settings.size(), "EH=1, GX=1\"");
    const std::string desc = "Desc=\"F\xC3\xB6rderpumpe\"";
    model.replace(model.find(desc), desc.size(), "Desc=\"F&quot;&lt;&amp;'%&#x20AC; ]]&gt;x\"");
    project.write("modul.xml", model);
}

std::filesystem::path model(const TempFolder& project) {
    return project / "modul.xml";
}

TEST(InstancesXml, TheCompilationWritesTheModuleTreeThatValidates) {
    TempFolder project;
    TempFolder out;
    copySampleWithXmlExport(project);
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::filesystem::path file = out / "instances.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    const Outcome lint = runTool("/usr/bin/xmllint", {"--noout", "--schema", schema, file.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;

    const std::string bytes = out.read("instances.xml");
    EXPECT_EQ(bytes.find("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n\r\n<SDL>\r\n\t<MODULINSTANCES>"), 0U);
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "</SDL>");
    // Every text reads back as the model holds it.
    EXPECT_EQ(xpathValue(file, "string(//MODUL[@ID='Pump']/@Desc)"), "F\"<&'%\xE2\x82\xAC ]]>x");
    EXPECT_NE(bytes.find("Desc=\"F&quot;&lt;&amp;'%&#8364; ]]&gt;x\""), std::string::npos);
    // Sub-modules before surfaces before elements, in every module.
    EXPECT_EQ(xpathValue(file, "count(//MODUL/*[self::MODUL][preceding-sibling::*[not(self::MODUL)]])"), "0");
    EXPECT_EQ(xpathValue(file, "count(//MODUL/*[not(self::ELEMENT)][preceding-sibling::ELEMENT])"), "0");
    // An output keeps its ComType in CF and the written assign string beside it; an element with
    // an index names it in hexadecimal.
    EXPECT_EQ(xpathValue(file, "string(//ELEMENT[@Name='Run']/@CF)"), "1");
    EXPECT_EQ(xpathValue(file, "string(//ELEMENT[@Name='Run']/@AssignString)"), "DO_RUN");
    EXPECT_EQ(xpathValue(file, "string(//ELEMENT[@Name='Mode']/@ElIdx)"), "1");
    EXPECT_EQ(xpathValue(file, "count((//ELEMENT[@Name='Run'])[1]/EB_ENTRY)"), "3");
    // Numeric, text and time elements carry the attributes of their kind.
    EXPECT_EQ(xpathValue(file, "count(//ELEMENT[@Dez][@Digits][@Low][@High][@Alarm1][@Alarm2]) > 0"), "true");
    EXPECT_EQ(xpathValue(file, "count(//ELEMENT[@MaxChar]) > 0"), "true");
    EXPECT_EQ(xpathValue(file, "count(//ELEMENT[@Type]) > 0"), "true");
    // The display's menu keeps every item it holds, in its order: the caption between the two
    // fields does not end it.
    EXPECT_EQ(xpathValue(file, "count(//MENU)"), "1");
    std::string items;
    for (int i = 1; i <= 7; ++i) {
        items += xpathValue(file, "name((//MENU)[1]/*[" + std::to_string(i) + "])") + " ";
    }
    EXPECT_EQ(items, "EDIT TEXT IF EDIT AMENU ENDIF  ");
    EXPECT_EQ(xpathValue(file, "string((//MENU)[1]/TEXT/@Text)"), "Betrieb");
    EXPECT_EQ(xpathValue(file, "string((//MENU)[1]/AMENU/@Titel)"), "Weiter");
}

TEST(InstancesXml, NothingIsWrittenWhileTheExportIsOff) {
    TempFolder project;
    TempFolder out;
    copySample(project);
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out / "instances.xml"));
}

// A file that cannot be put in place fails the compilation with an error naming it, and leaves no
// part of the document behind.
TEST(InstancesXml, AFileThatCannotBeWrittenIsAnExportError) {
    TempFolder project;
    TempFolder out;
    copySampleWithXmlExport(project);
    std::filesystem::create_directory(out / "instances.xml");
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    EXPECT_NE(run.exitCode, 0);
    std::string said = run.out + run.err;
    for (const std::string& line : run.toolLines) {
        said += line;
    }
    EXPECT_NE(said.find("couldn't open \"" + (out / "instances.xml").string() + "\""), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(out / "instances.xml"));
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        EXPECT_EQ(entry.path().filename().string().find("instances.xml."), std::string::npos) << entry.path();
    }
}

} // namespace

namespace {

// lumeno-dump --model-xml writes the definitions of the model in the model file's vocabulary.
TEST(DefinitionsXml, TheSamplesDefinitionsReadBack) {
    TempFolder project;
    TempFolder out;
    copySample(project);
    const std::filesystem::path file = out / "model.xml";
    const Outcome run = runDump(project.path(), {"--model-xml", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Outcome lint = runTool("/usr/bin/xmllint", {"--noout", file.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    // The sections in the order of a model file.
    EXPECT_EQ(xpathValue(file, "count(/SDL/*)"), "6");
    EXPECT_EQ(xpathValue(file,
                         "concat(name(/SDL/*[1]), ' ', name(/SDL/*[2]), ' ', name(/SDL/*[3]), ' ', name(/SDL/*[4]), "
                         "' ', name(/SDL/*[5]), ' ', name(/SDL/*[6]))"),
              "SYSTEMDEF TEXTDEF DEVICEDEF PICTDEF VISUALDEF MODULDEF");
    EXPECT_EQ(xpathValue(file, "string(/SDL/SYSTEMDEF/DOCTITLE/@TITLE)"),
              xpathValue(model(project), "string(//DOCTITLE/@TITLE)"));
    EXPECT_EQ(xpathValue(file, "count(/SDL/VISUALDEF/VISBINICON)"),
              xpathValue(model(project), "count(//VISUALDEF/VISBINICON)"));
    // As many pictures and module definitions as the model file holds, besides the two pictures
    // that the state machines and activity charts are placed with.
    const std::filesystem::path model = project / "modul.xml";
    EXPECT_EQ(xpathValue(file, "count(/SDL/PICTDEF/PICT[not(starts-with(@ID, '___intern'))])"),
              xpathValue(model, "count(//PICTDEF/PICT)"));
    EXPECT_EQ(xpathValue(file, "count(/SDL/MODULDEF/MODUL)"), xpathValue(model, "count(//MODULDEF/MODUL)"));
    // The model's templates in their order, then those that the run makes for state machines and
    // energy sums.
    const std::string templates = xpathValue(model, "count(//DEVICEDEF/*[@ID])");
    EXPECT_EQ(xpathValue(file, "string(/SDL/DEVICEDEF/*[1]/@ID)"),
              xpathValue(model, "string((//DEVICEDEF/*[@ID])[1]/@ID)"));
    EXPECT_EQ(xpathValue(file, "string(/SDL/DEVICEDEF/*[" + templates + "]/@ID)"),
              xpathValue(model, "string((//DEVICEDEF/*[@ID])[last()]/@ID)"));
    // Selection templates list their entries; numbers carry two decimals.
    EXPECT_EQ(xpathValue(file, "count(//DEVICEDEF/EBIN[@NumSel > 0][count(EB_ENTRY) != @NumSel])"), "0");
    EXPECT_EQ(xpathValue(file, "count(//DEVICEDEF/ENUM[not(contains(@Low, '.'))])"), "0");
    // A module definition: sub-modules, element definitions, surfaces, then its function groups,
    // whose code comes before their functions.
    EXPECT_EQ(xpathValue(file, "count(//MODULDEF/MODUL/*[self::SUBMODUL][preceding-sibling::*[not(self::SUBMODUL)]])"),
              "0");
    EXPECT_EQ(xpathValue(file, "count(//MODULDEF/MODUL/*[not(self::FUNCTION)][preceding-sibling::FUNCTION])"), "0");
    EXPECT_NE(xpathValue(file, "count(//FUNCTION/PROC)"), "0");
    // Each function's code starts on a line of its own.
    const std::string bytes = out.read("model.xml");
    for (std::size_t at = bytes.find("<PROC "); at != std::string::npos; at = bytes.find("<PROC ", at + 1)) {
        const std::size_t code = bytes.find('>', at) + 1;
        EXPECT_EQ(bytes.substr(code, 10), "<![CDATA[\r") << bytes.substr(at, 200);
    }
    // The code as the model file gives it, without the marks of where the import read it.
    EXPECT_EQ(bytes.find("@@@"), std::string::npos);
    EXPECT_NE(bytes.find("<![CDATA[#define PUMP_MAX_STARTS 10\r\n// +E-N+D-O+F-D+E-F+I-N+E-\r\n"), std::string::npos);

    const Outcome unwritten = runDump(project.path(), {"--model-xml", (out / "missing" / "model.xml").string()});
    EXPECT_EQ(unwritten.exitCode, 1);
    EXPECT_NE(unwritten.err.find("model.xml"), std::string::npos);
}

} // namespace
