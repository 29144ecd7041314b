// The modem dialog's work: controller frames over the connection library's raw calls, and the
// AT-command thread against a modem in front of the simulated controller on a pseudo-terminal,
// through the connection library loaded by name.

#include "common/app/dialogs/PasswordDialogs.h"
#include "common/app/service/CModemComDlg.h"
#include "common/app/service/ModemConnection.h"

#include "interfaces/CLang.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"
#include "support/WxSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/ModemFront.h"

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <thread>

using ctrsim::Bytes;

namespace {

// What the thread told the dialog.
class RecordingUi : public ModemUi {
public:
    // Called from the modem's thread while the test's thread reads, hence the lock here and in the
    // other methods that touch the recorded values.
    void showLog(const std::u16string& text) override {
        std::lock_guard lock(mutex_);
        log = text;
    }
    // Keeps each notice in order instead of the last state, so a test can tell the one at the
    // start from the one after the login.
    void showOnline(bool online) override {
        std::lock_guard lock(mutex_);
        onlineShown.push_back(online);
    }
    void runtimeMessage(int32_t number) override {
        std::lock_guard lock(mutex_);
        messages.push_back(number);
    }
    // Answers at once with the prepared password and does not look at the stop token. An empty
    // optional stands for a question that got no password.
    std::optional<std::u16string> askPassword(const std::string& identification, const platform::StopToken&) override {
        std::lock_guard lock(mutex_);
        identifications.push_back(identification);
        return password;
    }
    // Returns a copy made under the lock, so the caller can go through it while the thread adds
    // more.
    std::vector<int32_t> messagesSoFar() const {
        std::lock_guard lock(mutex_);
        return messages;
    }
    std::vector<bool> onlineSoFar() const {
        std::lock_guard lock(mutex_);
        return onlineShown;
    }
    std::vector<std::string> identificationsSoFar() const {
        std::lock_guard lock(mutex_);
        return identifications;
    }

    // Public and set without the lock, so a test has to change it before it starts the thread.
    std::optional<std::u16string> password = u"geheim";

private:
    mutable std::mutex mutex_;
    std::u16string log;
    std::vector<bool> onlineShown;
    std::vector<int32_t> messages;
    std::vector<std::string> identifications;
};

// A line whose reads are scripted and whose writes are kept: each read takes the next reply
// (a byte, a time-out or an error), each write is answered as scripted.
class ScriptedLine : public CclLine {
public:
    struct Read {
        int result = 0; // 1 with `byte`, 0 time-out, negative error
        uint8_t byte = 0;
    };
    std::deque<Read> reads;
    Bytes written;
    int writeResult = 1;
    int purges = 0;

