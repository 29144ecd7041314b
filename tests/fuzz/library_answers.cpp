// The library connection's readers of what the controllers of a bus answer: display descriptors,
// cyclic answers with their continuations, parameter answers, version blocks, display frames and
// blocks (compressed or not), burst blocks, and the values read from the images they filled. Each
// request of the connection is answered with the next piece of the input: a length byte, then that
// many bytes behind the acknowledge (answer frames, or burst blocks after command 144).

#include "FuzzTarget.h"
#include "support/FakeCclLibrary.h"
#include "support/SilentDllHost.h"

#include <cmath>

namespace {

// Pixels must land on the display the descriptor describes.
class QuietHost : public SilentDllHost {
public:
    int displayOrientation() override { return orientation; }
    void setDisplayText(int, int, const std::string& text, int, int) override { fuzz::keep(text.size()); }
    void setDisplayPixel(int x, int y) override {
        fuzz::check(x >= 0 && y >= 0 && x < 4096 && y < 4096, "a pixel off the display");
    }
    int orientation = 0;
};

comm_element element(int32_t type, int32_t kind, int16_t areaClass, int32_t size, std::string address) {
    comm_element e;
    e.typeIndex = type;
    e.kindIndex = kind;
    e.areaClass = areaClass;
    e.size = size;
    e.address = std::move(address);
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t mode = data[0];
    auto state = std::make_shared<FakeCclState>();
    std::size_t at = 1;
    state->handler = [&](const ctrsim::Request&) {
        if (at >= size) {
            return ctrsim::Bytes{};
        }
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        ctrsim::Bytes reply{ctrsim::acknowledge};
        reply.insert(reply.end(), data + at + 1, data + at + 1 + length);
        at += 1 + length;
        return reply;
    };
    state->silentBurst = -1;
    QuietHost host;
    host.orientation = mode & 1;
    struct_header head;
    for (int k = 0; k < 2; ++k) {
        head.append(struct_header::List::ParamLen, k == 0 ? 100 : 80);
        head.append(struct_header::List::ProcLen, 300);
        head.append(struct_header::List::FlagLen, 500);
        head.append(struct_header::List::IOLen, 1200);
        head.append(struct_header::List::CtrID, k + 1);
        head.append(struct_header::List::ParamAlignCorr, k);
        head.append(struct_header::List::ProcAlignCorr, 0);
    }
    DllConnectionOptions options;
    options.host = &host;
    options.controllers = head;
    options.memoryFormat = (mode >> 1) & 1;
    options.receiveThread = false;
    options.pauses = false;
    CDllConnection connection(std::make_unique<FakeCclLibrary>(state), std::move(options));
    struct Recorder : BurstRecordSink {
        int32_t beginBurstRecord() override { return 0; }
        int32_t writeBurstRecord(std::string_view, std::span<const uint8_t> block) override {
            fuzz::check(block.size() <= 1024, "a burst block longer than a block");
            return 0;
        }
        int32_t endBurstRecord() override { return 0; }
    } bursts;
    connection.setBurstRecordSink(&bursts);
    connection.setBurstMode((mode >> 2) & 1);
    connection.setDisplaySource(1);
    const comm_element elements[] = {
        element(1, 8, 0, 2, "0,0.1"),   element(4, 18, 0, 4, "1996"), element(7, 17, 1, 8, "65528"),
        element(1, 4, 2, 4, "65532"),   element(0, 6, 0, 1, "1003/7"), element(6, 19, 3, 4, "16"),
        element(2, 4, 2, 16, "65530"),
    };
    for (int cycle = 0; cycle < 3 && at < size; ++cycle) {
        connection.runCycle();
        connection.updateDisplay();
        for (const comm_element& e : elements) {
            double value = cycle;
            connection.readValue(e, value);
            char text[8];
            fuzz::check(connection.readString(e, text, sizeof text) != 0 || text[sizeof text - 1] == 0,
                        "a text without its end");
        }
        fuzz::check(connection.onlineControllers() <= 3, "a controller that is not on the bus");
    }
    return 0;
}
