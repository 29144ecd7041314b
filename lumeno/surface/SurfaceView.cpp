/*
 * Opens views through the maker that the current run's OpenViews holds, so a run without one gets
 * null instead of a window.
 */
#include "lumeno/surface/SurfaceView.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"

OpenViews& openViews() {
    return RunBinding<OpenViews>::current();
}

SurfaceView* openSurfaceView(const char* title, Modul* modul, const std::string& number, int16_t type) {
    OpenViews& views = openViews();
    SurfaceView* view = views.create ? views.create(title, modul, number, type) : nullptr;
    // A missing maker and a failing one both end here; while the flag stays set, later failures
    // return null without another warning.
    if (!view && !views.noWindowReported) {
        views.noWindowReported = true;
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, "No main program: a surface's window was not opened"}, "");
    }
    return view;
}
