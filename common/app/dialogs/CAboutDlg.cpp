/*
 * Builds the about box in one of two forms, chosen by versionOnly. Two static functions make the
 * texts, without needing a window, and the constructor lays them out beside the icon. The
 * plug-in's names come in as Windows-1252 and are converted to UTF-16 only after the text has been
 * put together.
 */
#include "common/app/dialogs/CAboutDlg.h"

#include "common/app/dialogs/ProgramIcon.h"

#include "platform/Codec.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/font.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

constexpr const char* systemVersion = "4.6.0s";

} // namespace

std::u16string CAboutDlg::titleText(bool versionOnly, const std::string& softName,
                                    const std::string& softNameWithVersion) {
    if (versionOnly) {
        return platform::windows1252ToUtf16(softName);
    }
    std::string text = softNameWithVersion;
    // The first " V" is taken as the start of the version, so "Name V1.20" becomes "Name" with
    // "Version: 1.20" on a second line. A name without it stays on one line.
    const std::size_t version = text.find(" V");
    if (version != std::string::npos) {
        text.replace(version, 2, "\nVersion: ");
    }
    return platform::windows1252ToUtf16(text);
}

std::u16string CAboutDlg::versionText(bool versionOnly, const char* buildDate) {
    // The compiler's date reads "Mmm dd yyyy".
    const std::string date(buildDate);
    if (versionOnly) {
        return platform::windows1252ToUtf16(std::string("Version: ") + systemVersion + " (" + date + ")");
    }
    std::string separated = date;
    if (date.size() == 11) {
        // The compiler pads a day below 10 with a space: "Mmm  7 yyyy" gives "Mmm, 7, yyyy". A
        // text that is not 11 characters long is shown as it came.
        const std::string day = date[4] == ' ' ? date.substr(5, 1) : date.substr(4, 2);
        separated = date.substr(0, 3) + ", " + day + ", " + date.substr(7, 4);
    }
    return platform::windows1252ToUtf16(std::string(systemVersion) + " (Release) " + separated);
}

CAboutDlg::CAboutDlg(wxWindow* parent, bool versionOnly, const std::u16string& caption, const std::string& softName,
                     const std::string& softNameWithVersion, const std::string& iconFile)
    : wxDialog(parent, wxID_ANY, platform::toWxString(caption)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The version form shows the program's own icon; the other one the project's icon file, and
    // the program's where the project has none.
    wxBitmap picture = platform::toWxBitmap(programIcon(32));
    if (!versionOnly) {
        // An icon file that can't be loaded leaves the program's icon set above in place.
        if (const wxIcon icon = platform::loadIconFile(iconFile, 32); icon.IsOk()) {
            picture.CopyFromIcon(icon);
        }
    }
    top->Add(new wxStaticBitmap(this, iconId, picture), 0, wxALL, 10);
    auto* title =
        new wxStaticText(this, titleId, platform::toWxString(titleText(versionOnly, softName, softNameWithVersion)));
    title->SetFont(wxFont(wxFontInfo(18).Bold().FaceName("Arial")));
    top->Add(title, 1, wxALL | wxALIGN_CENTRE_VERTICAL, 10);
    sizer->Add(top, 0, wxEXPAND);
    // __DATE__ is the day this source was compiled, so it moves only when this source is built
    // again.
    auto* version = new wxStaticText(this, versionId, platform::toWxString(versionText(versionOnly, __DATE__)));
    version->SetFont(wxFont(wxFontInfo(16).FaceName("Arial")));
    sizer->Add(version, 0, wxALL, 10);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_CENTRE, 10);
    // Comes after the fonts are set, because the fit measures the texts in their final size;
    // centring in turn needs the fitted size.
    SetSizerAndFit(sizer);
    Centre();
}
