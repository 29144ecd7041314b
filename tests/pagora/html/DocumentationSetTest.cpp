// The fixed pages of the documentation set: what the writer's start writes into them, what its end
// adds, and what happens when pages or folders are missing.

#include "pagora/html/HtmlRun.h"

#include <cerrno>
#include <cstring>

namespace {

using DocumentationSet = HtmlRun;

// Builds the page that printall.htm must hold after its byte-order mark. The title goes in as it
// is, so the caller has to pass it already escaped.
std::string frameset(const std::string& title) {
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\"\r\n"
           "\"http://www.w3.org/TR/html4/frameset.dtd\">\r\n"
           "<html> <head> <title>" +
           title +
           "\r\n - Softwaredokumentation</title> <link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> "
           "</head>\r\n"
           "<frameset cols=\"250,*\">\r\n"
           "<frame src=\"printall_verweise.htm\" name=\"Navigation_main\">\r\n"
           "<frame src=\"printall_main.htm\" name=\"Daten_main\">\r\n"
           "<noframes>   <body> <p><a href=\"printall_verweise.htm\">Navigation</a> <a "
           "href=\"printall_main.htm\">Startseite</a></p>    </body>  </noframes>\r\n"
           "</frameset>\r\n"
           "</html>";
}

// The title is set before html_ExportHtml because the heads that carry it are written at the start
// of the set.
TEST_F(DocumentationSet, PrintallIsTheMarkAndTheFramesetWithTheTitleEscaped) {
    AddMainTitle("Pumpe & <Co>");
    html_ExportHtml(1);
    // html_delete closes the set and returns the number of pages that failed. It has to run before
    // any page is read back.
    EXPECT_EQ(html_delete(), 0);
    // Compared as bytes, so that the mark and the UTF-16 encoding are checked along with the text.
    EXPECT_EQ(bytesOf(doc() / "printall.htm"),
              "\xFF\xFE" + platform::encodeUtf16Le(platform::utf8ToUtf16(frameset("Pumpe &amp; &lt;Co&gt;")), false));
}

TEST_F(DocumentationSet, EveryPageGetsItsHeadAndItsClosingLines) {
    AddMainTitle("T");
    html_ExportHtml(1);
    EXPECT_EQ(html_delete(), 0);
    const std::string head = headLines("T");
    struct Case {
        // The pages differ in what the start and the end give them: allgemein.htm gets a head but
        // no closing lines, elemtab.htm the closing lines but no head, and print.htm neither.
        std::filesystem::path page;
        std::string text;
    } const cases[] = {
        {doc() / "masks.htm", head + closingText},
        {doc() / "ctrmenu.htm", head + closingText},
        {doc() / "vismenu.htm", head + closingText},
        // Its head reaches it only through the collected contents.
        {doc() / "elemtab.htm", closingText},
        {doc2() / "allgemein.htm", head},
        {doc() / "print.htm", ""},
        {doc2() / "module.htm", head +
                                    "<h1>Module</h1>\r\n<table border=0 cellspacing=0 cellpadding=10 width=80% "
                                    "bordercolor=black><colgroup><col width=\"50\"><col width=\"120\"><col "
                                    "width=\"150\"></colgroup></table>" +
                                    closingText},
        {doc() / "overview.htm", "<html> \n<head> \n<title>T - Embedded HMI</title> \n"
                                 "<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> \n"
                                 "</head> \n<body> \n<font face=\"Arial\">\n"
                                 "<h2> Embedded HMI Struktur</h2> \r\n<ul>\r\n</ul>\r\n" +
                                     backLink + closingText},
    };
    for (const Case& c : cases) {
        // textOf fails the test when the mark is missing, so the empty text expected for print.htm
        // means a page with only its mark, not an absent page.
        EXPECT_EQ(textOf(c.page), c.text) << c.page;
    }
    const std::string doku = textOf(doc() / "doku.htm");
    EXPECT_EQ(doku.substr(0, head.size()), head);
    EXPECT_NE(doku.find("<h4>Titel: T</h4>\n", head.size()), std::string::npos) << doku;
    // Without a contents entry the main page holds no list to end.
    EXPECT_EQ(doku.substr(doku.size() - closingText.size()), closingText);
    // The pattern without its opening bracket matches the start tag and the end tag of a list
    // alike.
    EXPECT_EQ(doku.find("ul>"), std::string::npos) << doku;
    // This file is not a UTF-16 page, so it is compared without a mark. With no table exported it
    // holds just its header.
    EXPECT_EQ(bytesOf(doc() / "elemente.txt"), std::string(elementTextHeader));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DocumentationSet, AnEmptyMainTitleLeavesTheTitleEmpty) {
    AddMainTitle("");
    html_ExportHtml(1);
    html_delete();
    // The head up to an empty title takes 23 characters, the suffix 24 and the closing tag with
    // its line end 10. That makes 57, so 60 characters cover the whole title line.
    EXPECT_EQ(textOf(doc() / "doku.htm").substr(0, 60), headLines("").substr(0, 60));
}

TEST_F(DocumentationSet, PagesAppearOnlyWhenTheSetIsClosedAndReplaceTheOldOnesWhole) {
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the export begins.
    std::ofstream(doc() / "doku.htm", std::ios::binary) << "old";
    html_ExportHtml(1);
    html_write(u"<p>new</p>");
    // What was written so far must not be visible yet: a reader sees the old page until
    // html_delete puts the new one in its place.
    EXPECT_EQ(bytesOf(doc() / "doku.htm"), "old");
    EXPECT_EQ(html_delete(), 0);
    EXPECT_NE(textOf(doc() / "doku.htm").find("<p>new</p>"), std::string::npos);
    // No temporary file stays behind.
    for (const auto& entry : std::filesystem::directory_iterator(doc())) {
        // Temporary files are recognised by the dot their name begins with.
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

TEST_F(DocumentationSet, AnUnopenableMenuPageEndsTheMenuPagesAfterItButNotTheExport) {
    struct Case {
        std::filesystem::path blocked;
        std::vector<std::filesystem::path> open;
        std::vector<std::filesystem::path> unopened;
    } const cases[] = {
        {doc() / "vismenu.htm",
         {doc() / "masks.htm", doc() / "printall.htm", doc() / "ctrmenu.htm", doc() / "elemtab.htm",
          doc2() / "module.htm", doc2() / "allgemein.htm"},
         {}},
        {doc() / "ctrmenu.htm",
         {doc() / "masks.htm", doc() / "printall.htm"},
         {doc() / "elemtab.htm", doc2() / "module.htm", doc2() / "allgemein.htm", doc() / "vismenu.htm"}},
    };
    for (const Case& c : cases) {
        // Pages of the previous case would satisfy or spoil the existence checks below, so they
        // are removed before each export.
        for (const char* name : {"masks.htm", "printall.htm", "ctrmenu.htm", "elemtab.htm", "vismenu.htm"}) {
            std::filesystem::remove_all(doc() / name);
        }
        std::filesystem::remove_all(doc2() / "module.htm");
        std::filesystem::remove_all(doc2() / "allgemein.htm");
        sink.shown.clear();
        // A folder of the page's name cannot be replaced by the page.
        std::filesystem::create_directories(c.blocked);
        html_ExportHtml(1);
        // Only the blocked page counts as failed; the pages that were not tried after it add
        // nothing.
        EXPECT_EQ(html_delete(), 1) << c.blocked;
        // One box, which names the folder as what it is, not as a missing file.
        ASSERT_EQ(sink.shown.size(), 1u) << c.blocked;
        // The reason is the system's text for EISDIR, taken from strerror so that the expectation
        // follows the platform's wording.
        EXPECT_EQ(sink.shown[0].second, "Datei " + pathText(c.blocked) + ": " + std::strerror(EISDIR));
        for (const auto& page : c.open) {
            EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page << " with " << c.blocked;
        }
        for (const auto& page : c.unopened) {
            EXPECT_FALSE(std::filesystem::exists(page)) << page << " with " << c.blocked;
        }
        // doku.htm is not one of the menu pages, and its title line shows that the export went on
        // after the failure.
        EXPECT_NE(textOf(doc() / "doku.htm").find("<h4>Titel"), std::string::npos);
        std::filesystem::remove_all(c.blocked);
    }
}

TEST_F(DocumentationSet, WithoutDokuHtmTheOtherPagesHoldOnlyTheirMark) {
    std::filesystem::create_directories(doc() / "doku.htm");
    html_ExportHtml(1);
    // Writing without a main page must do no harm; the text is simply dropped.
    html_write(u"lost");
    EXPECT_EQ(html_delete(), 1);
    // This page was opened before doku.htm failed, so its mark is there, but the frameset was not
    // written any more.
    EXPECT_EQ(bytesOf(doc() / "printall.htm"), "\xFF\xFE");
    EXPECT_EQ(bytesOf(doc() / "print.htm"), "\xFF\xFE");
    // The closing lines still arrive because html_delete writes them, even though the page never
    // got a head.
    EXPECT_EQ(textOf(doc() / "masks.htm"), closingText);
    EXPECT_FALSE(std::filesystem::exists(doc() / "printall_main.htm"));
    EXPECT_FALSE(std::filesystem::exists(doc() / "overview.htm"));
    // One box, with the reason.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Fehler", "Datei " + pathText(doc() / "doku.htm") + ": " + std::strerror(EISDIR)}};
    EXPECT_EQ(sink.shown, shown);
}

TEST_F(DocumentationSet, AMissingFolderIsReportedPerPageAndCounted) {
    std::filesystem::remove_all(doc2());
    html_ExportHtml(1);
    // A module page belongs into doc2, so its opening fails with -1 and is counted as well.
    EXPECT_EQ(html_openModul("Modul_P.htm", u"P", u"", u""), -1);
    // Two pages failed: the first fixed page in doc2, which ends the menu pages, and the module
    // page above.
    EXPECT_EQ(html_delete(), 2);
    // One box per page, which names the missing folder.
    const std::pair<std::string, std::string> missing2{"Fehler", "Verzeichnis " + pathText(doc2()) + " fehlt"};
    EXPECT_EQ(sink.shown, std::vector(2, missing2));
    // vismenu.htm lies in doc, which still exists, but it comes after the doc2 pages and is no
    // longer reached. elemtab.htm comes before them and is there.
    EXPECT_FALSE(std::filesystem::exists(doc() / "vismenu.htm"));
    EXPECT_TRUE(std::filesystem::exists(doc() / "elemtab.htm"));
    EXPECT_TRUE(std::filesystem::exists(doc() / "elemente.txt"));

    // The second export runs on the same library, so the boxes of the first one are cleared to
    // keep the count of four its own.
    sink.shown.clear();
    std::filesystem::remove_all(doc());
    html_ExportHtml(1);
    // print.htm, masks.htm (which ends the menu pages), doku.htm, elemente.txt.
    EXPECT_EQ(html_delete(), 4);
    const std::pair<std::string, std::string> missing{"Fehler", "Verzeichnis " + pathText(doc()) + " fehlt"};
    EXPECT_EQ(sink.shown, std::vector(4, missing));
}

TEST_F(DocumentationSet, ElementeTxtIsWindows1252) {
    html_ExportHtml(1);
    // The en dash and the ligature lie in 0x80 to 0x9F; the L with stroke is not in the code page.
    html_writeass(u"<table><tr><td>\u2013\u0152\u00FC\u0141</td></tr></table>");
    html_writepar();
    EXPECT_EQ(html_delete(), 0);
    const std::string text = bytesOf(doc() / "elemente.txt");
    // The four characters become 0x96, 0x8C, 0xFC and a question mark for the one that has no
    // place in the code page. The tab ends the cell and CR LF the row.
    const std::string row = "\x96\x8C\xFC?\t\r\n";
    // Without this check a text shorter than the row would make the subtraction below wrap around,
    // and substr would throw.
    ASSERT_GE(text.size(), row.size());
    EXPECT_EQ(text.substr(text.size() - row.size()), row);
}

} // namespace
