#pragma once

// The windows of a chart's channel buttons: each paints what its button (cGrButton in
// lumeno/charts/ChartLegend.h) draws, and hands the clicks to it.

#include "lumeno/charts/ChartControlsWx.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/charts/GraphDlgWx.h"
#include "platform/Bitmap.h"

#include <wx/control.h>

#include <functional>
#include <utility>

class CGrButtonWnd : public LinkedControl<wxControl, cGrButton, ChannelButtonWindow> {
public:
    // `redrawParent` draws the window that holds the button again; without one the window is only
    // repainted.
    CGrButtonWnd(cGrButton& button, wxWindow* parent, wxWindowID id, const wxString& text, const wxRect& rect,
                 std::function<void()> redrawParent = {});

    void setText(std::u16string_view text) override;
    // The button draws its text with the font it keeps itself.
    void setFont(const platform::Font& font) override;
    void invalidateParent() override;

    // The face as a paint shows it, in the window's client size.
    platform::Bitmap face() const;

private:
    GraphDlgRunner dialogs_;
    bool pressed_ = false;
    std::function<void()> redrawParent_;
};

// Makes the channel buttons as children of the view's window `parent`, which owns them. A view
// that shows a picture of its own drawing gives `redrawParent`, which draws it again: a channel
// chosen or changed by a button shows in the chart's scales and curves, not only on the button.
class ChannelButtonHostWx : public ChannelButtonHost {
public:
    explicit ChannelButtonHostWx(wxWindow* parent, std::function<void()> redrawParent = {})
        : parent_(parent), redrawParent_(std::move(redrawParent)) {}

    ChannelButtonWindow* createButton(cGrButton& button, int32_t id, const platform::Rect& rect,
                                      std::u16string_view text) override;

private:
    wxWindow* parent_;
    std::function<void()> redrawParent_;
};
