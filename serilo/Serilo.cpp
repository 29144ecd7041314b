#include "serilo/Serilo.h"

#include "serilo/ConnectionLibrary.h"

#include <exception>
#include <utility>

namespace serilo {

namespace {

// Built when the library is loaded and freed when it is unloaded, closing the port.
std::unique_ptr<ConnectionLibrary> instance = std::make_unique<ConnectionLibrary>(defaultLibraryOptions());

// Nothing may be thrown across the C boundary.
template <typename Call> int guarded(Call call) {
    try {
        return call();
    } catch (const std::exception& error) {
        instance->tracer()("Ausnahme: %s\n", error.what());
    } catch (...) {
        instance->tracer()("Ausnahme\n");
    }
    return -1;
}

} // namespace

ConnectionLibrary& library() {
    return *instance;
}

void replaceLibrary(std::unique_ptr<ConnectionLibrary> replacement) {
    instance = std::move(replacement);
}

} // namespace serilo

using serilo::guarded;
using serilo::library;

extern "C" {

int cclOpenConnection(const char* port) {
    return guarded([&] { return library().openConnection(port); });
}

int cclCloseConnection(void) {
    return guarded([] { return library().closeConnection(); });
}

int cclConfigureConnection(void) {
    return guarded([] { return library().configureConnection(); });
}

void cclSetVersion(const char* text) {
    guarded([&] {
        library().setVersion(text);
        return 0;
    });
}

int cclSetLanguage(int language) {
    return guarded([&] { return library().setLanguage(language); });
}

int cclSendCommand(int src, int dst, int cmd1, int cmd2, const unsigned char* data, unsigned char len) {
    return guarded([&] { return library().sendCommand(src, dst, cmd1, cmd2, data, len); });
}

int cclReceiveAnswer(unsigned char* buffer) {
    return guarded([&] { return library().receiveAnswer(buffer); });
}

int cclGetCmdBytes(unsigned char* cmd1, unsigned char* cmd2) {
    return guarded([&] {
        library().getCmdBytes(cmd1, cmd2);
        return 0;
    });
}

int cclExtendedInfo(void) {
    return guarded([] { return library().extendedInfo(); });
}

int cclGetExtInfo(int kind, unsigned char* out) {
    return guarded([&] { return library().getExtInfo(kind, out); });
}

int cclGetBurstBlock(unsigned char* buffer) {
    return guarded([&] { return library().getBurstBlock(buffer); });
}

int cclReceiveBigAnswer(int src, int dst, int cmd1, unsigned char* buffer, int total) {
    return guarded([&] { return library().receiveBigAnswer(src, dst, cmd1, buffer, total); });
}

int cclWrite(const unsigned char* data, unsigned char n, int timeout) {
    return guarded([&] { return library().write(data, n, timeout); });
}

int cclRead(unsigned char* buffer, unsigned char n, int timeout) {
    return guarded([&] { return library().read(buffer, n, timeout); });
}

int cclClear(void) {
    return guarded([] { return library().clear(); });
}

int cclGetComHandle(void) {
    return guarded([] { return library().comHandle(); });
}

} // extern "C"
