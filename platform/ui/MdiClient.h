#pragma once

// The client area of a main window with child windows of its own making: each child is a panel
// with a caption, a size button and a close button, that the mouse moves by its caption and sizes
// by its lower right corner. Where the children lie, which is on top and which is active is the
// layout's (MdiLayout); these classes only show it and report the mouse.

#include "platform/MdiLayout.h"

#include <wx/eventfilter.h>
#include <wx/longlong.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxStaticText;

namespace platform {

class MdiClient;

class MdiChild : public wxPanel {
public:
    MdiChild(MdiClient* client, std::int32_t id, const std::u16string& title, const Rect& rect);
    ~MdiChild() override;

    std::int32_t id() const { return id_; }
    // Where the view of the child goes.
    wxWindow* content() const { return content_; }
    std::u16string title() const;
    void setTitle(const std::u16string& title);
    // The child's place in the client area when it is not maximised.
    Rect placement() const { return normal_; }
    void setPlacement(const Rect& rect);
    bool maximised() const { return maximised_; }
    void toggleMaximised();
    // Without its size button and sizing edge the child keeps the size it is given.
    void setSizeable(bool sizeable);
    bool sizeable() const { return sizeable_; }
    // Without its system menu the child has no close and size buttons in its caption: whatever it
    // shows must close it.
    void setSystemMenu(bool shown);
    bool hasSystemMenu() const { return systemMenu_; }
    // Asks to close: `canClose` decides (a child without one closes), then `closing` runs and the
    // child goes. The request is carried out after the event under way.
    void requestClose();

    // What the host is told: the child may close (false keeps it), it closes, it moved, it was
    // activated.
    std::function<bool()> canClose;
    std::function<void()> closing;
    std::function<void(int x, int y)> moved;
    std::function<void()> activated;

private:
    friend class MdiClient;
    void onPaint(wxPaintEvent& event);
    void onCaptionDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onUp(wxMouseEvent& event);
    void onEdgeDown(wxMouseEvent& event);
    void bindDrag(wxWindow* window);
    enum class Drag { None, Move, Size };
    // `pressed`: where the button went down, on the screen.
    void beginDrag(Drag drag, const wxPoint& pressed);
    // Ends a drag and gives the mouse back.
    void endDrag();
    void showPlacement();

    MdiClient* client_;
    std::int32_t id_;
    wxPanel* caption_ = nullptr;
    wxStaticText* titleText_ = nullptr;
    wxButton* sizeButton_ = nullptr;
    wxButton* closeButton_ = nullptr;
    wxWindow* content_ = nullptr;
    Rect normal_;
    bool maximised_ = false;
    bool sizeable_ = true;
    bool systemMenu_ = true;
    Drag drag_ = Drag::None;
    // The last press on the caption, for a double click across a restacking.
    wxLongLong lastCaptionPress_ = 0;
    wxPoint lastCaptionAt_;
    wxPoint dragStart_;
    Rect dragRect_;
};

class MdiClient : public wxPanel, private wxEventFilter {
public:
    explicit MdiClient(wxWindow* parent);
    ~MdiClient() override;

    // A new child on top, active; an empty rectangle lets the layout place it.
    MdiChild* addChild(const std::u16string& title, const Rect& rect);
    // Null for an id that is gone.
    MdiChild* child(std::int32_t id) const;
    // The children in the order of the window list.
    std::vector<MdiChild*> windowList() const;
    MdiChild* activeChild() const;
    void activate(MdiChild* child);
    // On top without being activated.
    void raise(MdiChild* child);
    // Both give every maximised child its place back first.
    void cascade();
    void tile();

    const MdiLayout& layout() const { return layout_; }

private:
    friend class MdiChild;
    void placed(MdiChild* child, const Rect& rect);
    void restoreMaximised();
    void removeChild(MdiChild* child);
    // Shows every child where the layout has it, and stacks them in its z-order once no mouse button
    // is held on them.
    void showLayout();
    // The toolkit draws sibling panels in the order it holds them, whatever their windows' stacking:
    // a child goes on top by leaving the client area for a moment and coming back as its last.
    // Done while a button is held it would take the press's window away under the mouse, and the
    // release, a drag's or a click's, would be lost.
    void stackSoon();
    void stack();
    // A press anywhere in a child activates it, not only on its caption and edges.
    int FilterEvent(wxEvent& event) override;
    MdiChild* childOf(wxObject* object) const;

    MdiLayout layout_;
    wxWindow* parking_ = nullptr;
    bool pressed_ = false;
    bool stackWanted_ = false;
    bool stackPosted_ = false;
};

} // namespace platform
