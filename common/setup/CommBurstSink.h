/*
 * Passes the begin, the blocks and the end of a burst record to one CCommInterface and hands its
 * results back unchanged.
 */
#pragma once

// The library connection's burst blocks into the value interface's burst records.

#include "common/link/CDllConnection.h"
#include "common/values/CCommInterface.h"

#include <string>

class CommBurstSink : public BurstRecordSink {
public:
    explicit CommBurstSink(CCommInterface& comm) : comm_(comm) {}
    int32_t beginBurstRecord() override { return comm_.beginBurstRecord(); }
    int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override {
        // The view need not end in a zero character, but the callee takes a C string, so the group
        // name is copied first.
        const std::string text(group);
        return comm_.writeBurstRecord(text.c_str(), block, nullptr);
    }
    int32_t endBurstRecord() override { return comm_.endBurstRecord(); }

private:
    CCommInterface& comm_;
};
