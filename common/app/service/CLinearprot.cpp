/*
 * Shows, records and prints the linearity protocol of one element: pairs of a reference and a
 * measured value with their deviation. The points themselves lie behind the plug-in services (the
 * pi functions); the dialog asks for them again at each fill and each print, and keeps only the
 * texts it displays. Recording runs from onNewProtocol over any number of onNewPoint calls to
 * onEndRecording, and the enabled buttons lead through that order. The comment takes a way of its
 * own: takeComment copies the edit into comment_, and exchangeComment stores or loads it. create()
 * has to succeed before anything else is called, since the other methods look up its controls by
 * id.
 */
#include "common/app/service/CLinearprot.h"

#include "common/app/service/CRealwert.h"
#include "common/app/service/LinProtComments.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cairo.h>

namespace {

// Controls of template 170.
enum : int {
    // The close button is made with wxID_CANCEL in place of this id, so that the Escape key
    // reaches it too; code that looks the button up must use wxID_CANCEL.
    closeId = 2,
    newPointId = 3,
    printId = 4,
    newProtocolId = 5,
    endRecordingId = 6,
    headerId = 1045,
    referenceTextId = 1046,
    measuredId = 1047,
    dateId = 1048,
    deviationId = 1051,
    referenceId = 1052,
    dateTitleId = 1053,
    commentId = 1079,
};

constexpr int messageNewProtocol = 30014;
constexpr int messageNoPrinter = 10018;
constexpr int styleYesNoTopmost = 0x40004;
constexpr int answerYes = 6;

wxString dialogText(const char* key) {
    return platform::toWxString(piGetDlgText(key));
}

platform::Font headerFont() {
    platform::Font font;
    font.face = "Arial";
    font.height = 15;
    font.weight = 600;
    return font;
}

// A page of the printer as the protocol's device context: Cairo's page in points, seen as a
// device of 600 pixels per inch.
class ProtocolPrintout : public wxPrintout {
public:
    explicit ProtocolPrintout(std::vector<PrintText> texts) : wxPrintout("Output"), texts_(std::move(texts)) {}
    bool OnPrintPage(int page) override {
        // The drawing needs the Cairo context behind wx's device context. Without one the page
        // fails, and failed_ tells onPrint afterwards that this was no cancelled dialog.
        wxDC* dc = GetDC();
        auto* cr = dc ? static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext()) : nullptr;
        if (page != 1 || !cr) {
            failed_ = true;
            return false;
        }
        int width = 0;
        int height = 0;
        dc->GetSize(&width, &height);
        int ppiX = 0;
        int ppiY = 0;
        GetPPIPrinter(&ppiX, &ppiY);
        // A printer that reports no resolution is taken as 72 pixels per inch, which also keeps
        // the scale from becoming zero.
        platform::Dc pageDc(cr, width, height, ppiX > 0 ? ppiX : 72);
        drawLinearProtocolPage(pageDc, texts_);
        return true;
    }
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override { *minPage = *maxPage = *from = *to = 1; }
    bool failed() const { return failed_; }

private:
    std::vector<PrintText> texts_;
    bool failed_ = false;
};

} // namespace

// Asks the source for point 0, 1, 2 and so on until one comes back with an empty reference, which
// marks the end and is not included. The limit is tested before the source is asked: a limit of 2
// asks for points 0 and 1 only.
std::vector<LinearPoint> linearPoints(const LinearPointSource& source, std::size_t limit) {
    std::vector<LinearPoint> points;
    // The bound keeps the short from overflowing: after 32766 the counter reaches 32767 and the
    // loop ends.
    for (short n = 0; points.size() < limit && n < 32767; ++n) {
        LinearPoint point = source(n);
        if (point.reference.empty()) {
            break;
        }
        points.push_back(std::move(point));
    }
    return points;
}

// Lays out the page as texts with positions in tenths of a millimetre from the top left corner; y
// is negative because it grows upwards. Nothing is drawn here, so the layout does not depend on a
// printer.
std::vector<PrintText> linearProtocolPage(const LinearPageTexts& texts, const std::vector<LinearPoint>& points) {
    std::vector<PrintText> page{
        {125, -125, texts.title + u" : (" + texts.comment + u")"},
        {1525, -125, texts.determinedOn},
        {125, -250, texts.description},
        {1525, -250, texts.date},
        {125, -375, texts.referenceHeading},
        {525, -375, texts.measuredHeading},
        {925, -375, texts.deviationHeading},
    };
    int y = -500;
    // Each point takes one row of 8 mm, its three values under the three headings at x 125, 525
    // and 925.
    for (const LinearPoint& point : points) {
        page.push_back({125, y, platform::windows1252ToUtf16(point.reference)});
        page.push_back({525, y, platform::windows1252ToUtf16(point.measured)});
        page.push_back({925, y, platform::windows1252ToUtf16(point.deviation)});
        y -= 80;
    }
    // Leaves one row free below the last point: three points stand at -500, -580 and -660, and the
    // reference text at -500 - 80 * 4 = -820.
    page.push_back({125, -500 - 80 * (static_cast<int>(points.size()) + 1), texts.referenceText});
    return page;
}

