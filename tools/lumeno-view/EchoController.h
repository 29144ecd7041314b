#pragma once

// The controller of lumeno-view, which has none: every value that a surface writes to the
// controller comes back to its element at once, as the next transfer of a controller that took it
// would bring it. The elements that the controller exchanges get ids of their own when the
// project's "struct.lst" gave them none.

#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class Element;
class Modul;
class element_table;

class EchoController : public PlugInHost, public rw_channel {
public:
    EchoController();
    ~EchoController() override;

    // Numbers the exchanged elements of `root`'s tree that have no id yet.
    void numberElements(Modul& root);

    gid_vec* createGidVec() override;
    void addGidVecId(gid_vec* ids, int32_t elementId) override;
    void deleteGidVec(gid_vec* ids) override;
    rw_channel* getHostChannel() override { return this; }
    CConnection* getHostConnection() override { return nullptr; }
    int getHostPanelMode() override { return 0; }

    ctr_engine_handle* getHandle() override { return nullptr; }
    RecordBlock readRecords(const gid_vec&, int32_t, int32_t, int32_t) override { return {}; }
    RecordBlock readRecordsByTime(const gid_vec&, int32_t, int32_t, int32_t, int32_t, int32_t) override { return {}; }
    std::span<const uint8_t> readCurrentValues() override { return {}; }
    // Numbers, times, dates and selections as one 8-byte double; a text as its bytes.
    bool writeValues(const gid_vec& ids, std::span<const uint8_t> values) override;
    // Whether a value came back since the last call: the update cycle then shows it, however late
    // after its step the dialog that wrote it closed.
    bool takeValuesWritten() { return std::exchange(valuesWritten_, false); }

    void setName(std::string_view) override {}
    void requestCycle() override {}
    void sendStepData(int32_t) override {}
    bool isCyclePending() override { return false; }

private:
    std::shared_ptr<element_table> table_;
    std::map<int32_t, Element*> elements_;
    bool valuesWritten_ = false;
};
