#pragma once

// What the plug-in asks of the main program while a run goes on: element-id lists, the read/write
// channel of the exchange engine, the current connection to the controller and the mode of the
// record panel. The main program's objects answer through these virtual operations; the plug-in
// never learns their kinds.

#include <cstdint>
#include <span>
#include <string_view>

class gid_vec;

class rw_channel {
public:
    virtual ~rw_channel() = default;
    // Names the write that follows.
    virtual void setName(std::string_view name) = 0;
    // Writes the values of the listed elements to the controller through the exchange engine:
    // numeric, time, date and binary values as 8-byte doubles, strings as the bytes of their text,
    // one after the other in the list's order.
    virtual void writeValues(const gid_vec& ids, std::span<const uint8_t> values) = 0;
};

class CConnection {
public:
    virtual ~CConnection() = default;
    // 0 offline, 1 online, 2 simulation.
    virtual int getOnlineState() = 0;
    virtual void sendKey(int32_t code) = 0;
    // Runs the controller's C function of that number.
    virtual void execCFunc(int32_t number) = 0;
};

class PlugInHost {
public:
    virtual ~PlugInHost() = default;
    // An empty id list made by the host, to be given back through deleteGidVec.
    virtual gid_vec* createGidVec() = 0;
    virtual void addGidVecId(gid_vec* ids, int32_t elementId) = 0;
    virtual void deleteGidVec(gid_vec* ids) = 0;
    // Null while the host has none.
    virtual rw_channel* getHostChannel() = 0;
    virtual CConnection* getHostConnection() = 0;
    // 1 receiving, 2 playback, 0 without a record panel.
    virtual int getHostPanelMode() = 0;
};
