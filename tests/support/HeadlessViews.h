#pragma once

// The main program's side for tests without a display: each view it is asked for lives in a
// recording window that the test owns; the test ends the views before the run.

#include "interfaces/CCreateView.h"
#include "lumeno/views/CCustomView.h"
#include "platform/Codec.h"
#include "support/FakeViewWindow.h"

#include <memory>
#include <vector>

// A view in a recording window.
struct MadeView {
    FakeViewWindow window;
    CCustomView view;
    ~MadeView() { view.attachWindow(nullptr); }
};

class HeadlessCreator : public CCreateView {
public:
    explicit HeadlessCreator(std::vector<std::unique_ptr<MadeView>>& views) : views_(views) {}
    CCustomView* createView(const char* title) override {
        auto& made = views_.emplace_back(std::make_unique<MadeView>());
        made->window.title = platform::windows1252ToUtf16(title);
        made->view.attachWindow(&made->window);
        made->view.OnCreate();
        return &made->view;
    }

private:
    std::vector<std::unique_ptr<MadeView>>& views_;
};
