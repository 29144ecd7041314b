/*
 * Checks what a binary element writes as HTML documentation and as XML export. For the HTML, a
 * test builds an element from a shape, lets it write, and reads the text gathered in the fixture's
 * table; that text grows with each write, so loops clear it before every case. The language, the
 * table option and the level in the system settings shape the output and must be set before the
 * element writes. The XML test instead hands the element a document with its root node and reads
 * the finished tree back through the DOM.
 */
#include "tests/lumeno/elements/EBinTest.h"

#include "lumeno/export/DocOutput.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/support/RecordingHtmlTable.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

class BinaryDocumentation : public BinaryElementTest {
protected:
    BinaryDocumentation() {
        // The expected tables belong to these two settings. They hold Ein and Läuft where the pump
        // shape has AN and LAUF, so the texts are replaced on their way into the table and a
        // comparison with the raw shape would fail.
        systemSettings().setDokuLanguage(1);
        systemSettings().docTableOption = 1;
    }

    RecordingHtmlTable html;
};

// A pump switch as the documentation of a digital input shows it.
BinShape pumpInput(int16_t assignType) {
    BinShape shape;
    shape.selections = {u"Aus", u"AN"};
    // The gaps are deliberate: the first selection has no description and the second no define,
    // and each empty text must appear in its cell as a dash.
    shape.descriptions = {u"", u"LAUF"};
    shape.defines = {"OFF", ""};
    shape.name = "P1";
    shape.desc = u"Pumpe";
    shape.assignType = assignType;
    shape.assignString = "3.4";
    return shape;
}

// The two rows that follow the head of a pumpInput element, the same for each kind that is
// compared with them. Every blank, tab and line break counts, because the tests compare the text
// exactly.
std::u16string selectionRows() {
    return u"<tr>\v<td>0</td> \v\n<td>Aus</td> \n<td>-</td><td>OFF</td></tr> \n"
           u"<tr>\v<td>1</td> \v\n<td>Ein</td> \n<td>L\u00E4uft</td><td>-</td></tr> \n";
}

} // namespace

TEST_F(BinaryDocumentation, DigitalInputsListTheirSelectionsAndTheHardware) {
    for (const int16_t type : {int16_t{6}, int16_t{7}}) {
        html.text.clear();
        makeBin(pumpInput(type)).writeHtmlDoc("Anlage.M1");
        // The name cell must span all rows of the element: its own row, one for each of the two
        // selections and the hardware row make rowspan=4.
        EXPECT_EQ(html.text, u"<tr> \n<td width=\"50%\" rowspan=4>"
                             u"<b>Pumpe</b> \t <br> <font color=\"red\">P1</font>, Loc: Anlage.M1</td> \n"
                             u"<td colspan=4>\n-</td>\t\t</tr> \n" +
                                 selectionRows() +
                                 u"<tr><td colspan=4>Hardware: <font color=\"green\">3.4</font></tr>\n")
            << type;
    }
    // Option 0 drops the hardware row, so the span falls from 4 to 3. The 35 characters compared
    // below end just behind the opening bold tag, far enough to include the span.
    systemSettings().docTableOption = 0;
    html.text.clear();
    makeBin(pumpInput(6)).writeHtmlDoc("L");
    EXPECT_EQ(html.text.substr(0, 35), u"<tr> \n<td width=\"50%\" rowspan=3><b>");
    EXPECT_EQ(html.text.find(u"Hardware"), std::u16string::npos);
}

