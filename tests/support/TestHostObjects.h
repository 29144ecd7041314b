#pragma once

// The main program's objects as a test hands them to piInitPlugIn: a set-up with a read channel
// that records what the library asks of it, id lists, and a count of the objects still alive, so
// that a test sees when the library deleted them.

#include "interfaces/HostInterfaces.h"
#include "interfaces/gid_vec.h"
#include "support/IdleRecording.h"

#include <memory>
#include <string>
#include <vector>

// What a test's host objects saw.
struct HostRecord {
    // Each object that is made adds 1, each that is deleted takes 1 away.
    int alive = 0;
    // "cycle", "step <clock>", "flag <a> <b>" in the order asked.
    std::vector<std::string> calls;
    // The cycles that stay pending before the channel answers that one is done; -1: never.
    int pendingPolls = 0;
};

class RecordingChannel : public IdleReadChannel {
public:
    explicit RecordingChannel(HostRecord& record) : record_(record) {}
    void requestCycle() override {
        record_.calls.push_back("cycle");
        polls_ = record_.pendingPolls;
    }
    void sendStepData(int32_t step) override { record_.calls.push_back("step " + std::to_string(step)); }
    bool isCyclePending() override {
        if (polls_ < 0) {
            return true;
        }
        return polls_-- > 0;
    }

private:
    HostRecord& record_;
    int polls_ = 0;
};

class TestSystemSetup : public CSystemSetup {
public:
    explicit TestSystemSetup(HostRecord& record) : record_(record), channel(record) { ++record_.alive; }
    ~TestSystemSetup() override { --record_.alive; }
    ctr_engine* getEngine() override { return nullptr; }
    rw_channel* getReadChannel() override { return &channel; }
    CConnection* getConnection() override { return &connection; }
    void setFlag(int32_t first, int32_t second) override {
        record_.calls.push_back("flag " + std::to_string(first) + " " + std::to_string(second));
    }
    uint8_t getPanelMode() override { return 2; }

private:
    HostRecord& record_;

public:
    RecordingChannel channel;
    CConnection connection;
};

// Answers its set-up once `ready` is set, as the main program does once it has built it.
class TestGetSystem : public CGetSystem {
public:
    explicit TestGetSystem(HostRecord& record, bool ready = true)
        : record_(record), setup(std::make_unique<TestSystemSetup>(record)), ready(ready) {
        ++record_.alive;
    }
    ~TestGetSystem() override { --record_.alive; }
    CSystemSetup* getSystem() override { return ready ? setup.get() : nullptr; }

private:
    HostRecord& record_;

public:
    std::unique_ptr<TestSystemSetup> setup;
    bool ready;
};

class TestIdLists : public CGidVec {
public:
    explicit TestIdLists(HostRecord& record) : record_(record) { ++record_.alive; }
    ~TestIdLists() override { --record_.alive; }
    gid_vec* create() override { return new gid_vec(std::make_shared<element_table>()); }
    void destroy(gid_vec* ids) override { delete ids; }
    std::optional<int32_t> add(gid_vec* ids, int32_t id) override {
        if (!ids || !ids->add(id)) {
            return std::nullopt;
        }
        return static_cast<int32_t>(ids->ids().size());
    }
    int32_t getLength(gid_vec* ids) override { return ids ? ids->getTotalLength() : 0; }

private:
    HostRecord& record_;
};

class TestViewCreator : public CCreateView {
public:
    explicit TestViewCreator(HostRecord& record) : record_(record) { ++record_.alive; }
    ~TestViewCreator() override { --record_.alive; }
    CCustomView* createView(const char*) override { return nullptr; }

private:
    HostRecord& record_;
};
