/*
 * Writes a set of linked HTML pages: the constructor opens the shared pages and writes their
 * heads, callers then add module, element and display pages, and finish writes the closing lines
 * and closes the files. Text is routed by what is open, so the order of calls decides where it
 * lands. Several texts are also gathered in memory, because other pages repeat them and
 * elemente.txt is made from one of them. A page that could not be opened is null and writing to it
 * is skipped; each such loss raises one failure count, which finish returns and which decides
 * whether pictures of an earlier run may go.
 */
#include "pagora/html/HtmlWriter.h"

#include "fundel/Fundel.h"
#include "pagora/display/EmuDisplay.h"
#include "pagora/display/PagoraLibrary.h"
#include "pagora/display/PictureFile.h"
#include "pagora/html/DocText.h"
#include "pagora/html/WrittenFiles.h"
#include "platform/Clock.h"
#include "platform/Codec.h"

#include <charconv>
#include <initializer_list>
#include <utility>

namespace {

// These two follow a title line that differs from page to page, and closingText closes what
// headLine3 opens, so a page needs all of them in this order.
constexpr std::u16string_view headLine2 = u"<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> \n";
constexpr std::u16string_view headLine3 = u"</head> \n<body> \n<font face=\"Arial\">\n";
constexpr std::u16string_view closingText = u"</font> \n</body> \n</html> \n";

std::u16string number(long value) {
    return platform::windows1252ToUtf16(std::to_string(value));
}

// "%.2f" and "%.3f" in the "C" locale, whatever the desktop's.
std::u16string fixed(float value, int digits) {
    // Room for the largest float: a sign, 39 digits, the point and 3 decimals make 44 characters.
    // 1.5 with 2 digits gives "1.50".
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    // to_chars stores no closing zero, so the length comes from the end pointer.
    return error == std::errc()
               ? platform::windows1252ToUtf16(std::string_view(text, static_cast<std::size_t>(end - text)))
               : u"";
}

} // namespace

// Starts with one table level whose row mark is 0. The order of the steps matters: files are
// opened first, then heads are written, then contents.
HtmlWriter::HtmlWriter(PagoraLibrary& library, int16_t mode)
    : library_(library), state_(library.html), smRows_(1, 0), exportMode_(mode) {
    openPrint();
    openMenuPages();
    dokuFile_ = openFile("doku.htm", docfolder::doc);
    // Without doku.htm no heads or start page are written. The object stays usable, since writing
    // to a null page does nothing, and finish still reports the failure.
    if (!dokuFile_) {
        return;
    }
    const std::u16string line1 = headLine1();
    writeDokuText(line1);
    // The frameset page has its own document type and head and is complete after this block, so it
    // takes no part in the shared head lines below.
    if (printallFile_) {
        std::u16string frameset = u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\"";
        frameset += u"\r\n\"http://www.w3.org/TR/html4/frameset.dtd\">";
        frameset += u"\r\n<html> <head> <title>" + escapeMarkup(state_.mainTitle);
        frameset += u"\r\n - " + caption(17) +
                    u"</title> <link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> </head>";
        frameset += u"\r\n<frameset cols=\"250,*\">";
        frameset += u"\r\n<frame src=\"printall_verweise.htm\" name=\"Navigation_main\">";
        frameset += u"\r\n<frame src=\"printall_main.htm\" name=\"Daten_main\">";
        frameset += u"\r\n<noframes>   <body> <p><a href=\"printall_verweise.htm\">Navigation</a> <a "
                    u"href=\"printall_main.htm\">" +
                    caption(18) + u"</a></p>    </body>  </noframes>";
        frameset += u"\r\n</frameset>";
        frameset += u"\r\n</html>";
        put(printallFile_, frameset);
    }
    // elemtab.htm is left out on purpose of this list: its head reaches it through writePar, from
    // the text that writeDokuText gathers.
    const auto toMenuPages = [this](std::u16string_view line) {
        for (const Page* page : {&ctrMenuFile_, &visMenuFile_, &moduleListFile_, &allgemeinFile_, &masksFile_}) {
            put(*page, line);
        }
    };
    toMenuPages(line1);
    for (const std::u16string_view line : {headLine2, headLine3}) {
        writeDokuText(line);
        toMenuPages(line);
    }
    writeStartPage();
    writeModuleListHead();
    openOverview();
}

