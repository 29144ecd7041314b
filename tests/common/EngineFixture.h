/*
 * Sets up what an engine test needs before its first line: the element list becomes a table, an id
 * list and an engine, and the test attaches a ScriptedSource to that engine itself. Values then
 * travel from setNumber and setText through the read overrides into the engine's blocks, which
 * valueAt and readAt pick apart, while writes come back through writes(). The engine may read on
 * its own thread while the test scripts and inspects, so the maps and the write list share one
 * mutex. A test that needs a fixed time makes its ClockScope before the engine, so that the clock
 * outlasts it.
 */
#pragma once

// An exchange engine over a fresh temporary folder and a small element table, and a data source
// that is online, answers scripted values and counts what it is asked, for the engine's tests.

#include "RecordingFixture.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"

#include "common/record/ctr_engine.h"
#include "platform/Clock.h"
#include "platform/Event.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

using namespace recording_test;

// Kinds of the structure list, by their index.
enum Kind { LOCAL = 0, PAR = 4, DI = 6, DO = 7, AI = 8, EVT = 13, MSG = 14, CONST = 20 };

inline gid_vec allOf(const std::shared_ptr<element_table>& table, const std::vector<Element>& elements) {
    gid_vec list(table);
    for (const Element& element : elements) {
        list.add(element.id);
    }
    return list;
}

// Online, and every read answers the value set for the id (0 otherwise), counted per id.
class ScriptedSource : public io_channel {
public:
    explicit ScriptedSource(const gid_vec& ids) : io_channel(nullptr, ids) {}

    int16_t isOnline() override { return online.load() ? 1 : 0; }
    bool readString(int32_t id, std::vector<char>& text) override {
        if (isUnreadable(id)) {
            return false;
        }
        // The text goes out with a closing zero, so an id without a text gives one zero byte and
        // "Ok" gives three bytes.
        const std::string value = textOf(id);
        text.assign(value.begin(), value.end());
        text.push_back(0);
        return true;
    }
    bool readChar(int32_t id, int8_t& value) override {
        if (isUnreadable(id)) {
            return false;
        }
        // Scripted numbers are doubles and lose their fraction here: 17.9 reads as 17. The number
        // must fit the type read, because converting a double out of range is undefined.
        value = static_cast<int8_t>(numberOf(id));
        return true;
    }
    bool readShort(int32_t id, int16_t& value) override {
        if (isUnreadable(id)) {
            return false;
        }
        value = static_cast<int16_t>(numberOf(id));
        return true;
    }
    bool readDouble(int32_t id, double& value) override {
        if (isUnreadable(id)) {
            return false;
        }
        // The mutex isn't recursive, so this method counts and looks up by itself: calling
        // numberOf under this lock would deadlock.
        std::lock_guard hold(mutex_);
        // What the caller left in the variable is kept for modeOf, and has to be saved before the
        // next line overwrites it.
        modes_[id] = value;
        value = numbers_.count(id) ? numbers_[id] : 0.0;
        ++reads_[id];
        return true;
    }
    bool readLong(int32_t id, int32_t& value) override {
        if (isUnreadable(id)) {
            return false;
        }
        value = static_cast<int32_t>(numberOf(id));
        // The value is already chosen and counted and the mutex free again, so a test can call
        // readsOf or setNumber during the wait. A number set then only shows in the next read.
        if (blockLongReads.load()) {
            inRead.set();
            release.wait();
        }
        return true;
    }
    bool writeString(int32_t id, const char* text) override {
        std::lock_guard hold(mutex_);
        // The write is noted before the answer is given, so writes() also holds those refused with
        // writeAnswer false.
        writes_.push_back({id, 0.0, text});
        return writeAnswer;
    }
    // A text goes to the connection with every byte of its element.
    bool writeText(int32_t id, std::string_view bytes) override {
        std::lock_guard hold(mutex_);
        // Built from the whole view, so zeros inside stay: "Alarm" padded to eight bytes is kept
        // as eight, where writeString would end at the first zero.
        writes_.push_back({id, 0.0, std::string(bytes)});
        return writeAnswer;
    }
    // Refused without a trace: char, short and long writes don't appear in writes().
    bool writeChar(int32_t, int8_t) override { return false; }
    bool writeDouble(int32_t id, double value) override {
        std::lock_guard hold(mutex_);
        writes_.push_back({id, value, {}});
        return writeAnswer;
    }
    bool writeShort(int32_t, int16_t) override { return false; }
    bool writeLong(int32_t, int32_t) override { return false; }
    // An empty image stands for a missing buffer. The pointer leads into the vector itself, so
    // resizing the image can invalidate one handed out earlier.
    uint8_t* getParameterBuffer() override { return parameterImage.empty() ? nullptr : parameterImage.data(); }
    uint8_t* getSystemBuffer() override { return systemImage.empty() ? nullptr : systemImage.data(); }
    uint8_t* getStatusBuffer() override { return statusImage.empty() ? nullptr : statusImage.data(); }
    void setName(std::string name) override {
        std::lock_guard hold(mutex_);
        name_ = std::move(name);
    }
    void reservedA() override {}
    void reservedB() override {}

