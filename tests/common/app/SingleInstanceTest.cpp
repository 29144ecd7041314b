/*
 * Checks how two starts of a program that share a folder find each other: the first listens on a
 * socket there, and a later one sends its command line to it. The frame tests need no socket; they
 * build byte strings from a type, a length and a payload and compare what encoding and decoding
 * make of them. The socket tests each use a fresh folder, and the first instance must be listening
 * before anything is sent. What arrives comes in on another thread, so these tests wait for it
 * with a time limit.
 */
#include "common/app/start/SingleInstance.h"

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes both numbers low byte first, whatever the machine's own order: 1035 is 0x040B and becomes
// 0B 04 00 00. The length is just what the caller claims, so a test can make a head that disagrees
// with its payload.
std::string header(uint32_t type, uint32_t length) {
    std::string bytes;
    for (uint32_t value : {type, length}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}

// Hears nothing it keeps.
class Deaf : public InstanceListener {
public:
    // Both handlers are empty, so a derived listener overrides only the one its test waits for.
    void argumentsHandedOver(std::vector<std::string>) override {}
    void outsideMessageArrived(outside::Message) override {}
};

// What the listener thread hands over, waited for by the test.
class Received : public Deaf {
public:
    void argumentsHandedOver(std::vector<std::string> arguments) override { add(std::move(arguments)); }
    void add(std::vector<std::string> arguments) {
        std::lock_guard lock(mutex_);
        all_.push_back(std::move(arguments));
        changed_.notify_all();
    }
    // Gives back a copy taken under the lock. When the time runs out the list is simply shorter,
    // and the caller's comparison reports it. The condition looks at the size, so an arrival
    // before the wait began still counts.
    std::vector<std::vector<std::string>> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(peerAnswersSeconds), [&] { return all_.size() >= count; });
        return all_;
    }

private:
    // Guards all_, which the listener thread fills while the test thread reads it.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::string>> all_;
};

TEST(SingleInstance, FramesCarryTheArgumentsAndBadOnesAreDropped) {
    // A quoted path with a space and a two-byte letter, then an empty argument, which must survive
    // the round trip as well.
    const std::vector<std::string> arguments{"/VIS", "/REC_FILE=\"/home/m\xC3\xBCller/run 1.qlf\"", ""};
    const std::optional<std::string> frame = handover::encode(arguments);
    ASSERT_TRUE(frame);
    // The length leaves out the eight bytes of the head itself.
    EXPECT_EQ(frame->substr(0, 8), header(1035, static_cast<uint32_t>(frame->size() - 8)));
    EXPECT_EQ(handover::decode(*frame), arguments);

    struct Case {
        const char* name;
        std::string frame;
    };
    // Each frame is meant to fail for the named reason alone. The one over 64 KiB has a true
    // length, 65536 letters and a NUL making 65537, so only its size can refuse it.
    const std::vector<Case> bad = {
        {"short head", std::string("\x0B\x04\x00", 3)},
        {"another type", header(1036, 2) + std::string("a\0", 2)},
        {"shorter than it says", header(1035, 5) + std::string("a\0", 2)},
        {"longer than it says", header(1035, 1) + std::string("a\0", 2)},
        {"over 64 KiB", header(1035, 65537) + std::string(65536, 'a') + std::string(1, '\0')},
        {"no closing NUL", header(1035, 1) + "a"},
        {"not UTF-8", header(1035, 2) + std::string("\xE4\0", 2)},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(handover::decode(c.frame)) << c.name;
    }
    // The closing NUL takes this argument one byte over 64 KiB.
    EXPECT_FALSE(handover::encode({std::string(65536, 'a')}));
    // A NUL ends an argument in the frame, so this one would be read back as two.
    EXPECT_FALSE(handover::encode({std::string("a\0b", 3)}));
    // An empty payload is a good frame without arguments, not a failure.
    EXPECT_EQ(handover::decode(header(1035, 0)), std::vector<std::string>{});
}

TEST(SingleInstance, TheSecondStartHandsItsCommandLineToTheFirst) {
    TempFolder folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.role(), SingleInstance::Role::First);
    Received received;
    // An empty string means success here and in the sends below; anything else is an error text.
    ASSERT_EQ(first.listen(received), "");

    struct stat status {};
    ASSERT_EQ(::stat((folder.path() / "common.sock").c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));

    SingleInstance second(folder.path());
    EXPECT_EQ(second.role(), SingleInstance::Role::Second);
    Deaf deaf;
    EXPECT_NE(second.listen(deaf), "");
    // Frames that do not hold are dropped; the next good one still arrives.
    EXPECT_EQ(platform::sendToSocketAt(folder.path() / "common.sock", header(1035, 9) + "x"), "");
    // The empty result covers the sending only. That the frame was dropped shows below, where a
    // single list has arrived.
    EXPECT_EQ(platform::sendToSocketAt(folder.path() / "common.sock", header(1099, 0)), "");
    EXPECT_EQ(second.handOver({"/REC_FILE=a.qlf"}), "");
    EXPECT_EQ(received.waitFor(1), (std::vector<std::vector<std::string>>{{"/REC_FILE=a.qlf"}}));
    EXPECT_NE(first.handOver({"x"}), "");
}

