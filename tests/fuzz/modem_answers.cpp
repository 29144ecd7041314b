// What the modem dialog reads from the line: acknowledges and controller answers byte by byte,
// with time-outs and read errors among them, as the connection library hands them over.

#include "FuzzTarget.h"

#include "common/app/service/ModemConnection.h"

namespace {

class SilentUi : public ModemUi {
public:
    void showLog(const std::u16string&) override {}
    void showOnline(bool) override {}
    void runtimeMessage(int32_t) override {}
    std::optional<std::u16string> askPassword(const std::string&, const platform::StopToken&) override {
        return std::nullopt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::size_t at = 0;
    CclCalls calls;
    calls.write = [](const unsigned char*, unsigned char count, int) { return static_cast<int>(count); };
    // Each input byte is read as it is; 0xFE stands for a time-out and 0xFD for a read error.
    calls.read = [&](unsigned char* buffer, unsigned char, int) {
        if (at >= size) {
            return 0;
        }
        const uint8_t byte = data[at++];
        if (byte == 0xFE) {
            return 0;
        }
        if (byte == 0xFD) {
            return -1;
        }
        buffer[0] = byte;
        return 1;
    };
    calls.clear = [] { return 0; };
    SilentUi ui;
    ModemConnection modem(calls, ui);
    modem.setPortHandle(3);
    while (at < size) {
        const std::size_t before = at;
        ModemConnection::AnswerBuffer buffer{};
        const int length = modem.readAnswer(buffer);
        fuzz::check(length < 256, "an answer longer than its buffer");
        fuzz::keep(static_cast<uint64_t>(length + 1));
        fuzz::keep(static_cast<uint64_t>(modem.sendFrame(18, 0, nullptr, 0) + 10));
        if (at == before) {
            break;
        }
    }
    return 0;
}
