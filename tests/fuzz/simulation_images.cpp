// The simulation connection's places in the images: the status image's head, which the project's
// simulation library writes, and the element's address text, type, kind and area class, which
// come from struct.lst. Every read and write stays inside its image.
//
// Input: the first 6 bytes become the status image's head; then lines of
// "type kind areaClass size address", each read, written with a value and a text, and read again.

#include "FuzzTarget.h"

#include "common/link/CSimConnection.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

class NoPlugIn : public SimPlugIn {
public:
    int16_t getKaliData(int16_t kind, const char*, uint8_t*) override { return kind; }
    void setKaliData(int16_t, const char*, uint8_t*) override {}
    void getKaliStd(int16_t, const char*, int16_t*, int16_t*, int16_t*, int16_t*) override {}
    void getPhysAct(int16_t, const char*, int32_t*) override {}
    int32_t sendParamData(char*) override { return 0; }
    int32_t sendSysParamData(char*) override { return 0; }
    int32_t sendProcData(char*) override { return 0; }
    int32_t getProcData(char*) override { return 0; }
    int32_t getParamData(char*) override { return 0; }
    void execCFunc(uint8_t) override {}
    void getParamCheck(int32_t&, int32_t&) override {}
    void* getSimDllInst() override { return nullptr; }
};

class NoMessages : public RuntimeMessageSink {
public:
    void raiseMessage(int32_t) override {}
};

void noChange(int32_t, const void*, int32_t, int32_t) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NoPlugIn plugIn;
    NoMessages messages;
    CSimConnection connection(plugIn, messages);
    connection.setChangeSignal(&noChange);
    const std::size_t head = std::min<std::size_t>(size, 6);
    std::memcpy(connection.memoryImage(CConnection::statusArea), data, head);
    std::istringstream lines(std::string(fuzz::bytesOf(data + head, size - head)));
    int elements = 0;
    for (std::string line; std::getline(lines, line) && elements < 64; ++elements) {
        std::istringstream fields(line);
        comm_element element;
        int areaClass = 0;
        fields >> element.typeIndex >> element.kindIndex >> areaClass >> element.size;
        element.areaClass = static_cast<int16_t>(areaClass);
        std::getline(fields >> std::ws, element.address);
        if (element.size < 0 || element.size > 4096) {
            continue;
        }
        for (const double mode : {0.0, 1.0, 2.0}) {
            double value = mode;
            connection.readValue(element, value);
        }
        connection.writeValue(element, 1234.5, "fuzz");
        connection.writeValue(element, -1e300, "fuzz");
        connection.writeString(element, "fuzzed text");
        char text[32];
        if (connection.readString(element, text, sizeof text) == 0) {
            fuzz::check(text[sizeof text - 1] == 0, "a text without its end");
        }
    }
    return 0;
}
