/*
 * Loads the library at run time, as a program does that knows its exports by name only, and talks
 * through them to a simulated controller. The test writes a settings file that leads the library
 * to the simulator's device, binds the exports and then goes through one session: start, open,
 * commands and answers, raw bytes, close, stop. The steps build on each other, since an answer or
 * burst is read after the command that causes it.
 */
#include "support/TempFolder.h"
#include "tools/ctrsim/ControllerSim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <optional>

using ctrsim::Bytes;

namespace {

// The exports as the program binds them.
struct CclTable {
    // dlsym gives an address without a type, so the compiler cannot compare these signatures with
    // the library. A changed export has to be changed here as well, or the call passes its
    // arguments wrongly.
    int (*startLibrary)();
    int (*stopLibrary)();
    int (*openConnection)(const char*);
    int (*closeConnection)();
    int (*configureConnection)();
    void (*setVersion)(const char*);
    int (*setLanguage)(int);
    int (*sendCommand)(int, int, int, int, const unsigned char*, unsigned char);
    int (*receiveAnswer)(unsigned char*);
    int (*getCmdBytes)(unsigned char*, unsigned char*);
    int (*extendedInfo)();
    int (*getExtInfo)(int, unsigned char*);
    int (*getBurstBlock)(unsigned char*);
    int (*receiveBigAnswer)(int, int, int, unsigned char*, int);
    int (*write)(const unsigned char*, unsigned char, int);
    int (*read)(unsigned char*, unsigned char, int);
    int (*clear)();
    int (*getComHandle)();
};

// The function type is deduced from the field passed in, so the address is cast to exactly the
// signature declared there.
template <typename Function> void bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    ASSERT_NE(function, nullptr) << name;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is copied, because the pointer from getenv may no longer hold it after setenv.
    // The name is kept as a pointer and must outlive the object, as the literals used here do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed again, not left behind empty.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Acknowledges everything; command 18 gets an answer with a burst block id, command 144 a burst,
// command 165 blocks of a big answer.
Bytes controller(const ctrsim::Request& request) {
    // The reply starts with the acknowledgement, and commands 18 and 144 add their bytes behind
    // it, so a command without a branch is just acknowledged.
    Bytes reply{ctrsim::acknowledge};
    if (request.cmd1 == 18) {
        ctrsim::Answer answer;
        answer.cmd1 = 18;
        answer.cmd2 = 0x81;
        answer.extInfoTypes = 0x01;
        answer.burstBlockId = 0x09;
        answer.data = {0x00, 0x01, 0x02};
        reply = ctrsim::concat({reply, ctrsim::encode(answer)});
    } else if (request.cmd1 == 144) {
        reply = ctrsim::concat({reply, ctrsim::burstBlock(Bytes(700, 0x5A)), ctrsim::burstEnd()});
    } else if (request.cmd1 == 165) {
        Bytes memory(1000);
        for (std::size_t i = 0; i < memory.size(); ++i) {
            memory[i] = static_cast<uint8_t>(i);
        }
        // This reply is returned by itself and not joined to the one above, because
        // standardController answers as a whole controller.
        return ctrsim::standardController(memory)(request);
    }
    return reply;
}

} // namespace

