#pragma once

// The data-exchange engine as its channels and the value interface reach it. The engine keeps the
// current values and the recording; everything else reaches them only through channels, so the
// channels and their tests depend on this interface, not on the engine's threads and files.

#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <string>

class burst_write_channel;
class gid_vec;

// Something the engine notifies; each kind adds its one notification.
class notification_channel {
public:
    virtual ~notification_channel() = default;
    virtual bool onMessage(int32_t* id, int32_t value) = 0;
};

// Receives the values written to message elements.
class message_channel : public notification_channel {
public:
    bool onMessage(int32_t* id, int32_t value) override = 0;
};

// The no-value markers of the element types, as the plug-in library gives them.
struct NoValueMarkers {
    uint8_t byteMarker = 255;
    int16_t shortMarker = -32768;
    float floatMarker = 9223372036854775808.0F;
    int32_t longMarker = INT32_MIN;
    uint32_t ulongMarker = 0xFFFFFFFF;
    uint16_t ushortMarker = 0xFFFF;
    int8_t charMarker = -128;
};

class ExchangeEngine {
public:
    virtual ~ExchangeEngine() = default;

    virtual RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) = 0;
    virtual RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                          int32_t endTime, int32_t maxCount) = 0;
    // Fills `block` (8 bytes of stamp, then the values at the list's offsets) and answers it.
    virtual char* readCurrentValues(const gid_vec& ids, char* block) = 0;
    // The values of the listed elements one after the other from the first byte, without stamp.
    virtual bool writeValues(const gid_vec& ids, const char* block) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual void requestCycle() = 0;
    virtual void sendStepData(int32_t step) = 0;
    virtual bool isCyclePending() = 0;
    // Made, kept and later destroyed by the engine.
    virtual ctr_engine_handle* createHandle(rw_channel& channel) = 0;

    virtual void beginBurst() = 0;
    // A record of the burst list's layout: 8 bytes of stamp, then the values at its offsets.
    virtual void writeBurstRecord(const gid_vec& ids, const char* record) = 0;
    virtual void endBurst() = 0;

    virtual bool addMessageChannel(message_channel* channel) = 0;
    // False when the channel was not added.
    virtual bool removeMessageChannel(message_channel* channel) = 0;

    // Null while the engine has none.
    virtual burst_write_channel* getBurstWriteChannel() = 0;
    // The new channel becomes the engine's burst channel; the engine keeps it.
    virtual burst_write_channel* createBurstWriteChannel(const gid_vec& ids) = 0;

    virtual void setRecordingModified(bool modified) = 0;
    virtual bool isRecordingModified() = 0;

    // The current parameters as one record of the recording; 1 written, 0 not.
    virtual int writeParameterRecord() = 0;
    // Has the recording thread take the records of a burst.
    virtual void setBurstEvent() = 0;
    // A protocol download brings records of its own, earlier time: from now on the recording takes
    // stamps from the first of them on, rather than only those after its last record.
    virtual void restartRecordTimeline() {}
};
