#pragma once

// The locks of the recorder files and of the recording. They are re-entrant for the thread that
// holds them: reading a range searches and reads records under the lock it already holds, and
// copying a file closes and opens it again inside its own lock.

#include "platform/CriticalSection.h"

namespace afr_sync {

class sync_object {
public:
    virtual ~sync_object() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

class critical_section : public sync_object {
public:
    critical_section() = default;
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;

    void lock() override { section_.enter(); }
    void unlock() override { section_.leave(); }

private:
    platform::CriticalSection section_;
};

// Holds a sync object from its making to its end, also when an exception passes.
class scoped_lock {
public:
    explicit scoped_lock(sync_object* object) : object_(object) { object_->lock(); }
    ~scoped_lock() { object_->unlock(); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

private:
    sync_object* object_;
};

} // namespace afr_sync
