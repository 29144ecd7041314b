#pragma once

// The UI thread as workers reach it: work queued to the toolkit's main loop, the worker waiting
// for its end; and the main frame's messages on top of it. Once the program closes, queued work is
// dropped and every waiting worker goes on, so a worker that the close joins never waits for a UI
// that no longer runs.

#include "common/app/frame/CommandDispatcher.h"
#include "common/app/frame/FrameMessages.h"
#include "common/app/frame/PendingFrameMessages.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

class WxUiThread : public UiThread {
public:
    WxUiThread() = default;
    ~WxUiThread() override;

    bool isUiThread() override;
    void runAndWait(const Work& work) override;
    bool closing() override { return closing_.load(); }
    // Queues work without waiting for it.
    void post(Work work);
    // From now on nothing more runs; waiting workers go on.
    void close();

private:
    struct Pending;
    std::atomic<bool> closing_{false};
    std::mutex mutex_;
    std::set<std::shared_ptr<Pending>> pending_;
};

// The main frame's messages: handled at once on the UI thread, queued from a worker.
class WxFrameMessages : public FrameMessageSink {
public:
    using Handler = std::function<void(const FrameMessage&)>;

    WxFrameMessages(WxUiThread& ui, Handler handle) : ui_(ui), handle_(std::move(handle)) {}
    void post(FrameMessage message) override;
    void send(FrameMessage message) override;
    // On the UI thread, in the midst of a drawing: handles the first posted message now when it
    // only moves a download's progress.
    void handleProgressAhead();

private:
    WxUiThread& ui_;
    Handler handle_;
    PendingFrameMessages pending_;
};
