#pragma once

// What the main program and the plug-in share while a run goes on: the connection to the
// controller with its memory images, the read/write channel of the exchange engine with the handle
// that drives recording and playback, the element descriptors and parameter records that cross
// between the two, and the host's own questions (element-id lists, channel, connection, panel mode).
// Both deliverables are built from this one header, so the order of the virtual operations below
// is the order that each side's calls rely on: add new operations at the end only.

#include "platform/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class gid_vec;

// Where one element lies in the controller's memory images, made from its struct.lst entry.
struct comm_element {
    int32_t size = 0;
    // Byte offset in decimal, optionally followed by "/bit", ",scale" and group marks.
    std::string address;
    // 0 inputs and outputs, 1 flag, 2 parameter, 3 process value, 4 system parameter, 5 other.
    int16_t areaClass = 0;
    int32_t typeIndex = 0;
    int32_t kindIndex = 0;
    bool inProtocol = false;
    float scale = 0;
    // 6 the value is a float, 7 a double, anything else none.
    int16_t forcedType = 0;
};

// One controller's emulated display as a connection that shows it keeps it; the connection owns
// the data and frees it with the descriptor.
struct display_descriptor {
    int32_t controller = 0;
    std::vector<uint8_t> data;
};

// The numbered run-time messages as the connection's checks raise them; the main program shows
// them through the plug-in, tests record them.
class RuntimeMessageSink {
public:
    virtual ~RuntimeMessageSink() = default;
    virtual void raiseMessage(int32_t number) = 0;
};

// The controller's values reverse their byte order where its memory format is 1. Each swap is its
// own inverse; texts are never swapped.
inline int16_t swapShort(int16_t value) {
    return platform::byteSwap(value);
}
inline int32_t swapLong(int32_t value) {
    return platform::byteSwap(value);
}
inline float swapFloat(float value) {
    return platform::floatFromBits(platform::byteSwap(platform::floatBits(value)));
}
inline double swapDouble(double value) {
    return platform::doubleFromBits(platform::byteSwap(platform::doubleBits(value)));
}

// The head of a parameter list: the decimal texts of the parameter image header's shorts.
class parHeader {
public:
    std::string paramLength;
    std::string deviceId;
    std::string paramVersion;
};

// One parameter of a parameter list.
class parValue {
public:
    static constexpr int16_t parameterKind = 4;
    static constexpr int16_t processKind = 19;
    static constexpr int16_t systemKind = 21;

    // Module path and element name joined by a point, as in struct.lst.
    std::string path;
    // The raw image value as a decimal number.
    std::u16string value;
    int16_t kind = parameterKind;
};

// Records read from the recording for an id list: one record per entry, each the 8-byte time stamp
// (packed date, then milliseconds) followed by the listed elements' values. The block belongs to
// whoever holds this object.
struct RecordBlock {
    std::vector<uint8_t> bytes;
    // The number of records the channel reports; never trusted past the end of `bytes`.
    int32_t count = 0;

    // The records that lie wholly inside the bytes, at most `count`; 0 for a record size of 0.
    int32_t usableCount(std::size_t recordSize) const {
        if (recordSize == 0 || count <= 0) {
            return 0;
        }
        const std::size_t whole = bytes.size() / recordSize;
        return whole < static_cast<std::size_t>(count) ? static_cast<int32_t>(whole) : count;
    }
    // Record `index`; empty when it is not wholly inside the block.
    std::span<const uint8_t> record(int32_t index, std::size_t recordSize) const {
        if (index < 0 || index >= usableCount(recordSize)) {
            return {};
        }
        return std::span<const uint8_t>(bytes).subspan(static_cast<std::size_t>(index) * recordSize, recordSize);
    }
};

// Recording and playback of the exchange engine as the record panel and the plug-in drive them.
// The engine makes one per read channel and keeps it.
class ctr_engine_handle {
public:
    virtual ~ctr_engine_handle() = default;
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void setBurstEvent() = 0;
    virtual void resetBurstEvent() = 0;
    virtual void setReceiveEvent() = 0;
    virtual void resetReceiveEvent() = 0;
    virtual bool isRecording() = 0;
    virtual void recordOnce() = 0;
    virtual void clearRecording() = 0;
    // -1 while the recording holds no measurement record.
    virtual int32_t getLastRecord() = 0;
    // The record index that the playback stands on.
    virtual int32_t getPosition() = 0;
    virtual bool isPlaybackActive() = 0;
    virtual void setPlaybackActive() = 0;
    virtual void clearPlaybackActive() = 0;
    // Milliseconds since midnight of record `index`.
    virtual int32_t getRecordTime(int32_t index) = 0;
    // Packed date (year << 16 | month << 8 | day) of record `index`.
    virtual int32_t getRecordDate(int32_t index) = 0;
    // The index of the record at that date and time of day.
    virtual int32_t findRecord(int32_t packedDate, int32_t milliseconds) = 0;
    // The moves keep `unit` as the step unit for the next takeStepUnit: 1 a step by the record
    // panel's own buttons, otherwise the number the navigating caller gave.
    virtual void stepForward(int32_t count, int16_t unit) = 0;
    virtual void stepBackward(int32_t count, int16_t unit) = 0;
    virtual void resetPosition(int16_t unit) = 0;
    virtual void gotoEnd(int16_t unit) = 0;
    // Taking the unit resets it to 0, so each move is seen by one cycle only.
    virtual int16_t takeStepUnit() = 0;
};