    void setNumber(int32_t id, double value) {
        std::lock_guard hold(mutex_);
        numbers_[id] = value;
    }
    void setText(int32_t id, std::string value) {
        std::lock_guard hold(mutex_);
        texts_[id] = std::move(value);
    }
    // Reads of the id fail and leave what they were handed untouched, as for an element the
    // connection has no address for.
    void makeUnreadable(int32_t id) {
        std::lock_guard hold(mutex_);
        unreadable_.insert(id);
    }
    // Counts answered reads only, since an unreadable id returns before the counter is reached.
    int readsOf(int32_t id) {
        std::lock_guard hold(mutex_);
        return reads_.count(id) ? reads_[id] : 0;
    }
    // Gives the content of the caller's variable at the latest readDouble of the id, or -1 if
    // there was none.
    double modeOf(int32_t id) {
        std::lock_guard hold(mutex_);
        return modes_.count(id) ? modes_[id] : -1.0;
    }
    struct Write {
        int32_t id;
        double value;
        std::string text;
    };
    // Returns a copy, so the test can walk through it while further writes arrive.
    std::vector<Write> writes() {
        std::lock_guard hold(mutex_);
        return writes_;
    }

    std::atomic<bool> online{true};
    bool writeAnswer = true;
    // While set, a long read waits for `release` after setting `inRead`.
    std::atomic<bool> blockLongReads{false};
    platform::Event inRead{platform::Event::Reset::Manual};
    platform::Event release{platform::Event::Reset::Manual};
    std::vector<uint8_t> statusImage;
    std::vector<uint8_t> parameterImage;
    std::vector<uint8_t> systemImage;

private:
    // Takes and releases the mutex itself, so it has to be called before the caller locks.
    bool isUnreadable(int32_t id) {
        std::lock_guard hold(mutex_);
        return unreadable_.count(id) != 0;
    }
    double numberOf(int32_t id) {
        std::lock_guard hold(mutex_);
        ++reads_[id];
        return numbers_.count(id) ? numbers_[id] : 0.0;
    }
    std::string textOf(int32_t id) {
        std::lock_guard hold(mutex_);
        ++reads_[id];
        return texts_.count(id) ? texts_[id] : std::string();
    }

    std::mutex mutex_;
    std::map<int32_t, double> numbers_;
    std::map<int32_t, std::string> texts_;
    std::map<int32_t, int> reads_;
    std::map<int32_t, double> modes_;
    std::set<int32_t> unreadable_;
    std::vector<Write> writes_;
    std::string name_;
};

// An engine whose temporary recording lies in a folder of its own, which is the scope's private
// folder too.
struct EngineUnderTest {
    explicit EngineUnderTest(const std::vector<Element>& elements, int eventTolerance = 250)
        : table(tableOf(elements)), ids(allOf(table, elements)), reports(folder.path()),
          engine(ids, eventTolerance, folder.path().string(),
                 EngineEnvironment{reports.scope, [] {
                                       return ctr_database::versions{12, 3, 4.6, true};
                                   }}) {}

    // Members are built in this order and destroyed in reverse: the folder exists before the
    // reports and the engine use its path, and the engine is gone before the folder is.
    TempFolder folder;
    std::shared_ptr<element_table> table;
    gid_vec ids;
    ScopeWithReports reports;
    ctr_engine engine;
};

inline int32_t valueAt(const std::vector<char>& block, const gid_vec& list, int id) {
    int32_t value = 0;
    // A block starts with an eight-byte stamp, the date at 0 and the time at 4, and offsets count
    // from behind it: in a list of the LONGs 10 and 1, element 1 lies at byte 12.
    std::memcpy(&value, block.data() + 8 + list.getOffset(id), 4);
    return value;
}

template <typename T> T readAt(const char* block, int at) {
    T value{};
    // Copying bytes allows any offset, aligned or not. T must be trivially copyable, and the
    // caller keeps `at` plus its size inside the block.
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// Makes the local clock the test's, from its making to its end.
class ClockScope {
public:
    explicit ClockScope(platform::FakeClock& clock) { platform::setClock(&clock); }
    // Puts back no clock rather than the previous one, so scopes can't be nested: the end of an
    // inner one would also end the outer one's clock.
    ~ClockScope() { platform::setClock(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};

// The day matches the packed date the recording tests use for their stamps, so at(10, 6, 0) is
// 36,360,000 ms into that day.
inline platform::LocalTime at(int hour, int minute, int second, int millisecond = 0) {
    platform::LocalTime time;
    time.year = 2024;
    time.month = 3;
    time.day = 14;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.millisecond = millisecond;
    return time;
}

} // namespace enginetest
