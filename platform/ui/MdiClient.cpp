#include "platform/ui/MdiClient.h"

#include "platform/ui/WxText.h"

#include <wx/brush.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int captionHeight = 22;
// The band along the right and lower edges that sizes the child.
constexpr int edge = 6;
// The raised frame round a child, drawn by the child itself: a frame of the toolkit's would be drawn
// by the client area around the child's own window, over whatever child lies above there.
constexpr int frameWidth = 2;

wxRect toWx(const Rect& rect) {
    return {rect.left, rect.top, rect.width(), rect.height()};
}

// Where a mouse event happened on the screen. Only for a press: the window does not move before it
// is handled, whereas the place of a later event of a drag would be counted from a window that
// has moved since.
wxPoint pressedOnScreen(const wxMouseEvent& event) {
    const auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    return window ? window->ClientToScreen(event.GetPosition()) : wxGetMousePosition();
}

} // namespace

// --- A child ---------------------------------------------------------------------------------------

MdiChild::MdiChild(MdiClient* client, std::int32_t id, const std::u16string& title, const Rect& rect)
    : wxPanel(client, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), client_(client), id_(id),
      normal_(rect) {
    caption_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, captionHeight));
    caption_->SetBackgroundColour(wxColour(70, 100, 150));
    titleText_ = new wxStaticText(caption_, wxID_ANY, toWxString(title));
    titleText_->SetForegroundColour(*wxWHITE);
    sizeButton_ = new wxButton(caption_, wxID_ANY, "[]", wxDefaultPosition, wxSize(captionHeight, captionHeight - 2),
                                    wxBU_EXACTFIT);
    closeButton_ = new wxButton(caption_, wxID_ANY, "x", wxDefaultPosition, wxSize(captionHeight, captionHeight - 2),
                                wxBU_EXACTFIT);
    auto* captionSizer = new wxBoxSizer(wxHORIZONTAL);
    captionSizer->Add(titleText_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    captionSizer->Add(sizeButton_, 0, wxALIGN_CENTER_VERTICAL);
    captionSizer->Add(closeButton_, 0, wxALIGN_CENTER_VERTICAL);
    caption_->SetSizer(captionSizer);

    content_ = new wxPanel(this, wxID_ANY);
    auto* inside = new wxBoxSizer(wxVERTICAL);
    inside->Add(caption_, 0, wxEXPAND);
    inside->Add(content_, 1, wxEXPAND | wxRIGHT | wxBOTTOM, edge - frameWidth);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(inside, 1, wxEXPAND | wxALL, frameWidth);
    SetSizer(sizer);
    Bind(wxEVT_PAINT, &MdiChild::onPaint, this);

    sizeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toggleMaximised(); });
    closeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { requestClose(); });
    bindDrag(caption_);
    bindDrag(titleText_);
    Bind(wxEVT_LEFT_DOWN, &MdiChild::onEdgeDown, this);
    Bind(wxEVT_MOTION, &MdiChild::onMotion, this);
    Bind(wxEVT_LEFT_UP, &MdiChild::onUp, this);
    // The first press of a double click on the caption starts a move, which holds the mouse: the
    // double click then comes to the child itself.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        if (caption_->GetRect().Contains(event.GetPosition())) {
            onCaptionDown(event);
        }
    });
    // Another window or the window manager may take the mouse in the middle of a drag.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { drag_ = Drag::None; });
    showPlacement();
}

MdiChild::~MdiChild() {
    endDrag();
}

void MdiChild::onPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour face = GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // Light above and to the left, dark below and to the right, each line a shade further out.
    const wxColour shades[frameWidth][2] = {{face.ChangeLightness(160), face.ChangeLightness(40)},
                                            {face.ChangeLightness(130), face.ChangeLightness(70)}};
    for (int i = 0; i < frameWidth; ++i) {
        const int right = size.x - 1 - i;
        const int bottom = size.y - 1 - i;
        dc.SetPen(wxPen(shades[i][0]));
        dc.DrawLine(i, i, right, i);
        dc.DrawLine(i, i, i, bottom);
        dc.SetPen(wxPen(shades[i][1]));
        dc.DrawLine(i, bottom, right + 1, bottom);
        dc.DrawLine(right, i, right, bottom);
    }
}

void MdiChild::bindDrag(wxWindow* window) {
    window->Bind(wxEVT_LEFT_DOWN, &MdiChild::onCaptionDown, this);
    window->Bind(wxEVT_MOTION, &MdiChild::onMotion, this);
    window->Bind(wxEVT_LEFT_UP, &MdiChild::onUp, this);
    window->Bind(wxEVT_LEFT_DCLICK, &MdiChild::onCaptionDown, this);
}

std::u16string MdiChild::title() const {
    return fromWxString(titleText_->GetLabel());
}