// Completes a set whose owner dropped the writer without finishing it; the failure count is lost
// then.
HtmlWriter::~HtmlWriter() {
    if (!finished_) {
        finish();
    }
}

std::u16string HtmlWriter::caption(int n) const {
    return platform::windows1252ToUtf16(getDokuCaption(n, state_.dokuLang));
}

// The path goes up one folder and down into doc, so the same link works from pages in doc and in
// doc2. The target _top replaces the whole frameset instead of loading it into one frame.
std::u16string HtmlWriter::backLink() const {
    return u"\n<br><a href=\"..\\doc\\printall.htm\" target=_top>" + caption(16) + u"</a>\n";
}

std::u16string HtmlWriter::headLine1() const {
    return u"<html> \n<head> \n<title>" + escapeMarkup(state_.mainTitle) + u" - " + caption(17) + u"</title> \n";
}

namespace {

// Page names come from the model: a name that is no plain file name would reach outside its folder.
bool isPlainFileName(std::string_view name) {
    // The two dot names hold no forbidden character and would pass the loop below, but they name
    // folders.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        // Without the cast a signed char would be negative for letters above 7F, such as E4 for a
        // umlaut, and the name would be refused as if it held a control character.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

} // namespace

// Gives an open page that already has its byte-order mark, or null after counting one failure.
// Callers test the page and do not count again.
HtmlWriter::Page HtmlWriter::openFile(std::string_view name, int16_t folder) {
    Page page;
    if (isPlainFileName(name)) {
        page = DocPage::open(library_.files, name, folder);
    } else {
        library_.files.reportFileError(-32, name, 0);
    }
    if (!page) {
        // The open has said why, in the one box the user gets for the page.
        ++failures_;
        return page;
    }
    page->writeBom();
    return page;
}

// Closing can fail although the writes seemed to work, so it is counted too. A null page is
// accepted, which lets finish close pages without asking which are open; afterwards the page is
// null and later text for it is skipped.
void HtmlWriter::closeFile(Page& page) {
    if (page && !page->close()) {
        ++failures_;
    }
    page.reset();
}

void HtmlWriter::put(const Page& page, std::u16string_view text) {
    if (page) {
        page->write(text);
    }
}

// --- The page writers ----------------------------------------------------------------------------

void HtmlWriter::writeDokuText(std::u16string_view text) {
    // Text for a module page is not gathered, because writePar copies dokuText_ into the element
    // table page.
    if (!modulOpen_) {
        dokuText_ += text;
    }
    putDokuText(text);
}

void HtmlWriter::putDokuText(std::u16string_view text) {
    // Text for doku.htm that is no contents entry must first end an open list, or it would stand
    // inside it. Empty text leaves the list open.
    if (!modulOpen_ && !text.empty()) {
        endContentsList();
    }
    put(modulOpen_ ? modulFile_ : dokuFile_, text);
}

void HtmlWriter::endContentsList() {
    if (contentsListOpen_) {
        // Written with put, since putDokuText would come back here while the flag is still set and
        // never end.
        put(dokuFile_, u"</ul>\n");
        contentsListOpen_ = false;
    }
}

void HtmlWriter::writeAss(std::u16string_view text) {
    if (!modulOpen_) {
        dokuText_ += text;
    }
    putAssText(text);
}

// Writes without gathering. The heads and feet of element pages use it so that they do not turn up
// in the middle of the element table page.
void HtmlWriter::putAssText(std::u16string_view text) {
    if (!text.empty()) {
        put(modulOpen_ ? modulFile_ : assFile_, text);
    }
}

// An open display page wins over an open module page, and with neither the text is dropped. So a
// display page must be closed before text for a module is written.
void HtmlWriter::writePage(std::u16string_view text) {
    put(pageFile_ ? pageFile_ : modulFile_, text);
}

// Puts a copy into ctrmenu.htm, which thus collects the displays one after another. Page heads and
// feet go through writePage alone, as they would break that one long page.
void HtmlWriter::writePageText(std::u16string_view text) {
    put(ctrMenuFile_, text);
    writePage(text);
}

void HtmlWriter::writeOverview(std::u16string_view text) {
    overviewText_ += text;
    put(overviewFile_, text);
}

void HtmlWriter::writeMasks(std::u16string_view text) {
    put(masksFile_, text);
}

void HtmlWriter::writeAllgemein(std::u16string_view text) {
    put(allgemeinFile_, text);
}

void HtmlWriter::writeVisMenu(std::u16string_view text) {
    put(visMenuFile_, text);
}

// The gathered copy is the source of elemente.txt, so table text sent past this method would be
// missing there.
void HtmlWriter::writeElemtab(std::u16string_view text) {
    elemText_ += text;
    put(elemtabFile_, text);
}

// Only gathers: the text appears below the picture when closePage writes it, and opening the next
// page discards it.
void HtmlWriter::writeActionText(std::u16string_view text) {
    actionText_ += text;
}

// Copies what has been gathered so far into the element table page and the menu page. Nothing is
// cleared, so a second call repeats the text, and text that arrives afterwards is not copied; the
// call belongs after the contents and before finish.
void HtmlWriter::writePar() {
    writeElemtab(dokuText_);
    put(ctrMenuFile_, overviewText_);
}

// --- The set --------------------------------------------------------------------------------------

void HtmlWriter::openPrint() {
    printFile_ = openFile("print.htm", docfolder::doc);
}

void HtmlWriter::openMenuPages() {
    const std::initializer_list<std::tuple<std::string_view, int16_t, Page*>> pages = {
        {"masks.htm", docfolder::doc, &masksFile_},        {"printall.htm", docfolder::doc, &printallFile_},
        {"ctrmenu.htm", docfolder::doc, &ctrMenuFile_},    {"elemtab.htm", docfolder::doc, &elemtabFile_},
        {"module.htm", docfolder::doc2, &moduleListFile_}, {"allgemein.htm", docfolder::doc2, &allgemeinFile_},
        {"vismenu.htm", docfolder::doc, &visMenuFile_},
    };
    for (const auto& [name, folder, page] : pages) {
        *page = openFile(name, folder);
        // Stops at the first page that fails, so a folder that cannot be written gives one failure
        // and not one for each page. The pages after it stay null.
        if (!*page) {
            return;
        }
    }
}

void HtmlWriter::writeStartPage() {
    // Taken once, so both pages that show the date agree.
    const std::u16string date =
        platform::windows1252ToUtf16(startPageDateText(platform::clock().localTime(), state_.dokuLang));
    Page main = openFile("printall_main.htm", docfolder::doc);
    put(main, u"\r\n<html> <head> <title>\r\n - " + caption(17) +
                  u"</title> <link rel=stylesheet "
                  u"type=\"text/css\" href=\"ql_styles.css\"> </head>");
    for (const std::u16string& line : {
             u"<h4>" + caption(7) + u": " + escapeMarkup(state_.mainTitle) + u"</h4>\n",
             u"<h4>" + caption(9) + u": " + fixed(state_.projectVersion, 2) + u" </h4>\n",
             u"<h4>Vorlane Compiler Version: " + fixed(state_.compilerVersion, 3) + u"</h4>\n",
             u"<h4>" + caption(10) + u": " + date + u"</h4>\n",
         }) {
        // put keeps these lines out of dokuText_ and so out of the element table page.
        put(dokuFile_, line);
        put(main, line);
    }

    // Kept in a member and not in a local like the main page, because its last entry may have to
    // wait until the set ends.
    navigationFile_ = openFile("printall_verweise.htm", docfolder::doc);
    const Page& links = navigationFile_;
    put(links, u"\t<html> \t<head> \t<link rel=stylesheet type=\"text/css\" href=\"ql_styles.css\"> </head> "
               u"<body> \t<font face=\"Arial\">");
    // The folder is doc2 on disk; a link naming it "Doc2" would find it only where case is ignored.
    put(links, u"<a href=\"..\\doc2\\allgemein.htm\" target=Daten_main >" + caption(0) + u"</a><br><br>\n");
    put(links, u"\t<a href=\"typedefsFr.htm\" target=Daten_main >TypeDefs</a><br><br>\n"
               u"<a href=\"pictdefs.htm\" target=Daten_main >PictDefs</a><br><br>\n"
               u"<a href=\"visualdefs.htm\" target=Daten_main >VisualDefs</a><br><br>\n");
    put(links, u"<a href=\"elemtab.htm\" target=Daten_main>" + caption(1) + u"</a><br><br>\n");
    put(links, u"<a href=\"..\\doc2\\module.htm\" target=Daten_main>" + caption(2) + u"</a><br><br>\n");
    put(links, u"<a href=\"vismenu.htm\" target=Daten_main >PC-GUI (SURFACE_VIS)</a><br><br>\n");
    // Mode 0 shows the three entries as plain labels. Other modes link them if there is an
    // embedded HMI, and leave them out otherwise.
    if (exportMode_ == 0) {
        put(links, u"<i>" + caption(3) + u"</i><br><br>\n");
        put(links, u"<i>" + caption(4) + u"</i><br><br>\n");
        put(links, u"<i>" + caption(15) + u"</i>\n");
    } else if (state_.embeddedHmi) {
        put(links, u"<a href=\"ctrmenu.htm\" target=Daten_main >" + caption(3) + u"</a><br><br>\n");
        put(links, u"<a href=\"masks.htm\" target=Daten_main >" + caption(4) + u"</a><br><br>\n");
        // Whether Startpage.htm will be written is not known yet, so the entry is left to
        // endNavigation.
        startPageLinkPending_ = true;
    }
    closeFile(main);
    // With nothing pending the page is complete and is closed now; the later close in
    // endNavigation then finds a null page.
    if (!startPageLinkPending_) {
        closeFile(navigationFile_);
    }
}

void HtmlWriter::endNavigation() {
    if (startPageLinkPending_) {
        // A link only to a page this run wrote; without one the entry is a label, as the quick
        // export gives it.
        put(navigationFile_, startPageWritten_
                                 ? u"<a href=\"Startpage.htm\" target=Daten_main >" + caption(15) + u"</a>\n"
                                 : u"<i>" + caption(15) + u"</i>\n");
        startPageLinkPending_ = false;
    }
    closeFile(navigationFile_);
}

// Leaves the table open: openModul adds one row for each module and finish closes it.
void HtmlWriter::writeModuleListHead() {
    put(moduleListFile_, u"<h1>" + caption(2) + u"</h1>\r\n");
    put(moduleListFile_, u"<table border=0 cellspacing=0 cellpadding=10 width=80% bordercolor=black>");
    put(moduleListFile_, u"<colgroup><col width=\"50\"><col width=\"120\"><col width=\"150\"></colgroup>");
}

void HtmlWriter::openOverview() {
    overviewFile_ = openFile("overview.htm", docfolder::doc);
    if (!overviewFile_) {
        return;
    }
    putOverview(u"<html> \n<head> \n<title>" + escapeMarkup(state_.mainTitle) + u" - Embedded HMI</title> \n");
    putOverview(headLine2);
    putOverview(headLine3);
    // From here on the text is also gathered, so that writePar can repeat the heading and the list
    // in the menu page.
    writeOverview(u"<h2> Embedded HMI " + caption(13) + u"</h2> \r\n");
    writeOverview(u"<ul>\r\n");
}

void HtmlWriter::closeOverview() {
    // Closes the list begun by openOverview; lists nested by callers must be closed by then.
    writeOverview(u"</ul>\r\n");
    putOverview(backLink());
    putOverview(closingText);
    closeFile(overviewFile_);
    // masks.htm is closed here because closeMenuPages does not include it.
    closeFile(masksFile_);
}

void HtmlWriter::closeMenuPages() {
    for (Page* page :
         {&printallFile_, &ctrMenuFile_, &elemtabFile_, &moduleListFile_, &allgemeinFile_, &visMenuFile_}) {
        closeFile(*page);
    }
}

// Safe to repeat: a second call writes nothing and returns the same count. Closing lines come
// first, then elemente.txt, then the closes, and last the pictures, which depend on the final
// count.
int32_t HtmlWriter::finish() {
    if (finished_) {
        return failures_;
    }
    finished_ = true;
    // Needed before the closing text, because put does not end an open contents list as
    // putDokuText does.
    endContentsList();
    put(moduleListFile_, u"</table>");
    put(dokuFile_, closingText);
    writeElemtab(closingText);
    for (const Page* page : {&ctrMenuFile_, &visMenuFile_, &moduleListFile_, &masksFile_}) {
        put(*page, closingText);
    }

    // Windows-1252 text without a byte-order mark, so it is opened as a page is but gets no mark.
    const std::string elementText = tablesToText(platform::utf16ToWindows1252(elemText_));
    elemText_ = platform::windows1252ToUtf16(elementText);
    if (Page text = DocPage::open(library_.files, "elemente.txt", docfolder::doc)) {
        text->writeBytes(elementText);
        closeFile(text);
    } else {
        // This open does not go through openFile, so its failure is counted here.
        ++failures_;
    }

    closeOverview();
    // Comes after the content pages have been written, when it is settled whether a start page
    // exists to link to.
    endNavigation();
    closeFile(printFile_);
    closeMenuPages();
    dokuText_.clear();
    overviewText_.clear();
    closeFile(dokuFile_);
    // A content page the export left open keeps what it got, without closing lines.
    closeFile(assFile_);
    closeFile(pageFile_);
    closeFile(modulFile_);
    modulOpen_ = false;
    // Must be last: a file that fails to close above still has to count, since any failure keeps
    // the old pictures.
    replaceWrittenPictures();
    return failures_;
}

void HtmlWriter::noteWrittenFile(int16_t folder, std::string_view relative) {
    // After finish the notes have been used, so a late one is ignored.
    if (!finished_ && isListablePath(relative)) {
        writtenPictures_[folder].emplace(relative);
    }
}

void HtmlWriter::replaceWrittenPictures() {
    for (const int16_t code : {docfolder::doc, docfolder::doc2}) {
        const std::filesystem::path folder = library_.files.folderOf(code);
        std::error_code error;
        // The form with an error code does not throw when the folder cannot be examined; such a
        // folder is skipped.
        if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
            continue;
        }
        // A set that lost a file may have left pages of the earlier run that still show its
        // pictures: they stay, listed, until a set ends whole.
        const WrittenFilesCleanUp done = replaceWrittenFiles(folder, writtenPictures_[code], failures_ != 0);
        for (const std::string& failure : done.failures) {
            // Pictures that could not be removed are only logged and do not raise the failure
            // count. The names arrive as UTF-8 and are converted to match the log text.
            FDaddToLogFile("Picture of an earlier documentation not removed: " + pathText(folder) + "/" +
                           platform::utf8ToWindows1252(failure) + "\r\n");
        }
        if (!done.listError.empty()) {
            FDaddToLogFile("The list of written pictures in " + pathText(folder) +
                           " was not written: " + platform::utf8ToWindows1252(done.listError) + "\r\n");
        }
    }
}