    void queue(const Bytes& bytes) {
        for (const uint8_t byte : bytes) {
            reads.push_back({1, byte});
        }
    }
    // A negative writeResult is returned before anything is kept, so failed writes leave `written`
    // empty. Otherwise the whole count is reported as written, whatever writeResult holds.
    int write(const unsigned char* data, unsigned char count, int) override {
        if (writeResult < 0) {
            return writeResult;
        }
        written.insert(written.end(), data, data + count);
        return static_cast<int>(count);
    }
    // Hands out one scripted result a call, however many bytes are asked for. Once the script has
    // run out each read is a time-out, so a test need not script the silence at the end.
    int read(unsigned char* buffer, unsigned char, int) override {
        if (reads.empty()) {
            return 0;
        }
        const Read next = reads.front();
        reads.pop_front();
        buffer[0] = next.byte;
        return next.result;
    }
    int clear() override {
        ++purges;
        return 0;
    }
};

// Encodes an answer to command 40 as the simulated controller would send it; a checkError other
// than 0 spoils the check byte.
Bytes answerFrame(const Bytes& data, uint8_t checkError = 0) {
    ctrsim::Answer answer;
    answer.cmd1 = 40;
    answer.data = data;
    answer.checkError = checkError;
    return ctrsim::encode(answer);
}

// A byte other than 0xAA, a time-out and a read error each use up one try. In "third try" 0x55 and
// a time-out fail, then 0xAA ends it after three frames. In "read error first" the later tries
// fail otherwise, by 0x55 and by time-outs, yet the result stays readFailed because the first
// failure is the one reported.
TEST(ModemConnection, AFrameIsTriedFourTimesAndItsFirstFailureAnswers) {
    struct Case {
        const char* name;
        std::vector<ScriptedLine::Read> reads;
        int writeResult;
        int expected;
        std::size_t framesWritten;
    };
    const std::vector<ScriptedLine::Read> noAnswer;
    const Case cases[] = {
        {"acknowledged", {{1, 0xAA}}, 1, 0, 1},
        {"third try", {{1, 0x55}, {0, 0}, {1, 0xAA}}, 1, 0, 3},
        {"never", noAnswer, 1, ModemConnection::notAcknowledged, 4},
        {"read error first", {{-1, 0}, {1, 0x55}}, 1, ModemConnection::readFailed, 4},
        {"write fails", noAnswer, -1, ModemConnection::writeFailed, 0},
    };
    for (const Case& c : cases) {
        ScriptedLine line;
        line.reads.assign(c.reads.begin(), c.reads.end());
        line.writeResult = c.writeResult;
        RecordingUi ui;
        ModemConnection modem(line, ui);
        modem.setPortHandle(5);
        // Two data bytes, 'a' (97) and 0. The length 2, command 41 and 97 add up to 140, so the
        // check byte has to be 170 - 140 = 30.
        const uint8_t data[] = {'a', 0};
        EXPECT_EQ(modem.sendFrame(41, 0, data, 2), c.expected) << c.name;
        // [len][0][0][cmd1][cmd2][data][check], the byte sum 0xAA.
        const Bytes frame{2, 0, 0, 41, 0, 'a', 0, static_cast<uint8_t>(0xAA - (2 + 41 + 'a'))};
        // Eight bytes a frame: four tries leave 32 bytes, and the failing write leaves none, which
        // is why the comparison below is guarded.
        EXPECT_EQ(line.written.size(), frame.size() * c.framesWritten) << c.name;
        if (c.framesWritten > 0) {
            EXPECT_EQ(Bytes(line.written.begin(), line.written.begin() + 8), frame) << c.name;
        }
    }
    ScriptedLine line;
    RecordingUi ui;
    // No port handle has been set, so the call fails before it reaches the line.
    ModemConnection closed(line, ui);
    EXPECT_EQ(closed.sendFrame(18, 0, nullptr, 0), ModemConnection::portClosed);
    EXPECT_TRUE(line.written.empty());
}

// The frame is length, two command bytes and check byte, without the two zeros that sendFrame puts
// after the length. For command 18 the check is 0xAA - 0x12 = 0x98.
TEST(ModemConnection, ThePlainLayoutHasNoAddresses) {
    ScriptedLine line;
    line.reads = {{0, 0}, {0, 0}, {0, 0}};
    RecordingUi ui;
    ModemConnection modem(line, ui);
    modem.setPortHandle(5);
    // Gives up with -1 after three tries, one fewer than sendFrame, as the three equal frames
    // show.
    EXPECT_EQ(modem.sendPlainFrame(18, 0, nullptr, 0), -1);
    EXPECT_EQ(line.written, (Bytes{0, 18, 0, 0x98, 0, 18, 0, 0x98, 0, 18, 0, 0x98}));
    line.written.clear();
    line.reads = {{1, 0xAA}};
    EXPECT_EQ(modem.sendPlainFrame(18, 0, nullptr, 0), 0);
}

// 255 is the most a one-byte length can announce, and the text still needs a zero after it at
// index 255, so the buffer must hold 256 bytes. The line is scripted with three answers in a row,
// read one by one: a full one, one with a wrong check byte, and one that breaks off with a read
// error after three bytes.
TEST(ModemConnection, AnAnswerOf255BytesFitsItsBuffer) {
    ScriptedLine line;
    const Bytes identification(255, 'K');
    line.queue(answerFrame(identification));
    line.queue(answerFrame({'x'}, 1));
    line.queue({3, 0, 0});
    line.reads.push_back({-1, 0});
    RecordingUi ui;
    ModemConnection modem(line, ui);
    modem.setPortHandle(5);
    ModemConnection::AnswerBuffer buffer{};
    ASSERT_EQ(modem.readAnswer(buffer), 255);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 255), identification);
    EXPECT_EQ(buffer[255], 0);
    // A wrong check byte fails without a message; a read error with message 10065.
    EXPECT_EQ(modem.readAnswer(buffer), -1);
    // Has to come before the next read, since the recorder adds up the messages of all calls.
    EXPECT_TRUE(ui.messagesSoFar().empty());
    EXPECT_EQ(modem.readAnswer(buffer), -1);
    EXPECT_EQ(ui.messagesSoFar(), (std::vector<int32_t>{10065}));
}

