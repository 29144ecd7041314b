#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/export/ParamXmlExport.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save dialog that answers what the test chose, and counts how often it was asked.
struct ChoosingHost : TestHost {
    std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest&) override {
        ++asked;
        return choice;
    }
    std::optional<std::filesystem::path> choice;
    int asked = 0;
};

class ParameterXmlFile : public RunTest {
protected:
    void SetUp() override { setRuntimeMessageBox(&box); }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    RecordingMessageBox box;
    ChoosingHost host;
    const parHeader header{"4", "4711", "3"};
};

// Text values keep every character: the file is valid UTF-8, pairs as one four-byte character, and
// the import reads the same texts back.
TEST_F(ParameterXmlFile, TextValuesRoundTripWhole) {
    const std::vector<parValue> values{{"Root.name", u"\U0001F600 \u0141\u00F3d\u017A \u20AC", parValue::parameterKind},
                                       {"Root.half", u"a\xD83D" u"b", parValue::parameterKind},
                                       {"Root.code", u"\"<&'>", parValue::processKind}};
    host.choice = dir.path() / "set.xml";
    piExportParXml(header, values);
    const std::string bytes = readBytes(dir.path() / "set.xml");
    EXPECT_NE(bytes.find("Wert=\"\xF0\x9F\x98\x80 \xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC\""), std::string::npos)
        << bytes;
    // Half a pair is no character: the replacement character stands for it.
    EXPECT_NE(bytes.find("Wert=\"a\xEF\xBF\xBD" "b\""), std::string::npos) << bytes;

    parHeader readHeader;
    std::vector<parValue> read;
    ASSERT_EQ(piImportParXml((dir.path() / "set.xml").string().c_str(), readHeader, read), 1);
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[0].value, values[0].value);
    EXPECT_EQ(read[1].value, u"a\uFFFD" u"b");
    EXPECT_EQ(read[2].value, values[2].value);
    EXPECT_EQ(read[2].kind, parValue::processKind);
}

// The file goes exactly where the operator chose, a name beyond Latin-1 included.
TEST_F(ParameterXmlFile, TheChosenPathIsKept) {
    host.choice = dir.path() / "\xC5\x81\xC3\xB3" "d\xC5\xBA.xml";
    piExportParXml(header, {{"Root.setpoint", u"125", parValue::parameterKind}});
    EXPECT_TRUE(std::filesystem::exists(*host.choice));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_TRUE(entry.path() == *host.choice || entry.path().extension() != ".xml") << entry.path();
    }
    // The next dialog starts in the folder the operator saved into, not in the one offered first.
    EXPECT_EQ(piGetProjectIniString("General", "PATH", "none"), dir.path().string());
}

// The dialog opens where PATH points and proposes PARFILE's name; a folder that is none here
// leaves the project folder. Every file can be listed besides the parameter files.
TEST_F(ParameterXmlFile, TheDialogStartsInThePathSettingWithTheLastFileName) {
    std::filesystem::create_directories(dir.path() / "Sets" / "old");
    struct Case {
        std::string path;
        std::string parFile;
        std::filesystem::path folder;
        std::filesystem::path fileName;
    };
    const Case cases[] = {
        {"C:\\", "C:\\parameter.xml", dir.path(), "parameter.xml"},
        {(dir.path() / "Sets").string(), (dir.path() / "Sets" / "saved.xml").string(), dir.path() / "Sets",
         "saved.xml"},
        {"sets\\old", "..\\old\\Satz 1.xml", dir.path() / "Sets" / "old", "Satz 1.xml"},
        {"/no/such/folder", "", dir.path(), ""},
        {"", "plain.xml", dir.path(), "plain.xml"},
    };
    for (const Case& c : cases) {
        const SaveFileRequest request = parameterFileRequest(u"Speichern", c.path, c.parFile, dir.path());
        EXPECT_EQ(request.title, u"Speichern");
        EXPECT_EQ(request.folder, c.folder) << c.path;
        EXPECT_EQ(request.fileName, c.fileName) << c.parFile;
        EXPECT_EQ(request.defaultExtension, "");
        ASSERT_EQ(request.filters.size(), 2U);
        EXPECT_EQ(request.filters[0].name, u"Parameter (*.xml)");
        EXPECT_EQ(request.filters[0].pattern, "*.xml");
        EXPECT_EQ(request.filters[1].name, u"All (*.*)");
        EXPECT_EQ(request.filters[1].pattern, "*");
    }
}

TEST_F(ParameterXmlFile, AnEmptySetWritesNothingAndIsLogged) {
    host.choice = dir.path() / "empty.xml";
    piExportParXml(header, {});
    EXPECT_EQ(host.asked, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.xml"));
    EXPECT_EQ(piGetProjectIniString("General", "PARFILE", "none"), "none");
    EXPECT_NE(readBytes(FDgetLogFilePath()).find("XML-Export: keine Parameter"), std::string::npos);
}

TEST_F(ParameterXmlFile, AFailedWriteIsToldAndChangesNoSetting) {
    host.choice = dir.path() / "missing" / "set.xml";
    piExportParXml(header, {{"Root.setpoint", u"125", parValue::parameterKind}});
    EXPECT_EQ(box.shown.size(), 1U);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    EXPECT_EQ(piGetProjectIniString("General", "PARFILE", "none"), "none");
    EXPECT_EQ(piGetProjectIniString("General", "PATH", "none"), "none");
    EXPECT_NE(readBytes(FDgetLogFilePath()).find("XML-Export: konnte File "), std::string::npos);
}

} // namespace