TEST(LoadByName, TheExportsTalkToTheControllerOfTheSettings) {
    ctrsim::Controller sim(controller);
    TempFolder folder;
    // Port 1 is COM1, and the Devices section maps that name to the simulator's device. The
    // simulator therefore has to exist before the file is written.
    folder.write("config/vorlane/cclSerial.ini",
                 "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" + sim.devicePath() + "\r\n");
    // The environment is set before the library is loaded and started, so it finds the folder with
    // the file written above.
    ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
    ScopedEnv tools("KSML_SYS", (folder / "tools").string());

    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails this load
    // and not a later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
    void* library = dlopen("libserilo.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    CclTable ccl{};
    bind(library, "cclStartLibrary", ccl.startLibrary);
    bind(library, "cclStopLibrary", ccl.stopLibrary);
    bind(library, "cclOpenConnection", ccl.openConnection);
    bind(library, "cclCloseConnection", ccl.closeConnection);
    bind(library, "cclConfigureConnection", ccl.configureConnection);
    bind(library, "cclSetVersion", ccl.setVersion);
    bind(library, "cclSetLanguage", ccl.setLanguage);
    bind(library, "cclSendCommand", ccl.sendCommand);
    bind(library, "cclReceiveAnswer", ccl.receiveAnswer);
    bind(library, "cclGetCmdBytes", ccl.getCmdBytes);
    bind(library, "cclExtendedInfo", ccl.extendedInfo);
    bind(library, "cclGetExtInfo", ccl.getExtInfo);
    bind(library, "cclGetBurstBlock", ccl.getBurstBlock);
    bind(library, "cclReceiveBigAnswer", ccl.receiveBigAnswer);
    bind(library, "cclWrite", ccl.write);
    bind(library, "cclRead", ccl.read);
    bind(library, "cclClear", ccl.clear);
    bind(library, "cclGetComHandle", ccl.getComHandle);

    ASSERT_EQ(ccl.startLibrary(), 0);
    EXPECT_EQ(ccl.setLanguage(1), 1);
    EXPECT_EQ(ccl.getComHandle(), -1);
    ASSERT_EQ(ccl.openConnection(""), 0);
    EXPECT_NE(ccl.getComHandle(), -1);
    ccl.clear();

    const Bytes data(241, 0x33);
    // 240 data bytes are the most a command takes. The refused one must not reach the line: the
    // simulator counts one request after both calls, and its frame is the 240 bytes plus 6.
    EXPECT_EQ(ccl.sendCommand(0, 4, 136, 0, data.data(), 241), -1);
    EXPECT_EQ(ccl.sendCommand(0, 4, 136, 0, data.data(), 240), 0);
    ASSERT_EQ(sim.requestCount(), 1u);
    EXPECT_EQ(sim.requests()[0].frame.size(), 246u);

    unsigned char answer[240] = {};
    ASSERT_EQ(ccl.sendCommand(0, 4, 18, 0, nullptr, 0), 0);
    EXPECT_EQ(ccl.receiveAnswer(answer), 3);
    EXPECT_EQ(Bytes(answer, answer + 3), (Bytes{0, 1, 2}));
    unsigned char cmd1 = 0;
    unsigned char cmd2 = 0;
    // The command bytes and the extended information belong to the answer just received, so they
    // are asked for before the next command.
    ccl.getCmdBytes(&cmd1, &cmd2);
    EXPECT_EQ(cmd1, 18);
    EXPECT_EQ(cmd2, 0x81);
    EXPECT_EQ(ccl.extendedInfo(), 1);
    unsigned char id = 0;
    // The answer's extInfoTypes of 0x01 is reported as 1, and asking for type 1 gives the burst
    // block id 9 set by the controller.
    EXPECT_EQ(ccl.getExtInfo(1, &id), 0);
    EXPECT_EQ(id, 9);

    ASSERT_EQ(ccl.sendCommand(0, 4, 144, 0, nullptr, 0), 0);
    unsigned char block[1024] = {};
    EXPECT_EQ(ccl.getBurstBlock(block), 700);
    EXPECT_EQ(block[699], 0x5A);
    // The second call meets the end of the burst, which gives 0 and leaves nothing of it for the
    // commands that follow.
    EXPECT_EQ(ccl.getBurstBlock(block), 0);

    Bytes big(620);
    EXPECT_EQ(ccl.receiveBigAnswer(0, 4, 165, big.data(), 620), 620);
    // The controller's memory holds each index cut to a byte, so the last one is 619 - 512, or
    // 107. It comes from the third block and would differ if the blocks were joined wrongly.
    EXPECT_EQ(big[619], static_cast<uint8_t>(619));

    const unsigned char raw[] = {'L', 'I', 'V'};
    EXPECT_EQ(ccl.write(raw, 3, 200), 3);
    // These bytes are sent without a request, so cclRead has to deliver them as they are, without
    // an answer's frame.
    sim.send({7, 8});
    unsigned char in[2] = {};
    EXPECT_EQ(ccl.read(in, 2, 200), 2);
    EXPECT_EQ(Bytes(in, in + 2), (Bytes{7, 8}));

    ccl.closeConnection();
    EXPECT_EQ(ccl.getComHandle(), -1);
    ccl.setVersion("light");
    // The version is not returned by a call; it shows as an entry in the same settings file the
    // connection was read from.
    EXPECT_NE(folder.read("config/vorlane/cclSerial.ini").find("Light=1"), std::string::npos);

    // The library is stopped while it is still loaded; after dlclose the bound pointers must not
    // be called.
    EXPECT_EQ(ccl.stopLibrary(), 0);
    EXPECT_EQ(dlclose(library), 0);
}