TEST_F(BinaryDocumentation, OtherElementsShowTheirStandardValue) {
    struct Case {
        BinShape shape;
        std::u16string format;
        std::u16string head;
        std::u16string stdLine;
    };
    BinShape mode = pumpInput(1);
    mode.info = u"Betriebsart";
    BinShape bits = bitsShape(8);
    bits.name = "F";
    bits.desc = u"Flags";
    // Here the standard value takes a row of its own. Two selections give 1 + 1 + 2 = 4 rows,
    // eight bits give 1 + 1 + 8 = 10. The value is printed as the reader knows it: selection 1 as
    // its text, 12 as 0000-1100, and NOVALUE as undef.
    const Case cases[] = {
        {mode, u"SV=1", u"rowspan=4><b>Pumpe</b> (Sel.) <br> <font color=\"red\">P1</font>, Loc: L</td> \n",
         u"Standardwert: <font color=\"blue\">Ein</font> \n</td></tr> \n"},
        {mode, u"SV=NOVALUE", u"rowspan=4><b>Pumpe</b> (Sel.) <br> <font color=\"red\">P1</font>, Loc: L</td> \n",
         u"Standardwert: <font color=\"blue\">undef.</font> \n</td></tr> \n"},
        {bits, u"SV=12", u"rowspan=10><b>Flags</b> (Sel.) <br> <font color=\"red\">F</font>, Loc: L</td> \n",
         u"Standardwert: <font color=\"blue\">0000-1100</font> \n</td></tr> \n"},
    };
    for (const Case& c : cases) {
        html.text.clear();
        BinShape shape = c.shape;
        shape.format = c.format;
        EBin& e = makeBin(shape);
        // Construction alone leaves the standard value at 0; this call takes it from the SV entry,
        // so it has to come before the writing.
        e.setStdVal();
        e.writeHtmlDoc("L");
        const std::u16string info = shape.info.empty() ? u"-" : shape.info;
        const std::u16string start = u"<tr> \n<td width=\"50%\" " + c.head + u"<td colspan=4>\n" + info +
                                     u"</td></tr> \n<tr><td colspan=4>\n" + c.stdLine;
        EXPECT_EQ(html.text.substr(0, start.size()), start);
        // A shape that lists plain selections leaves numSel at 0, while bitsShape sets a negative
        // count. For the bits only the first row is compared, for the selections everything up to
        // the end of the text.
        if (shape.numSel == 0) {
            EXPECT_EQ(html.text.substr(start.size()), selectionRows());
        } else {
            const std::u16string firstBit = u"<tr>\v<td>0</td> \v\n<td>B0</td> \n<td>-</td><td>D0</td></tr> \n";
            EXPECT_EQ(html.text.substr(start.size(), firstBit.size()), firstBit);
        }
    }
}

TEST_F(BinaryDocumentation, TheShortFormNamesTheElementPlainlyAndLabelsASelectionAsValue) {
    struct Case {
        BinShape shape;
        std::u16string format;
        std::u16string stdLine;
    };
    // Kind 6 gets the label Wert, whereas kind 25 and the bit set keep Standardwert. 0b1010 on
    // four bits prints as 1010, with no dash because there is just one group.
    const Case cases[] = {
        {pumpInput(6), u"SV=1", u"Wert: <font color=\"blue\">Ein</font> \n</td></tr> \n"},
        {pumpInput(25), u"SV=NOVALUE", u"Standardwert: <font color=\"blue\">undef.</font> \n</td></tr> \n"},
        {bitsShape(4), u"SV=0b1010", u"Standardwert: <font color=\"blue\">1010</font> \n</td></tr> \n"},
    };
    for (const Case& c : cases) {
        html.text.clear();
        BinShape shape = c.shape;
        // DL=5 would keep the element out of the long form at level 0; the short form must write
        // it all the same.
        shape.format = c.format + u",DL=5";
        shape.name = "K";
        EBin& e = makeBin(shape);
        e.setStdVal();
        // The short form has no level of its own.
        e.writeHtmlDocShort("Ort");
        // The search starts at the closing bracket of the label, so a label must be present but
        // its wording is left open. The name K follows without the red font tag of the long form.
        EXPECT_NE(
            html.text.find(u") <br> K, Loc: Ort</td> \n<td colspan=4>\n-</td></tr> \n<tr><td colspan=4>\n" + c.stdLine),
            std::u16string::npos)
            << platform::utf16ToWindows1252(c.format);
    }
}