// --- Module pages ---------------------------------------------------------------------------------

int16_t HtmlWriter::openModul(std::string_view file, std::u16string_view title, std::u16string_view info,
                              std::u16string_view summary) {
    // Opened into a local first, so a failure returns -1 and leaves the module page that was open
    // before as the current one.
    Page page = openFile(file, docfolder::doc2);
    if (!page) {
        return -1;
    }
    closeFile(modulFile_);
    modulFile_ = std::move(page);
    modulOpen_ = true;

    const std::u16string name = escapeMarkup(title);
    put(moduleListFile_, u"<tr> <td> </td> <td>");
    // The bare file name is enough for the link, because module.htm and the module pages are both
    // in doc2.
    put(moduleListFile_, u"<a href=\"" + platform::windows1252ToUtf16(file) + u"\">" + name + u"</a>\n");
    put(moduleListFile_, u"</td> <td>");
    // Summary and info go in as markup from the caller; only the title is escaped here.
    put(moduleListFile_, summary);
    put(moduleListFile_, u"</td> </tr>\r\n");

    writePage(u"<html> \n<head> \n<title>" + escapeMarkup(state_.mainTitle) + u" - " + name + u"</title> \n");
    writePage(headLine2);
    writePage(headLine3);
    writePage(u"<h2 class=\"newpage\">" + caption(12) + u": " + name + u"</h2> \r\n");
    writePage(u"<h3><font color=\"green\">Info:</font></h3>" + std::u16string(info) + u"<br>\r\n");
    return 0;
}