void drawLinearProtocolPage(platform::Dc& dc, const std::vector<PrintText>& texts) {
    // Tenths of a millimetre, y growing upwards as on a metric printer page.
    dc.setMapMode(platform::MapMode::Anisotropic);
    // 254 tenths of a millimetre are one inch, and one inch is pixelsPerInch pixels; the minus
    // sign turns y over. At 600 pixels per inch x 125 lands at about pixel 295, and y -250 about
    // 591 pixels below the top.
    dc.setWindowExt(254, 254);
    dc.setViewportExt(dc.pixelsPerInch(), -dc.pixelsPerInch());
    dc.setBkMode(platform::BkMode::Transparent);
    for (const PrintText& text : texts) {
        dc.textOut(text.x, text.y, std::u16string_view(text.text));
    }
}

CLinearprot::CLinearprot(wxWindow* /*parent*/) {}

// Builds the window and its controls, which the constructor leaves undone. A false return means
// that there is no window and no control to look up.
bool CLinearprot::create() {
    // A window of its own beside the main window, titled in the operator's language from the start.
    if (!Create(nullptr, wxID_ANY, dialogText("LINPROT_LP"), wxDefaultPosition, wxDefaultSize,
                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)) {
        return false;
    }
    // A missing or unreadable icon file is no error; the window then keeps its default icon.
    const wxIcon icon = platform::loadIconFile(piGetIconPath(), 16);
    if (icon.IsOk()) {
        SetIcon(icon);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    headerPanel_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(520, 56));
    headerPanel_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paintHeader(); });
    sizer->Add(headerPanel_, 0, wxEXPAND);
    auto* dateRow = new wxBoxSizer(wxHORIZONTAL);
    dateRow->Add(new wxStaticText(this, dateTitleId, wxEmptyString), 0, wxRIGHT, 8);
    dateRow->Add(new wxStaticText(this, dateId, wxEmptyString));
    sizer->Add(dateRow, 0, wxALL, 8);
    sizer->Add(new wxStaticText(this, headerId, wxEmptyString), 0, wxLEFT | wxRIGHT, 8);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    for (const int id : {referenceId, measuredId, deviationId}) {
        columns->Add(new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(160, 330)), 0, wxALL, 4);
    }
    sizer->Add(columns, 0, wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(this, referenceTextId, wxEmptyString), 0, wxALL, 8);
    // The edit itself is held to the limit, and takeComment cuts to the same limit when it reads
    // the text.
    commentEdit_ = new wxTextCtrl(this, commentId, wxEmptyString, wxDefaultPosition, wxSize(-1, 50), wxTE_MULTILINE);
    platform::cutToLength(*commentEdit_, linProtCommentLimit);
    sizer->Add(commentEdit_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (const int id : {newProtocolId, newPointId, endRecordingId, printId, closeId}) {
        buttons->Add(new wxButton(this, id == closeId ? wxID_CANCEL : id, wxEmptyString), 0, wxALL, 4);
    }
    sizer->Add(buttons, 0, wxALL, 4);
    SetSizerAndFit(sizer);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onNewProtocol(); }, newProtocolId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onNewPoint(); }, newPointId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onEndRecording(); }, endRecordingId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onPrint(); }, printId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { onCloseButton(); }, wxID_CANCEL);
    // takeComment goes first, since exchangeComment writes comment_ and not the content of the
    // edit. The event is not skipped, so the window is hidden and not destroyed.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        takeComment();
        exchangeComment(true);
        Hide();
    });
    setTexts();
    return true;
}