// Everybody's access to the exchange engine but its data source: current values, recorded
// records, writes to the controller, and the cycle and step requests of the analysis mode.
class rw_channel {
public:
    virtual ~rw_channel() = default;
    // Made by the engine on the first call and kept; later calls answer the same handle.
    virtual ctr_engine_handle* getHandle() = 0;
    // At most `maxCount` records from `first` on, every `step`-th one.
    virtual RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) = 0;
    // At most `maxCount` records between the two time stamps, both included.
    virtual RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                          int32_t endTime, int32_t maxCount) = 0;
    // The channel's own value block (8 bytes of stamp, then its list's values), filled now.
    virtual std::span<const uint8_t> readCurrentValues() = 0;
    // Writes the values of the listed elements to the controller through the exchange engine:
    // numeric, time, date and binary values as 8-byte doubles, strings as the bytes of their text,
    // one after the other in the list's order. False when the values were not written.
    virtual bool writeValues(const gid_vec& ids, std::span<const uint8_t> values) = 0;
    // Names the write that follows.
    virtual void setName(std::string_view name) = 0;
    virtual void requestCycle() = 0;
    virtual void sendStepData(int32_t step) = 0;
    virtual bool isCyclePending() = 0;
};

// The one connection of a run to the controller. This base is the dummy kind: never online, every
// read empty or unchanged, every write and transfer 0. It owns the controller's six memory images
// and its version block; the kinds that talk to a controller fill them.
class CConnection {
public:
    enum MemoryArea : int {
        displayArea = 0,
        statusArea = 1,
        flagArea = 2,
        parameterArea = 3,
        systemArea = 4,
        processArea = 5,
    };
    static constexpr int memoryAreaCount = 6;
    static constexpr std::size_t memoryImageSize = 65536;
    static constexpr std::size_t versionBlockLength = 20;

    CConnection();
    virtual ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Writes the parameter image header: stored length, device id, version.
    virtual void setParamHeader(int16_t version, int16_t deviceId);
    // Bracket exclusive use of the line.
    virtual void lock() {}
    virtual void unlock() {}
    // Writes the element's text, at most `length` bytes with its end; answers 0.
    virtual int32_t readString(const comm_element& element, char* out, int32_t length);
    // `value` comes in as the reading mode and goes out as the value; a kind without a value for
    // the element stores 2^63.
    virtual void readValue(const comm_element& element, double& value) {
        (void)element;
        (void)value;
    }
    virtual int32_t reserved6(int32_t first, int32_t second) {
        (void)first;
        (void)second;
        return 0;
    }
    virtual int32_t writeString(const comm_element& element, const char* text) {
        (void)element;
        (void)text;
        return 0;
    }
    // `source` names the writer.
    virtual int32_t writeValue(const comm_element& element, double value, std::string_view source) {
        (void)element;
        (void)value;
        (void)source;
        return 0;
    }
    // 0 offline, 1 online, 2 simulation.
    virtual int32_t getOnlineState() { return 0; }
    virtual int32_t supportsMode(int32_t mode) {
        (void)mode;
        return 1;
    }
    virtual bool sendMessageValue(const comm_element& element, int32_t value) {
        (void)element;
        (void)value;
        return false;
    }
    // Why the connection could not start; false when it did.
    virtual bool getErrorText(std::u16string& text) {
        (void)text;
        return false;
    }
    // False, with the reason, while the connection must stay open.
    virtual bool canClose(std::u16string& reason) {
        (void)reason;
        return true;
    }
    virtual std::string getKind() { return "DUMMY"; }
    // A key of the emulated display.
    virtual void sendKey(int32_t code) { (void)code; }
    virtual bool readProtocolRecordPlain(const std::vector<comm_element>& elements, char* record) {
        (void)elements;
        (void)record;
        return false;
    }
    virtual bool readProtocolRecord(const std::vector<comm_element>& elements, char* record, bool first) {
        (void)elements;
        (void)record;
        (void)first;
        return false;
    }
    // The calibration services for numeric elements of assignment type 8, 9 or 10.
    virtual int16_t getKaliData(int16_t assignType, const char* element, uint8_t* data) {
        (void)assignType;
        (void)element;
        (void)data;
        return 0;
    }
    virtual void setKaliData(int16_t assignType, const char* element, uint8_t* data) {
        (void)assignType;
        (void)element;
        (void)data;
    }
    virtual void getKaliStd(int16_t assignType, const char* element, int16_t* first, int16_t* second, int16_t* third,
                            int16_t* fourth) {
        (void)assignType;
        (void)element;
        (void)first;
        (void)second;
        (void)third;
        (void)fourth;
    }
    virtual void getPhysAct(int16_t assignType, const char* element, int32_t* value) {
        (void)assignType;
        (void)element;
        (void)value;
    }
    // 0 success, -1 offline, -2 no answer in time.
    virtual int32_t readParameters() { return 0; }
    virtual int32_t sendParameterBlock(int16_t* block) {
        (void)block;
        return 0;
    }
    virtual int32_t sendParameters() { return 0; }
    virtual int32_t sendSystemParameters(char* block) {
        (void)block;
        return 0;
    }
    virtual int32_t sendProcessData(char* block) {
        (void)block;
        return 0;
    }
    virtual int32_t readProcessData() { return 0; }
    virtual int32_t configure(std::string_view text) {
        (void)text;
        return 0;
    }
    // Runs the controller's C function of that number.
    virtual void execCFunc(int32_t number) { (void)number; }
    // 0 none, 1 protocol with header, 2 plain protocol.
    virtual int32_t getProtocolKind() { return 0; }
    virtual int32_t requestProtocol(int32_t record) {
        (void)record;
        return 0;
    }
    // Bracket a parameter transfer.
    virtual void beginTransfer() {}
    virtual void endTransfer() {}
    // 0: do not download.
    virtual int16_t prepareProtocolDownload() { return 0; }
    virtual int32_t getProtocolFirstRecord() { return 0; }
    virtual int32_t getProtocolLastRecord() { return 0; }
    virtual int32_t readProtocolHeader(const std::vector<comm_element>& elements,
                                       const std::vector<std::string>& paths) {
        (void)elements;
        (void)paths;
        return 0;
    }
    // Null past the end.
    virtual display_descriptor* getDisplayDescriptor(uint32_t index);
    // Null for a kind that gets no version information from its controller.
    virtual int16_t* getVersionBlock() { return nullptr; }
    // The open port, 0 for none.
    virtual intptr_t getComHandle() { return 0; }
    virtual void updateDisplay() {}
    // Milliseconds since the controller's last answer brought the values the images hold; -1 for
    // a kind that does not tell.
    virtual int64_t valuesAgeMs() { return -1; }