void HtmlWriter::jpg2Modul(std::string_view name, int16_t width, int16_t height) {
    writePage(u"<img src=\"");
    // The name comes without an extension and is looked for in the jpg folder beside the module
    // page. The size is used as given, unlike in closePage.
    writePage(u"jpg\\" + platform::windows1252ToUtf16(name) + u".png");
    writePage(u"\" width=" + number(width) + u" height=" + number(height) + u">\n<br clear=all>\n");
}

void HtmlWriter::closeModul() {
    writePage(backLink());
    writePage(closingText);
    closeFile(modulFile_);
    // From now on documentation and element text goes to doku.htm and the element page again.
    modulOpen_ = false;
}

// --- Element-table pages --------------------------------------------------------------------------

void HtmlWriter::openAss(std::string_view file) {
    // As with modules, the earlier page is given up only after the new one is open.
    Page page = openFile(file, docfolder::doc);
    if (!page) {
        return;
    }
    closeFile(assFile_);
    assFile_ = std::move(page);
    // putAssText writes to a module page while one is open, so an element page has to be opened
    // after closeModul.
    putAssText(headLine1());
    putAssText(headLine2);
    putAssText(headLine3);
}

void HtmlWriter::closeAss() {
    putAssText(backLink());
    putAssText(closingText);
    closeFile(assFile_);
}