// Runs at each fill as well, so a changed operator language shows with the next refresh.
void CLinearprot::setTexts() {
    FindWindow(wxID_CANCEL)->SetLabel(dialogText("Schliessen"));
    FindWindow(dateTitleId)->SetLabel(dialogText("LINPROT_IDC_DATUMTITEL"));
    FindWindow(newProtocolId)->SetLabel(dialogText("LINPROT_IDNEWMESS"));
    FindWindow(newPointId)->SetLabel(dialogText("LINPROT_IDNEWPOINT"));
    FindWindow(endRecordingId)->SetLabel(dialogText("LINPROT_IDENDMESS"));
    FindWindow(printId)->SetLabel(dialogText("LINPROT_IDDRUCKEN"));
    SetTitle(dialogText("LINPROT_LP"));
}

// Brings the dialog to its resting state for the current element: no recording runs, so no point
// can be added. The data has to be loaded before fillList, which reads the points back through
// piGetLinearDaten.
void CLinearprot::refresh() {
    FindWindow(newPointId)->Disable();
    FindWindow(endRecordingId)->Disable();
    FindWindow(referenceTextId)->SetLabel(platform::toWxString(piGetBezugstext()));
    piLoadLinearDaten();
    fillList();
}

void CLinearprot::fillList() {
    header_ = piGetDlgText("LINPROT_WERTELISTE");
    setTexts();
    referenceColumn_.clear();
    measuredColumn_.clear();
    deviationColumn_.clear();
    FindWindow(dateId)->SetLabel(platform::toWxString(platform::windows1252ToUtf16(piGetLinearDatum())));
    // The window shows at most shownPoints points; onPrint reads them again without that limit.
    const std::vector<LinearPoint> points = linearPoints(
        [](short n) {
            LinearPoint point;
            piGetLinearDaten(n, point.reference, point.measured, point.deviation);
            return point;
        },
        shownPoints);
    // Each column is one label with a line per point, so the three strings need the same number of
    // line breaks for the rows to stay level.
    for (const LinearPoint& point : points) {
        referenceColumn_ += platform::windows1252ToUtf16(point.reference) + u"\n";
        measuredColumn_ += platform::windows1252ToUtf16(point.measured) + u"\n";
        deviationColumn_ += platform::windows1252ToUtf16(point.deviation) + u"\n";
    }
    FindWindow(headerId)->SetLabel(platform::toWxString(header_));
    FindWindow(referenceId)->SetLabel(platform::toWxString(referenceColumn_));
    FindWindow(measuredId)->SetLabel(platform::toWxString(measuredColumn_));
    FindWindow(deviationId)->SetLabel(platform::toWxString(deviationColumn_));
    // Loads the stored comment into comment_ before the edit is filled from it.
    exchangeComment(false);
    commentEdit_->ChangeValue(platform::toWxString(comment_));
    headerPanel_->Refresh();
}

void CLinearprot::takeComment() {
    comment_ = platform::fromWxString(commentEdit_->GetValue()).substr(0, linProtCommentLimit);
}

// Stores or loads the comment under the element's instance name, in Windows-1252. On failure
// comment_ keeps its value, and only a failed write goes to the log; on success it takes over the
// exchanged text.
void CLinearprot::exchangeComment(bool write) {
    std::string comment = platform::utf16ToWindows1252(comment_);
    const std::string instance = piGetLinProtElemSingInstName();
    const std::filesystem::path folder(platform::windows1252ToUtf8(FDgetenv()));
    if (!exchangeLinProtComment(folder, instance, comment, write)) {
        if (write) {
            FDaddToLogFile("LinProtComments: the comment of " + instance + " was not stored\r\n");
        }
        return;
    }
    comment_ = platform::windows1252ToUtf16(comment);
}

void CLinearprot::onNewProtocol() {
    takeComment();
    // Any answer but yes leaves the recorded points and the buttons as they are.
    if (piRuntimeMessage(messageNewProtocol, styleYesNoTopmost) != answerYes) {
        return;
    }
    FindWindow(newPointId)->Enable();
    FindWindow(endRecordingId)->Enable();
    // While recording, close, print and new protocol are disabled, which leaves onEndRecording as
    // the button that brings them back. The int{} casts give the list one element type, as
    // wxID_CANCEL belongs to another enumeration.
    for (const int id : {int{wxID_CANCEL}, int{printId}, int{newProtocolId}}) {
        FindWindow(id)->Disable();
    }
    // The old points go before the fill, so the columns come up empty for the new protocol.
    piDelLinearDaten();
    fillList();
}

