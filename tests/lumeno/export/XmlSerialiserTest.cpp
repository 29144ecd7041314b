/*
 * Builds small trees with XmlExport, serialises them as Latin-1 and compares exact bytes, so that
 * layout, escaping and the splitting of CDATA are pinned character by character. Most tests stay
 * in memory and call serialiseXml. The last two go through writeFile, which answers 0 or -1, and
 * one of them hands the bytes to XmlParser to show that the values survive the round trip.
 */
#include "lumeno/export/XmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/import/XmlDocument.h"
#include "support/PlugInRunTest.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace xc = XERCES_CPP_NAMESPACE;

using XmlSerialiser = RunTest;

// Keeps only the bytes. A test that also needs droppedControls calls serialiseXml itself.
std::string latin1(const XmlExport& xml) {
    return serialiseXml(*xml.document(), XmlEncoding::Latin1).bytes;
}

std::string readBytes(const std::filesystem::path& path) {
    // Text mode would turn CR LF into a line feed on Windows and hide a wrong line end from the
    // checks.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(XmlSerialiser, OneLinePerElementAttributesByNameEmptyOnesLeftOut) {
    XmlExport xml;
    ASSERT_TRUE(xml.ready());
    xc::DOMElement* instances = xml.appendElement(xml.root(), "MODULINSTANCES");
    xc::DOMElement* modul = xml.appendElement(instances, "MODUL");
    // Set out of order, one of them empty: the file shows the names' order, upper case first.
    XmlExport::setAttribute(modul, "Name", "b");
    XmlExport::setAttribute(modul, "ID", "Root");
    XmlExport::setAttribute(modul, "Desc", "");
    XmlExport::setAttribute(modul, "AssignString", "a");
    XmlExport::setAttribute(modul, "xpos", "1");
    xml.appendElement(modul, "ELEMENT");
    // Text nodes are never written.
    modul->appendChild(xml.document()->createTextNode(u"lost"));
    // Without attributes and children this one collapses to <MODUL/>, while the first needs a
    // closing tag because of its ELEMENT.
    xml.appendElement(instances, "MODUL");
    // Each line break stands before its tag, not after it. The declaration brings its own CR LF,
    // hence the blank line below it, and nothing follows </SDL>.
    EXPECT_EQ(latin1(xml), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                           "\r\n<SDL>"
                           "\r\n\t<MODULINSTANCES>"
                           "\r\n\t\t<MODUL AssignString=\"a\" ID=\"Root\" Name=\"b\" xpos=\"1\">"
                           "\r\n\t\t\t<ELEMENT/>"
                           "\r\n\t\t</MODUL>"
                           "\r\n\t\t<MODUL/>"
                           "\r\n\t</MODULINSTANCES>"
                           "\r\n</SDL>");
}

TEST_F(XmlSerialiser, ValuesAreEscapedAndEveryCharacterReachesTheReader) {
    struct Case {
        // Up to U+00FF a character is one byte. Beyond that it becomes a decimal reference: U+20AC
        // is 8364, a surrogate pair gives the single reference 128512, and a lone surrogate gives
        // 65533, the replacement character.
        std::u16string value;
        // CR, LF and tab stand as references because a parser turns raw ones in an attribute into
        // spaces.
        std::string written;
        // XML 1.0 has no way to hold U+0001 or U+001F, not even as a reference, so they are left
        // out and counted.
        std::size_t dropped;
    } cases[] = {
        {u"a\"b&c<d>e'f%", "a&quot;b&amp;c&lt;d&gt;e'f%", 0},
        {u"line\r\nbreak\there", "line&#13;&#10;break&#9;here", 0},
        {u"Z\u00E4hler \u00FF", "Z\xE4hler \xFF", 0},
        {u"\u20AC 5", "&#8364; 5", 0},
        {u"\U0001F600", "&#128512;", 0},
        {u"x\xD800y", "x&#65533;y", 0},
        {u"a\x01\x1F" u"b", "ab", 2},
    };
    for (const Case& c : cases) {
        XmlExport xml;
        XmlExport::setAttribute(xml.root(), "V", c.value);
        const SerialisedXml text = serialiseXml(*xml.document(), XmlEncoding::Latin1);
        EXPECT_NE(text.bytes.find("<SDL V=\"" + c.written + "\"/>"), std::string::npos) << text.bytes;
        EXPECT_EQ(text.droppedControls, c.dropped) << c.written;
    }
    // Nothing but dropped controls is an empty value, left out.
    XmlExport xml;
    XmlExport::setAttribute(xml.root(), "V", u"\x02");
    EXPECT_NE(latin1(xml).find("\r\n<SDL/>"), std::string::npos);
}

