/*
 * Shows a window with the timing figures of the running tasks, brought up to date once a second. A
 * timer fetches the figures into the TaskTable through piGetActTaskState and then asks for a
 * repaint; painting only reads the table, through an off-screen buffer. The table has no row
 * count: the first name that is empty or starts with "?" ends it, for fetching and showing alike.
 */
#include "common/app/service/Taskview.h"

#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/icon.h>

#include <cstdio>

// Rows behind the end mark keep their old values, which does no harm because shownRows stops at
// the same mark. The two tests must stay alike.
void TaskTable::refresh(const Fetch& fetch) {
    for (int n = 0; n < taskCount; ++n) {
        std::string name;
        fetch(static_cast<int16_t>(n), act[n], max[n], min[n], run[n], name);
        taskNames[n] = name.substr(0, nameLimit);
        if (taskNames[n].empty() || taskNames[n].front() == '?') {
            break;
        }
    }
}

int TaskTable::shownRows() const {
    int n = 0;
    while (n < taskCount && !taskNames[n].empty() && taskNames[n].front() != '?') {
        ++n;
    }
    return n;
}

// Each number takes a blank and at least six places, seven in all like the headings in paint. Even
// -32768 fits in six, so the text is at most 29 characters.
std::string TaskTable::rowText(int16_t act, int16_t max, int16_t min, int16_t run) {
    char text[64];
    std::snprintf(text, sizeof text, ": % 6d % 6d % 6d % 6d", act, max, min, run);
    return text;
}

// Courier gives every character the same width, which the columns padded with blanks rely on.
platform::Font TaskTable::listFont() {
    platform::Font font;
    font.face = "Courier";
    font.height = 14;
    font.weight = platform::fontweight::bold;
    return font;
}

void TaskTable::paint(platform::Dc& dc) const {
    const platform::Font previous = dc.selectFont(listFont());
    dc.textOut(30, 10, std::string_view("Task"));
    dc.textOut(130, 10, std::string_view("    Act    Max    Min    Run"));
    const int rows = shownRows();
    // Rows are 30 apart below the heading: row 0 at 40, row 2 at 100.
    for (int n = 0; n < rows; ++n) {
        dc.textOut(30, 40 + 30 * n, std::string_view(taskNames[n]));
        dc.textOut(130, 40 + 30 * n, rowText(act[n], max[n], min[n], run[n]));
    }
    // Puts back the caller's font, so the Dc leaves as it came.
    dc.selectFont(previous);
}

// The window is made without a parent, as a window of its own beside the main window.
Taskview::Taskview(wxWindow* /*parent*/) : timer_(this, timerId) {}

bool Taskview::create() {
    if (!Create(nullptr, wxID_ANY, "Task view", wxDefaultPosition, wxSize(480, 700),
                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)) {
        return false;
    }
    // The icon is optional; without one the window still opens.
    const wxIcon icon = platform::loadIconFile(piGetIconPath(), 16);
    if (icon.IsOk()) {
        SetIcon(icon);
    }
    auto* reset = new wxButton(this, resetButtonId, "Reset Min / Max", wxPoint(30, 640));
    // Only resets the figures; the table shows the effect after the next timer tick.
    reset->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { piMinMaxReset(); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // Two different calls: refresh() fetches the figures, Refresh() is the wxWidgets request
        // to repaint.
        refresh();
        Refresh();
    });
    // The interval is in milliseconds, and the first tick comes one second after the start.
    timer_.Start(1000);
    Show();
    return true;
}

void Taskview::refresh() {
    table_.refresh([](int16_t task, int16_t& act, int16_t& max, int16_t& min, int16_t& run, std::string& name) {
        piGetActTaskState(task, &act, &max, &min, &run, name);
    });
}

void Taskview::onPaint() {
    // Made before anything can fail: a paint handler must create a wxPaintDC even when it draws
    // nothing, or the system may keep sending paint events.
    wxPaintDC screen(this);
    const wxColour face = GetBackgroundColour();
    const bool drawn = platform::drawClientBuffer(*this, buffer_, platform::rgb(face.Red(), face.Green(), face.Blue()),
                                                  [this](platform::Dc& dc) {
                                                      dc.setBkMode(platform::BkMode::Transparent);
                                                      table_.paint(dc);
                                                  });
    if (drawn) {
        shown_.paint(screen, *this, buffer_);
    }
}
