#pragma once

// The progress window of a protocol download (template 168): the records so far, the total once it
// is known, and a cancel button that asks the main window to stop the download (message 1028).

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class CLang;
class wxStaticText;

// Who shows the window: it gives the texts of run-time messages and hears the operator's cancel.
class ProtDownloadOwner {
public:
    virtual ~ProtDownloadOwner() = default;
    virtual std::u16string messageText(int32_t number) = 0;
    // Runs before the window closes.
    virtual void cancelDownload() = 0;
};

class CProtDownload : public wxDialog {
public:
    static constexpr int progressId = 1041;
    static constexpr int totalId = 1042;
    static constexpr int soFarLabelId = 1050;
    static constexpr int totalLabelId = 1051;

    // `owner` outlives the window.
    CProtDownload(wxWindow* parent, const CLang& menuTexts, ProtDownloadOwner& owner);

    void setProgress(int32_t records);
    void setTotal(int32_t records);

private:
    wxStaticText* progress_ = nullptr;
    wxStaticText* total_ = nullptr;
    wxStaticText* totalLabel_ = nullptr;
    ProtDownloadOwner& owner_;
};
