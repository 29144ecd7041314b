#pragma once

// A main program for tests: it records what the plug-in writes, sends and asks, keeps its own
// table of element ids, and hands a data block of the test's making to the run.

#include "interfaces/PlugInHost.h"
#include "interfaces/gid_vec.h"
#include "lumeno/plugin/HostAccess.h"
#include "support/IdleRecording.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FakeHost : public PlugInHost, public IdleReadChannel, public CConnection {
public:
    struct Write {
        std::string name;
        std::vector<int> ids;
        std::vector<uint8_t> values;
    };

    // The current run's host while it lives.
    FakeHost() : table_(std::make_shared<element_table>()) { hostAccess().host = this; }
    ~FakeHost() override {
        hostAccess().host = nullptr;
        hostAccess().valueBlock = {};
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // An id that the host's id lists know, with its size in bytes.
    void listElement(int32_t id, int16_t size) {
        struct_entry entry;
        entry.id = id;
        entry.size = size;
        table_->set(id, entry);
    }
    // The data block the elements read next, `size` bytes of zeros.
    void setBlockSize(std::size_t size) {
        block.assign(size, 0);
        hostAccess().valueBlock = block;
    }

    // Without id lists it answers as the program's host does when it was given no id-list maker.
    gid_vec* createGidVec() override {
        if (!withIdLists) {
            return nullptr;
        }
        ++listsMade;
        return new gid_vec(table_);
    }
    void addGidVecId(gid_vec* ids, int32_t elementId) override {
        if (ids) {
            ids->add(elementId);
        }
    }
    void deleteGidVec(gid_vec* ids) override {
        ++listsDeleted;
        delete ids;
    }
    rw_channel* getHostChannel() override { return withChannel ? this : nullptr; }
    CConnection* getHostConnection() override { return withConnection ? this : nullptr; }
    int getHostPanelMode() override { return panelMode; }

    std::span<const uint8_t> readCurrentValues() override { return block; }
    bool writeValues(const gid_vec& ids, std::span<const uint8_t> values) override {
        writes.push_back({pendingName_, ids.ids(), std::vector<uint8_t>(values.begin(), values.end())});
        return writesTaken;
    }
    void setName(std::string_view name) override { pendingName_ = std::string(name); }

    int getOnlineState() override { return onlineState; }
    void sendKey(int32_t code) override { keys.push_back(code); }
    void execCFunc(int32_t number) override { cFunctions.push_back(number); }

    bool withIdLists = true;
    bool withChannel = true;
    bool withConnection = true;
    int panelMode = 0;
    int onlineState = 1;
    // What the channel answers a write: false for one the controller did not take.
    bool writesTaken = true;
    int listsMade = 0;
    int listsDeleted = 0;
    std::vector<Write> writes;
    std::vector<int32_t> keys;
    std::vector<int32_t> cFunctions;
    std::vector<uint8_t> block;

private:
    std::shared_ptr<element_table> table_;
    std::string pendingName_;
};
