#pragma once

// The connection to the controllers of one bus through the connection library, loaded by name at
// run time. A receive thread polls every controller in turn, distributes the answers into the
// memory images, fetches the controllers' displays and takes burst data; value, parameter and key
// requests of the rest of the system go over the same library between two polls. The library
// keeps no lock of its own, so every call into it is made under the connection's one lock; the
// only call made beside another is cclCloseConnection, whose purpose is to end a read that waits.

#include "common/link/BusLayout.h"
#include "common/link/LibraryProtocol.h"
#include "common/values/ElementAddress.h"
#include "common/values/TextWriting.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/struct_list.h"
#include "platform/DynamicLibrary.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The connection library's functions as the connection calls them. A function the library does
// not offer answers -1 (getComHandle 0) and `offers` says so.
class CclLibrary {
public:
    enum class Function { configureConnection, extendedInfo, closeConnection, getComHandle, receiveBigAnswer };

    virtual ~CclLibrary() = default;
    virtual bool offers(Function function) const = 0;
    virtual int sendCommand(int src, int dst, int cmd1, int cmd2, const uint8_t* data, uint8_t length) = 0;
    virtual int openConnection(const char* port) = 0;
    virtual int closeConnection() = 0;
    // `buffer` holds at least 240 bytes.
    virtual int receiveAnswer(uint8_t* buffer) = 0;
    virtual int configureConnection() = 0;
    virtual int setLanguage(int language) = 0;
    virtual int clear() = 0;
    virtual int getComHandle() = 0;
    virtual int write(const uint8_t* data, uint8_t count, int timeoutMs) = 0;
    virtual int receiveBigAnswer(int src, int dst, int cmd1, uint8_t* buffer, int total) = 0;
    virtual int extendedInfo() = 0;
    virtual int getExtInfo(int kind, uint8_t* out) = 0;
    // `buffer` holds at least 1024 bytes.
    virtual int getBurstBlock(uint8_t* buffer) = 0;
    virtual int getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) = 0;
};

// The library file's exports, bound by name. Null when the file cannot be loaded; `error` then
// says why. The library's instance is started on loading and stopped before it is unloaded.
std::unique_ptr<CclLibrary> loadCclLibrary(const std::string& fileName, std::string& error);

// Where the burst blocks of a controller go: the value interface's burst recording.
class BurstRecordSink {
public:
    virtual ~BurstRecordSink() = default;
    virtual int32_t beginBurstRecord() = 0;
    // One block, its bytes and their number; `group` tags it ("B", or the block id's one byte).
    virtual int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) = 0;
    virtual int32_t endBurstRecord() = 0;
};

// What the library connection asks of the program around it. The receive thread calls only
// postMainWindowMessage and the burst sink; everything else comes from the caller's thread.
class DllConnectionHost {
public:
    virtual ~DllConnectionHost() = default;
    // A numbered run-time message with an added text (may be empty).
    virtual void raiseMessage(int32_t number, const std::string& text) = 0;
    virtual std::u16string messageText(int32_t number) = 0;
    // Queued to the main window; the caller does not wait (1033: a burst fell silent).
    virtual void postMainWindowMessage(int32_t message) = 0;
    // The value interface's key lock.
    virtual bool keyLocked() = 0;
    // The project's parameter version and device id, which a parameter image's head must carry;
    // false when the project gives none (then only the length is checked).
    virtual bool getParamCheck(int32_t& version, int32_t& deviceId) = 0;
    // A text of the menu text table ("Playback", "Protokoll").
    virtual std::u16string menuText(std::string_view key) = 0;
    // The program's 1-based language at the time of the call, which the operator may have changed
    // since the start; 0 when the host cannot tell (the connection's options then hold).
    virtual int currentLanguage() { return 0; }
    // 0: graphic bytes hold 8 pixels of a column; otherwise 8 pixels of a row.
    virtual int displayOrientation() = 0;
    // The emulated display.
    virtual void clearDisplay() = 0;
    virtual void setDisplayText(int column, int row, const std::string& text, int width, int lines) = 0;
    virtual void setDisplayPixel(int x, int y) = 0;
};

struct DllConnectionOptions {
    // Must outlive the connection; may be null (messages and display then go nowhere).
    DllConnectionHost* host = nullptr;
    // The controllers of the bus: struct.lst's head.
    struct_header controllers;
    // 1: the controllers keep numbers most significant byte first.
    int memoryFormat = 0;
    // The program's 1-based language and acquisition rate, taken on the caller's thread.
    int language = 1;
    int acquisitionRateMs = 1000;
    // False: no receive thread; the owner drives the cycles with runCycle (tests, fuzz targets).
    bool receiveThread = true;
    // False: the pauses between requests are not waited (fuzz targets, where no line needs them).
    bool pauses = true;
};

