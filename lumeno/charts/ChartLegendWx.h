#pragma once

// The windows of a chart's channel buttons: each paints what its button (cGrButton in
// lumeno/charts/ChartLegend.h) draws, and hands the clicks to it.

#include "lumeno/charts/ChartControlsWx.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/charts/GraphDlgWx.h"
#include "platform/Bitmap.h"

#include <wx/control.h>

class CGrButtonWnd : public LinkedControl<wxControl, cGrButton, ChannelButtonWindow> {
public:
    CGrButtonWnd(cGrButton& button, wxWindow* parent, wxWindowID id, const wxString& text, const wxRect& rect);

    void setText(std::u16string_view text) override;
    // The button draws its text with the font it keeps itself.
    void setFont(const platform::Font& font) override;
    void invalidateParent() override;

    // The face as a paint shows it, in the window's client size.
    platform::Bitmap face() const;

private:
    GraphDlgRunner dialogs_;
    bool pressed_ = false;
};

// Makes the channel buttons as children of the view's window `parent`, which owns them.
class ChannelButtonHostWx : public ChannelButtonHost {
public:
    explicit ChannelButtonHostWx(wxWindow* parent) : parent_(parent) {}

    ChannelButtonWindow* createButton(cGrButton& button, int32_t id, const platform::Rect& rect,
                                      std::u16string_view text) override;

private:
    wxWindow* parent_;
};
