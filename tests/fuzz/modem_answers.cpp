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

// Each input byte is read as it is; 0xFE stands for a time-out and 0xFD for a read error.
class InputLine : public CclLine {
public:
    InputLine(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int write(const unsigned char*, unsigned char count, int) override { return static_cast<int>(count); }
    int read(unsigned char* buffer, unsigned char, int) override {
        if (at >= size_) {
            return 0;
        }
        const uint8_t byte = data_[at++];
        if (byte == 0xFE) {
            return 0;
        }
        if (byte == 0xFD) {
            return -1;
        }
        buffer[0] = byte;
        return 1;
    }
    int clear() override { return 0; }

    std::size_t at = 0;

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputLine line(data, size);
    SilentUi ui;
    ModemConnection modem(line, ui);
    modem.setPortHandle(3);
    while (line.at < size) {
        const std::size_t before = line.at;
        ModemConnection::AnswerBuffer buffer{};
        const int length = modem.readAnswer(buffer);
        fuzz::check(length < 256, "an answer longer than its buffer");
        fuzz::keep(static_cast<uint64_t>(length + 1));
        fuzz::keep(static_cast<uint64_t>(modem.sendFrame(18, 0, nullptr, 0) + 10));
        if (line.at == before) {
            break;
        }
    }
    return 0;
}
