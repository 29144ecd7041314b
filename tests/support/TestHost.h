#pragma once

// A host of a test's making: the test derives from it and overrides the operations it watches; the
// others answer as the headless host does. It is the host of the run that was current when it was
// made, while it lives, and must end before that run.

#include "lumeno/api/HeadlessHost.h"
#include "lumeno/api/PlugInRun.h"

class TestHost : public HeadlessHost {
public:
    TestHost() : run_(PlugInRun::current()) { run_.setHost(this); }
    ~TestHost() override { run_.setHost(nullptr); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

private:
    PlugInRun& run_;
};