// The first entry opens a list and later ones join it until other text for doku.htm ends it. Two
// entries, a text and a third entry give a list of two, the text and a new list of one.
void HtmlWriter::assToInhalt(std::u16string_view target, std::u16string_view text) {
    if (dokuFile_ && !contentsListOpen_) {
        put(dokuFile_, u"<ul>\n");
        contentsListOpen_ = true;
    }
    put(dokuFile_, u"<li><a href=\"" + std::u16string(target) + u"\">" + std::u16string(text) + u"</a></li>\n");
    addPrintLink(target, text);
}

// Takes the title as finished markup, so openPage passes its escaped name.
void HtmlWriter::addPrintLink(std::u16string_view file, std::u16string_view title) {
    writePrint(u"<a href=\"" + std::u16string(file) + u"\">" + std::u16string(title) + u"</a><br>\n");
}

// --- Display pages --------------------------------------------------------------------------------

void HtmlWriter::clearScreen() {
    actionText_ = u"<h3>" + caption(14) + u":</h3>";
}

void HtmlWriter::openPage(std::u16string_view file, std::u16string_view title, std::u16string_view modul,
                          int16_t count) {
    // Done even if the page cannot be opened, so that links of the page before are not carried
    // over.
    clearScreen();
    Page page = openFile(platform::utf16ToWindows1252(file), docfolder::doc);
    if (!page) {
        return;
    }
    closeFile(pageFile_);
    pageFile_ = std::move(page);
    // Once true it stays true for the set. The name must match exactly, including its case,
    // because the navigation link uses this spelling.
    startPageWritten_ = startPageWritten_ || file == u"Startpage.htm";
    const std::u16string name = escapeMarkup(title);
    addPrintLink(file, name);
    writePage(u"<html> \n<head> \n<title>" + escapeMarkup(state_.mainTitle) + u" - " + name + u"</title> \n");
    writePage(headLine2);
    writePage(headLine3);
    writePageText(u"<h2 class=\"newpage\">" + name + u"</h2> \r\n");
    const std::u16string modulName = escapeMarkup(modul);
    // A count above 1 adds caption 11 in brackets after the module name.
    writePageText(count > 1 ? u"<h6>" + caption(12) + u": " + modulName + u" (" + caption(11) + u")</h6>\r\n"
                            : u"<h6>" + caption(12) + u": " + modulName + u"</h6>\r\n");
}

