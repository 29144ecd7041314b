#include "serilo/Serilo.h"

#include "serilo/ConnectionLibrary.h"

#include "platform/Binding.h"

#include <exception>
#include <memory>
#include <mutex>
#include <utility>

template <> struct platform::BindingName<serilo::ConnectionLibrary> {
    static constexpr std::string_view text = "the connection library (cclStartLibrary)";
};

namespace serilo {

namespace {

// The instance that cclStartLibrary made, bound while it lives. Nothing is made when the library
// is loaded: the settings files are read by the start.
struct StartedLibrary {
    explicit StartedLibrary(LibraryOptions options) : library(std::move(options)), binding(library) {}
    ConnectionLibrary library;
    platform::Binding<ConnectionLibrary> binding;
};

std::mutex startMutex;
// Owned; a plain pointer, so that neither the load nor the unload of the library runs any code.
StartedLibrary* started = nullptr; // under startMutex

// Nothing may be thrown across the C boundary. Without a started library the call fails, and
// there is no trace to tell.
template <typename Call> int guarded(Call call) {
    const bool traced = platform::Binding<ConnectionLibrary>::isBound();
    try {
        return call();
    } catch (const std::exception& error) {
        if (traced) {
            library().tracer()("Ausnahme: %s\n", error.what());
        }
    } catch (...) {
        if (traced) {
            library().tracer()("Ausnahme\n");
        }
    }
    return -1;
}

} // namespace

ConnectionLibrary& library() {
    return platform::Binding<ConnectionLibrary>::current();
}

} // namespace serilo

using serilo::guarded;
using serilo::library;

extern "C" {

int cclStartLibrary(void) {
    try {
        const std::lock_guard lock(serilo::startMutex);
        if (serilo::started) {
            return -1;
        }
        serilo::started = new serilo::StartedLibrary(serilo::defaultLibraryOptions());
        return 0;
    } catch (...) {
        return -1;
    }
}

int cclStopLibrary(void) {
    const std::lock_guard lock(serilo::startMutex);
    // Its end closes the port.
    const std::unique_ptr<serilo::StartedLibrary> ending(std::exchange(serilo::started, nullptr));
    return ending ? 0 : -1;
}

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
