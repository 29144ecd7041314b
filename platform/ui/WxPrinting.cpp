#include "platform/ui/WxPrinting.h"

#include <wx/cmndata.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>

#include <dlfcn.h>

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

} // namespace platform
