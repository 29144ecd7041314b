#pragma once

// The child window of the main frame's client area that shows one surface: its only content is the
// plug-in's view, which it makes while it is made (so the view takes the module and surface the
// plug-in handed over just before) and to which it passes its focus, commands, moves and
// activations. The main program's child frames are these; the view driver lumeno-view uses them
// too.

#include <cstdint>
#include <string>

class CCustomView;
class CustomViewWindow;
namespace platform {
class MdiChild;
class MdiClient;
} // namespace platform

// What a child frame asks of the main frame that holds it.
class ChildFrameHost {
public:
    virtual ~ChildFrameHost() = default;
    // The plug-in's root information: the title of the window of the root module's main surface,
    // which stays open while the program runs.
    virtual std::u16string rootInfo() = 0;
    // A child was clicked into: `specialView` for the signal, energy and debug views, whose tool-bar
    // buttons 32835 and 32836 the main frame shows only then.
    virtual void childMouseActivated(bool specialView) = 0;
    // A child became the active one: the main frame shows the child windows' menu 130, unless it is
    // in full screen.
    virtual void childActivated() = 0;
};

class CChildFrame {
public:
    // The command that closes the active child.
    static constexpr int32_t closeCommand = 57602;

    // Makes the child and its view; the child belongs to the client area from then on and deletes
    // this object with itself.
    static CChildFrame* create(platform::MdiClient& client, const std::u16string& title, ChildFrameHost& host);

    CCustomView& view();
    platform::MdiChild* frame() const { return frame_; }

    // A command of the main frame for this child: the view first, then the frame's own (57602
    // asks the child to close). False when neither handled it.
    bool onCommand(int32_t command);
    // Whether the child may close: never the root module's main visualisation surface (message
    // 30001).
    bool canClose();

private:
    CChildFrame(platform::MdiChild* frame, ChildFrameHost& host);

    platform::MdiChild* frame_;
    ChildFrameHost& host_;
    CustomViewWindow* window_ = nullptr;
};

// Ends the views of every child of the client area as the program's end does: the states of the
// views still open go to "Windowstates.ascii" as each ends, before its window goes; the closed
// ones' records follow.
void closeAllViews(platform::MdiClient& client);
// The same without the window-state file's start and end, for a caller that writes them itself.
void endAllViews(platform::MdiClient& client);
