#pragma once

// The legend of a trend chart: one owner-drawn button per channel that shows the element's
// description in the channel's colours, selects the channel on a left click and opens the
// channel dialog on a right click; and the channel dialog's values. The buttons' and the
// dialog's windows only bind their controls to what is here, so the legend runs and is tested
// without a display.

#include "lumeno/charts/ChartControls.h"
#include "lumeno/charts/VisMNum.h"
#include "platform/DcTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Dc;
}

class GraphDlg;

// What a modal dialog answers.
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;

// The window of a channel button, as the button needs it.
class ChannelButtonWindow : public ChartControlWindow {
public:
    virtual void setText(std::u16string_view text) = 0;
    virtual void setFont(const platform::Font& font) = 0;
    // Redraws the view that holds the button, erasing first.
    virtual void invalidateParent() = 0;
};

// Runs the channel dialog modally; answers idOk or idCancel.
class ChannelDialogRunner {
public:
    virtual ~ChannelDialogRunner() = default;
    virtual int runModal(GraphDlg& dialog) = 0;
};

// One channel's button.
class cGrButton : public ChartControlLink {
public:
    // Read again for every drawing.
    std::u16string text;
    int32_t channelIndex = -1;
    // Set when the legend makes the window; a button without owner ignores clicks.
    VisMNum* owner = nullptr;
    // The channel's colours, line style, visibility and zooms, kept by the chart.
    ChartChannelSettings* settings = nullptr;
    std::optional<platform::Font> font;

    ChannelButtonWindow* buttonWindow() const { return static_cast<ChannelButtonWindow*>(window()); }

    // Draws into the button's own context, `rect` being its client area in pixels; `pressed` is the
    // button's pressed state.
    void draw(platform::Dc& dc, const platform::Rect& rect, bool pressed) const;
    void onLeftButtonUp();
    void onRightButtonDown(ChannelDialogRunner& runner);

private:
    void markWindowMissing() override {}
    void invalidateParent() const;
};

// The view the legend draws into, when it is a window: it makes the buttons' windows.
class ChannelButtonHost {
public:
    virtual ~ChannelButtonHost() = default;
    // A visible child window of the view with control id `id`; the view owns it. Null when none
    // could be made.
    virtual ChannelButtonWindow* createButton(cGrButton& button, int32_t id, const platform::Rect& rect,
                                              std::u16string_view text) = 0;
};

class ChartLegend {
public:
    // The buttons are bound to the chart's channel settings; they get their windows from the first
    // drawing in a window.
    explicit ChartLegend(VisMNum& chart);

    // Writes the names under the plot, and in a window makes or moves the buttons. `host` is null
    // when the context belongs to no window.
    void draw(platform::Dc& dc, ChannelButtonHost* host);

    std::array<cGrButton, VisMNum::maxElements> buttons;

private:
    VisMNum& chart_;
};

// The dialog "Kanaleigenschaften" of one channel.
class GraphDlg {
public:
    static constexpr int32_t resourceId = 4165;
    static constexpr int32_t idFillEdit = 1091;
    static constexpr int32_t idTextEdit = 1094;
    static constexpr int32_t idFillButton = 1098;
    static constexpr int32_t idTextButton = 1099;
    static constexpr int32_t idLineStyle = 1096;
    static constexpr int32_t idShow = 1090;
    static constexpr int32_t idAutoZoom = 1097;

    // A control of the dialog: rectangle in dialog units, the resource caption and the key of the
    // caption in the dialog text table (none for edits and the list).
    struct Control {
        int32_t id;
        int32_t x, y, width, height;
        const char16_t* resourceText;
        const char* key;
    };
    static const std::array<Control, 12>& controlTable();
    // The line style list's items, by style.
    static const std::array<const char16_t*, 5>& lineStyleItems();

    int32_t fillColor = 0xC0C0C0;
    int32_t textColor = 0;
    uint8_t show = 1;
    int16_t lineStyle = 0;
    std::u16string title = u"Elem-Settings";
    uint8_t autoZoom = 0;

    // What the controls hold while the dialog is open.
    struct ControlValues {
        std::u16string fillText;
        std::u16string textText;
        bool showChecked = false;
        bool autoZoomChecked = false;
        int lineSelection = 0;
    };
    ControlValues values;

    // The caption of a control in the current language; the resource text where the table has none.
    static std::u16string caption(int32_t id);
    // Fills the controls from the fields.
    void onInitDialog();
    // Takes the controls back into the fields; answers idOk.
    int onOk();
    // Button 1098 or 1099: offers a colour starting at the edit's; a chosen one goes into the edit
    // and colours the swatch. False when nothing was chosen.
    bool pickColor(int32_t buttonId, const std::function<std::optional<int32_t>(int32_t start)>& chooser);
    // The swatch around a colour button placed at `button` (pixels), and its colour.
    static platform::Rect swatchRect(const platform::Rect& button);
    void paintSwatch(platform::Dc& dc, int32_t buttonId, const platform::Rect& button) const;
};
