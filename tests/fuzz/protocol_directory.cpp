// What a controller answers to a protocol download over the library connection: the directory's
// heads and entry heads, the chosen protocol's head with its columns, and the record answers. Each
// answer comes from the input; nothing is read or written beyond what arrived, and a head of more
// than fifty columns or columns past the record's end are cut.

#include "ProtocolFuzz.h"

#include "common/link/CDllConnection.h"

#include <cstring>

namespace {

// The connection library: each read takes its bytes from the input, a length byte first for an
// answer.
class InputLibrary : public CclLibrary {
public:
    explicit InputLibrary(std::span<const uint8_t> input) : input_(input) {}
    bool offers(Function) const override { return true; }
    int sendCommand(int, int, int, int, const uint8_t*, uint8_t) override { return 0; }
    int openConnection(const char*) override { return 0; }
    int closeConnection() override { return 0; }
    int receiveAnswer(uint8_t* buffer) override {
        const int length = std::min<int>(take(1) ? input_[at_ - 1] : -1, 240);
        if (length < 0) {
            return -1;
        }
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), input_.size() - at_);
        std::memcpy(buffer, input_.data() + at_, count);
        at_ += count;
        return static_cast<int>(count);
    }
    int configureConnection() override { return 0; }
    int setLanguage(int) override { return 0; }
    int clear() override { return 0; }
    int getComHandle() override { return 0; }
    int write(const uint8_t*, uint8_t count, int) override { return count; }
    int receiveBigAnswer(int, int, int, uint8_t* buffer, int total) override {
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(total), input_.size() - at_);
        std::memcpy(buffer, input_.data() + at_, count);
        at_ += count;
        return count == 0 ? -1 : static_cast<int>(count);
    }
    int extendedInfo() override { return 0; }
    int getExtInfo(int, uint8_t*) override { return -1; }
    int getBurstBlock(uint8_t*) override { return -1; }
    int getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) override {
        *cmd1 = 0;
        *cmd2 = 0;
        return 0;
    }

private:
    bool take(std::size_t count) {
        if (at_ + count > input_.size()) {
            return false;
        }
        at_ += count;
        return true;
    }
    std::span<const uint8_t> input_;
    std::size_t at_ = 0;
};

class FirstProtocol : public ProtocolChooser {
public:
    bool choose(ProtocolSelection& selection) override { return chooseInSelection(selection, 0, std::nullopt); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    fuzz::writeFile(fuzz::projectFolder() / "struct.lst", fuzz::protocolStructList());
    DllConnectionOptions options;
    options.receiveThread = false;
    options.memoryFormat = size > 0 ? data[0] & 1 : 0;
    CDllConnection connection(std::make_unique<InputLibrary>(std::span<const uint8_t>(data, size)), std::move(options));
    fuzz::QuietProtocolPlugIn plugIn;
    FirstProtocol chooser;
    connection.setProtocolServices(&plugIn, &chooser);
    CCommInterface comm(&connection, nullptr, fuzz::quietCommOptions());
    if (connection.prepareProtocolDownload() == 0) {
        return 0;
    }
    fuzz::check(connection.protocolState().count <= 10, "more than ten protocols");
    connection.readProtocolHeader(comm.recordedList(), comm.recordedPaths());
    const LibraryProtocolState& state = connection.protocolState();
    fuzz::check(state.head.columns.size() <= 50, "more than fifty columns");
    for (const libraryprotocol::Column& column : state.head.columns) {
        fuzz::check(column.offset + column.size <= state.head.recordLength, "a column past the record");
    }
    std::vector<char> record(64, 0);
    connection.protocolRecordNumber = connection.getProtocolFirstRecord();
    for (int n = 0; n < 64 && connection.protocolRecordNumber <= connection.getProtocolLastRecord(); ++n) {
        if (!connection.readProtocolRecord(comm.recordedList(), record.data(), n == 0)) {
            break;
        }
    }
    return 0;
}
