#pragma once

// What the main program makes for the plug-in library: a new child window of its client area whose
// only content is a surface view. The library hands the module and surface to the view before it
// asks, so the one argument is the window's title.

class CCustomView;

class CCreateView {
public:
    virtual ~CCreateView() = default;
    // The view of the new child window; null when no window could be made.
    virtual CCustomView* createView(const char* title) = 0;
};