void CLinearprot::onNewPoint() {
    takeComment();
    // The reference value, entered under the element's description with its unit beside the field.
    CRealwert entry(this, piGetDlgText("REALWERT_WT"));
    piGetDesctext(entry.caption);
    entry.unit = piGetUnittext();
    if (entry.ShowModal() != wxID_OK) {
        return;
    }
    const std::string reference = platform::utf16ToWindows1252(entry.value);
    // The measured value is fetched only after the operator confirmed the reference, so the pair
    // holds the reading of that moment and not of the dialog's opening. The deviation is not
    // passed; it comes back with the point in fillList.
    piAddLinearDaten(reference.c_str(), piGetLinearAct().c_str());
    fillList();
}

// Ends what onNewProtocol began: the comment is stored, the buttons change back, and the points
// collected since then are saved.
void CLinearprot::onEndRecording() {
    takeComment();
    exchangeComment(true);
    FindWindow(newPointId)->Disable();
    FindWindow(endRecordingId)->Disable();
    for (const int id : {int{wxID_CANCEL}, int{printId}, int{newProtocolId}}) {
        FindWindow(id)->Enable();
    }
    piSaveLinearDaten();
}

void CLinearprot::onPrint() {
    takeComment();
    exchangeComment(true);
    LinearPageTexts texts;
    texts.title = piGetDlgText("LINPROT_LP");
    texts.determinedOn = piGetDlgText("LINPROT_ERM_AM");
    texts.referenceHeading = piGetDlgText("LINPROT_REAL_WERT");
    texts.measuredHeading = piGetDlgText("LINPROT_ACT_WERT");
    texts.deviationHeading = piGetDlgText("LINPROT_ABWEICHUNG");
    texts.comment = comment_;
    piGetDesctext(texts.description);
    texts.date = platform::windows1252ToUtf16(piGetLinearDatum());
    texts.referenceText = piGetBezugstext();
    // The largest std::size_t serves as no limit: the reading ends at the first empty reference.
    const std::vector<LinearPoint> points = linearPoints(
        [](short n) {
            LinearPoint point;
            piGetLinearDaten(n, point.reference, point.measured, point.deviation);
            return point;
        },
        static_cast<std::size_t>(-1));
    wxPrintDialogData data;
    data.EnablePageNumbers(false);
    data.EnableSelection(false);
    data.EnablePrintToFile(false);
    wxPrinter printer(&data);
    ProtocolPrintout printout(linearProtocolPage(texts, points));
    if (!printer.Print(this, &printout, true)) {
        // Print also returns false when the operator cancels the print dialog, which deserves no
        // message; only a printer error or a page that could not be drawn is reported.
        if (wxPrinter::GetLastError() == wxPRINTER_ERROR || printout.failed()) {
            piRuntimeMessage(messageNoPrinter);
        }
    }
}

void CLinearprot::onCloseButton() {
    takeComment();
    // The comment is stored under the name of the current element, so this comes before the
    // element is cleared.
    exchangeComment(true);
    piClearElement();
    Hide();
}

// Draws the header into a bitmap and copies it to the panel in one go, so that no half-drawn state
// is seen. The paint context is made first, since a paint handler needs one even when it returns
// early.
void CLinearprot::paintHeader() {
    wxPaintDC screen(headerPanel_);
    const wxSize size = headerPanel_->GetClientSize();
    // A panel without width or height still gets a bitmap of at least one pixel each way.
    platform::BitmapResult made = platform::Bitmap::create(std::max(1, size.GetWidth()), std::max(1, size.GetHeight()));
    if (!made.ok()) {
        return;
    }
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const platform::Color background = platform::rgb(face.Red(), face.Green(), face.Blue());
    {
        // The block ends the drawing context before the bitmap is painted to the screen.
        platform::Dc dc(made.bitmap);
        dc.fillRect({0, 0, made.bitmap.width(), made.bitmap.height()}, platform::Brush::solid(background));
        const platform::Font previous = dc.selectFont(headerFont());
        dc.setBkColor(background);
        const std::string date = piGetLinearDatum();
        std::u16string description;
        // One call gives both the description and its kind: 1 chooses TEXT1, any other value
        // TEXT2.
        const short kind = piGetDesctext(description);
        dc.setTextColor(platform::rgb(255, 255, 255));
        dc.textOut(230, 32, std::string_view(date));
        dc.textOut(30, 10, std::u16string_view(description));
        dc.setTextColor(platform::rgb(0, 0, 0));
        const std::u16string kindText = u"(" + piGetDlgText(kind == 1 ? "TEXT1" : "TEXT2") + u")";
        dc.textOut(30 + 10 * static_cast<int>(date.size()), 10, std::u16string_view(kindText));
        dc.selectFont(previous);
    }
    platform::paintBitmap(screen, *headerPanel_, made.bitmap);
}
