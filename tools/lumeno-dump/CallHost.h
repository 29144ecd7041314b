#pragma once

// The main program's side of lumeno-dump --calls: the objects that piInitPlugIn takes over, made
// without windows. The read channel prints what the library asks of it ("channel cycle",
// "channel step <clock>") on standard output, between the calls' answers.

#include "interfaces/HostInterfaces.h"

#include <iosfwd>
#include <memory>

// A read channel without an engine: no records, no current values; every write is taken.
class PrintingChannel : public rw_channel {
public:
    explicit PrintingChannel(std::ostream& out) : out_(out) {}

    ctr_engine_handle* getHandle() override { return nullptr; }
    RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) override;
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                  int32_t endTime, int32_t maxCount) override;
    std::span<const uint8_t> readCurrentValues() override { return {}; }
    bool writeValues(const gid_vec& ids, std::span<const uint8_t> values) override;
    void setName(std::string_view name) override;
    void requestCycle() override;
    void sendStepData(int32_t step) override;
    // Each cycle is done when it is asked for.
    bool isCyclePending() override { return false; }

private:
    std::ostream& out_;
};

class CallSystemSetup : public CSystemSetup {
public:
    explicit CallSystemSetup(std::ostream& out) : channel_(out), out_(out) {}

    ctr_engine* getEngine() override { return nullptr; }
    rw_channel* getReadChannel() override { return &channel_; }
    CConnection* getConnection() override { return &connection_; }
    void setFlag(int32_t first, int32_t second) override;
    uint8_t getPanelMode() override { return 0; }

private:
    PrintingChannel channel_;
    // The dummy kind: never online.
    CConnection connection_;
    std::ostream& out_;
};

class CallGetSystem : public CGetSystem {
public:
    explicit CallGetSystem(std::ostream& out) : system_(std::make_unique<CallSystemSetup>(out)) {}
    CSystemSetup* getSystem() override { return system_.get(); }

private:
    std::unique_ptr<CSystemSetup> system_;
};

// Id lists over the project's struct.lst, as the main program keeps them.
class CallIdLists : public CGidVec {
public:
    gid_vec* create() override;
    void destroy(gid_vec* ids) override;
    std::optional<int32_t> add(gid_vec* ids, int32_t id) override;
    int32_t getLength(gid_vec* ids) override;
};

// Views without windows: every window asked for is refused.
class WindowlessViews : public CCreateView {
public:
    CCustomView* createView(const char* title) override;
};

// The main program's call-backs, each printing its call on standard output.
int16_t printHostExit();
int32_t printHostCommand(void* context, int16_t number, char* text);
void printHostEvent(int16_t number, bool raised, const char16_t* text);
