#pragma once

// The small window that says the program is starting or ending (template 180): a centred text and
// a progress bar that stays hidden.

#include <wx/dialog.h>

#include <string>

class wxGauge;
class wxStaticText;

class CStartMess : public wxDialog {
public:
    static constexpr int messageId = 1071;
    static constexpr int progressId = 1069;

    // `iconFile` is the program's icon; none when it cannot be read.
    CStartMess(const std::u16string& message, const std::u16string& title, const std::string& iconFile);

    std::u16string message() const;

private:
    wxStaticText* text_ = nullptr;
    wxGauge* progress_ = nullptr;
};
