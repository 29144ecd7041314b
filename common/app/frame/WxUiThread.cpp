/*
 * Runs workers' work on the UI thread through the application's CallAfter and sends the frame's
 * messages the same way. runAndWait puts a Pending into pending_ and blocks on its future until
 * the queued call or close() releases it, whichever comes first. post only queues, and a queued
 * call looks at closing_ again when its turn comes.
 */
#include "common/app/frame/WxUiThread.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <future>

struct WxUiThread::Pending {
    std::promise<void> done;
    std::once_flag released;
    // The queued call and close() may both get here, and a second set_value would throw, so
    // call_once lets just one through.
    void release() {
        std::call_once(released, [this] { done.set_value(); });
    }
};

WxUiThread::~WxUiThread() {
    close();
}

bool WxUiThread::isUiThread() {
    return wxIsMainThread();
}

void WxUiThread::runAndWait(const Work& work) {
    if (closing_) {
        return;
    }
    // The main loop cannot reach a queued call while its own thread waits for it, so here the work
    // runs directly.
    if (wxIsMainThread()) {
        work();
        return;
    }
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) {
        return;
    }
    auto pending = std::make_shared<Pending>();
    std::future<void> finished = pending->done.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.insert(pending);
    }
    // The worker waits until the work ran: `work` outlives the queued call.
    app->CallAfter([this, pending, &work] {
        if (!closing_) {
            work();
        }
        pending->release();
    });
    finished.wait();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(pending);
}

void WxUiThread::post(Work work) {
    if (closing_) {
        return;
    }
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
        app->CallAfter([this, work = std::move(work)] {
            if (!closing_) {
                work();
            }
        });
    }
}

void WxUiThread::close() {
    closing_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Pending>& pending : pending_) {
        pending->release();
    }
}

void WxFrameMessages::post(FrameMessage message) {
    // The message goes in before its turn is queued, so that the turn finds it.
    pending_.push(std::move(message));
    // One turn of the main loop per message: a message handled ahead of its turn leaves a turn
    // that finds the next one, or none.
    ui_.post([this] {
        if (std::optional<FrameMessage> first = pending_.takeFirst()) {
            handle_(*first);
        }
    });
}

void WxFrameMessages::handleProgressAhead() {
    if (std::optional<FrameMessage> first = pending_.takeFirstProgress()) {
        handle_(*first);
    }
}

void WxFrameMessages::send(FrameMessage message) {
    ui_.runAndWait([&] { handle_(message); });
}
