#pragma once

// The controller's side of the serial connection's commands: a status image (inputs and outputs,
// then flags), a parameter image, the display memory, a plain protocol, and what it was sent
// (writes, keys, C functions). Its handler answers the serial frames of a Controller made with
// Framing::Serial.

#include "tools/ctrsim/ControllerSim.h"

#include <memory>
#include <mutex>

namespace ctrsim {

// A serial answer: [n][0][0][data][check], its byte sum 0xAA.
Bytes serialAnswer(const Bytes& data, uint8_t checkError = 0);

struct SerialControllerState {
    // 0 the first communication style (short answers of the status image), 1 the second (long
    // answers with a head).
    int comStyle = 1;
    // 1: numbers most significant byte first.
    int memoryFormat = 0;
    // The second style's polls get the short answer (the flag offset, three bytes, the status
    // image) in place of the long one, which alone brings parameters.
    bool shortAnswers = false;
    // A poll's answer fills its frame: 255 data bytes, zeros behind the image.
    bool fullAnswers = false;
    uint16_t ioLength = 32;
    uint16_t flagLength = 32;
    Bytes status = Bytes(64);
    Bytes parameters = Bytes(64);
    // The images that the serial line does not carry.
    Bytes process;
    Bytes system;
    Bytes simulation;
    // Area 0 of the memory that command 26 reads, the display from 0xF800.
    Bytes memory = Bytes(65536);
    // The answer of command 22: 8 block lengths for a plain protocol.
    Bytes protocolHead;
    // The records' answers of command 23, by record number; the end mark behind them.
    std::vector<Bytes> protocolRecords;
    // Answers without data to command 26 (a controller that has nothing to say).
    bool emptyMemoryAnswers = false;

    // What it was sent.
    std::vector<uint8_t> keys;
    std::vector<uint8_t> cFunctions;
    std::vector<Bytes> parameterPieces;
    std::vector<Request> writes;
};

class SerialController {
public:
    explicit SerialController(SerialControllerState state = {});

    // The controller's answers, sharing this state; valid while the SerialController lives.
    Handler handler();

    // A copy of the state, or a change to it, under the controller's lock.
    SerialControllerState state() const;
    template <typename Change> void change(Change change) {
        std::lock_guard lock(mutex_);
        change(state_);
    }

private:
    Bytes answer(const Request& request);
    Bytes longAnswer(bool withParameters);
    Bytes shortAnswer() const;
    void applyWrite(const Request& request);
    uint32_t word(const Bytes& data, std::size_t at) const;
    void storeNumber(Bytes& image, std::size_t at, uint64_t value, int width) const;

    mutable std::mutex mutex_;
    SerialControllerState state_;
    // The rest of a long answer, sent by the polls with sub-command 1, 2, ...
    Bytes pendingLong_;
};

// The values of tests/fixtures/serial-link, in the order of `memoryFormat`: what `ctrsim --serial`
// holds.
SerialControllerState demoSerialState(int memoryFormat = 0, int comStyle = 1);

} // namespace ctrsim
