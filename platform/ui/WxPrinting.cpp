#include "platform/ui/WxPrinting.h"

#include <wx/cmndata.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/paper.h>

#include <dlfcn.h>

#include <utility>

namespace platform {

void proposePrintToFile(wxPrintData& data, const std::filesystem::path& file) {
    // The dialog's own printer that writes files; its name is the toolkit's.
    data.SetPrinterName(wxT("Print to File"));
    data.ConvertToNative();
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    if (!native || !native->GetPrintConfig()) {
        return;
    }
    // The toolkit's library is loaded with the windows; its settings call is looked up there rather
    // than linked, as the toolkit's headers are not part of the build.
    using SetSetting = void (*)(GtkPrintSettings*, const char*, const char*);
    const auto set = reinterpret_cast<SetSetting>(dlsym(RTLD_DEFAULT, "gtk_print_settings_set"));
    if (!set) {
        return;
    }
    const wxString uri = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(file.string())));
    set(native->GetPrintConfig(), "output-uri", uri.utf8_str());
    set(native->GetPrintConfig(), "output-file-format", "pdf");
}

Size paperOf(const wxPrintData& data) {
    wxPrintData paper(data);
    if (paper.GetPaperId() == wxPAPER_NONE && paper.GetPaperSize() == wxDefaultSize) {
        // Nothing chosen yet: the toolkit's own settings name its default paper on the way there
        // and back.
        paper.ConvertToNative();
        paper.ConvertFromNative();
    }
    int width = 0;
    int height = 0;
    if (const wxPrintPaperType* type =
            wxThePrintPaperDatabase ? wxThePrintPaperDatabase->FindPaperType(paper.GetPaperId()) : nullptr) {
        width = type->GetWidth();
        height = type->GetHeight();
    } else {
        width = paper.GetPaperSize().x * 10;
        height = paper.GetPaperSize().y * 10;
    }
    if (width <= 0 || height <= 0) {
        width = 2100;
        height = 2970;
    }
    if (paper.GetOrientation() == wxLANDSCAPE) {
        std::swap(width, height);
    }
    return {width, height};
}

} // namespace platform
