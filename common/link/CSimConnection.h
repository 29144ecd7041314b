#pragma once

// The connection of the simulation mode: the project's simulation library runs the controller
// program on this connection's status, parameter and system images, which it was handed by the
// system set-up. Values are read and written directly in the images under a lock that the library
// takes too, each change is told to the library, and the transfers of whole images and the
// calibration services go to the library through the plug-in.
//
// The status image as the library fills it: byte 0 is a head code h. With h = 0 the head is 10
// bytes, bytes 2-3 hold the flag area's offset F and bytes 4-5 the process area's offset P, and
// the data begin at byte 10; otherwise h is the flag area's offset and the data begin at byte 4.
// The images are in the PC's byte order.

#include "common/values/TextWriting.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/SimDll.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// What the simulation connection asks of the plug-in library: the simulation library's services
// that the library passes on, and the project's parameter check.
class SimPlugIn {
public:
    virtual ~SimPlugIn() = default;
    virtual int16_t getKaliData(int16_t kind, const char* element, uint8_t* data) = 0;
    virtual void setKaliData(int16_t kind, const char* element, uint8_t* data) = 0;
    virtual void getKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                            int16_t* fourth) = 0;
    virtual void getPhysAct(int16_t kind, const char* element, int32_t* value) = 0;
    virtual int32_t sendParamData(char* image) = 0;
    virtual int32_t sendSysParamData(char* image) = 0;
    virtual int32_t sendProcData(char* image) = 0;
    virtual int32_t getProcData(char* image) = 0;
    virtual int32_t getParamData(char* image) = 0;
    virtual void execCFunc(uint8_t function) = 0;
    // The project's parameter version and device id.
    virtual void getParamCheck(int32_t& version, int32_t& deviceId) = 0;
    // The simulation library's handle for binding names; null while none is loaded.
    virtual void* getSimDllInst() = 0;
};

class CSimConnection : public CConnection, public TextWriting {
public:
    // What writes tell the library: the size codes of a change.
    static constexpr int32_t sizeByte = -1;
    static constexpr int32_t sizeShort = -2;
    static constexpr int32_t sizeLong = -4;
    static constexpr int32_t sizeDouble = -8;
    // A DATE is stored counted from 1980: year 1980 × 65536 is added to the value written.
    static constexpr int32_t dateBase = 0x7BC0000;

    // `plugIn` and `messages` must outlive the connection.
    CSimConnection(SimPlugIn& plugIn, RuntimeMessageSink& messages);
    ~CSimConnection() override;

    int32_t readString(const comm_element& element, char* out, int32_t length) override;
    // The incoming value is the read mode: 1 the four bytes as float, 2 scaled, other plain.
    void readValue(const comm_element& element, double& value) override;
    // 0; -1 for an element without place.
    int32_t writeString(const comm_element& element, const char* text) override;
    int32_t writeText(const comm_element& element, std::string_view bytes) override;
    int32_t writeValue(const comm_element& element, double value, std::string_view source) override;
    int32_t getOnlineState() override { return 2; }
    std::string getKind() override { return "SIMULATION"; }
    int16_t getKaliData(int16_t assignType, const char* element, uint8_t* data) override;
    void setKaliData(int16_t assignType, const char* element, uint8_t* data) override;
    void getKaliStd(int16_t assignType, const char* element, int16_t* first, int16_t* second, int16_t* third,
                    int16_t* fourth) override;
    void getPhysAct(int16_t assignType, const char* element, int32_t* value) override;
    // Fetches the library's parameters into the own image and checks their head.
    int32_t readParameters() override;
    int32_t sendParameterBlock(int16_t* block) override;
    int32_t sendParameters() override;
    int32_t sendSystemParameters(char* block) override;
    int32_t sendProcessData(char* block) override;
    int32_t readProcessData() override;
    void execCFunc(int32_t number) override;
    void beginTransfer() override;
    void endTransfer() override;

    // The lock in the form the library takes it ("setSimSema").
    SimSema* getCriticalSection() { return &sema_; }
    // The library's change notification ("ChangeSignal"); null: none.
    void setChangeSignal(SimChangeSignalFn change);

private:
    // Where an element's value of `width` bytes lies, and its offset and area code as the library
    // counts them.
    struct Place {
        uint8_t* at = nullptr;
        int32_t libraryOffset = 0;
        int32_t area = 0;
    };
    // Null `at` for an element outside its image or of an unknown area class.
    Place place(const comm_element& element, int32_t offset, std::size_t width, bool writing);
    void notify(const Place& where, const void* value, int32_t sizeCode);

    static void enterLock(void* context);
    static void leaveLock(void* context);

    SimPlugIn& plugIn_;
    RuntimeMessageSink& messages_;
    std::recursive_mutex lock_;
    SimSema sema_;
    SimChangeSignalFn change_ = nullptr;
    bool setStringBound_ = false;
    SimSetStringFn setString_ = nullptr;
};
