#pragma once

// The windows in which the main program shows the views of the modules, as the plug-in's own code
// reaches them. The views belong to the main program's window layer; the plug-in only knows them
// by the pointers that the modules' tables of open views hold.

#include <functional>

class CCustomView;

struct ViewWindows {
    // Asks the child frame that holds the view to close. The request is posted, not carried out at
    // once: the view may be the one whose action chain is still running. Unset while the run shows
    // no windows (tools, export modes).
    std::function<void(CCustomView* view)> postClose;
};
// The current run's.
ViewWindows& viewWindows();
