/*
 * Runs the program's modal boxes for files, port, rates, language, printing, clock and notes, and
 * returns what the user chose. A choice that was cancelled comes back as an empty optional, or as
 * its own outcome when printing. Boxes are filled before they are shown and read only after OK.
 * Printing keeps two things between calls: the printer settings last used and the sheet last
 * printed on, and printSheet prefers that sheet to the settings.
 */
#include "common/app/dialogs/WxAppDialogs.h"

#include "common/app/dialogs/CComSelect.h"
#include "common/app/dialogs/CLanguageSelect.h"
#include "common/app/dialogs/CPrinterPreview.h"
#include "common/app/dialogs/CRateSettings.h"
#include "platform/Dc.h"
#include "platform/Process.h"
#include "platform/ui/WxPrinting.h"
#include "platform/ui/WxText.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
// After the base class above.
#include <wx/generic/msgdlgg.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

namespace {

std::optional<std::string> chosenFile(wxFileDialog& dialog) {
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // An owned copy: the buffer of utf8_str() lives in the string GetPath() returns, which is gone
    // at the end of the statement.
    return dialog.GetPath().utf8_string();
}

// One page, drawn by the plug-in into a device context on the printer's Cairo context, filling the
// paper inside its margins.
class SurfacePrintout : public wxPrintout {
public:
    // The drawing function is held by reference, so it must live until printing is over; printPage
    // keeps both within one call.
    explicit SurfacePrintout(const std::function<void(platform::Dc&)>& draw) : wxPrintout(wxT("Output")), draw_(draw) {}
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *maxPage = *from = *to = 1;
    }
    bool OnPrintPage(int) override {
        wxDC* dc = GetDC();
        void* cairo = dc && dc->GetImpl() ? dc->GetImpl()->GetCairoContext() : nullptr;
        if (!cairo) {
            // Returning false only stops the page; the flag lets printPage report the reason after
            // Print has returned.
            failed = true;
            return false;
        }
        int width = 0;
        int height = 0;
        GetPageSizePixels(&width, &height);
        int ppiX = 0;
        int ppiY = 0;
        GetPPIPrinter(&ppiX, &ppiY);
        // A printer that gives no resolution is taken as 72 pixels to the inch; with 0 the margins
        // below would vanish.
        if (ppiX <= 0 || ppiY <= 0) {
            ppiX = ppiY = 72;
        }
        int widthMm = 0;
        int heightMm = 0;
        GetPageSizeMM(&widthMm, &heightMm);
        if (widthMm > 0 && heightMm > 0) {
            // The sheet is kept in tenths of a millimetre: 210 by 297 mm becomes 2100 by 2970.
            sheet = PaperSheet{widthMm * 10, heightMm * 10};
        }
        platform::Dc page(static_cast<cairo_t*>(cairo), width, height, ppiY);
        // An inch has 254 tenths of a millimetre, so at 600 pixels to the inch a margin of 127
        // would come to 300 pixels. Each direction uses its own resolution, since the two can
        // differ.
        const int marginX = printpage::margin * ppiX / 254;
        const int marginY = printpage::margin * ppiY / 254;
        printpage::draw(page, {marginX, marginY, width - marginX, height - marginY}, draw_);
        return true;
    }
    bool failed = false;
    // The paper the page came out on, as the printer turned it.
    std::optional<PaperSheet> sheet;

private:
    const std::function<void(platform::Dc&)>& draw_;
};

} // namespace

// The text lookup captures the owner by reference, so the owner must outlive this object and the
// dialogs that use the lookup.
WxAppDialogs::WxAppDialogs(DialogOwner& owner, FrameCalls& calls, FramePartMaker& parts)
    : owner_(owner), textOf_([&owner](std::string_view key) { return owner.menuText(key); }), calls_(calls),
      parts_(parts), printSetup_(std::make_unique<wxPrintDialogData>()) {
    // The printout has a single page, so a choice of pages or of a selection would have no
    // meaning.
    printSetup_->EnablePageNumbers(false);
    printSetup_->EnableSelection(false);
    printSetup_->EnablePrintToFile(false);
}

// Defined here because deleting the print settings needs the complete wxPrintDialogData type.
WxAppDialogs::~WxAppDialogs() = default;

