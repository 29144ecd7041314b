#pragma once

// The controllers of a bus as the connection library reaches them: each answers the frames sent to
// its address with its shares (cyclic answers continued block by block), its display descriptor,
// display and version block, takes parameter, system and process pieces and value writes, and
// sends burst blocks. Its handler answers the frames of a Controller made with Framing::Library.

#include "tools/ctrsim/ControllerSim.h"

#include <array>
#include <mutex>

namespace ctrsim {

struct BusController {
    uint8_t address = 1;
    Bytes status;
    Bytes flags;
    // The controller's parameter block, its own 8-byte head first (length, device id, version,
    // alignment correction); the system block that goes with it.
    Bytes params;
    Bytes system;
    // Its process block, its own 8-byte head first.
    Bytes process;
    std::array<uint8_t, 8> descriptor{};
    // The display block as the display shows it; sent compressed when the descriptor says so.
    Bytes display;
    Bytes version = Bytes(12);
    // Burst blocks it sends after command 144. With a block id, its polls announce them.
    std::vector<Bytes> burstBlocks;
    uint8_t burstBlockId = 0;

    // What it was sent.
    std::vector<Request> pieces;
    std::vector<Request> writes;
    std::vector<uint16_t> keys;
    std::vector<uint8_t> cFunctions;
};

struct LibraryBusState {
    std::vector<BusController> controllers;
    // The answers to "LIV" while a burst is silent.
    int aliveAnswers = 0;
    // Bytes of the continued answers on the line (requests, acknowledges, answers) and their
    // payload.
    std::size_t continuedLineBytes = 0;
    std::size_t continuedPayload = 0;
};

// The run-length form of `data`: runs of up to 63 equal bytes as a count byte (192 + count) and
// the byte; a byte of 192 or more always gets a count.
Bytes runLengthEncode(const Bytes& data);

class LibraryBus {
public:
    explicit LibraryBus(LibraryBusState state);

    // The controllers' answers and the answer to "LIV", sharing this state; valid while the bus
    // lives.
    Handler handler();
    std::function<Bytes()> aliveHandler();

    LibraryBusState state() const;
    template <typename Change> void change(Change change) {
        std::lock_guard lock(mutex_);
        change(state_);
    }

private:
    Bytes answer(const Request& request);
    Bytes cyclicAnswer(BusController& controller, const Request& request);
    Bytes displayAnswer(const BusController& controller, const Request& request);
    void takePiece(BusController& controller, const Request& request);
    void applyWrite(BusController& controller, const Request& request);

    mutable std::mutex mutex_;
    LibraryBusState state_;
};

// Two controllers (addresses 1 and 2) holding the values of tests/fixtures/bus: controller 1 with
// a text display read in one request, controller 2 with a graphic display read in blocks,
// compressed when `compressed`.
LibraryBusState demoBusState(bool compressed = true);

} // namespace ctrsim
