#include "common/app/frame/CChildFrame.h"

#include "common/app/state/MenuModel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/ui/MdiClient.h"

#include <wx/clntdata.h>
#include <vector>

namespace {

// Ties the frame object's life to its window's.
class FrameData : public wxClientData {
public:
    explicit FrameData(CChildFrame* frame) : frame_(frame) {}
    ~FrameData() override { delete frame_; }

private:
    CChildFrame* frame_;
};

} // namespace

CChildFrame::CChildFrame(platform::MdiChild* frame, ChildFrameHost& host) : frame_(frame), host_(host) {}

CChildFrame* CChildFrame::create(platform::MdiClient& client, const std::u16string& title, ChildFrameHost& host) {
    platform::MdiChild* frame = client.addChild(title, {});
    auto* child = new CChildFrame(frame, host);
    frame->SetClientObject(new FrameData(child));
    child->window_ = new CustomViewWindow(frame);
    CCustomView* view = &child->window_->view();
    CustomViewWindow* window = child->window_;
    frame->canClose = [child] { return child->canClose(); };
    frame->closing = [child, view] {
        view->OnClose2();
        child->window_->Destroy();
        child->window_ = nullptr;
    };
    frame->moved = [view](int x, int y) { view->OnMove2(x, y); };
    frame->activated = [child, window, view] {
        window->SetFocus();
        view->OnMDIActivate(1, nullptr, nullptr);
        child->host_.childActivated();
    };
    window->Bind(wxEVT_LEFT_DOWN, [child, view](wxMouseEvent& event) {
        // The debug, signal and energy views are the surfaces of kinds other than a plain one.
        child->host_.childMouseActivated(view->isSurfaceVis() == 0);
        view->OnMouseActivate();
        event.Skip();
    });
    frame->Bind(wxEVT_MENU, [child](wxCommandEvent& event) {
        // The menus' commands come under their toolkit ids, the view's own menus under their numbers.
        const int32_t command = commandOfWxId(event.GetId());
        if (!child->onCommand(command != 0 ? command : event.GetId())) {
            event.Skip();
        }
    });
    frame->Layout();
    return child;
}

CCustomView& CChildFrame::view() {
    return window_->view();
}

bool CChildFrame::onCommand(int32_t command) {
    if (window_ && window_->view().OnCommand(command)) {
        return true;
    }
    if (command == closeCommand) {
        frame_->requestClose();
        return true;
    }
    return false;
}

bool CChildFrame::canClose() {
    if (!window_) {
        return true;
    }
    const CCustomView& view = window_->view();
    // The root's start surface is titled with the root information and its surface's name.
    const std::u16string rootInfo = host_.rootInfo();
    const std::u16string title = frame_->title();
    const bool root = title == rootInfo || title == rootInfo + u": 0";
    if (root && view.isSurfaceVis() && view.getSurfaceLabel() == "0") {
        piRuntimeMessage(30001);
        return false;
    }
    return true;
}

void closeAllViews(platform::MdiClient& client) {
    piWriteWindowStatesAscii();
    endAllViews(client);
    piCloseWindowStatesAscii();
}

void endAllViews(platform::MdiClient& client) {
    for (platform::MdiChild* child : client.windowList()) {
        // Deleting a view takes it out of its parent's list of children, so the views are
        // gathered before the first goes.
        std::vector<CustomViewWindow*> views;
        for (wxWindow* window : child->content()->GetChildren()) {
            if (auto* view = dynamic_cast<CustomViewWindow*>(window)) {
                views.push_back(view);
            }
        }
        for (CustomViewWindow* view : views) {
            view->view().OnClose2();
            delete view;
        }
    }
}