std::optional<std::string> WxAppDialogs::chooseRecordingFile(bool save, const std::u16string& title,
                                                             const std::string& folder) {
    wxFileDialog dialog(
        owner_.dialogParent(), platform::toWxString(title), wxString::FromUTF8(folder), wxEmptyString,
        platform::toWxString(
            fileFilter(textOf_, {{"Filter_Aufzeichnung", u"Vorlane Data File (*.qlf)", u"*.qlf"}, allFilesFilter})),
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return chosenFile(dialog);
}

std::optional<std::string> WxAppDialogs::chooseSequenceFile(const std::u16string& title, const std::string& folder) {
    wxFileDialog dialog(owner_.dialogParent(), platform::toWxString(title), wxString::FromUTF8(folder), wxEmptyString,
                        platform::toWxString(fileFilter(
                            textOf_, {{"Filter_Sequenz", u"All supported files (*.txt;*.csv)", u"*.txt;*.csv"},
                                      {"Filter_Text", u"Text file (*.txt)", u"*.txt"},
                                      {"Filter_CSV", u"Character separated values (*.csv)", u"*.csv"},
                                      allFilesFilter})),
                        wxFD_OPEN);
    return chosenFile(dialog);
}

std::optional<int> WxAppDialogs::choosePort(int index) {
    CComSelect dialog(owner_.dialogParent(), textOf_);
    // The port must be set before the box is shown; the same member holds the user's choice
    // afterwards.
    dialog.portIndex = index;
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.portIndex;
}

std::optional<Rates> WxAppDialogs::editRates(const Rates& rates) {
    // The default rates are fetched through a function, so they are asked for when the dialog
    // wants them and not when it is built.
    CRateSettings dialog(owner_.dialogParent(), textOf_, [this] { return calls_.getDefaultRates(); });
    dialog.rates = rates;
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.rates;
}

std::optional<std::u16string> WxAppDialogs::chooseLanguage(const std::u16string& names, int16_t current) {
    CLanguageSelect dialog(owner_.dialogParent(), textOf_);
    dialog.setLanguageList(names, current);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.getSelection();
}

AppDialogs::PrintOutcome WxAppDialogs::printPage(const std::function<void(platform::Dc&)>& draw,
                                                 const std::filesystem::path& proposedFile) {
    // Works on a copy, so the proposed file and the choices of a cancelled or failed job do not
    // reach the settings kept for next time.
    wxPrintDialogData data(*printSetup_);
    platform::proposePrintToFile(data.GetPrintData(), proposedFile);
    wxPrinter printer(&data);
    // The printer does not take over the printout; it stays a local so that its flag and sheet can
    // be read after Print.
    SurfacePrintout printout(draw);
    // The last argument makes Print show the printer dialog first, which is where the user can
    // cancel.
    if (!printer.Print(owner_.dialogParent(), &printout, true)) {
        return wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? PrintOutcome::Cancelled : PrintOutcome::NoPrinter;
    }
    *printSetup_ = printer.GetPrintDialogData();
    // When the page could not tell its size, the sheet of an earlier print stays in use.
    if (printout.sheet) {
        printedSheet_ = printout.sheet;
    }
    // Even when Print reports success, a page that found no Cairo context counts as not printed.
    return printout.failed ? PrintOutcome::NoPrinter : PrintOutcome::Printed;
}

PaperSheet WxAppDialogs::printSheet() {
    // The sheet of the last print is what the printer really used, turning included; until there
    // is one, the paper comes from the print settings.
    if (printedSheet_) {
        return *printedSheet_;
    }
    const platform::Size paper = platform::paperOf(printSetup_->GetPrintData());
    return {paper.cx, paper.cy};
}

std::optional<SimClockValue> WxAppDialogs::askSimClock() {
    std::unique_ptr<SimClockSeam> dialog = parts_.makeSimClock(owner_.dialogParent());
    // The maker may return no dialog, which the caller sees just like a cancel.
    return dialog ? dialog->run() : std::nullopt;
}

std::string WxAppDialogs::openDocument(const std::string& path) {
    return platform::openDocument(path);
}

// Busy cursors nest in wxWidgets, so each call with true needs one with false before the normal
// cursor returns. A call with false while none is shown does nothing.
void WxAppDialogs::setWaitCursor(bool on) {
    if (on) {
        wxBeginBusyCursor();
    } else if (wxIsBusy()) {
        wxEndBusyCursor();
    }
}

void WxAppDialogs::showNote(const std::u16string& title, const std::u16string& text) {
    // Not the toolkit's own box: a signal to end the program can cancel this one.
    wxGenericMessageDialog box(owner_.dialogParent(), platform::toWxString(text), platform::toWxString(title),
                               wxOK | wxICON_INFORMATION);
    // Blocks until the note is closed; the answer is dropped because the box offers only OK.
    box.ShowModal();
}