// The running instance works in a folder of its own: a recording named relative to where the second
// start was made is handed over with that folder in front; the other arguments go as they came.
TEST(SingleInstance, ARelativeRecordingIsHandedOverFromTheSecondStartsFolder) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> handed;
    };
    // A relative name gets the folder in front, inside the opening quote if there is one, and what
    // follows the name stays. Absolute and empty names come back unchanged.
    for (const Case& c : {
             Case{{"/P=p", "/REC_FILE=a.qlf"}, {"/P=p", "/REC_FILE=/work/here/a.qlf"}},
             Case{{"/REC_FILE=\"sub/a b.qlf\" /SIM"}, {"/REC_FILE=\"/work/here/sub/a b.qlf\" /SIM"}},
             Case{{"/REC_FILE=/abs/a.qlf"}, {"/REC_FILE=/abs/a.qlf"}},
             Case{{"/REC_FILE="}, {"/REC_FILE="}},
             Case{{"/SIM"}, {"/SIM"}},
         }) {
        EXPECT_EQ(handover::withAbsoluteRecording(c.arguments, "/work/here"), c.handed);
    }
}

TEST(SingleInstance, AKilledInstanceDoesNotBlockTheNextStart) {
    TempFolder folder;
    // The child writes one byte once it is listening, and the parent's read blocks until then, so
    // the kill cannot come too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never run on into the rest of the test: it pauses with its instance alive
    // until it is killed, and no destructor tidies up the folder.
    if (child == 0) {
        Deaf deaf;
        SingleInstance instance(folder.path());
        const bool listening = instance.role() == SingleInstance::Role::First && instance.listen(deaf).empty();
        const char state = listening ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        ::pause();
        ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    EXPECT_EQ(SingleInstance(folder.path()).role(), SingleInstance::Role::Second);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // Only after waitpid is the child certain to be gone, so this start must not be made earlier.
    SingleInstance next(folder.path());
    ASSERT_EQ(next.role(), SingleInstance::Role::First);
    Received received;
    ASSERT_EQ(next.listen(received), "");
    SingleInstance second(folder.path());
    EXPECT_EQ(second.handOver({"/SIM"}), "");
    EXPECT_EQ(received.waitFor(1).size(), 1u);
}

TEST(SingleInstance, WithoutARuntimeFolderThePrivateFolderIsInTheTemporaryFolder) {
    TempFolder temporary;
    std::optional<std::filesystem::path> folder;
    bool openFolderRefused = false;
    {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
        const ScopedVariable tmp("TMPDIR", temporary.path().c_str());
        folder = platform::privateRuntimeFolder();
        ASSERT_TRUE(folder);
        // Somebody else's folder, or one others may enter, is never taken.
        std::filesystem::permissions(*folder, std::filesystem::perms(0755));
        // Mode 0755 lets others enter, so the folder handed out a moment ago is now refused.
        openFolderRefused = !platform::privateRuntimeFolder().has_value();
    }
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->parent_path(), temporary.path());
    EXPECT_EQ(folder->filename(), "vorlane-" + std::to_string(::geteuid()));
    EXPECT_TRUE(openFolderRefused);
}

} // namespace

namespace {

// Takes the length from the payload, so the two agree; the cases with a wrong length cut or add
// bytes afterwards.
std::string frameOf(uint32_t type, std::string_view payload) {
    std::string frame;
    for (const uint32_t value : {type, static_cast<uint32_t>(payload.size())}) {
        for (int i = 0; i < 4; ++i) {
            frame.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
    return frame + std::string(payload);
}

TEST(SingleInstance, OutsideMessagesAreTakenOnlyWithTheirLengths) {
    struct Case {
        std::string frame;
        std::optional<outside::Message> message;
    };
    const std::string twelve("\x0C\x00\x00\x00", 4);
    // Type 1037 needs a four-byte number, 0C 00 00 00 being 12; 1038 and 1078 need an empty
    // payload; type 1 needs a path that is UTF-8, without NUL, not empty and at most maxPath long.
    const std::vector<Case> cases{
        {frameOf(1037, twelve), outside::Message{1037, 12, {}}},
        {frameOf(1037, "ab"), std::nullopt},
        {frameOf(1038, ""), outside::Message{1038, 0, {}}},
        {frameOf(1078, "x"), std::nullopt},
        {frameOf(1078, ""), outside::Message{1078, 0, {}}},
        {frameOf(1, "/tmp/seq.csv"), outside::Message{1, 0, "/tmp/seq.csv"}},
        {frameOf(1, ""), std::nullopt},
        {frameOf(1, std::string("a\0b", 3)), std::nullopt},
        {frameOf(1, "\xFF\xFE"), std::nullopt},
        {frameOf(1, std::string(outside::maxPath + 1, 'a')), std::nullopt},
        {frameOf(1036, ""), std::nullopt},
        {frameOf(1038, "").substr(0, 6), std::nullopt},
        {frameOf(1037, twelve) + "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outside::decode(c.frame), c.message) << c.frame.size();
        if (c.message) {
            EXPECT_EQ(outside::encode(*c.message), c.frame);
        }
    }
}

TEST(SingleInstance, AnOutsideMessageReachesTheFirstInstance) {
    TempFolder folder;
    struct Outside : Deaf {
        // A promise takes one value only, so this listener suits a test that sends a single
        // message.
        void outsideMessageArrived(outside::Message message) override { got.set_value(message); }
        std::promise<outside::Message> got;
    } listener;
    std::promise<outside::Message>& got = listener.got;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.listen(listener), "");
    EXPECT_EQ(platform::sendToSocketAt(folder.path() / SingleInstance::socketName, outside::encode({1038, 0, {}})), "");
    std::future<outside::Message> message = got.get_future();
    // Checked before get(), which would block for good if no message came.
    ASSERT_EQ(message.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(message.get().type, 1038u);
}

} // namespace