    void setBurstMode(int16_t on) { burstMode_ = on; }
    int16_t getBurstMode() const { return burstMode_; }
    // 0 playback, 1 live data, 3 protocol download.
    void setDisplaySource(int16_t source) { displaySource_ = source; }
    int16_t getDisplaySource() const { return displaySource_; }
    // 1 once after fresh display data arrived, then 0.
    int16_t takeDisplayUpdate();
    void setStoredParamLength(int16_t length) { storedParamLength_ = length; }
    int16_t getStoredParamLength() const { return storedParamLength_; }

    // Image `area` (MemoryArea) of memoryImageSize bytes; null for any other number.
    uint8_t* memoryImage(int area);
    const uint8_t* memoryImage(int area) const;

    // The element's byte offset in an image: the first number of its address. -1 when the address
    // starts with no number or the value would reach past the end of an image.
    static int32_t imageOffset(const comm_element& element);
    // Copies the element's value out of image `area` into `out`, which holds at least the element's
    // size, in the PC's byte order: reversed by its width where the memory format is 1, texts never.
    // False, copying nothing, for an element outside the image or a too small `out`.
    bool readImageValue(int area, const comm_element& element, void* out, std::size_t outSize) const;
    // The reverse: stores `in` (at least the element's size) in the image in the controller's order.
    bool writeImageValue(int area, const comm_element& element, const void* in, std::size_t inSize);

    // Compares a parameter block's header (its first three shorts, in the controller's order) with
    // the stored length and the project's version and device id, and raises 10030 (length), 10031
    // (version) and 10035 (device id) for each that differs, in that order. True when all match.
    bool checkParamHeader(const uint8_t* header, int32_t projectVersion, int32_t projectDeviceId,
                          RuntimeMessageSink& messages) const;

    // The current record of a protocol download.
    int32_t protocolRecordNumber = 0;
    // 1: the controller keeps multi-byte values most significant byte first; anything else: the
    // PC's order.
    int32_t memoryFormat = 0;

protected:
    void setDisplayUpdate() { displayUpdate_ = 1; }
    int16_t* versionBlock() { return versionBlock_; }
    void addDisplayDescriptor(std::unique_ptr<display_descriptor> descriptor);
    bool reversedOrder() const { return memoryFormat == 1; }

private:
    int16_t burstMode_ = 0;
    int16_t displaySource_ = 0;
    int16_t displayUpdate_ = 0;
    std::unique_ptr<uint8_t[]> images_;
    int16_t versionBlock_[versionBlockLength] = {};
    int16_t storedParamLength_ = 0;
    std::vector<std::unique_ptr<display_descriptor>> displays_;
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