TEST(ModemConnection, AnATCommandGoesInOneWriteOfAtMost255Bytes) {
    ScriptedLine line;
    RecordingUi ui;
    ModemConnection modem(line, ui);
    // Without a port handle the command fails and nothing goes to the line.
    EXPECT_EQ(modem.sendAT("ATZ\r"), -1);
    modem.setPortHandle(5);
    EXPECT_EQ(modem.sendAT("ATZ\r"), 0);
    EXPECT_EQ(line.written, (Bytes{'A', 'T', 'Z', '\r'}));
    // The line takes its count as an unsigned char, so 256 bytes cannot go in one write. The
    // command is refused whole and not split: `written` still holds the four bytes of "ATZ\r".
    EXPECT_EQ(modem.sendAT(std::string(256, 'A')), -1);
    EXPECT_EQ(line.written.size(), 4u);
    line.writeResult = -1;
    EXPECT_EQ(modem.sendAT("ATH\r"), -1);
    // Three of the calls above fail, but only two of them bring message 10067.
    EXPECT_EQ(ui.messagesSoFar(), (std::vector<int32_t>{10067, 10067}));
}

// Without the library sendAT returns 0 although nothing is sent, unlike the -1 for a closed port.
// start() and stop() must still work as a pair, and no online state is reported.
TEST(ModemConnection, WithoutTheLibraryTheThreadEndsAtOnceAndNothingIsSent) {
    RecordingUi ui;
    ModemConnection modem("NoSuchConnectionLibrary.dll", ui);
    EXPECT_FALSE(modem.libraryLoaded());
    modem.setPortHandle(5);
    modem.start();
    modem.stop();
    EXPECT_EQ(modem.sendAT("ATZ\r"), 0);
    EXPECT_TRUE(ui.onlineSoFar().empty());
}

TEST(ModemConnection, APortHandleOf0EndsTheThread) {
    ScriptedLine line;
    RecordingUi ui;
    ModemConnection modem(line, ui);
    modem.setPortHandle(0);
    modem.start();
    // Waits before stop() so that the thread can end by itself; the result stays 0 until then, and
    // -123 has to come from the handle of 0.
    holdsWithin(
        peerAnswersSeconds, [&] { return modem.result() != 0; }, std::chrono::milliseconds(10));
    modem.stop();
    EXPECT_EQ(modem.result(), -123);
}