TEST_F(BinaryDocumentation, TheDocumentationLevelKeepsElementsOut) {
    struct Case {
        std::u16string format;
        int16_t level;
        bool written;
    };
    // An element is written when the level is at least its DL number: DL=1 is left out at level 0
    // and written at level 1, DL=3 is left out at level 2. Without the entry it appears even at
    // level 0.
    const Case cases[] = {
        {u"", 0, true}, {u"DL=0", 0, true}, {u"DL=1", 0, false}, {u"DL=1", 1, true}, {u"DL=3", 2, false}};
    for (const Case& c : cases) {
        html.text.clear();
        systemSettings().docLevel = c.level;
        BinShape shape = pumpInput(1);
        shape.format = c.format;
        EBin& e = makeBin(shape);
        EXPECT_EQ(e.isDocumented(), c.written) << platform::utf16ToWindows1252(c.format);
        // The writer has to follow the same rule as isDocumented by itself, without the caller
        // asking first; an element that is left out adds no character at all.
        e.writeHtmlDoc("L");
        EXPECT_EQ(html.text.empty(), !c.written) << platform::utf16ToWindows1252(c.format);
    }
}

TEST_F(BinaryDocumentation, NameCellsMarkInheritedElementsAndBracketLongLabels) {
    struct Case {
        int16_t inherited;
        const char* label;
        std::u16string cell;
    };
    // Labels of one or two characters are replaced by a tab, the four-character ones appear in
    // brackets. An inherited element gets the mark » directly before its name, inside the bold
    // tag.
    const Case cases[] = {
        {0, " ", u"<b>D</b> \t <br> body</td> \n"},
        {0, "ab", u"<b>D</b> \t <br> body</td> \n"},
        {0, "Num.", u"<b>D</b> (Num.) <br> body</td> \n"},
        {1, "Sel.", u"<b>\u00BBD</b> (Sel.) <br> body</td> \n"},
    };
    for (const Case& c : cases) {
        html.text.clear();
        BinShape shape;
        shape.inheritedFromBase = c.inherited;
        makeBin(shape).writeNameCell(u"D", c.label, u"body");
        EXPECT_EQ(html.text, c.cell) << c.label;
    }
}

