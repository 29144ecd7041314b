#pragma once

// The about box (template 100): the project's program name and version, the system's version and
// build date, and the program's icon. The version form, which the start shows for /SHOWVERS, gives
// the system's version alone.

#include <wx/dialog.h>

#include <string>

class CAboutDlg : public wxDialog {
public:
    static constexpr int titleId = 1015;
    static constexpr int versionId = 1014;
    static constexpr int iconId = 1016;

    // `softName` and `softNameWithVersion` are the plug-in's program name without and with its
    // version (" V1.20"); `caption` the box's title.
    CAboutDlg(wxWindow* parent, bool versionOnly, const std::u16string& caption, const std::string& softName,
              const std::string& softNameWithVersion, const std::string& iconFile);

    // The texts of the fields, as they are shown.
    static std::u16string titleText(bool versionOnly, const std::string& softName,
                                    const std::string& softNameWithVersion);
    static std::u16string versionText(bool versionOnly, const char* buildDate);
};
