#pragma once

// The protocols a controller keeps, as the bus address 0 answers for them: command 22 selects a
// protocol's head (data byte 0) or entry head (data byte 1) for the block requests (command 165)
// that follow, or, without data, chooses the protocol; command 23 with a ring position (4 bytes)
// answers the records from there on. Every other request goes to the handler it wraps.

#include "tools/ctrsim/ControllerSim.h"

#include <mutex>

namespace ctrsim {

struct ProtocolColumn {
    uint16_t kind = 1; // 1 status, 2 flags, 3 process values
    int16_t size = 2;
    uint16_t id = 0;   // the element's offset
};

struct SimProtocol {
    uint16_t ringSize = 16;
    std::vector<ProtocolColumn> columns;
    // Record bytes by ring position: the 6-byte stamp, then the columns' values.
    std::vector<Bytes> ring;
    uint16_t firstIndex = 0;
    uint16_t lastIndex = 0;
    // The record length written into the head; 0: the stamp and the columns' sizes.
    uint16_t recordLength = 0;
};

struct ProtocolStoreState {
    std::vector<SimProtocol> protocols;
    // 0 the PC's order, 1 most significant byte first.
    int memoryFormat = 0;
    // Records in one answer to command 23.
    int recordsPerAnswer = 1;
    // What was asked.
    std::vector<uint32_t> ringRequests;
    int chosen = -1;
};

// The six stamp bytes: 8 bits unused, 5 hour, 6 minute, 6 second, 7 unused, 7 year after 2000, 4
// month, 5 day, most significant bit first.
Bytes protocolStamp(int year, int month, int day, int hour, int minute, int second);
// The 620-byte head: "PROT", ring size, column count, record length, then 12 bytes per column.
Bytes protocolHead(const SimProtocol& protocol, int memoryFormat);
uint16_t recordLengthOf(const SimProtocol& protocol);

class ProtocolStore {
public:
    explicit ProtocolStore(ProtocolStoreState state);

    // Answers the protocol requests to bus address 0 and hands every other to `inner`; valid while
    // the store lives.
    Handler wrap(Handler inner);

    ProtocolStoreState state() const;

private:
    Bytes answer(const Request& request);

    mutable std::mutex mutex_;
    ProtocolStoreState state_;
    // What the block requests read: the head or entry head last selected.
    Bytes selected_;
};

// Three protocols over tests/fixtures/bus's first controller (Tank.Level, Tank.Full, Tank.Count,
// Pump.Hours): protocol 0 holds five records of 7 March 2008 from 13:45:30 on (three of them in
// the same second), 1 and 2 two records each.
ProtocolStoreState demoProtocols(int memoryFormat = 0);

} // namespace ctrsim