void MdiChild::setTitle(const std::u16string& title) {
    titleText_->SetLabel(toWxString(title));
    client_->layout_.setTitle(id_, title);
}

void MdiChild::setPlacement(const Rect& rect) {
    client_->placed(this, rect);
}

void MdiChild::showPlacement() {
    const wxRect rect = maximised_ ? wxRect(wxPoint(0, 0), client_->GetClientSize()) : toWx(normal_);
    SetSize(rect);
    Layout();
}

void MdiChild::setSizeable(bool sizeable) {
    sizeable_ = sizeable;
    sizeButton_->Show(sizeable && systemMenu_);
    caption_->Layout();
    if (!sizeable && maximised_) {
        toggleMaximised();
    }
}

void MdiChild::setSystemMenu(bool shown) {
    systemMenu_ = shown;
    closeButton_->Show(shown);
    sizeButton_->Show(shown && sizeable_);
    caption_->Layout();
}

void MdiChild::toggleMaximised() {
    if (!sizeable_ && !maximised_) {
        return;
    }
    maximised_ = !maximised_;
    showPlacement();
}

void MdiChild::requestClose() {
    // The handlers of the event under way may still use the child.
    CallAfter([this] {
        if (canClose && !canClose()) {
            return;
        }
        if (closing) {
            closing();
        }
        client_->removeChild(this);
    });
}

void MdiChild::onCaptionDown(wxMouseEvent& event) {
    // The toolkit makes a double click of two presses on one window only; the first press on a
    // child underneath brings it up by making its windows anew, so the second would come as a press
    // of its own. Two presses on the caption within the double-click time are a double click either
    // way. The presses count by when they were made, as the display stamps them: bringing the child
    // up can hold the second back well past the double-click time on a busy machine.
    const wxLongLong now = event.GetTimestamp() != 0 ? wxLongLong(event.GetTimestamp()) : wxGetLocalTimeMillis();
    const wxPoint at = pressedOnScreen(event);
    const int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
    const bool twice = event.GetEventType() == wxEVT_LEFT_DCLICK ||
                       (lastCaptionPress_ != 0 && now >= lastCaptionPress_ &&
                        now - lastCaptionPress_ <= (interval > 0 ? interval : 400) &&
                        std::abs(at.x - lastCaptionAt_.x) <= 4 && std::abs(at.y - lastCaptionAt_.y) <= 4);
    lastCaptionPress_ = twice ? 0 : now;
    lastCaptionAt_ = at;
    if (twice) {
        endDrag();
        toggleMaximised();
        return;
    }
    client_->activate(this);
    if (maximised_) {
        return;
    }
    drag_ = Drag::Move;
    beginDrag(Drag::Move, pressedOnScreen(event));
}

void MdiChild::onEdgeDown(wxMouseEvent& event) {
    client_->activate(this);
    const wxSize size = GetSize();
    if (maximised_ || !sizeable_ || (event.GetX() < size.x - 2 * edge && event.GetY() < size.y - 2 * edge)) {
        return;
    }
    beginDrag(Drag::Size, pressedOnScreen(event));
}

// The child itself holds the mouse during a drag, whichever of its parts was pressed: the toolkit
// hands the events of a part without a window of its own (the title text) to the part around it,
// so a capture taken by the pressed part would be released by nobody.
void MdiChild::beginDrag(Drag drag, const wxPoint& pressed) {
    drag_ = drag;
    // The press's own place: the pointer may have moved on by the time a busy machine hands the
    // press over, and the window would then lag behind the pointer by that much.
    dragStart_ = pressed;
    dragRect_ = normal_;
    if (!HasCapture()) {
        CaptureMouse();
    }
}

void MdiChild::endDrag() {
    drag_ = Drag::None;
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void MdiChild::onMotion(wxMouseEvent& event) {
    if (drag_ == Drag::None) {
        return;
    }
    if (!event.LeftIsDown()) {
        // The release went elsewhere: the drag is over all the same.
        endDrag();
        return;
    }
    const wxPoint delta = wxGetMousePosition() - dragStart_;
    Rect rect = dragRect_;
    if (drag_ == Drag::Move) {
        rect = {rect.left + delta.x, rect.top + delta.y, rect.right + delta.x, rect.bottom + delta.y};
    } else {
        rect.right += delta.x;
        rect.bottom += delta.y;
    }
    client_->placed(this, rect);
    if (drag_ == Drag::Move && moved) {
        moved(normal_.left, normal_.top);
    }
}

void MdiChild::onUp(wxMouseEvent& /*event*/) {
    endDrag();
}

// --- The client area ----------------------------------------------------------------------------

MdiClient::MdiClient(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    SetBackgroundColour(wxColour(128, 128, 128));
    parking_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
    parking_->Hide();
    wxEvtHandler::AddFilter(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        for (MdiChild* c : windowList()) {
            if (c->maximised()) {
                c->showPlacement();
            }
        }
        event.Skip();
    });
}

