#include "serilo/Serilo.h"

#include "platform/ExportGuard.h"
#include "serilo/ConnectionLibrary.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace serilo {

namespace {

// The run behind the exports. Both members start as constants, so loading the library makes
// nothing; the end of the object, when the library is unloaded, ends the run.
class ExportedRun {
public:
    constexpr ExportedRun() = default;
    ~ExportedRun() { stop(); }
    ExportedRun(const ExportedRun&) = delete;
    ExportedRun& operator=(const ExportedRun&) = delete;

    // The run, made when there is none.
    std::shared_ptr<ConnectionLibrary> current() {
        const std::lock_guard lock(mutex_);
        if (!run_) {
            run_ = std::make_shared<ConnectionLibrary>(defaultLibraryOptions());
        }
        return run_;
    }

    // A call still inside the run keeps it until the call returns; the closed port makes a read
    // that waits there give up at once.
    void stop() {
        std::shared_ptr<ConnectionLibrary> ending;
        {
            const std::lock_guard lock(mutex_);
            ending = std::exchange(run_, nullptr);
        }
        if (ending) {
            ending->closeConnection();
        }
    }

private:
    std::mutex mutex_;
    std::shared_ptr<ConnectionLibrary> run_;
};

constinit ExportedRun exported;

// Nothing may be thrown across the C boundary: a call that throws fails, traced when its run
// could be made.
template <typename Call> int guarded(Call call) noexcept {
    std::shared_ptr<ConnectionLibrary> run;
    return platform::guardExport(
        -1,
        [&] {
            run = exported.current();
            return call(*run);
        },
        [&](std::string_view why) {
            if (run) {
                run->tracer()("Ausnahme: %s\n", std::string(why).c_str());
            }
        });
}

} // namespace

} // namespace serilo

using serilo::ConnectionLibrary;
using serilo::guarded;

extern "C" {

int cclStartLibrary(void) {
    return guarded([](ConnectionLibrary&) { return 0; });
}

int cclStopLibrary(void) {
    try {
        serilo::exported.stop();
    } catch (...) {
        // The port's end threw: the run is over all the same.
    }
    return 0;
}

int cclOpenConnection(const char* port) {
    return guarded([&](ConnectionLibrary& library) { return library.openConnection(port); });
}

int cclCloseConnection(void) {
    return guarded([](ConnectionLibrary& library) { return library.closeConnection(); });
}

int cclConfigureConnection(void) {
    return guarded([](ConnectionLibrary& library) { return library.configureConnection(); });
}

void cclSetVersion(const char* text) {
    guarded([&](ConnectionLibrary& library) {
        library.setVersion(text);
        return 0;
    });
}

int cclSetLanguage(int language) {
    return guarded([&](ConnectionLibrary& library) { return library.setLanguage(language); });
}

int cclSendCommand(int src, int dst, int cmd1, int cmd2, const unsigned char* data, unsigned char len) {
    return guarded([&](ConnectionLibrary& library) { return library.sendCommand(src, dst, cmd1, cmd2, data, len); });
}

int cclReceiveAnswer(unsigned char* buffer) {
    return guarded([&](ConnectionLibrary& library) { return library.receiveAnswer(buffer); });
}

int cclGetCmdBytes(unsigned char* cmd1, unsigned char* cmd2) {
    return guarded([&](ConnectionLibrary& library) {
        library.getCmdBytes(cmd1, cmd2);
        return 0;
    });
}

int cclExtendedInfo(void) {
    return guarded([](ConnectionLibrary& library) { return library.extendedInfo(); });
}

int cclGetExtInfo(int kind, unsigned char* out) {
    return guarded([&](ConnectionLibrary& library) { return library.getExtInfo(kind, out); });
}

int cclGetBurstBlock(unsigned char* buffer) {
    return guarded([&](ConnectionLibrary& library) { return library.getBurstBlock(buffer); });
}

int cclReceiveBigAnswer(int src, int dst, int cmd1, unsigned char* buffer, int total) {
    return guarded([&](ConnectionLibrary& library) { return library.receiveBigAnswer(src, dst, cmd1, buffer, total); });
}

int cclWrite(const unsigned char* data, unsigned char n, int timeout) {
    return guarded([&](ConnectionLibrary& library) { return library.write(data, n, timeout); });
}

int cclRead(unsigned char* buffer, unsigned char n, int timeout) {
    return guarded([&](ConnectionLibrary& library) { return library.read(buffer, n, timeout); });
}

int cclClear(void) {
    return guarded([](ConnectionLibrary& library) { return library.clear(); });
}

int cclGetComHandle(void) {
    return guarded([](ConnectionLibrary& library) { return library.comHandle(); });
}

} // extern "C"
