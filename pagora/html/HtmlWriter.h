#pragma once

// The writer of one HTML documentation set. Made when an export starts, it opens the fixed pages
// (contents, frame, start and navigation pages, menus, module list, overview) and writes their
// heads; the export then fills them and opens module, element-table and display pages one at a
// time; finish() writes the closing lines and elemente.txt and puts every file in place. Every
// text goes through one of the page writers below, which also decide what is kept for a later
// step (dokuText, overviewText, elemText).

#include "pagora/html/DocPage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PagoraLibrary;

// The library's state of the HTML side, set before or during an export and kept for the run.
struct HtmlDocState;

class HtmlWriter {
public:
    // mode 1 the full export, 0 the quick one.
    HtmlWriter(PagoraLibrary& library, int16_t mode);
    // Finishes the set unless finish() did.
    ~HtmlWriter();
    HtmlWriter(const HtmlWriter&) = delete;
    HtmlWriter& operator=(const HtmlWriter&) = delete;

    // Ends the set: closing lines, elemente.txt, every page put in place. Answers how many files
    // failed over the writer's life (could not be made, written or put in place), each reported or
    // logged when it happened; 0 for none. Pages of a module, element table or display that are
    // still open are dropped unwritten and count.
    int32_t finish();

    // The page writers.
    void writeDokuText(std::u16string_view text);
    void writeAss(std::u16string_view text);
    void writePage(std::u16string_view text);
    void writePageText(std::u16string_view text);
    void writeOverview(std::u16string_view text);
    void writeMasks(std::u16string_view text);
    void writeAllgemein(std::u16string_view text);
    void writeVisMenu(std::u16string_view text);
    void writeActionText(std::u16string_view text);

    void setDokuTyp(int16_t type) { dokuTyp_ = type; }
    void writePar();

    // Module pages (doc2): 0 when the page was opened, -1 when not.
    int16_t openModul(std::string_view file, std::u16string_view title, std::u16string_view info,
                      std::u16string_view summary);
    void jpg2Modul(std::string_view name, int16_t width, int16_t height);
    void closeModul();

    // Element-table pages (doc).
    void openAss(std::string_view file);
    void closeAss();
    void assToInhalt(std::u16string_view target, std::u16string_view text);

    // Display pages (doc).
    void openPage(std::u16string_view file, std::u16string_view title, std::u16string_view modul, int16_t count);
    void pageLink(std::u16string_view target, std::u16string_view text);
    // The picture tag for the caller, none without a display.
    std::optional<std::string> closePage();
    void clearScreen();

    // State-machine and activity tables.
    void smTableTitle(std::string_view title);
    void smTableSection(std::string_view text, int16_t rows);
    void smTableEntry(std::string_view name, std::string_view text);
    void beginSubstate();
    void endSubstate();
    void smTableEnde();

    // The set wrote the file `relative` (parts joined by "/") below the documentation folder
    // `folder`; finish() lists the set's pictures there and removes the pictures of the folder's
    // earlier list that the set did not write again (WrittenFiles.h).
    void noteWrittenFile(int16_t folder, std::string_view relative);

    const std::u16string& dokuText() const { return dokuText_; }
    const std::u16string& overviewText() const { return overviewText_; }
    const std::u16string& elemText() const { return elemText_; }
    const std::u16string& actionText() const { return actionText_; }

private:
    using Page = std::unique_ptr<DocPage>;

    // Opens a page and writes its byte-order mark; a failure counts, reported once with its reason.
    Page openFile(std::string_view name, int16_t folder);
    void closeFile(Page& page);
    static void put(const Page& page, std::u16string_view text);

    void putDokuText(std::u16string_view text);
    // Closes the list of contents entries on the main page, when one is open.
    void endContentsList();
    void putAssText(std::u16string_view text);
    void putOverview(std::u16string_view text) { put(overviewFile_, text); }
    void writeElemtab(std::u16string_view text);
    void writePrint(std::u16string_view text) { put(printFile_, text); }
    void addPrintLink(std::u16string_view file, std::u16string_view title);
    void writeSmRow(const std::string& row);
    int16_t& smRow();

    void openPrint();
    void openMenuPages();
    void openOverview();
    void writeStartPage();
    void endNavigation();
    void writeModuleListHead();
    void closeOverview();
    void closeMenuPages();
    void replaceWrittenPictures();

    std::u16string headLine1() const;
    // Caption n in the documentation language at the time of writing, widened.
    std::u16string caption(int n) const;
    // The link that ends a page, back to the main page.
    std::u16string backLink() const;

    PagoraLibrary& library_;
    HtmlDocState& state_;
    bool finished_ = false;
    int32_t failures_ = 0;

    Page dokuFile_;
    Page assFile_;
    Page pageFile_;
    Page modulFile_;
    Page overviewFile_;
    Page printFile_;
    // The navigation page stays open until the end while its last entry waits for the page it
    // names: the HMI navigation's start page comes from the simulation's share, when at all.
    Page navigationFile_;
    bool startPageLinkPending_ = false;
    bool startPageWritten_ = false;
    Page printallFile_;
    Page masksFile_;
    Page moduleListFile_;
    Page elemtabFile_;
    Page ctrMenuFile_;
    Page visMenuFile_;
    Page allgemeinFile_;

    // The pictures the set wrote, by documentation folder code.
    std::map<int16_t, std::set<std::string>> writtenPictures_;

    // One row flag per nesting level; grows with the deepest level reached.
    std::vector<int16_t> smRows_;
    std::size_t smLevel_ = 0;
    bool modulOpen_ = false;
    // The main page's contents entries stand in a list, opened by the first entry after other text.
    bool contentsListOpen_ = false;
    int16_t dokuTyp_ = 0;
    int16_t exportMode_;
    std::u16string actionText_;
    std::u16string dokuText_;
    std::u16string overviewText_;
    std::u16string elemText_;
};

struct HtmlDocState {
    std::u16string mainTitle;
    float projectVersion = 1.0f;
    float compilerVersion = 1.0f;
    bool embeddedHmi = true;
    int16_t unicodeMode = 0;
    int16_t dokuLang = 1;
    // Pictures of display pages are numbered over the whole run, so their names never repeat.
    int32_t pagePictureNo = 0;
    std::unique_ptr<HtmlWriter> writer;
};