class CDllConnection : public CConnection, public TextWriting {
public:
    static constexpr int answerBufferSize = 1024;
    static constexpr int maxFrameData = 240;
    static constexpr int maxDisplayRead = 16383;
    static constexpr int cyclePauseMs = 50;
    static constexpr int answerWaitMs = 15;
    static constexpr int piecePauseMs = 40;
    static constexpr uint32_t parameterWaitMs = 4000;
    // Burst: a "LIV" every sixth silent round, the burst given up after this many.
    static constexpr int silentRoundsLimit = 30;
    static constexpr int32_t burstSilentMessage = 1033;

    // Loads the library by its file name and starts the receive thread; a library that cannot be
    // loaded leaves the connection offline for ever (message 10009).
    CDllConnection(const std::string& libraryName, DllConnectionOptions options);
    // Over a library the caller made.
    CDllConnection(std::unique_ptr<CclLibrary> library, DllConnectionOptions options);
    // Stops the receive thread, then closes the port and frees the library.
    ~CDllConnection() override;

    // Stops the receive thread (cclCloseConnection ends a read it waits in) and waits for its end,
    // so that the burst sink and the protocol services are called no more; a burst under way ends
    // its record first. The connection stays offline afterwards. An owner calls it before anything
    // the thread reaches goes; a second call returns once the first one has.
    void stop();

    // --- The CConnection slots ----------------------------------------------------------------

    void lock() override;
    void unlock() override;
    int32_t readString(const comm_element& element, char* out, int32_t length) override;
    void readValue(const comm_element& element, double& value) override;
    int32_t writeString(const comm_element& element, const char* text) override;
    int32_t writeText(const comm_element& element, std::string_view bytes) override;
    // 0 sent and acknowledged (or only kept in the own image while offline); -1 offline, without
    // an offset, or not acknowledged.
    int32_t writeValue(const comm_element& element, double value, std::string_view source) override;
    // 1 once a receive round has brought the answers into the images: until then a reader would
    // take images that no answer filled for the controllers' values.
    int32_t getOnlineState() override { return valuesOnline() ? 1 : 0; }
    bool sendMessageValue(const comm_element& element, int32_t value) override;
    bool canClose(std::u16string& reason) override;
    std::string getKind() override { return "DLLCONNECTION"; }
    void sendKey(int32_t code) override;
    int32_t readParameters() override;
    int32_t sendParameterBlock(int16_t* block) override;
    int32_t sendParameters() override;
    int32_t sendSystemParameters(char* block) override;
    int32_t sendProcessData(char* block) override;
    int32_t configure(std::string_view text) override;
    void execCFunc(int32_t number) override;
    int32_t getProtocolKind() override { return 1; }
    int16_t* getVersionBlock() override { return versionBlock(); }
    intptr_t getComHandle() override;
    // On the UI thread: the controllers' displays onto the host's emulated display.
    void updateDisplay() override;
    // The display of the controller at `address` into `buffer` (capacity bytes) in one request
    // and the frames that follow it, or in numbered blocks: the number of bytes read, 0 offline,
    // -1 failed.
    virtual int32_t readDisplayData(int32_t address, uint8_t* buffer, std::size_t capacity);
    virtual int32_t readDisplayBlocks(int32_t address, uint8_t* buffer, std::size_t capacity);

    // --- Exchanges of other parts (the protocol download) ---------------------------------------
    // Each takes the lock itself; a caller that holds lock() across several keeps them together,
    // so that no poll comes between a request and its answers.

    // One request frame to `address` (source 0): 0 acknowledged, -1 not.
    int sendCommand(int address, uint8_t cmd1, uint8_t cmd2, std::span<const uint8_t> data);
    // One answer into `buffer` (at least 240 bytes): its length or a negative code.
    int receiveAnswer(uint8_t* buffer);
    // The command bytes of the last answer.
    void lastCommandBytes(uint8_t& cmd1, uint8_t& cmd2);
    // `buffer.size()` bytes fetched block by block with `cmd1` from `address`: the count or -1.
    int receiveBigAnswer(int address, uint8_t cmd1, std::span<uint8_t> buffer);
    // Waits `ms`, ending early when the connection stops; false when it stops.
    bool pause(int ms);
    bool stopping() const { return stop_.load(); }
    // False while a transfer must not be interrupted by closing the connection.
    void setIdle(bool idle) { idle_ = idle; }

    // --- Protocol downloads (CDllConnectionProtocol.cpp) ---------------------------------------

    // Reads the directory and lets the chooser take a protocol: 1 chosen, 0 not. On the thread of
    // the windows; the plug-in's answers that the download needs are taken here.
    int16_t prepareProtocolDownload() override;
    int32_t getProtocolFirstRecord() override { return protocol_.firstChosen; }
    int32_t getProtocolLastRecord() override { return protocol_.lastChosen; }
    int32_t readProtocolHeader(const std::vector<comm_element>& elements,
                               const std::vector<std::string>& paths) override;
    bool readProtocolRecord(const std::vector<comm_element>& elements, char* record, bool first) override;
    // Both must outlive the connection; without a chooser no protocol is chosen.
    void setProtocolServices(ProtocolPlugInAnswers* plugIn, ProtocolChooser* chooser);
    const LibraryProtocolState& protocolState() const { return protocol_; }

