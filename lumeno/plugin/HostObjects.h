#pragma once

// The main program's objects that the run owns from piInitPlugIn on (its set-up and its id-list
// maker; the view maker is kept with the open views), the PlugInHost that the rest of the library
// reaches them through, and the call-backs the main program registered.

#include "interfaces/HostInterfaces.h"

#include <cstdint>
#include <memory>

class HostInterfaceHolders;

// Answers the library's questions to its host through the held objects: the channel, connection
// and panel mode of the set-up while the main program has one (null and 0 before), the id lists
// through the id-list maker.
class HeldHost : public PlugInHost {
public:
    explicit HeldHost(HostInterfaceHolders& holders) : holders_(holders) {}

    gid_vec* createGidVec() override;
    void addGidVecId(gid_vec* ids, int32_t elementId) override;
    void deleteGidVec(gid_vec* ids) override;
    rw_channel* getHostChannel() override;
    CConnection* getHostConnection() override;
    int getHostPanelMode() override;

private:
    CSystemSetup* system() const;

    HostInterfaceHolders& holders_;
};

// What the main program registered for the plug-in to call.
struct HostCallbacks {
    // Kept for the simulation library, which calls it with its context; the plug-in never does.
    int32_t (*command)(void* context, int16_t number, char* text) = nullptr;
    void* commandContext = nullptr;
};

class HostInterfaceHolders {
public:
    HostInterfaceHolders() = default;
    HostInterfaceHolders(const HostInterfaceHolders&) = delete;
    HostInterfaceHolders& operator=(const HostInterfaceHolders&) = delete;

    // Null until piInitPlugIn; deleted when the run ends.
    std::unique_ptr<CGetSystem> system;
    std::unique_ptr<CGidVec> idLists;
    HeldHost host{*this};
    HostCallbacks callbacks;
    // Set by piSetDesCompAuto: the design compilation's end needs no confirmation.
    int16_t desCompAuto = 0;
    // Set by piShowProgressWindow: the main program runs the window toolkit on a display.
    bool progressWindow = false;
};
// The current run's.
HostInterfaceHolders& hostInterfaces();

// Null while the main program has no set-up.
ctr_engine* getHostEngine();
// 0 without an id-list maker.
int32_t getGidVecLength(gid_vec* ids);