MdiClient::~MdiClient() {
    wxEvtHandler::RemoveFilter(this);
}

MdiChild* MdiClient::addChild(const std::u16string& title, const Rect& rect) {
    const wxSize client = GetClientSize();
    const std::int32_t id = layout_.add(title, rect, {client.x, client.y});
    auto* made = new MdiChild(this, id, title, layout_.find(id)->rect);
    showLayout();
    return made;
}

MdiChild* MdiClient::child(std::int32_t id) const {
    for (wxWindow* window : GetChildren()) {
        auto* c = dynamic_cast<MdiChild*>(window);
        if (c && c->id() == id) {
            return c;
        }
    }
    return nullptr;
}

std::vector<MdiChild*> MdiClient::windowList() const {
    std::vector<MdiChild*> list;
    for (const MdiLayout::Child& entry : layout_.children()) {
        if (MdiChild* c = child(entry.id)) {
            list.push_back(c);
        }
    }
    return list;
}

MdiChild* MdiClient::activeChild() const {
    return layout_.active() ? child(*layout_.active()) : nullptr;
}

void MdiClient::activate(MdiChild* c) {
    const bool wasActive = layout_.active() == c->id();
    layout_.activate(c->id());
    showLayout();
    if (!wasActive && c->activated) {
        c->activated();
    }
}

void MdiClient::raise(MdiChild* c) {
    layout_.raise(c->id());
    stackSoon();
}

void MdiClient::restoreMaximised() {
    for (MdiChild* c : windowList()) {
        c->maximised_ = false;
    }
}

void MdiClient::cascade() {
    // A maximised child would cover the arrangement it asks for.
    restoreMaximised();
    const wxSize client = GetClientSize();
    layout_.cascade({client.x, client.y});
    showLayout();
}

void MdiClient::tile() {
    restoreMaximised();
    const wxSize client = GetClientSize();
    layout_.tile({client.x, client.y});
    showLayout();
}

void MdiClient::placed(MdiChild* c, const Rect& rect) {
    layout_.place(c->id(), rect);
    c->normal_ = layout_.find(c->id())->rect;
    c->showPlacement();
}

void MdiClient::removeChild(MdiChild* c) {
    layout_.remove(c->id());
    c->Destroy();
    if (MdiChild* next = activeChild(); next && next->activated) {
        next->activated();
    }
}

void MdiClient::showLayout() {
    for (const std::int32_t id : layout_.zOrder()) {
        if (MdiChild* c = child(id)) {
            c->normal_ = layout_.find(id)->rect;
            c->showPlacement();
        }
    }
    stackSoon();
}

void MdiClient::stackSoon() {
    stackWanted_ = true;
    if (pressed_ || stackPosted_) {
        return;
    }
    stackPosted_ = true;
    CallAfter([this] {
        stackPosted_ = false;
        if (!pressed_) {
            stack();
        }
    });
}

void MdiClient::stack() {
    stackWanted_ = false;
    std::vector<MdiChild*> held;
    for (wxWindow* window : GetChildren()) {
        if (auto* c = dynamic_cast<MdiChild*>(window)) {
            held.push_back(c);
        }
    }
    std::vector<MdiChild*> wanted;
    for (const std::int32_t id : layout_.zOrder()) {
        if (MdiChild* c = child(id)) {
            wanted.push_back(c);
        }
    }
    // The children that already stand in order, from the bottom, stay; the others come back on top
    // in the layout's order. Mostly that is the one child just activated.
    std::size_t kept = 0;
    auto at = held.begin();
    while (kept < wanted.size()) {
        at = std::find(at, held.end(), wanted[kept]);
        if (at == held.end()) {
            break;
        }
        ++kept;
    }
    for (std::size_t i = kept; i < wanted.size(); ++i) {
        wanted[i]->Reparent(parking_);
        wanted[i]->Reparent(this);
    }
}

MdiChild* MdiClient::childOf(wxObject* object) const {
    for (auto* window = dynamic_cast<wxWindow*>(object); window; window = window->GetParent()) {
        if (auto* c = dynamic_cast<MdiChild*>(window)) {
            return c->client_ == this ? c : nullptr;
        }
        if (window == this) {
            return nullptr;
        }
    }
    return nullptr;
}

int MdiClient::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    const bool down = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN;
    const bool up = type == wxEVT_LEFT_UP || type == wxEVT_RIGHT_UP || type == wxEVT_MIDDLE_UP;
    if (!down && !up) {
        return Event_Skip;
    }
    MdiChild* c = childOf(event.GetEventObject());
    if (!c) {
        return Event_Skip;
    }
    if (down) {
        pressed_ = true;
        if (activeChild() != c) {
            activate(c);
        }
    } else {
        pressed_ = false;
        if (stackWanted_) {
            stackSoon();
        }
    }
    return Event_Skip;
}

} // namespace platform
