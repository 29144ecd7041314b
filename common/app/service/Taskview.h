#pragma once

// The task view (template 174): the run-time statistics of up to 20 tasks of the application,
// refreshed every second. TaskTable is what it shows and draws, without the window.

#include "platform/Bitmap.h"
#include "platform/DcTypes.h"
#include "platform/ui/WxBitmap.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Dc;
}

struct TaskTable {
    static constexpr int taskCount = 20;
    // A name holds at most 19 characters.
    static constexpr std::size_t nameLimit = 19;

    std::array<int16_t, taskCount> act{};
    std::array<int16_t, taskCount> min{};
    std::array<int16_t, taskCount> max{};
    std::array<int16_t, taskCount> run{};
    std::array<std::string, taskCount> taskNames;

    // The plug-in's answer for one task: actual, maximum, minimum, run count and name.
    using Fetch =
        std::function<void(int16_t task, int16_t& act, int16_t& max, int16_t& min, int16_t& run, std::string& name)>;
    // Asks for the tasks in order and stops after the first whose name is empty or begins with "?".
    void refresh(const Fetch& fetch);
    // The tasks shown: those before the first empty or "?" name.
    int shownRows() const;
    static std::string rowText(int16_t act, int16_t max, int16_t min, int16_t run);
    // The heading and one line per shown task, in the list's font.
    void paint(platform::Dc& dc) const;
    static platform::Font listFont();
};

class Taskview : public wxDialog {
public:
    static constexpr int templateId = 174;
    static constexpr int timerId = 4112;
    static constexpr int resetButtonId = 1066;

    explicit Taskview(wxWindow* parent);
    // Shows the window and starts its one-second refresh; false when the window cannot be made.
    bool create();
    void refresh();
    const TaskTable& table() const { return table_; }

private:
    void onPaint();

    TaskTable table_;
    platform::Bitmap buffer_;
    platform::BitmapOnScreen shown_;
    wxTimer timer_;
};