void HtmlWriter::pageLink(std::u16string_view target, std::u16string_view text) {
    actionText_ += u"<a href=\"" + std::u16string(target) + u"\">" + std::u16string(text) + u"</a>\n";
}

// Finishes the display page and returns an image tag for use elsewhere, or nothing without a
// display. The page itself gets its links and closing lines either way.
std::optional<std::string> HtmlWriter::closePage() {
    std::optional<std::string> tag;
    if (EmuDisplay* display = library_.first()) {
        const platform::Bitmap picture = display->documentationPicture();
        const std::string pictureNo = std::to_string(state_.pagePictureNo);
        // A picture that cannot be written is counted, but the page and the returned tag still
        // refer to it.
        if (!writePictureFile(library_, picture, picture.width(), picture.height(),
                              "..\\doc\\jpg\\" + pictureNo + ".")) {
            ++failures_;
        }
        long width = picture.width();
        long height = picture.height();
        // The page shows twice the size computed here and the returned tag shows it once. A 1024
        // by 768 picture is halved to 512 by 384, so the page has 1024 by 768; one of 640 by 480
        // is not halved and appears as 1280 by 960, with 640 by 480 in the tag.
        if (width >= 800) {
            width /= 2;
            height /= 2;
        }
        const std::string source = "jpg\\" + pictureNo + ".png";
        writePageText(u"<img src=\"");
        writePageText(platform::windows1252ToUtf16(source));
        writePageText(u"\" width=" + number(2 * width) + u" height=" + number(2 * height) + u"> \n");
        tag =
            "<img src=\"" + source + "\" width=" + std::to_string(width) + " height=" + std::to_string(height) + "> \n";
    }
    // Advances even without a picture. The number is kept in the run's state, so it goes on when
    // another writer follows.
    ++state_.pagePictureNo;
    writePageText(actionText_);
    writePage(backLink());
    writePage(closingText);
    closeFile(pageFile_);
    return tag;
}

