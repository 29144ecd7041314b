#pragma once

// The progress window of a protocol download (template 168): the records so far, the total once it
// is known, and a cancel button that asks the main window to stop the download (message 1028).

#include <wx/dialog.h>

#include <functional>
#include <string>

class CLang;
class wxStaticText;

class CProtDownload : public wxDialog {
public:
    static constexpr int progressId = 1041;
    static constexpr int totalId = 1042;
    static constexpr int soFarLabelId = 1050;
    static constexpr int totalLabelId = 1051;

    // `messageText` gives the text of a run-time message; `onCancel` runs when the operator cancels,
    // before the window closes.
    CProtDownload(wxWindow* parent, const CLang& menuTexts, const std::function<std::u16string(int32_t)>& messageText,
                  std::function<void()> onCancel);

    void setProgress(int32_t records);
    void setTotal(int32_t records);

private:
    wxStaticText* progress_ = nullptr;
    wxStaticText* total_ = nullptr;
    wxStaticText* totalLabel_ = nullptr;
    std::function<void()> onCancel_;
};