TEST_F(BinaryDocumentation, ModelTextsAreMadeSafeForHtml) {
    struct Case {
        std::u16string text;
        std::u16string html;
    };
    // A written \i switches italics on and off, and an italic part still open at the end is
    // closed, so the tags stay balanced. A real CR LF pair gives one break, not two. A written \n
    // becomes a blank, while a real line feed becomes a br tag.
    const Case cases[] = {
        {u"a\tb", u"a b"},
        {u"a\\ib\\ic", u"a<i>b</i>c"},
        {u"a\\ib", u"a<i>b</i>"},
        {u"a\r\nb", u"a<br>b"},
        {u"x\\n\ny", u"x <br>y"},
        {u"<b>&\"", u"&lt;b&gt;&amp;&quot;"},
        {u"\u0141\u00E4", u"\u0141\u00E4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHtmlText(c.text), c.html) << platform::utf16ToWindows1252(c.text);
    }
    // escapeHtml replaces the markup characters alone and keeps a written \n, unlike toHtmlText.
    EXPECT_EQ(escapeHtml(u"a\\n<x>"), u"a\\n&lt;x&gt;");

    // The same rules must hold when a whole element is written: name, description, define and
    // location each carry a character that would otherwise be read as markup.
    BinShape shape = pumpInput(1);
    shape.name = "N<1>";
    shape.desc = u"Druck > 5 \\ibar\\i";
    shape.defines = {"A&B", ""};
    makeBin(shape).writeHtmlDoc("M<2>");
    EXPECT_NE(html.text.find(u"<b>Druck &gt; 5 <i>bar</i></b> (Sel.) <br> <font color=\"red\">N&lt;1&gt;</font>, "
                             u"Loc: M&lt;2&gt;</td>"),
              std::u16string::npos);
    EXPECT_NE(html.text.find(u"<td>A&amp;B</td>"), std::u16string::npos);
}

namespace {

// A document of the XML export whose root stands for the element.
class XmlDocument {
public:
    XmlDocument() {
        // Xerces must be initialised before the DOM registry is used. The calls are counted, so
        // two of these documents may live at once as long as each construction is matched by its
        // Terminate.
        xc::XMLPlatformUtils::Initialize();
        document_ =
            xc::DOMImplementationRegistry::getDOMImplementation(u"Core")->createDocument(nullptr, u"ELEM", nullptr);
    }
    ~XmlDocument() {
        // The document has to be released while the library is still running, hence before
        // Terminate.
        document_->release();
        xc::XMLPlatformUtils::Terminate();
    }
    // A copy would release the same document a second time and unbalance the Terminate calls.
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    xc::DOMDocument* document() const { return document_; }
    xc::DOMElement* root() const { return document_->getDocumentElement(); }

private:
    xc::DOMDocument* document_ = nullptr;
};

// Copies the text into an own string. For an attribute that does not exist Xerces returns an empty
// text, so the test also counts the attributes to notice a missing or an extra one.
std::u16string attribute(const xc::DOMElement* node, const char16_t* name) {
    return node->getAttribute(name);
}

} // namespace

TEST_F(BinaryDocumentation, XmlAttributesCarryEveryEntryWithItsWholeTexts) {
    XmlDocument xml;
    XmlExport exporter(xml.document());
    BinShape shape;
    // Ł, ź and the two omega signs have no place in Windows-1252; they come through whole only if
    // the export stays in UTF-16.
    shape.selections = {u"\u0141\u00F3d\u017A", u"Ventil \u03A9"};
    shape.descriptions = {u"Stadt", u"Widerstand \u2126"};
    shape.defines = {"LODZ", "OHM"};
    EBin& e = makeBin(shape);
    e.writeXmlAttrs(&exporter, xml.root());
    EXPECT_EQ(attribute(xml.root(), u"NumSel"), u"2");
    const xc::DOMNodeList* entries = xml.root()->getElementsByTagName(u"EB_ENTRY");
    // Stops here on a wrong count, because item() returns null beyond the end and the loop below
    // would dereference it.
    ASSERT_EQ(entries->getLength(), 2U);
    struct Entry {
        std::u16string desc;
        std::u16string define;
        std::u16string selection;
    };
    const Entry expected[] = {{u"Stadt", u"LODZ", u"\u0141\u00F3d\u017A"},
                              {u"Widerstand \u2126", u"OHM", u"Ventil \u03A9"}};
    for (XMLSize_t n = 0; n < 2; ++n) {
        const auto* entry = static_cast<const xc::DOMElement*>(entries->item(n));
        EXPECT_EQ(attribute(entry, u"DescTxt"), expected[n].desc);
        EXPECT_EQ(attribute(entry, u"Define"), expected[n].define);
        EXPECT_EQ(attribute(entry, u"SelTxt"), expected[n].selection);
        EXPECT_EQ(entry->getAttributes()->getLength(), 3U);
    }

    XmlDocument bitsXml;
    XmlExport bitsExporter(bitsXml.document());
    // A bit set exports nothing but its count, written as a negative number, and no entry nodes
    // for its bits.
    makeBin(bitsShape(8)).writeXmlAttrs(&bitsExporter, bitsXml.root());
    EXPECT_EQ(attribute(bitsXml.root(), u"NumSel"), u"-8");
    EXPECT_EQ(bitsXml.root()->getAttributes()->getLength(), 1U);
    EXPECT_FALSE(bitsXml.root()->hasChildNodes());
}
