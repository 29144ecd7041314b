// A ".par" parameter file as the parameter load reads it: whatever the file holds, it is sent only
// when it is exactly as long as the project's parameters and its head fits the project.

#include "ProtocolFuzz.h"

namespace {

class SendingConnection : public CConnection {
public:
    int32_t sendParameterBlock(int16_t* block) override {
        fuzz::keep(static_cast<uint16_t>(block[0]));
        ++sent;
        return 0;
    }
    int sent = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    const std::filesystem::path project = fuzz::projectFolder();
    fuzz::writeFile(project / "struct.lst", fuzz::protocolStructList());
    fuzz::writeFile(project / "in.par", fuzz::bytesOf(data, size));
    SendingConnection connection;
    // The first byte of the input also chooses the project's parameter length.
    const int length = size > 0 ? 6 + data[0] : 20;
    connection.setStoredParamLength(static_cast<int16_t>(length));
    CCommInterface comm(&connection, nullptr, fuzz::quietCommOptions());
    comm.loadParameterFile((project / "in.par").string().c_str(), length);
    fuzz::check(connection.sent == 0 || size == static_cast<size_t>(length), "a file of another length was sent");
    return 0;
}