// The modem on the pseudo-terminal, reached through the connection library as the library
// connection opened it; the dialog's own connection loads the same library by name.
class ModemConnectionLine : public ::testing::Test {
protected:
    // The work is in open(), so that a derived fixture can bring the line up once with other modem
    // options.
    void SetUp() override { open(ctrsim::ModemFront::Options{}); }
    // The order matters: the modem is put in front of the controller and the settings file names
    // the pseudo-terminal as COM1 before the library opens its connection. The file lies in the
    // folder that XDG_CONFIG_HOME points to. The handle is fetched last, when the port is open.
    void open(const ctrsim::ModemFront::Options& options) {
        modem = std::make_shared<ctrsim::ModemFront>(options);
        sim.setModemFront(modem);
        folder.write("config/vorlane/cclSerial.ini",
                     "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" + sim.devicePath() + "\r\n");
        // A library loaded twice in one process is one instance with one set of globals. That is
        // why a port handle fetched here can be given to a ModemConnection that loads
        // "libserilo.so" itself.
        library = dlopen("libserilo.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_EQ(call<int (*)()>("cclStartLibrary")(), 0);
        ASSERT_EQ(call<int (*)(const char*)>("cclOpenConnection")(""), 0);
        portHandle = call<int (*)()>("cclGetComHandle")();
        ASSERT_NE(portHandle, -1);
    }
    // The connection goes first, as its thread uses the library that is stopped and unloaded next.
    // The library is null when SetUp ended before loading it, for instance in a skipped test,
    // since TearDown runs even then.
    void TearDown() override {
        connection.reset();
        if (library) {
            call<int (*)()>("cclStopLibrary")();
            dlclose(library);
        }
    }
    // Only looks the function up; the second pair of parentheses at the call makes the call. The
    // type given must match the library's function exactly, because the cast checks nothing.
    template <typename Function> Function call(const char* name) {
        return reinterpret_cast<Function>(dlsym(library, name));
    }
    // Everything the thread works with, from the port handle to the commands, is set before
    // start(). The connection is kept in the fixture, so the reference returned holds until the
    // next start() or TearDown.
    ModemConnection& start(const ModemInputs& inputs, ModemTiming timing = fastTiming()) {
        connection = std::make_unique<ModemConnection>("libserilo.so", ui, timing);
        EXPECT_TRUE(connection->libraryLoaded());
        connection->setPortHandle(portHandle);
        connection->setInputs(inputs);
        connection->setCommands(ModemCommands());
        connection->purge();
        connection->start();
        return *connection;
    }
    // Pauses in milliseconds, short so that the tests run quickly; those not set here keep their
    // defaults.
    static ModemTiming fastTiming() {
        ModemTiming timing;
        timing.afterPassword = 100;
        // The modem takes "+++" only after half a second without data.
        timing.guard = 600;
        timing.hangUpAfter = 300;
        timing.answerRetry = 50;
        return timing;
    }
    // The commands of the controller's requests so far.
    std::vector<int> commands() const {
        std::vector<int> result;
        for (const ctrsim::Request& request : sim.requests()) {
            result.push_back(request.cmd1);
        }
        return result;
    }
    // False when the time for a peer ran out, so a test can go on to its other checks or stop
    // there.
    bool waitFor(const std::function<bool()>& condition) {
        return holdsWithin(peerAnswersSeconds, condition, std::chrono::milliseconds(20));
    }
    bool waitForState(int state) {
        return waitFor([&] { return connection->state() == state; });
    }

    ctrsim::Controller sim{ctrsim::modemController("CTR-4711")};
    std::shared_ptr<ctrsim::ModemFront> modem;
    TempFolder folder;
    // This and the next variable take their values from `folder`, so they have to be declared
    // after it. Both are set while the fixture is built, before SetUp loads the library.
    ScopedVariable config{"XDG_CONFIG_HOME", (folder.path() / "config").c_str()};
    ScopedVariable tools{"KSML_SYS", (folder.path() / "tools").c_str()};
    void* library = nullptr;
    int portHandle = -1;
    RecordingUi ui;
    std::unique_ptr<ModemConnection> connection;
};

// Follows one call from dialling to hanging up. The set-up commands go to the modem before the
// number, and once connected the controller gets 40, 41 with the password, 18, and 39 with the
// command by which it calls back.
TEST_F(ModemConnectionLine, DialLogInAndCallBack) {
    ModemConnection& dialog = start({u"p2", u"t0123", true});
    dialog.setRequest(ModemConnection::dial);
    ASSERT_TRUE(modem->waitForCommand("ATXD", 20000));
    const std::vector<std::string> at = modem->commands();
    // Only the first four commands are compared, because the thread goes on and may have sent more
    // by now.
    EXPECT_EQ(std::vector<std::string>(at.begin(), at.begin() + 4),
              (std::vector<std::string>{"ATZ", "ATE1", "AT &D0 S0=0 V1", "ATXDp2"}));
    ASSERT_TRUE(sim.waitForRequests(4, 20000));
    const std::vector<ctrsim::Request> requests = sim.requests();
    EXPECT_EQ(std::vector<int>({requests[0].cmd1, requests[1].cmd1, requests[2].cmd1, requests[3].cmd1}),
              (std::vector<int>{40, 41, 18, 39}));
    EXPECT_EQ(requests[1].data, (Bytes{'g', 'e', 'h', 'e', 'i', 'm', 0}));
    // The controller gets a complete dial command for its own modem: "ATXD", the call-back number,
    // CR and a closing zero.
    EXPECT_EQ(requests[3].data, (Bytes{'A', 'T', 'X', 'D', 't', '0', '1', '2', '3', '\r', 0}));
    EXPECT_EQ(ui.identificationsSoFar(), (std::vector<std::string>{"CTR-4711"}));
    // The call-back asked for, the line is let go: "+++", then "ATH".
    ASSERT_TRUE(modem->waitForCommand("ATH", 20000));
    EXPECT_TRUE(waitForState(0));
    // The first notice comes without any dialling, as the ring test shows by waiting for it, so
    // the login's notice is the second.
    EXPECT_TRUE(ui.onlineSoFar().size() >= 2 && ui.onlineSoFar()[1]) << "ONLINE after the login";
    EXPECT_TRUE(ui.messagesSoFar().empty());
}

TEST_F(ModemConnectionLine, AnEmptyPasswordIsEightBlanks) {
    // Done before start(), while no thread can be asking for the password yet.
    ui.password.reset();
    ModemConnection& dialog = start({u"t77", u"", false});
    dialog.setRequest(ModemConnection::dial);
    ASSERT_TRUE(sim.waitForRequests(2, 20000));
    // Nine bytes: the eight blanks and the closing zero that an entered password has too.
    EXPECT_EQ(sim.requests()[1].data, (Bytes{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}));
    // The dialling came before the login, so a short wait is enough here.
    EXPECT_TRUE(modem->waitForCommand("ATXDt77", 1000));
}

TEST_F(ModemConnectionLine, ARingIsAnsweredAndAsksForNoCallBack) {
    ModemConnection& dialog = start({u"p2", u"t0123", true});
    // The first notice shows that the thread is running; only then does the modem ring.
    ASSERT_TRUE(waitFor([&] { return !ui.onlineSoFar().empty(); }));
    modem->ring();
    ASSERT_TRUE(modem->waitForCommand("ATA", 20000));
    ASSERT_TRUE(sim.waitForRequests(3, 20000));
    EXPECT_TRUE(waitForState(0));
    // Gives a wrong call-back request time to arrive, as its absence cannot be waited for. The
    // inputs do ask for a call-back, so only the incoming call can be the reason that 39 is left
    // out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<int> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 39), 0);
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 3), (std::vector<int>{40, 41, 18}));
    // Unlike after a call-back request, the line is kept: the state is back at 0 but the link
    // stands.
    EXPECT_TRUE(dialog.linked());
}

