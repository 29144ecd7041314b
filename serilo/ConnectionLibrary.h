#pragma once

// The connection library's state and its frame protocol: requests framed with addresses and a
// check byte and acknowledged with 0xAA, answers with optional extension bytes, burst blocks and
// long answers fetched block by block. One instance stands behind the exported ccl functions.

#include "serilo/ConfigDialog.h"
#include "serilo/ConnTextTable.h"
#include "serilo/PortSettings.h"
#include "serilo/SerialLink.h"
#include "serilo/Timing.h"
#include "serilo/Trace.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace serilo {

constexpr int maxFrameData = 240;
constexpr int maxBurstBlock = 1024;
constexpr uint8_t acknowledgeByte = 0xAA;

// Result codes beyond those of the port.
constexpr int burstSizeTooBig = -9;
constexpr int burstReadError = -10;
constexpr int burstSyncFailed = -12;
constexpr int answerTooLong = -23;

struct LibraryOptions {
    std::filesystem::path userSettingsFile;
    std::filesystem::path toolSettingsFile;
    std::filesystem::path textFile;
    Timing timing;
    std::shared_ptr<platform::UsbSerialBridge> bridge;
    // Null: no windows, dialogs cannot be shown.
    std::shared_ptr<SeriloUi> ui;
    // Where the diagnostic lines go; without a sink to standard error when asked, else nowhere.
    TraceSink traceSink;
    bool traceToStandardError = false;
};

// The files of the user and the tool folder, the system's bridges, no windows, and diagnostic
// lines on standard error when the environment variable SERILO_TRACE is set.
LibraryOptions defaultLibraryOptions();

class ConnectionLibrary {
public:
    explicit ConnectionLibrary(LibraryOptions options);
    ~ConnectionLibrary();
    ConnectionLibrary(const ConnectionLibrary&) = delete;
    ConnectionLibrary& operator=(const ConnectionLibrary&) = delete;

    int openConnection(const char* portText);
    int closeConnection();
    int configureConnection();
    void setVersion(const char* text);
    int setLanguage(int language);

    int sendCommand(int src, int dst, int cmd1, int cmd2, const uint8_t* data, unsigned char length);
    int receiveAnswer(uint8_t* buffer);
    void getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) const;
    int extendedInfo() const { return extInfoTypes_; }
    int getExtInfo(int kind, uint8_t* out) const;
    int getBurstBlock(uint8_t* buffer);
    int receiveBigAnswer(int src, int dst, int cmd1, uint8_t* buffer, int total);

    int write(const uint8_t* data, unsigned char count, int timeoutMs);
    int read(uint8_t* buffer, unsigned char count, int timeoutMs);
    int clear();
    int comHandle() const { return link_.handle(); }

    const PortSettings& settings() const { return settings_; }
    const SettingsFile& settingsFile() const { return file_; }
    const Tracer& tracer() const { return trace_; }

private:
    ConfigDialogKind dialogKind() const;
    void readSerialSettings();
    // The command bytes of a request or an answer, with the controller's address: a request's
    // destination, an answer's source.
    struct CommandBytes {
        uint8_t cmd1 = 0;
        uint8_t cmd2 = 0;
        uint8_t address = 0;
        // Bit 7 of an answer's cmd2 only tells that extension bytes follow.
        bool sameAs(CommandBytes other) const { return cmd1 == other.cmd1 && ((cmd2 ^ other.cmd2) & 0x7F) == 0; }
        bool sameAtAddress(CommandBytes other) const { return sameAs(other) && address == other.address; }
    };
    // Whether an earlier request still to be answered had these command bytes (at this address
    // when `atAddress`).
    bool isUnsettled(CommandBytes bytes, bool atAddress = false) const;
    // One answer frame as it comes, whatever request it answers.
    int readAnswerFrame(uint8_t* buffer);
    // Whether the answer just read came for an earlier request than the last one.
    bool answersEarlierRequest() const;
    // Keeps the last request among those that may still be answered when it is one of them.
    void keepUnsettledRequest();
    // One byte of a burst: the one read ahead behind the last block first.
    int readBurstByte(uint8_t& byte, uint32_t timeoutMs);
    // Drops what the line holds, and what was read ahead of the next block with it.
    void purge();

    Timing timing_;
    Tracer trace_;
    SettingsFile file_;
    std::shared_ptr<SeriloUi> ui_;
    ConnTextTable texts_;
    PortSettings settings_;
    int language_ = 0;
    SerialLink link_;

    // The last framed request. An answer with another command answers an earlier request; so
    // does one with another cmd2, or from another controller, that an earlier request still to be
    // answered had.
    std::optional<CommandBytes> request_;
    // Replies to the last request may still come after the exchange: it went out more than once,
    // its exchange failed, or an earlier request with the same bytes may still be answered, so
    // that the answer taken may have been that one's.
    bool requestUnsettled_ = false;
    // Earlier requests whose replies may still come, oldest first. A controller answers in the
    // order it was asked: once a request that was settled gets its answer, none of them is due.
    std::vector<CommandBytes> unsettled_;
    uint8_t answerSrc_ = 0;
    uint8_t cmd1_ = 0;
    uint8_t cmd2_ = 0;
    uint8_t extInfoTypes_ = 0;
    uint8_t burstBlockId_ = 0;
    // Read behind the last burst block to see where the next one starts: its sync bytes seen so
    // far, and the byte that ended them.
    int burstSyncAhead_ = 0;
    std::optional<uint8_t> burstByteAhead_;
};

} // namespace serilo
