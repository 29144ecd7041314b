/*
 * Checks the text functions behind the documentation pages: captions by number and language,
 * control characters turned into markup, escaping of names, numbers at the start of version texts,
 * and the conversion of HTML tables into the plain text of elemente.txt. They are called directly
 * with literal input and need no library run or folder. Most tests are tables of input and
 * expected output, where a failing row names itself by its input or a short description.
 */
#include "pagora/html/DocText.h"

#include "interfaces/PagoraHtml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DocCaptions, CaptionsFollowTheDocumentationLanguageAndUnknownNumbersSayTextMissing) {
    struct Case {
        int n;
        // Language 1 is German and the other values used here, 0, 2 and 3, give English. The text
        // for an unknown number is German in either case.
        int16_t language;
        // Umlauts are single bytes. Some literals are split after one because a hex escape takes
        // in all hex digits that follow: the b and e of bersicht would become part of \xDC.
        std::string_view text;
    } const cases[] = {
        {14, 1, "Erl\xE4uterung"},
        {14, 2, "Description"},
        {14, 0, "Description"},
        {4, 1,
         "HMI-\xDC"
         "bersicht"},
        {4, 3, "HMI-overview"},
        {0, 2, "System informations"},
        {5, 1, "Globale Teile"},
        {6, 2, "State"},
        {11, 1, "und weitere Instanzen"},
        {13, 2, "Structure"},
        {15, 1, "HMI-Navigation"},
        {16, 1,
         "zur\xFC"
         "ck zur Hauptseite"},
        {16, 2, "back to the main page"},
        {17, 2, "Software documentation"},
        {18, 1, "Startseite"},
        {19, 1, "Text fehlt"},
        {19, 2, "Text fehlt"},
        {-1, 2, "Text fehlt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getDokuCaption(c.n, c.language), c.text) << c.n << " in " << c.language;
    }
}

