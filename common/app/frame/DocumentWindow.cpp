/*
 * Reads a file whole, decodes its bytes as Windows-1252 and puts them in a modeless, read-only
 * dialog. The returned text covers only the two checks made before a window is built; called from
 * a worker thread, the function returns while its window is still queued.
 */
#include "common/app/frame/DocumentWindow.h"

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/ui/WxText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

namespace {

void showText(const wxString& title, const wxString& text) {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* window = new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(640, 480),
                                wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    auto* field = new wxTextCtrl(window, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(field, 1, wxEXPAND | wxALL, 6);
    column->Add(window->CreateButtonSizer(wxCLOSE), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    window->SetSizer(column);
    window->SetEscapeId(wxID_CLOSE);
    // Both ways of closing destroy the dialog, since a modeless wxDialog is otherwise merely
    // hidden and stays allocated. Destroy() defers the deletion, so calling it inside the window's
    // own handler is sound.
    window->Bind(wxEVT_BUTTON, [window](wxCommandEvent&) { window->Destroy(); }, wxID_CLOSE);
    window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent&) { window->Destroy(); });
    window->CentreOnParent();
    window->Show();
}

} // namespace

std::string showTextDocument(const std::filesystem::path& document) {
    const std::optional<std::string> bytes = platform::readFileBytes(document);
    if (!bytes) {
        return document.string() + ": cannot be read";
    }
    if (!wxTheApp) {
        return document.string() + ": no window can be shown";
    }
    const wxString title = platform::toWxString(platform::utf8ToUtf16(document.filename().string()));
    const wxString text = platform::toWxString(platform::windows1252ToUtf16(*bytes));
    if (wxThread::IsMain()) {
        showText(title, text);
    } else {
        // The strings are captured by value because this call may have returned before the main
        // thread runs the lambda.
        wxTheApp->CallAfter([title, text] { showText(title, text); });
    }
    return {};
}
