/*
 * Checks the XML text that parameterXmlText builds from a header and a list of values, then the
 * file that writeParameterXml stores. The text is compared literally, so indentation, line ends
 * and attribute order are part of the contract. A round trip through readParamFile shows that
 * paths, values and kinds survive, and the last case covers a path that cannot be written.
 */
#include "lumeno/export/ParamXmlExport.h"

#include "lumeno/import/ParamFileReader.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ParamXmlExport = RunTest;

// The order is length, device id, version, which differs from the order in which the attributes
// are written.
const parHeader header{"100", "7", "3"};

TEST_F(ParamXmlExport, OneLinePerElementIndentedByLevelAttributesByName) {
    // The kind picks the tag, and the unknown kind 99 falls back to ELEMENT.
    const std::vector<parValue> values{{"Root.setpoint", u"125", parValue::parameterKind},
                                       {"Root.Pump.Level", u"-5", parValue::processKind},
                                       {"clock", u"1", parValue::systemKind},
                                       {"Root.other", u"2", 99}};
    // Each line break comes before its element, so the text ends at </SDL> without a final
    // newline.
    EXPECT_EQ(parameterXmlText(header, values), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                                "\r\n<SDL>"
                                                "\r\n\t<PAR_HEADER GERAET_ID=\"7\" PARAM_LEN=\"100\" PARAM_VER=\"3\"/>"
                                                "\r\n\t<PARAMETERS>"
                                                "\r\n\t\t<ELEMENT Name=\"Root.setpoint\" Wert=\"125\"/>"
                                                "\r\n\t\t<PROC_ELEM Name=\"Root.Pump.Level\" Wert=\"-5\"/>"
                                                "\r\n\t\t<SYS_ELEM Name=\"clock\" Wert=\"1\"/>"
                                                "\r\n\t\t<ELEMENT Name=\"Root.other\" Wert=\"2\"/>"
                                                "\r\n\t</PARAMETERS>"
                                                "\r\n</SDL>");
    // Empty header fields drop their attributes, and an empty list closes PARAMETERS in its own
    // tag.
    EXPECT_EQ(parameterXmlText(parHeader{"", "7", ""}, {}),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<SDL>\r\n\t<PAR_HEADER GERAET_ID=\"7\"/>"
              "\r\n\t<PARAMETERS/>\r\n</SDL>");
}

TEST_F(ParamXmlExport, AttributeValuesAreEscapedAndUtf8) {
    // Names are single-byte Windows-1252 text: E4 becomes C3 A4, and 80, the euro sign, becomes E2
    // 82 AC. Line breaks need character references because an XML parser turns literal ones in
    // attributes into spaces. The apostrophe can stay, as double quotes delimit the attribute.
    struct Case {
        std::string name;
        std::string written;
    } cases[] = {
        {"a\"b&c<d>e'f%", "a&quot;b&amp;c&lt;d&gt;e'f%"},
        {"line\r\nbreak", "line&#13;&#10;break"},
        {"Z\xE4hler \x80", "Z\xC3\xA4hler \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        const std::string text = parameterXmlText(header, {{c.name, u"1", parValue::parameterKind}});
        EXPECT_NE(text.find("<ELEMENT Name=\"" + c.written + "\" Wert=\"1\"/>"), std::string::npos) << text;
    }
    // An empty value is left out.
    EXPECT_NE(parameterXmlText(header, {{"x", u"", parValue::parameterKind}}).find("<ELEMENT Name=\"x\"/>"),
              std::string::npos);
}

// Each entry comes back with its kind: a process value stays one.
TEST_F(ParamXmlExport, TheParameterReaderTakesTheFileBack) {
    // Kind 99 would not fit here: it is written as ELEMENT, just like parameterKind, so its number
    // is lost.
    const std::vector<parValue> values{{"Root.setpoint", u"125", parValue::parameterKind},
                                       {"clock", u"20260101", parValue::systemKind},
                                       {"Root.Pump.Level", u"-5", parValue::processKind},
                                       {"Z\xE4hler & \"Co\"", u"-7", parValue::parameterKind}};
    const std::filesystem::path file = dir.path() / "params.xml";
    ASSERT_TRUE(writeParameterXml(file, header, values));
    parHeader readHeader;
    std::vector<parValue> read;
    ASSERT_EQ(readParamFile(file, readHeader, read), ParamFileResult::Read);
    EXPECT_EQ(readHeader.paramLength + "/" + readHeader.deviceId + "/" + readHeader.paramVersion, "100/7/3");
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read[i].path, values[i].path) << i;
        EXPECT_EQ(read[i].value, values[i].value) << i;
        EXPECT_EQ(read[i].kind, values[i].kind) << i;
    }
}

TEST_F(ParamXmlExport, AFileThatCannotBeWrittenIsLogged) {
    // The folder does not exist, so the write fails and reports false.
    EXPECT_FALSE(writeParameterXml(dir.path() / "missing" / "params.xml", header, {}));
}

} // namespace