// A backslash with i switches italics on and off, and italics still open at the end are closed. A
// real line end becomes one br even as CR LF, whereas a backslash followed by the letter n gives
// just a space.
TEST(DocCaptions, ControlCharactersOfADescriptionBecomeMarkup) {
    struct Case {
        std::u16string text;
        std::u16string html;
    } const cases[] = {
        {u"a\tb", u"a b"},
        {u"a\\ib\\ic", u"a<i>b</i>c"},
        {u"a\\ib", u"a<i>b</i>"},
        {u"a\r\nb", u"a<br>b"},
        {u"a\\nb\nc", u"a b<br>c"},
        // Markup a project put into its description stays markup.
        {u"<b>x</b> & y", u"<b>x</b> & y"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(html_steuerzeichen2html(c.text), c.html);
    }
}

// Unlike html_steuerzeichen2html, which lets markup pass, this one makes a name harmless to the
// markup around it: & and the angle brackets become entities.
TEST(DocCaptions, NamesPutIntoMarkupAreEscaped) {
    EXPECT_EQ(escapeMarkup(u"A&B <C>"), u"A&amp;B &lt;C&gt;");
}

// Reading stops at the first character that cannot belong to the number, so 4.6.0s ends at its
// second dot and gives 4.6. Leading blanks and a plus sign are accepted, and a text without a
// number gives 0.
TEST(DocCaptions, VersionTextsGiveTheirLeadingNumber) {
    struct Case {
        std::string_view text;
        double value;
    } const cases[] = {{"123", 123}, {"4.6.0s", 4.6}, {" 4.5", 4.5}, {"+7", 7}, {"abc", 0}, {"", 0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
    }
}

// --- elemente.txt ---------------------------------------------------------------------------------

std::string afterHeader(const std::string& text) {
    // This must be an EXPECT: an ASSERT can only be used in a function that returns nothing.
    EXPECT_EQ(text.substr(0, elementTextHeader.size()), elementTextHeader);
    // substr throws when it starts beyond the end, so a text shorter than the header is cut at its
    // own length and compares as empty.
    return text.substr(std::min(text.size(), elementTextHeader.size()));
}

// A table's block is a line break, three asterisks, the heading, then the cells with a tab after
// each and a closing line break. Two cells A and B under Inputs thus give ***InputsA, tab, B, tab.
TEST(ElementTextExport, TablesBecomeTabSeparatedBlocksUnderTheirHeadings) {
    struct Case {
        const char* what;
        // Tags go before labels are looked for. That is why a Wertebereich in bold directly before
        // Standardwert swallows the S as the character after it, and tandardwert: 5 remains.
        std::string html;
        // Dropping is repeated on the joined text: StandardWertebereich:wert: 5 loses its middle,
        // becomes Standardwert: 5, and that label then turns into a tab. With two range labels and
        // three Standardwert labels, the first two of the latter are dropped and only the third
        // leaves a tab.
        std::string text;
    } const cases[] = {
        {"a heading element with an attribute, a table of one row",
         "<h3 class=\"x\">Inputs</h3>\n<table border=2><tr><td>A</td><td>B</td></tr></table>",
         "\r\n***InputsA\tB\t\r\n"},
        {"a prefix without <h3 is the heading, its tags removed", "<h2>Out</h2><table><tr><td>C</td></tr></table>",
         "\r\n***OutC\t\r\n"},
        {"text outside tables is dropped", "<p>nothing</p>\r\nat all", ""},
        {"a table that never ends drops the rest", "<h3>T</h3><table><tr><td>A</td>", ""},
        {"the second table after an unended one is not reached",
         "<table><tr><td>A</td></tr></table><h3>U</h3><table><td>B</td>", "\r\n***A\t\r\n"},
        {"line breaks of a cell become tabs, spanning cells start a line",
         "<table><tr><td rowspan=2>N</td><td>x<br>y</td></tr></table>", "\r\n***\r\nN\tx\ty\t\r\n"},
        {"kind marks get a tab before them", "<table><td>5 (Num.)</td><td>(Sel.)(Zeit)(Dat.)(Text)</td></table>",
         "\r\n***5 \t(Num.)\t\t(Sel.)\t(Zeit)\t(Dat.)\t(Text)\t\r\n"},
        {"range labels go with the character after them",
         "<table><td>Eingangsbereich:x</td><td>Ausgangsbereich:y</td></table>", "\r\n***x\ty\t\r\n"},
        {"vertical tabs enclose what is dropped; one alone stays", "<table><td>a\vhidden\vb\vc</td></table>",
         "\r\n***ab\vc\t\r\n"},
        {"a < without > keeps the rest", "<table><td>a < b</td></table>", "\r\n***a < b\t\r\n"},
        {"Standardwert and its colon become a tab", "<table><td>Standardwert: 5</td></table>", "\r\n***\t 5\t\r\n"},
        {"Wertebereich before Standardwert: both labels go",
         "<table><td>Wertebereich: 0..10 Standardwert: 5</td></table>", "\r\n*** 0..10  5\t\r\n"},
        {"a label last in its table takes the tab after it", "<table><td>x Wertebereich</td></table>", "\r\n***x \r\n"},
        {"a label that dropping another one joins is dropped too",
         "<table><td>StandardWertebereich:wert: 5</td></table>", "\r\n***\t 5\t\r\n"},
        {"a range label whose character after it starts the only Standardwert leaves the rest",
         "<table><td><b>Wertebereich</b>Standardwert: 5</td></table>", "\r\n***tandardwert: 5\t\r\n"},
        {"each range label takes the next Standardwert along",
         "<table><td>Wertebereich:Wertebereich:a Standardwert:b Standardwert:c Standardwert:d</td></table>",
         "\r\n***a b c \td\t\r\n"},
        {"range labels joined by dropping go as one", "<table><td>EingangsEingangsbereich:bereich:x</td></table>",
         "\r\n***x\t\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(afterHeader(tablesToText(c.html)), c.text) << c.what;
    }
}

// An h3 that is never closed counts as no heading element, so the prefix comes back whole. Tags
// are still in it here; tablesToText is what removes them.
TEST(ElementTextExport, TheHeadingIsTheH3ElementsTextElseTheWholePrefix) {
    EXPECT_EQ(extractHeading("x<h3 id=1>Inputs</h3>y"), "Inputs");
    EXPECT_EQ(extractHeading("<h3 no end"), "<h3 no end");
    EXPECT_EQ(extractHeading("<h2>Out</h2>"), "<h2>Out</h2>");
    // 40000 characters are more than a signed 16-bit length can count, and the heading behind them
    // must still be found.
    const std::string longPrefix(40000, 'p');
    EXPECT_EQ(extractHeading(longPrefix + "<h3>H</h3>"), "H");
}

} // namespace