TEST_F(XmlSerialiser, CDataIsExactAndNeverEndsEarly) {
    struct Case {
        // "]]>" in the content would end the section, so it is cut after "]]" and the ">" opens
        // the next section.
        std::u16string content;
        // References are not recognised inside CDATA. U+0100 therefore closes the section, stands
        // as &#256; between two sections, and a new one opens for the rest.
        std::string written;
    } cases[] = {
        {u"if (a[b[i]]>0) {\r\n}", "<![CDATA[if (a[b[i]]]]><![CDATA[>0) {\r\n}]]>"},
        {u"<&'\"", "<![CDATA[<&'\"]]>"},
        {u"x\u0100y", "<![CDATA[x]]>&#256;<![CDATA[y]]>"},
        {u"a\x07" u"b", "<![CDATA[ab]]>"},
    };
    for (const Case& c : cases) {
        XmlExport xml;
        xml.appendCData(xml.root(), c.content);
        EXPECT_NE(latin1(xml).find("<SDL>" + c.written + "\r\n</SDL>"), std::string::npos) << latin1(xml);
    }
}

// Written whole in binary: CR LF once, no final line break, and a parser reads every value back.
TEST_F(XmlSerialiser, TheFileReadsBackToTheSameValues) {
    XmlExport xml;
    xc::DOMElement* element = xml.appendElement(xml.root(), "ELEMENT");
    // Mixes markup characters, a section end, a line break and a character outside Latin-1, so
    // each way of escaping has to be undone by the parser.
    const std::u16string value = u"\"<&'> ]]> \u20AC \u00E4 \r\n%";
    XmlExport::setAttribute(element, "Desc", value);
    const std::u16string code = u"a[b[1]]>0;\r\n\u0141";
    xml.appendCData(element, code);
    const std::filesystem::path file = dir.path() / "out.xml";
    ASSERT_EQ(xml.writeFile(file), 0);
    const std::string bytes = readBytes(file);
    // A stream opened in text mode on Windows would add a second CR to each CR LF.
    EXPECT_EQ(bytes.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "</SDL>");

    XmlParser parser;
    const XmlParser::Result parsed = parser.parse(bytes, file.string());
    ASSERT_FALSE(parsed.fatalError) << parsed.fatalError->message;
    const XmlNode read = parsed.root.childByName("ELEMENT");
    ASSERT_TRUE(read);
    EXPECT_EQ(read.attribute("Desc"), value);
    // The sections that a character reference split read back as one text.
    std::u16string content;
    for (const XmlNode& child : read.children()) {
        content += child.text();
    }
    // A reader takes each line end of the text as a line feed.
    EXPECT_EQ(content.substr(0, content.find(u'\t')), u"a[b[1]]>0;\n\u0141\n");
}

TEST_F(XmlSerialiser, AFileThatCannotBeWrittenLeavesNothingAndIsLogged) {
    XmlExport xml;
    // The directory "missing" is not created here, so the file cannot be opened, and writeFile
    // must not create the directory either.
    const std::filesystem::path file = dir.path() / "missing" / "instances.xml";
    EXPECT_EQ(xml.writeFile(file), -1);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
    EXPECT_NE(readBytes(FDgetLogFilePath()).find("XML-Export: konnte File " + file.string() + "nicht "),
              std::string::npos);
}

} // namespace