    // --- The bus -----------------------------------------------------------------------------

    const BusLayout& bus() const { return bus_; }
    // Bit k: controller k answered its last poll.
    uint32_t onlineControllers() const { return onlineBits_.load(); }
    // The value interface's burst recording; null until it exists.
    void setBurstRecordSink(BurstRecordSink* sink) { burstSink_ = sink; }
    BurstRecordSink* burstRecordSink() const { return burstSink_.load(); }
    // One cycle over all controllers now, for a connection without receive thread; the first call
    // fetches the display descriptors.
    void runCycle();
    // Cycles the receive thread has finished.
    uint64_t cycles() const { return cycles_.load(); }

private:
    struct DisplayState {
        std::array<uint8_t, 8> bytes{};
        bool refetch = true;
    };

    void start();
    void receiveLoop(const platform::StopToken& stop);
    void fetchDescriptors();
    // One cycle; false when the thread is to end.
    bool cycle();
    void burst(uint8_t address);
    void extendedBurst(uint8_t address, BurstRecordSink& sink);
    // 0 polled and distributed; -1 a continuation failed (poll again); -2 the line failed; -3 the
    // answer did not fit and was dropped; -4 the poll was not answered. `request` is the parameter
    // request the cycle runs with.
    int poll(int k, uint8_t address, int request);
    // The cyclic data of the answer of `n` bytes in the answer buffer, with its continuations.
    int distribute(int k, uint8_t address, uint8_t command, int n);
    void versionAndDescriptor(int k, uint8_t address);
    bool requestDescriptor(uint8_t address, std::array<uint8_t, 8>& bytes);
    void readDisplay(int k, uint8_t address);
    void setControllerOnline(int k, bool online);
    bool valuesOnline() const { return online_.load() && roundsIn_.load(); }
    // Offline, and for a parameter before a fetch brought the controllers' own: the parameter
    // image then holds zeros or what the PC wrote into it.
    bool readsNoValue(const comm_element& element) const;

    // Image sending: `command` 136, 150 or 167.
    int32_t sendImage(uint8_t command, const uint8_t* block, int area);
    int sendWrite(int address, uint8_t command, std::span<const uint8_t> data);
    // A parameter write or set that the controller did not acknowledge.
    void parametersUnconfirmed();
    // The controller whose share of `shareLength`(k) holds `offset`, and the offset within it.
    struct Target {
        int controller = 0;
        int32_t offset = 0;
    };
    template <typename ShareLength> Target shareTarget(int32_t offset, ShareLength shareLength) const;
    double readElement(const comm_element& element, const ElementAddress& address, int mode) const;
    int writeOwnImage(const comm_element& element, int32_t offset, double value);

    void showCentred(const std::string& text, int width);
    int16_t swapIfReversed(int16_t value) const;

    // The protocol's exchanges, each under the lock: a head or entry head of protocol `index`.
    int readProtocolPart(int index, uint8_t part, std::span<uint8_t> into);
    bool hasBigAnswer();
    // The answer for the ring position into the protocol state; false when none came.
    bool fetchProtocolAnswer();
    void restoreProtocolStatus();

    DllConnectionOptions options_;
    BusLayout bus_;
    std::unique_ptr<CclLibrary> library_;
    std::recursive_mutex lock_;
    // Held while answers reach the images and while a value is read from them.
    mutable std::mutex imageMutex_;
    // Held while the receive thread changes a display and while updateDisplay draws one.
    std::mutex displayMutex_;
    std::vector<DisplayState> displays_;
    std::atomic<BurstRecordSink*> burstSink_{nullptr};

    std::atomic<bool> stop_{false};
    std::once_flag stopped_;
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    platform::Event parameterEvent_{platform::Event::Reset::Manual};
    std::atomic<int> parameterRequest_{0};
    // The link's state, which the receive round itself and the writes go by.
    std::atomic<bool> online_{false};
    // Whether the link was online at the end of the last receive round: together with online_, the
    // values in the images are the controllers' answers.
    std::atomic<bool> roundsIn_{false};
    // Every controller's parameters came in since the link last came up.
    std::atomic<bool> parametersFetched_{false};
    std::atomic<uint32_t> onlineBits_{0};
    std::atomic<bool> idle_{true};
    std::atomic<uint64_t> cycles_{0};
    bool linkFailed_ = false;
    bool descriptorsFetched_ = false;
    uint32_t lastOnlineSet_ = 0;
    int pollRepeats_ = 0;
    int blockPauseMs_ = 0;
    std::vector<uint8_t> answer_;

    LibraryProtocolState protocol_;

    platform::Thread receiver_;
};
