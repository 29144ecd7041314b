#pragma once

// wxWidgets started for one test, on the display that xvfb-run provides; a test skips when none
// can be opened.

#include <wx/app.h>
#include <wx/init.h>

class WxSession {
public:
    WxSession() : initializer_((wxApp::SetInstance(new wxApp()), argc_), argv_) {}
    bool ok() const { return initializer_.IsOk(); }

private:
    int argc_ = 1;
    char name_[13] = "lumeno_tests";
    char* argv_[2] = {name_, nullptr};
    wxInitializer initializer_;
};