TEST_F(ModemConnectionLine, ACallBackCommandOf30BytesIsNotSentButTheLineIsLetGo) {
    // "ATXD", 24 characters, CR and the zero byte: 30 bytes.
    ModemConnection& dialog = start({u"p2", u"t" + std::u16string(23, u'5'), true});
    dialog.setRequest(ModemConnection::dial);
    // Waiting for the "+++" makes sure the refusal is over, so the message is there and a 39 would
    // have been sent by now.
    ASSERT_TRUE(modem->waitForCommand("+++", 20000));
    EXPECT_EQ(ui.messagesSoFar(), (std::vector<int32_t>{10066}));
    const std::vector<int> sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 39), 0);
    EXPECT_TRUE(modem->waitForCommand("ATH", 20000));
}

// The sequence runs although no call was ever made, and the request is taken back to none
// afterwards, so it does not run again.
TEST_F(ModemConnectionLine, HangingUpWhileIdleRunsTheHangUpSequence) {
    ModemConnection& dialog = start({u"p2", u"", false});
    ASSERT_TRUE(waitFor([&] { return !ui.onlineSoFar().empty(); }));
    dialog.setRequest(ModemConnection::hangUp);
    ASSERT_TRUE(modem->waitForCommand("ATH", 20000));
    EXPECT_TRUE(waitForState(0));
    EXPECT_EQ(dialog.request(), ModemConnection::none);
}

TEST_F(ModemConnectionLine, AStopDuringThePauseAfterThePasswordEndsTheThreadThere) {
    ModemTiming timing = fastTiming();
    // Five seconds are long enough for the stop to fall into the pause: the second request, the
    // password, is what the thread has just sent when the test calls stop().
    timing.afterPassword = 5000;
    ModemConnection& dialog = start({u"p2", u"", false}, timing);
    dialog.setRequest(ModemConnection::dial);
    ASSERT_TRUE(sim.waitForRequests(2, 20000));
    dialog.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 18 that follows the password in the other logins must not come any more.
    EXPECT_EQ(commands(), (std::vector<int>{40, 41}));
}

class ModemConnectionLateOk : public ModemConnectionLine {
protected:
    // Does not call the base's SetUp, which would open the line with the default options.
    void SetUp() override {
        ctrsim::ModemFront::Options options;
        // Later than the 300 ms that fastTiming() sets for hangUpAfter, so the modem's OK is still
        // outstanding when that time is over.
        options.escapeOkDelayMs = 1500;
        open(options);
    }
};

TEST_F(ModemConnectionLateOk, AnOkOnlyAfterTheLineWentIsFollowedByASecondATH) {
    ModemConnection& dialog = start({u"p2", u"t0123", true});
    dialog.setRequest(ModemConnection::dial);
    ASSERT_TRUE(modem->waitForCommand("+++", 20000));
    // The first "ATH" reaches the modem while it still carries data; only the second is its
    // command.
    ASSERT_TRUE(modem->waitForCommand("ATH", 20000));
    EXPECT_TRUE(waitForState(0));
}

