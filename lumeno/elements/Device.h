#pragma once

// The data-type templates of a model: numeric, selection, string, time and date types that the
// element definitions name by ID. Every template made in a run is appended to one chain, whose
// head the system settings own; a call of the chain-wide operations on the head reaches every
// template in chain order.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Device {
public:
    Device() = default;
    // Frees the templates after this one as well, one after another.
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& getId() const { return id_; }
    // The first "ID" of a run is registered; a later one is reported as a duplicate (102) and
    // still taken, so lookups find the earlier template.
    void setId(std::string id);
    // The error context the template was read in; the place of every later report about it.
    const std::string& getContext() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }
    // A copy takes a name of its own without registering it: copies of one template made for
    // several definitions share it, and lookups find the first.
    void renameCopy(std::string id) { id_ = std::move(id); }
    // The forced C type, -1 for none.
    int16_t getForcedType() const { return forcedType_; }
    void setForcedType(int16_t type) { forcedType_ = type; }

    Device* getNext() const { return next_.get(); }

    // A copy appended to the chain (its ID not registered), or null for a plain template.
    virtual Device* clone() const { return nullptr; }
    virtual int16_t getType() const { return 0; }

    // --- For this template and the ones after it ----------------------------------------------

    void setLanguage(int16_t language);
    void check();
    // From warning level 3 on, every template without a forced C type is warned about.
    void checkForcedType();
    // The selection defines of "dev_def.h", appended to `file`; nothing without a file.
    void writeDefines(std::string* file);
    // Clears the marks that a target export leaves on the templates; answers the last template.
    Device* resetRunMarks();

protected:
    virtual void setOwnLanguage(int16_t /*language*/) {}
    virtual void checkOwn() {}
    virtual void writeOwnDefines(std::string& /*file*/) const {}
    virtual void resetOwnRunMarks() {}

    // What every copy takes of the template it copies.
    void copyBaseTo(Device& copy) const;
    // Reports through the error handler under the template's context.
    void reportHere(std::string_view argument, int number) const;

private:
    friend Device& appendDevice(std::unique_ptr<Device> device);

    std::string id_;
    std::string context_;
    std::unique_ptr<Device> next_;
    int16_t forcedType_ = -1;
};

// Puts the template at the end of the run's chain.
Device& appendDevice(std::unique_ptr<Device> device);
// The head of the run's chain; null while no template exists.
Device* deviceList();
// The first template of that ID.
Device* findDevice(std::string_view id);

// The ID of every template of the run that registered first, with its context; for the duplicate
// check only.
struct DeviceIdMap {
    std::map<std::string, std::string, std::less<>> contexts;
};
// The current run's.
DeviceIdMap& deviceIdMap();
