/*
 * Puts a CDllConnection on top of a FakeCclLibrary whose requests go to the handler of a simulated
 * bus. The rig hooks that handler into the shared fake state, fills the options with its recording
 * host and a bus head, and then creates the connection. A test reads through read(), looks up
 * requests through sent(), and finds in the host's public fields what the connection reported or
 * drew.
 */
#pragma once

// A library connection over the fake library, whose requests the simulated bus of two controllers
// answers; the test drives the cycles itself unless it asks for the receive thread.

#include "common/link/CDllConnection.h"
#include "support/FakeCclLibrary.h"
#include "tools/ctrsim/LibraryBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// What the connection shows and tells the program.
class RecordingDllHost : public DllConnectionHost {
public:
    void raiseMessage(int32_t number, const std::string& text) override {
        // The mutex covers messages, messageTexts and posted; the display lists and the counter
        // are written without it. Both message lists grow under one lock, so equal indexes belong
        // to the same call.
        std::lock_guard lock(mutex);
        messages.push_back(number);
        messageTexts.push_back(text);
    }
    std::u16string messageText(int32_t number) override {
        const std::string text = "text " + std::to_string(number);
        return std::u16string(text.begin(), text.end());
    }
    void postMainWindowMessage(int32_t message) override {
        std::lock_guard lock(mutex);
        posted.push_back(message);
    }
    bool keyLocked() override { return keysLocked; }
    // Succeeds with whatever the two fields hold, 3 and 7 unless the test changes them.
    bool getParamCheck(int32_t& version, int32_t& deviceId) override {
        version = paramVersion;
        deviceId = paramDevice;
        return true;
    }
    std::u16string menuText(std::string_view key) override { return std::u16string(key.begin(), key.end()); }
    int currentLanguage() override { return language; }
    int displayOrientation() override { return orientation; }
    void clearDisplay() override { ++clears; }
    void setDisplayText(int column, int row, const std::string& text, int width, int lines) override {
        texts.push_back({column, row, text, width, lines});
    }
    void setDisplayPixel(int x, int y) override { pixels.emplace_back(x, y); }

    struct Text {
        int column;
        int row;
        std::string text;
        int width;
        int lines;
    };
    std::mutex mutex;
    std::vector<int32_t> messages;
    std::vector<std::string> messageTexts;
    std::vector<int32_t> posted;
    bool keysLocked = false;
    int32_t paramVersion = 3;
    int32_t paramDevice = 7;
    int orientation = 0;
    // 0: the host cannot tell.
    int language = 0;
    int clears = 0;
    std::vector<Text> texts;
    std::vector<std::pair<int, int>> pixels;
};

// Two controllers (addresses 1 and 2), ParamLen 100 and 80, ProcLen, FlagLen 16, IOLen 32, no
// align corrections: the head of tests/fixtures/bus.
inline struct_header busHead(std::vector<int> paramLengths = {100, 80}, int count = 2) {
    struct_header head;
    for (int k = 0; k < count; ++k) {
        // A controller beyond the given lengths gets no ParamLen entry: with a count of 3 and the
        // default lengths, CtrID holds 1, 2, 3 but ParamLen only 100, 80. Surplus lengths are
        // ignored.
        if (k < static_cast<int>(paramLengths.size())) {
            head.append(struct_header::List::ParamLen, paramLengths[static_cast<std::size_t>(k)]);
        }
        head.append(struct_header::List::ProcLen, 16);
        head.append(struct_header::List::FlagLen, 16);
        head.append(struct_header::List::IOLen, 32);
        head.append(struct_header::List::CtrID, k + 1);
        head.append(struct_header::List::ParamAlignCorr, 0);
        head.append(struct_header::List::ProcAlignCorr, 0);
    }
    head.setAlignment(4);
    return head;
}

// One controller (address 1) with these share lengths.
inline struct_header oneControllerHead(int paramLen, int ioLen, int flagLen, int procLen) {
    struct_header head;
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // bare braces after it follow that type. Alignment and correction lists stay as struct_header
    // creates them.
    for (auto [list, value] : {std::pair{struct_header::List::ParamLen, paramLen},
                               {struct_header::List::CtrID, 1},
                               {struct_header::List::IOLen, ioLen},
                               {struct_header::List::FlagLen, flagLen},
                               {struct_header::List::ProcLen, procLen}}) {
        head.append(list, value);
    }
    return head;
}

// Two to the power of 63, 9223372036854775808, which a double holds exactly, so comparing with ==
// is sound.
inline const double libraryNoValue = std::ldexp(1.0, 63);

struct LibraryRig {
    explicit LibraryRig(ctrsim::LibraryBusState busState = ctrsim::demoBusState(), struct_header head = busHead(),
                        bool receiveThread = false)
        : bus(std::move(busState)) {
        // Set before the connection exists, so that a request made while it is being constructed
        // already finds its answer.
        state->handler = bus.handler();
        DllConnectionOptions options;
        options.host = &host;
        options.controllers = std::move(head);
        options.acquisitionRateMs = 20;
        options.receiveThread = receiveThread;
        connection = std::make_unique<CDllConnection>(std::make_unique<FakeCclLibrary>(state), std::move(options));
    }

    double read(const comm_element& element, double mode = 0) {
        // The variable carries the mode in and the result out; if the call stores nothing, the
        // mode itself comes back.
        double value = mode;
        connection->readValue(element, value);
        return value;
    }
    std::vector<ctrsim::Request> sent(uint8_t cmd1) { return state->requestsWith(cmd1); }

    std::shared_ptr<FakeCclState> state = std::make_shared<FakeCclState>();
    ctrsim::LibraryBus bus;
    RecordingDllHost host;
    // Declared last and so destroyed first, while the host it points to and the bus that answers
    // it are still alive.
    std::unique_ptr<CDllConnection> connection;
};
