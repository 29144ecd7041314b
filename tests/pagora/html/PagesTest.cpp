// The pages that the export fills: where each text goes, the start and navigation pages, module and
// display pages, and the state-machine tables.

#include "pagora/html/HtmlRun.h"

#include <functional>
#include <vector>

namespace {

using PageRouting = HtmlRun;
using StartPages = HtmlRun;
using ModulePages = HtmlRun;
using SmTables = HtmlRun;

// --- Routing ----------------------------------------------------------------------------------------

TEST_F(PageRouting, TextsGoToTheOpenPageAndAreCollectedOnlyOutsideModulePages) {
    html_ExportHtml(1);
    // The export itself already collects text, so the checks compare with what stood there before
    // the first write instead of with a fixed text.
    const std::u16string head = writer().dokuText();
    html_write(u"");
    EXPECT_EQ(writer().dokuText(), head) << "an empty text appends nothing";
    // Both calls append to the same collection in call order, yet part ways in the files: the
    // html_write text ends up in doku.htm, the html_writeass row does not.
    html_write(u"<p>doku</p>");
    html_writeass(u"<tr>row</tr>");
    html_writeass(u"");
    EXPECT_EQ(writer().dokuText(), head + u"<p>doku</p><tr>row</tr>");

    // While Tab_W.htm is open, html_writeass also fills that page. Its file is compared whole
    // below, so it must hold this one row and nothing of the rows written before it was opened.
    html_openass("Tab_W.htm");
    html_writeass(u"<tr>in table</tr>");
    html_closeass();
    std::u16string target = u"Tab_W.htm";
    std::u16string text = u"<h2>W</h2> ";
    // One call makes two entries from the same target and text: a list item in doku.htm and a link
    // with a line break in print.htm. The strings are passed by pointer, so the next line checks
    // that the target comes back unchanged.
    html_AssToInhalt(&target, &text);
    EXPECT_EQ(target, u"Tab_W.htm");

    ASSERT_EQ(html_openModul("Modul_M.htm", u"M", u"", u""), 0);
    // Taken with the module page already open; the three writes and the nested element page that
    // follow must leave the collection as it is here.
    const std::u16string collected = writer().dokuText();
    html_write(u"<p>in module</p>");
    html_writeass(u"<tr>module row</tr>");
    html_writepage(u"<p>page text</p>");
    html_openass("Tab_X.htm");
    html_closeass();
    EXPECT_EQ(writer().dokuText(), collected);
    html_closeModul();
    // A call writes the collection out without emptying it, so two calls put it into elemtab.htm
    // twice.
    html_writepar();
    html_writepar();
    // The pages are read after html_delete because it finishes them, for instance by ending the
    // open contents list. The result 0 means that no failure was counted; the test with refused
    // page names gets 4.
    EXPECT_EQ(html_delete(), 0);

    const std::string doku = textOf(doc() / "doku.htm");
    EXPECT_NE(doku.find("<p>doku</p>"), std::string::npos);
    EXPECT_EQ(doku.find("<tr>row</tr>"), std::string::npos) << "element rows go to the element-table page";
    EXPECT_EQ(doku.find("in module"), std::string::npos);
    // The contents entry stands in a list of its own, ended with the page.
    EXPECT_NE(doku.find("<p>doku</p><ul>\n<li><a href=\"Tab_W.htm\"><h2>W</h2> </a></li>\n</ul>\n</font>"),
              std::string::npos)
        << doku;
    EXPECT_EQ(textOf(doc() / "print.htm"), "<a href=\"Tab_W.htm\"><h2>W</h2> </a><br>\n");
    EXPECT_EQ(textOf(doc() / "Tab_W.htm"), headLines("") + "<tr>in table</tr>" + backLink + closingText);

    // Module pages lie in doc2, the main and element pages in doc.
    const std::string module = textOf(doc2() / "Modul_M.htm");
    for (const char* piece : {"<p>in module</p>", "<tr>module row</tr>", "<p>page text</p>"}) {
        EXPECT_NE(module.find(piece), std::string::npos) << piece;
    }
    // The element-table page opened inside the module page wrote its head and end into it.
    EXPECT_NE(module.find(headLines("") + backLink + closingText), std::string::npos) << module;
    EXPECT_EQ(textOf(doc() / "Tab_X.htm"), "");
    EXPECT_NE(textOf(doc() / "ctrmenu.htm").find("<p>page text</p>"), std::string::npos);

    // html_writepar wrote the collection twice into elemtab.htm.
    const std::string elemtab = textOf(doc() / "elemtab.htm");
    // The second search starts one character after the first hit, so it has to find another copy.
    const std::size_t first = elemtab.find("<p>doku</p><tr>row</tr>");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(elemtab.find("<p>doku</p><tr>row</tr>", first + 1), std::string::npos);
}

// The first entry after a text opens a list, further entries join it, and the next non-empty
// html_write ends it before its own text. So A and B share one list, the heading Two closes it,
// and the entry after that opens a second list, which html_delete closes.
TEST_F(PageRouting, ContentsEntriesStandInAListThatTheNextTextOfTheMainPageEnds) {
    html_ExportHtml(1);
    std::u16string first = u"Tab_A.htm";
    std::u16string second = u"Tab_B.htm";
    std::u16string text = u"T";
    html_write(u"<h2>One</h2>");
    html_AssToInhalt(&first, &text);
    html_AssToInhalt(&second, &text);
    // The empty text must leave no trace: the expected page has a single list end between the
    // entry for Tab_B.htm and the heading Two.
    html_write(u"");
    html_write(u"<h2>Two</h2>");
    // A target that was entered before is entered again; duplicates are not filtered out.
    html_AssToInhalt(&first, &text);
    EXPECT_EQ(html_delete(), 0);
    const std::string doku = textOf(doc() / "doku.htm");
    EXPECT_NE(doku.find("<h2>One</h2><ul>\n<li><a href=\"Tab_A.htm\">T</a></li>\n<li><a href=\"Tab_B.htm\">T</a></li>\n"
                        "</ul>\n<h2>Two</h2><ul>\n<li><a href=\"Tab_A.htm\">T</a></li>\n</ul>\n</font>"),
              std::string::npos)
        << doku;
}

TEST_F(PageRouting, ASelectionRowsVerticalTabsLeaveTheNumberOutOfTheElementTextAndArePageLineEnds) {
    html_ExportHtml(1);
    html_openass("Tab_W.htm");
    // Each vertical tab becomes a line end on the page, so the pair around the cell with 7 gives
    // one line end before it and, with the newline already there, two after it. For elemente.txt
    // the pair encloses what to leave out: the 7 is missing while Aus stays.
    html_writeass(u"<h4>W</h4><table>\n<tr>\v<td>7</td> \v\n<td>Aus</td></tr>\n</table>");
    html_closeass();
    // Needed for the second page of the loop: rows written to Tab_W.htm are collected too, and
    // this call brings them into elemtab.htm.
    html_writepar();
    EXPECT_EQ(html_delete(), 0);
    for (const char* page : {"Tab_W.htm", "elemtab.htm"}) {
        const std::string text = textOf(doc() / page);
        EXPECT_EQ(text.find('\v'), std::string::npos) << page;
        EXPECT_NE(text.find("<tr>\n<td>7</td> \n\n<td>Aus</td></tr>"), std::string::npos) << page << text;
    }
    const std::string elements = bytesOf(doc() / "elemente.txt");
    EXPECT_NE(elements.find("Aus\t"), std::string::npos) << elements;
    // This searches the whole file, so a 7 from any other text would fail the check as well; keep
    // that digit out of the rest of the sample.
    EXPECT_EQ(elements.find('7'), std::string::npos) << elements;
}

TEST_F(PageRouting, TheOverviewAndTheOtherCollectingPagesTakeTheirTexts) {
    html_ExportHtml(1);
    // The list variant wraps its link in a list item, the other one writes the bare link.
    html_writeoverviewlistlink(u"a.htm", u"A");
    html_writeoverviewlink(u"b.htm", u"B");
    // Together the two calls end the current list and start a new one, so the text after them
    // stands in a second list.
    html_overviewdown();
    html_overviewup();
    html_writeoverview(u"<p>wide</p>");
    html_writeMaskoverview(u"<p>mask</p>");
    html_writeallgData(u"<p>general</p>");
    // A null text is accepted and adds nothing: allgemein.htm ends right after the one general
    // text.
    html_writeallgData(nullptr);
    writeVisMenuAll(u"<p>menu</p>");
    // The collection begins with a heading and a list start that the export put there. The last
    // list stays open in it; its end is added when overview.htm is written, so the file check
    // below appends it.
    const std::u16string overview = u"<h2> Embedded HMI Struktur</h2> \r\n<ul>\r\n<li><a href=\"a.htm\">A</a></li>\n"
                                    u"<a href=\"b.htm\">B</a>\n</ul>\r\n<ul>\r\n<p>wide</p>";
    EXPECT_EQ(writer().overviewText(), overview);
    html_writepar();
    EXPECT_EQ(html_delete(), 0);
    EXPECT_NE(textOf(doc() / "overview.htm").find(platform::utf16ToUtf8(overview) + "</ul>\r\n"), std::string::npos);
    EXPECT_NE(textOf(doc() / "ctrmenu.htm").find(platform::utf16ToUtf8(overview)), std::string::npos);
    EXPECT_EQ(textOf(doc() / "masks.htm"), headLines("") + "<p>mask</p>" + closingText);
    // In contrast to masks.htm and vismenu.htm, this page is left without the closing text.
    EXPECT_EQ(textOf(doc2() / "allgemein.htm"), headLines("") + "<p>general</p>");
    EXPECT_EQ(textOf(doc() / "vismenu.htm"), headLines("") + "<p>menu</p>" + closingText);
}

// --- Start and navigation pages ----------------------------------------------------------------------

// The start page's head in the documentation language.
std::string startHead(int16_t language) {
    // Language 1 gives the German title, other values the English one. Nothing stands before the
    // dash, although the test below sets a main title.
    return std::string("\r\n<html> <head> <title>\r\n - ") +
           (language == 1 ? "Softwaredokumentation" : "Software documentation") +
           "</title> <link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> </head>";
}

TEST_F(StartPages, TheStartLinesShowTitleVersionsAndTheDateInTheDocumentationLanguage) {
    struct Case {
        int16_t language;
        // Null means that AddVersion is not called at all, whereas an empty string is passed on
        // and leaves the version at its default of 1.00.
        const char* version;
        const char* compiler;
        // Worked values: 123 has no decimal point and is read as hundredths, 1.23; 1.2 is taken as
        // it is, 1.20; 4.6.0s is read up to its second point, 4.600. The project version is
        // printed with two decimals, the compiler version with three.
        std::string lines;
    } const cases[] = {
        {1, "123", "4.5",
         "<h4>Titel: Anlage</h4>\n<h4>Projekt Version: 1.23 </h4>\n<h4>Vorlane Compiler Version: 4.500</h4>\n"
         "<h4>generiert: 3. Mai 2024<br> \n</h4>\n"},
        {2, nullptr, nullptr,
         "<h4>Title: Anlage</h4>\n<h4>Project version: 1.00 </h4>\n<h4>Vorlane Compiler Version: 1.000</h4>\n"
         "<h4>created: Friday, May 03, 2024</h4>\n"},
        // A version written with decimals is the version itself, not hundredths.
        {1, "1.2", "4.6.0s",
         "<h4>Titel: Anlage</h4>\n<h4>Projekt Version: 1.20 </h4>\n<h4>Vorlane Compiler Version: 4.600</h4>\n"
         "<h4>generiert: 3. Mai 2024<br> \n</h4>\n"},
        {2, "", "4.6.0s",
         "<h4>Title: Anlage</h4>\n<h4>Project version: 1.00 </h4>\n<h4>Vorlane Compiler Version: 4.600</h4>\n"
         "<h4>created: Friday, May 03, 2024</h4>\n"},
    };
    for (const Case& c : cases) {
        // A new run per case brings back the default settings. Without it the second case, which
        // sets no version, would still show 1.23 from the first.
        PagoraRun fresh;
        AddMainTitle("Anlage");
        html_setDokuLang(c.language);
        if (c.version) {
            AddVersion(c.version, c.compiler);
        }
        html_ExportHtml(1);
        // This has to be copied before html_delete, after which there is no writer to ask.
        const std::u16string collected = fresh.library().html.writer->dokuText();
        EXPECT_EQ(html_delete(), 0);
        EXPECT_EQ(textOf(doc() / "printall_main.htm"), startHead(c.language) + c.lines) << c.language;
        const std::string doku = textOf(doc() / "doku.htm");
        // The main page carries the same lines directly after its head, whose length depends on
        // title and language.
        EXPECT_EQ(doku.substr(headLines("Anlage", c.language).size(), c.lines.size()), c.lines);
        EXPECT_EQ(collected.find(u"<h4>"), std::u16string::npos) << "the start lines are not collected";
    }
}

TEST_F(StartPages, TheNavigationShowsTheEmbeddedHmiByExportAndSetting) {
    const std::string common =
        "\t<html> \t<head> \t<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> </head> <body> \t<font "
        "face=\"Arial\">"
        "<a href=\"..\\doc2\\allgemein.htm\" target=Daten_main >Systeminformationen</a><br><br>\n"
        "\t<a href=\"typedefsFr.htm\" target=Daten_main >TypeDefs</a><br><br>\n"
        "<a href=\"pictdefs.htm\" target=Daten_main >PictDefs</a><br><br>\n"
        "<a href=\"visualdefs.htm\" target=Daten_main >VisualDefs</a><br><br>\n"
        "<a href=\"elemtab.htm\" target=Daten_main>Elemente</a><br><br>\n"
        "<a href=\"..\\doc2\\module.htm\" target=Daten_main>Module</a><br><br>\n"
        "<a href=\"vismenu.htm\" target=Daten_main >PC-GUI (SURFACE_VIS)</a><br><br>\n";
    const std::string hmiLinks = "<a href=\"ctrmenu.htm\" target=Daten_main >Embedded HMI</a><br><br>\n"
                                 "<a href=\"masks.htm\" target=Daten_main >HMI-\xC3\x9C"
                                 "bersicht</a><br><br>\n";
    // The HMI navigation links its start page only when the run wrote it (the simulation's share).
    const std::string links = hmiLinks + "<a href=\"Startpage.htm\" target=Daten_main >HMI-Navigation</a>\n";
    const std::string noStartPage = hmiLinks + "<i>HMI-Navigation</i>\n";
    // In mode 0 the three HMI entries remain as italic labels without links.
    const std::string labels = "<i>Embedded HMI</i><br><br>\n<i>HMI-\xC3\x9C"
                               "bersicht</i><br><br>\n<i>HMI-Navigation</i>\n";
    struct Case {
        int16_t mode;
        // Values passed to setEHMI in this order. A 0 switches the embedded HMI off and a later 1
        // does not switch it on again, so 0 followed by 1 leaves no HMI entry in mode 1. In mode 0
        // the labels appear with or without the 0.
        std::vector<int16_t> ehmi;
        bool startPage;
        std::string entries;
    } const cases[] = {
        {1, {}, true, links},   {1, {}, false, noStartPage}, {1, {0, 1}, true, ""},
        {0, {}, false, labels}, {0, {0}, true, labels},
    };
    for (const Case& c : cases) {
        PagoraRun fresh;
        for (const int16_t value : c.ehmi) {
            setEHMI(value);
        }
        html_ExportHtml(c.mode);
        // The start page has to be opened and closed before html_delete, so that the finished
        // navigation can take it into account.
        if (c.startPage) {
            html_openpage(u"Startpage.htm", u"HMI", u"Root", 1);
            std::string tag;
            html_closepage(tag);
        }
        html_delete();
        EXPECT_EQ(textOf(doc() / "printall_verweise.htm"), common + c.entries) << c.mode;
    }
}

// --- Module and display pages ------------------------------------------------------------------------

TEST_F(ModulePages, AModulePageHasItsHeadInfoPicturesAndARowInTheModuleList) {
    AddMainTitle("Anlage");
    html_ExportHtml(1);
    // The title is plain text and gets escaped, the info is HTML and goes in as given. The last
    // argument does not appear on the page; it fills the third cell of the row in module.htm.
    ASSERT_EQ(html_openModul("Modul_P.htm", u"Pumpe <\u0141>", u"<b>Info</b>", u"Summe"), 0);
    // Sizes are written as given: 1000 is not reduced to the 800 of the display pages, and -1 is
    // passed through. The name gets its folder and the png extension added.
    html_jpg2Modul("P", 1000, 300);
    html_jpg2Modul("Q", -1, 2);
    html_closeModul();
    EXPECT_EQ(html_delete(), 0);
    EXPECT_EQ(textOf(doc2() / "Modul_P.htm"), "<html> \n<head> \n<title>Anlage - Pumpe &lt;\xC5\x81&gt;</title> \n"
                                              "<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> \n"
                                              "</head> \n<body> \n<font face=\"Arial\">\n"
                                              "<h2 class=\"newpage\">Modul: Pumpe &lt;\xC5\x81&gt;</h2> \r\n"
                                              "<h3><font color=\"green\">Info:</font></h3><b>Info</b><br>\r\n"
                                              "<img src=\"jpg\\P.png\" width=1000 height=300>\n<br clear=all>\n"
                                              "<img src=\"jpg\\Q.png\" width=-1 height=2>\n<br clear=all>\n" +
                                                  backLink + closingText);
    // The list shows the title as it is, a character outside Windows-1252 included.
    EXPECT_NE(textOf(doc2() / "module.htm")
                  .find("<tr> <td> </td> <td><a href=\"Modul_P.htm\">Pumpe &lt;\xC5\x81&gt;</a>\n</td> <td>Summe</td> "
                        "</tr>\r\n</table>"),
              std::string::npos);
}

TEST_F(ModulePages, ANameThatIsNoPlainFileNameOpensNoPage) {
    html_ExportHtml(1);
    for (const char* name : {"..\\doc\\x.htm", "sub/x.htm", "..", ""}) {
        EXPECT_EQ(html_openModul(name, u"X", u"", u""), -1) << name;
    }
    // Each refused name counts as one failure, so the four names make 4.
    EXPECT_EQ(html_delete(), 4);
    // Module pages go to doc2, so the first name would have led to this file in doc.
    EXPECT_FALSE(std::filesystem::exists(doc() / "x.htm"));
}

TEST_F(ModulePages, ADisplayPageShowsItsPictureTwiceAsLargeBelow800PixelsAndTheTagHalfThePage) {
    struct Case {
        int16_t width;
        int16_t height;
        // Worked sizes: 240 by 128 is doubled to 480 by 256 on the page, and the tag has half of
        // that, 240 by 128. A width of 801 is not doubled but shown as 800 with the height 480
        // kept, and the tag halves this to 400 by 240.
        std::string onPage;
        std::string tag;
    } const cases[] = {
        {240, 128, "width=480 height=256", "width=240 height=128"},
        {801, 480, "width=800 height=480", "width=400 height=240"},
    };
    html_setDokuLang(1);
    html_ExportHtml(1);
    // Without a display the page has no picture and the tag stays, but the number is used.
    html_openpage(u"page0.htm", u"Start", u"M", 1);
    // The known text makes it visible that html_closepage leaves the buffer untouched when there
    // is no display.
    char tag[128] = "unchanged";
    html_closepage(tag, sizeof tag);
    EXPECT_STREQ(tag, "unchanged");
    // Starts at 1 because page0.htm used up number 0. This one value names the page, the display
    // and the expected picture file, so the three advance together.
    int16_t number = 1;
    for (const Case& c : cases) {
        const std::string page = "page" + std::to_string(number) + ".htm";
        // The newest display is the first of the list.
        makePlain(number, c.width, c.height);
        // A last argument of 2 adds the note on further instances behind the module name;
        // page0.htm, opened with 1, shows the name alone.
        html_openpage(platform::utf8ToUtf16(page).c_str(), u"Seite & mehr", u"M", 2);
        // Links and texts are collected in call order under the explanation heading, below the
        // picture; the empty text adds nothing.
        html_PageLink(u"next.htm", u"Weiter");
        html_writeactionW(u"<p>Text</p>");
        html_writeactionW(u"");
        std::string made = "unchanged";
        html_closepage(made);
        EXPECT_EQ(made, "<img src=\"jpg\\" + std::to_string(number) + ".png\" " + c.tag + "> \n");
        // The picture file exists as soon as html_closepage returns, before html_delete finishes
        // the set.
        EXPECT_TRUE(std::filesystem::is_regular_file(doc() / "jpg" / (std::to_string(number) + ".png")));
        ++number;
    }
    // A buffer too small for the tag gets an empty text, never a cut tag.
    html_openpage(u"page3.htm", u"Klein", u"M", 1);
    char small[8] = "x";
    html_closepage(small, sizeof small);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(html_delete(), 0);
    EXPECT_FALSE(std::filesystem::exists(doc() / "jpg" / "0.png"));
    // The first display page is the one to compare whole. Closing a page does not empty the
    // explanation, so a later page would also carry the links and texts written before it.
    EXPECT_EQ(textOf(doc() / "page1.htm"), "<html> \n<head> \n<title> - Seite &amp; mehr</title> \n"
                                           "<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> \n"
                                           "</head> \n<body> \n<font face=\"Arial\">\n"
                                           "<h2 class=\"newpage\">Seite &amp; mehr</h2> \r\n"
                                           "<h6>Modul: M (und weitere Instanzen)</h6>\r\n"
                                           "<img src=\"jpg\\1.png\" width=480 height=256> \n"
                                           "<h3>Erl\xC3\xA4uterung:</h3><a href=\"next.htm\">Weiter</a>\n<p>Text</p>" +
                                               backLink + closingText);
    EXPECT_NE(textOf(doc() / "page0.htm").find("<h6>Modul: M</h6>\r\n<h3>"), std::string::npos);
    const std::string print = textOf(doc() / "print.htm");
    EXPECT_NE(print.find("<a href=\"page1.htm\">Seite &amp; mehr</a><br>\n"), std::string::npos) << print;
}

// The simulated program clears its display before each screen it documents. With no display at all
// the clear starts the explanation anew, so a page's links and texts stay on that page; while any
// display exists the clear is the display's alone.
TEST_F(ModulePages, AClearWithoutAnyDisplayStartsTheExplanationAnew) {
    html_setDokuLang(1);
    dll_dis_clr(1); // no writer yet: nothing to start
    html_ExportHtml(1);
    const std::u16string heading = u"<h3>Erl\u00E4uterung:</h3>";
    html_openpage(u"page0.htm", u"Start", u"M", 1);
    html_PageLink(u"next.htm", u"Weiter");
    char tag[128] = "";
    html_closepage(tag, sizeof tag);
    // No display exists here, so the number does not matter and the explanation goes back to its
    // bare heading. Without this call the link to next.htm would show up again on page1.htm.
    dll_dis_clr(4);
    EXPECT_EQ(writer().actionText(), heading);
    html_openpage(u"page1.htm", u"Zweite", u"M", 1);
    html_writeactionW(u"<p>Zweite</p>");
    html_closepage(tag, sizeof tag);
    // The search text runs on into the link back, so it also shows that nothing follows the new
    // text.
    EXPECT_NE(textOf(doc() / "page1.htm").find("<h3>Erl\xC3\xA4uterung:</h3><p>Zweite</p>\n<br><a"), std::string::npos);
    EXPECT_EQ(textOf(doc() / "page1.htm").find("next.htm"), std::string::npos);

    // From here on display 2 exists. The loop clears it and then number 3, which has no display;
    // neither call empties the explanation, so it grows by one text per pass: one after 2, two
    // after 3.
    makePlain(2, 16, 8);
    for (const int16_t number : {2, 3}) {
        html_writeactionW(u"<p>bleibt</p>");
        dll_dis_clr(number);
        EXPECT_EQ(writer().actionText(),
                  heading + u"<p>Zweite</p><p>bleibt</p>" + (number == 3 ? u"<p>bleibt</p>" : u""))
            << number;
    }
    EXPECT_EQ(html_delete(), 0);
}

// --- State-machine tables ------------------------------------------------------------------------------

TEST_F(SmTables, CallsBecomeRowsThatSectionsSpan) {
    struct Case {
        const char* what;
        int16_t language;
        // With 1 an entry row gets a second cell with its text; with 0 the text is dropped and
        // just the blank after the first cell remains.
        int16_t dokuTyp;
        // Each case begins with a title call, which opens the table that the check below looks
        // for.
        std::function<void()> calls;
        // What stands between the start of the outer table and the link back. Closing the page
        // does not complete a table: cases without html_smTableEnde expect no table end.
        std::string rows;
    } const cases[] = {
        {"an empty title in English", 2, 0, [] { html_smTableTitle(""); },
         "<tr><td colspan=3><b>Globals</b></td></tr>\r\n"},
        {"a title in German, escaped", 1, 0, [] { html_smTableTitle("Ein <A>"); },
         "<tr><td colspan=3><b>Status: Ein &lt;A&gt;</b></td></tr>\r\n"},
        {"an activity row as given", 1, 0, [] { html_smTableTitle("__ACTIVITY__<tr><td>a<b></td></tr>\r\n"); },
         "<tr><td>a<b></td></tr>\r\n"},
        {"a section of two entries", 1, 0,
         [] {
             html_smTableTitle("S");
             // The section opens a row and leaves it open behind its cell, which spans the given 2
             // rows. The first entry completes that row, the second starts one of its own.
             html_smTableSection("Eintritt", 2);
             html_smTableEntry("x=1", "text");
             html_smTableEntry("y=2", "text");
             html_smTableEnde();
         },
         "<tr><td colspan=3><b>Status: S</b></td></tr>\r\n<tr><td rowspan=2><b>Eintritt</b></td>\r\n"
         "<td>x=1</td> </tr>\r\n<tr><td>y=2</td> </tr>\r\n</table>\r\n"},
        {"entries with their text cells", 1, 1,
         [] {
             html_smTableTitle("S");
             html_smTableEntry("x", "t");
             // The span is written as given, -1 included, and is not counted from the entries that
             // follow.
             html_smTableSection("A", -1);
             html_smTableEntry("y", "u");
         },
         "<tr><td colspan=3><b>Status: S</b></td></tr>\r\n<tr><td>x</td> <td>t</td></tr>\r\n"
         "<tr><td rowspan=-1><b>A</b></td>\r\n<td>y</td> <td>u</td></tr>\r\n"},
        {"a sub-state inside a section", 1, 0,
         [] {
             html_smTableTitle("S");
             html_smTableSection("Sub", 1);
             // Inside the row that the section opened, a sub-state starts with a cell alone, and
             // the title then opens a nested table in it. endSubstate closes both cell and row, so
             // the next entry starts a new row.
             beginSubstate();
             html_smTableTitle("Inner");
             html_smTableEnde();
             endSubstate();
             html_smTableEntry("after", "");
             // Ends without a matching begin still write their cell and row ends. The last begin
             // finds no open row and therefore writes a row start before its cell.
             endSubstate();
             endSubstate();
             beginSubstate();
         },
         "<tr><td colspan=3><b>Status: S</b></td></tr>\r\n<tr><td rowspan=1><b>Sub</b></td>\r\n<td>"
         "<table border=2 cellspacing=0 width=100% bordercolor=black>\r\n"
         "<tr><td colspan=3><b>Status: Inner</b></td></tr>\r\n</table>\r\n</td></tr>"
         "<tr><td>after</td> </tr>\r\n</td></tr></td></tr><tr><td>"},
    };
    const std::string table = "<table border=2 cellspacing=0 width=100% bordercolor=black>\r\n";
    for (const Case& c : cases) {
        PagoraRun fresh;
        html_setDokuLang(c.language);
        html_ExportHtml(1);
        html_setDokumentationstyp(c.dokuTyp);
        ASSERT_EQ(html_openModul("Modul_S.htm", u"S", u"", u""), 0);
        c.calls();
        html_closeModul();
        html_delete();
        const std::string page = textOf(doc2() / "Modul_S.htm");
        const std::size_t head = page.find(table);
        ASSERT_NE(head, std::string::npos) << c.what;
        // The page ends with the way back to the main page in its own language.
        const std::string back = c.language == 1 ? backLink
                                                 : "\n<br><a href=\"..\\doc\\printall.htm\" "
                                                   "target=_top>back to the main page</a>\n";
        // This has to stop the test on failure: the length below subtracts the sizes of both
        // endings, which is right just when the page ends with them.
        ASSERT_TRUE(page.ends_with(back + closingText)) << c.what;
        EXPECT_EQ(
            page.substr(head + table.size(), page.size() - head - table.size() - back.size() - closingText.size()),
            c.rows)
            << c.what;
    }
}

TEST_F(SmTables, SectionsDeeperThanAnyFixedTableKeepTheirRows) {
    html_ExportHtml(1);
    ASSERT_EQ(html_openModul("Modul_D.htm", u"D", u"", u""), 0);
    // Each section leaves its row open, with no entry in between. After 200 of them the first
    // entry must still complete the innermost row and the next one start its own, as after a
    // single section.
    for (int k = 0; k < 200; ++k) {
        html_smTableSection("s", 1);
    }
    html_smTableEntry("deep", "");
    html_smTableEntry("next", "");
    html_closeModul();
    html_delete();
    const std::string page = textOf(doc2() / "Modul_D.htm");
    EXPECT_NE(page.find("<b>s</b></td>\r\n<td>deep</td> </tr>\r\n<tr><td>next</td> </tr>\r\n"), std::string::npos);
}

} // namespace
