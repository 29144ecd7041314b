#pragma once

// The linear protocol window (template 170): the user enters reference values one by one, the
// plug-in takes the element's measured value with each and keeps the points; the window lists 20
// of them, keeps the element instance's comment in the run folder's comments file and prints the
// whole protocol. LinearProtocolPage is the printed page without the printer.

#include "platform/DcTypes.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Dc;
}
class wxButton;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

struct LinearPoint {
    std::string reference;
    std::string measured;
    std::string deviation;
    friend bool operator==(const LinearPoint&, const LinearPoint&) = default;
};

// The plug-in's point n; an empty reference ends the list.
using LinearPointSource = std::function<LinearPoint(short n)>;
// The points before the first empty reference, at most `limit`.
std::vector<LinearPoint> linearPoints(const LinearPointSource& source, std::size_t limit);

// One text of the printed page at (x, y) in tenths of a millimetre, y negative downwards.
struct PrintText {
    int x = 0;
    int y = 0;
    std::u16string text;
    friend bool operator==(const PrintText&, const PrintText&) = default;
};

struct LinearPageTexts {
    std::u16string title;        // "LINPROT_LP"
    std::u16string determinedOn; // "LINPROT_ERM_AM"
    std::u16string referenceHeading;
    std::u16string measuredHeading;
    std::u16string deviationHeading;
    std::u16string comment;
    std::u16string description;
    std::u16string date;
    std::u16string referenceText;
};

std::vector<PrintText> linearProtocolPage(const LinearPageTexts& texts, const std::vector<LinearPoint>& points);
// Draws the texts onto a page whose device has `dc.pixelsPerInch()` pixels per inch.
void drawLinearProtocolPage(platform::Dc& dc, const std::vector<PrintText>& texts);

class CLinearprot : public wxDialog {
public:
    static constexpr int templateId = 170;
    static constexpr std::size_t shownPoints = 20;

    explicit CLinearprot(wxWindow* parent);
    // Makes the window; false when it cannot be made.
    bool create();
    // The element's points anew, as the main frame asks at its next tick after a request.
    void refresh();
    void fillList();

    void onNewProtocol();
    void onNewPoint();
    void onEndRecording();
    void onPrint();
    void onCloseButton();

private:
    void setTexts();
    void takeComment();
    void exchangeComment(bool write);
    void paintHeader();

    std::u16string header_;
    std::u16string referenceColumn_;
    std::u16string measuredColumn_;
    std::u16string deviationColumn_;
    std::u16string comment_ = u"Comment";
    wxPanel* headerPanel_ = nullptr;
    wxTextCtrl* commentEdit_ = nullptr;
};