// --- State-machine and activity tables ------------------------------------------------------------

int16_t& HtmlWriter::smRow() {
    if (smLevel_ >= smRows_.size()) {
        smRows_.resize(smLevel_ + 1, 0);
    }
    return smRows_[smLevel_];
}

void HtmlWriter::writeSmRow(const std::string& row) {
    writePage(platform::windows1252ToUtf16(row));
}

void HtmlWriter::smTableTitle(std::string_view title) {
    writeSmRow("<table border=2 cellspacing=0 width=100% bordercolor=black>\r\n");
    constexpr std::string_view activity = "__ACTIVITY__";
    if (title.find(activity) != std::string_view::npos) {
        // The caller composed the row itself and escaped what it put into it.
        writeSmRow(std::string(title.substr(activity.size())));
    } else if (title.empty()) {
        writeSmRow("<tr><td colspan=3><b>" + std::string(getDokuCaption(5, state_.dokuLang)) + "</b></td></tr>\r\n");
    } else {
        writeSmRow("<tr><td colspan=3><b>" + std::string(getDokuCaption(6, state_.dokuLang)) + ": " +
                   escapeMarkup(title) + "</b></td></tr>\r\n");
    }
    // The title row is complete, so the first entry after it starts a row.
    smRow() = 0;
}

// Writes a cell that spans the given number of rows and leaves its row open. With rows 2, the
// first entry continues that row because the mark is 1, and the second opens its own; another
// number of entries would not fit the span.
void HtmlWriter::smTableSection(std::string_view text, int16_t rows) {
    writeSmRow("<tr><td rowspan=" + std::to_string(rows) + "><b>" + std::string(text) + "</b></td>\r\n");
    ++smLevel_;
    smRow() = 1;
}

void HtmlWriter::smTableEntry(std::string_view name, std::string_view text) {
    if (smRow() != 1) {
        writeSmRow("<tr>");
    }
    std::string row = "<td>" + std::string(name) + "</td> ";
    // With type 0 the table has only the name column; name and text are put in as markup.
    if (dokuTyp_ != 0) {
        row += "<td>" + std::string(text) + "</td>";
    }
    writeSmRow(row + "</tr>\r\n");
    smRow() = 0;
}

// Leaves the cell open so that a nested table can be written into it; endSubstate must follow to
// close cell and row.
void HtmlWriter::beginSubstate() {
    if (smRow() != 1) {
        writeSmRow("<tr>");
    }
    writeSmRow("<td>");
}

void HtmlWriter::endSubstate() {
    writeSmRow("</td>");
    writeSmRow("</tr>");
    smRow() = 0;
    // Goes back the level that a section added; the test keeps an unpaired call from going below
    // the first level.
    if (smLevel_ > 0) {
        --smLevel_;
    }
}

// Ends the table only. The level stays as it is, since stepping back is left to endSubstate.
void HtmlWriter::smTableEnde() {
    writeSmRow("</table>\r\n");
}
