#pragma once

// The run's one run-time system object: the title of the system, the count of its modules, the
// element links that wait for the module tree to be complete, and the system elements whose
// values the PC supplies.

#include "lumeno/elements/EAct.h"
#include "lumeno/model/HelpElem.h"

#include <cstdint>
#include <memory>
#include <string>

class PlugInSystem {
public:
    explicit PlugInSystem(std::u16string title);
    ~PlugInSystem();
    PlugInSystem(const PlugInSystem&) = delete;
    PlugInSystem& operator=(const PlugInSystem&) = delete;

    const std::u16string& getTitle() const { return title_; }

    // --- Pending element links ---------------------------------------------------------------

    // At the end of the chain; answers the new link.
    HelpElem* addPendingLink(Modul* modul, Element** slot, std::string context, int16_t flags, std::string reference);
    HelpElem* getFirstPendingLink() const { return pendingLinks_.get(); }
    // Binds every pending link in chain order, frees the chain and closes the links, so that from
    // then on a name that cannot be bound is an error. Stops at the first link that cannot be
    // bound (the run ends) and answers false.
    bool resolvePendingLinks();
    bool areLinksClosed() const { return linksClosed_ != 0; }

    // --- The PC's system elements --------------------------------------------------------------

    EActTime& getActTime() { return actTime_; }
    EActDate& getActDate() { return actDate_; }
    EActModName& getActModName() { return actModName_; }
    EActConfFile& getActConfFile() { return actConfFile_; }
    EActDataFile& getActDataFile() { return actDataFile_; }
    // The system element that "ActTime", "ActDate", "ActModName", "ActConfFile" or "ActDataFile"
    // names; null for any other name.
    Element* findSystemElement(std::string_view name);

    // --- Recording state ---------------------------------------------------------------------

    // While burst recording is active, only local and event fields may be operated.
    bool isBurstMode() const { return burstMode_ != 0; }
    void setBurstMode(bool on) { burstMode_ = on ? 1 : 0; }
    // 2 while a recording is played back.
    int16_t getRunMode() const { return runMode_; }
    void setRunMode(int16_t mode) { runMode_ = mode; }

    // Every module built while the object exists.
    int16_t modulCount = 0;
    // Set once the design compilation has exported what it exports.
    int16_t exported = 0;

private:
    void freePendingLinks();

    std::u16string title_;
    std::unique_ptr<HelpElem> pendingLinks_;
    // The end of the chain, where the next link goes.
    HelpElem* lastPendingLink_ = nullptr;
    int16_t linksClosed_ = 0;
    int16_t burstMode_ = 0;
    int16_t runMode_ = 0;
    EActTime actTime_{nullptr};
    EActDate actDate_{nullptr};
    EActModName actModName_{nullptr};
    EActConfFile actConfFile_{nullptr};
    EActDataFile actDataFile_{nullptr};
};

// The current run's; null until the design compilation has found the definition "System".
PlugInSystem* plugInSystem();
