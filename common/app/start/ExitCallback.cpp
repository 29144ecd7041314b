#include "common/app/start/ExitCallback.h"

#include <wx/app.h>
#include <wx/window.h>

int16_t exitCallback() {
    // Queued: the caller may be the simulation library's thread, which touches no window.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        app->CallAfter([] {
            if (wxTheApp) {
                if (wxWindow* top = wxTheApp->GetTopWindow()) {
                    top->Close();
                }
            }
        });
    }
    return 0;
}