// The dialog on the test's display, its thread against the same modem: the controller's password
// is asked in a dialog of its own, the line shows ONLINE after the login and OFFLINE once hung up.
class ModemDialogWindow : public ModemConnectionLine {
protected:
    // Without a display the test is skipped before the line is opened, so the library stays null
    // and TearDown has nothing to unload.
    void SetUp() override {
        if (!wx.ok()) {
            GTEST_SKIP() << "no display";
        }
        ModemConnectionLine::SetUp();
        texts.setLanguage(1);
    }

    // Answers the password dialog as a user would, once its modal loop runs.
    class PasswordAnswer : public wxModalDialogHook {
    public:
        // The toolkit calls this before the dialog's modal loop starts, too early for EndModal.
        // CallAfter puts the answer off until the loop handles events. Returning wxID_NONE lets
        // the dialog open as usual; another value would be taken as its result without showing it.
        int Enter(wxDialog* dialog) override {
            if (auto* question = dynamic_cast<CPasswDlg*>(dialog)) {
                controllers.push_back(
                    static_cast<wxTextCtrl*>(question->FindWindow(CPasswDlg::controllerId))->GetValue());
                question->CallAfter([question] {
                    static_cast<wxTextCtrl*>(question->FindWindow(CPasswDlg::passwordId))->ChangeValue("geheim");
                    question->EndModal(wxID_OK);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
        std::vector<wxString> controllers;
    };

    // Sends the button's event straight to it, without a mouse. The handlers have run when this
    // returns, and as a command event it also travels up to the dialog.
    static void click(wxWindow& dialog, int id) {
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    // Keeps the dialog's events going until `condition` holds or the time for a peer has gone.
    static bool runUntil(const std::function<bool()>& condition) {
        // Events are handled first in each round, so the condition sees what the modem's thread
        // has passed on to the window. Plain waiting on this thread would leave the labels and the
        // password dialog standing still.
        return holdsWithin(
            peerAnswersSeconds,
            [&] {
                // With true, a Yield inside another one returns quietly instead of raising an
                // assertion.
                wxTheApp->Yield(true);
                return condition();
            },
            std::chrono::milliseconds(20));
    }

    WxSession wx;
    CLang texts{"ModemTexte.txt", VORLANE_DATA_DIR};
};

// The dialog makes its own ModemConnection, so the fixture's `connection` stays empty; only the
// port handle comes from the fixture. Button 1001 dials and 1006 hangs up, while field 1018 shows
// the state and 1005 the log.
TEST_F(ModemDialogWindow, DialLogInAndHangUp) {
    PasswordAnswer answer;
    // Registered before the first click, since the password is asked in the middle of the login
    // and its dialog would otherwise wait for a user.
    answer.Register();
    ModemRequest request;
    request.connectionLibraryName = "libserilo.so";
    request.language = 1;
    request.portHandle = portHandle;
    request.callNumber = u"p2";
    request.name = u"Station";
    auto* dialog = new CModemComDlg(nullptr, texts, request, fastTiming());
    dialog->Show();
    const auto online = [dialog] { return static_cast<wxStaticText*>(dialog->FindWindow(1018))->GetLabel(); };
    EXPECT_EQ(online(), "OFFLINE");

    click(*dialog, 1001);
    // The thread dials by itself, so this wait needs no events; the login after it does, because
    // the password dialog runs on this thread.
    ASSERT_TRUE(modem->waitForCommand("ATXDp2", 20000));
    EXPECT_TRUE(runUntil([&] { return online() == "ONLINE" && sim.requests().size() >= 3; })) << online();
    EXPECT_EQ(answer.controllers, (std::vector<wxString>{"CTR-4711"}));
    // Guards the index below in case the wait above ran out of time.
    ASSERT_GE(sim.requests().size(), 2u);
    EXPECT_EQ(sim.requests()[1].data, (Bytes{'g', 'e', 'h', 'e', 'i', 'm', 0}));
    const wxString log = static_cast<wxTextCtrl*>(dialog->FindWindow(1005))->GetValue();
    EXPECT_NE(log.Find("ATXDp2"), wxNOT_FOUND) << log;

    click(*dialog, 1006);
    ASSERT_TRUE(modem->waitForCommand("ATH", 20000));
    EXPECT_TRUE(runUntil([&] { return online() == "OFFLINE"; })) << online();
    EXPECT_EQ(dialog->result().callNumber, u"p2");
    // The window goes with its thread still running: closing stops it first.
    dialog->Destroy();
    // Destroy() puts off deleting a top-level window until events are handled, so this lets it go
    // while the library is still loaded.
    wxTheApp->Yield(true);
    answer.Unregister();
}

} // namespace
