#pragma once

// What the recorder files of one recording process share: the last accepted time stamp, against
// which every file checks the stamps of new records, so that the records of all files run forward
// together; the private folder of the program's own temporary recording, the only place where a
// file that does not fit may be replaced; where problems are reported; and the forced types that
// the model gives the elements, by which each file keeps an element's value in its own form.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// A packed date (year << 16 | month << 8 | day) and the milliseconds since midnight.
struct RecordStamp {
    int32_t date = 0;
    int32_t time = 0;
};

// Stamps in their order: the date above the time of day.
inline int64_t stampKey(RecordStamp stamp) {
    return static_cast<int64_t>(stamp.date) * 4'294'967'296LL + stamp.time;
}

// Whether the stamp names a real day and a time of day: month 1 to 12, a day that the month has
// in that year of the Gregorian calendar, and a time below 86,400,000 ms.
bool isValidRecordStamp(RecordStamp stamp);

class RecorderScope {
public:
    // Gets each problem: the text, an empty context, -100 (the text is the message) and the
    // category (1 error, 2 warning), as the error handler of the program takes them.
    using MessageSink =
        std::function<void(const std::string& text, const std::string& context, int16_t number, int16_t category)>;

    // Without a sink, problems go to the log. Without a private folder, no file is ever replaced.
    // `forcedTypes` holds the forced type of every element id whose model forces one (6 a float,
    // 7 a double); they are fixed for the scope's life, since the files are laid out by them.
    explicit RecorderScope(MessageSink sink = {}, std::filesystem::path privateFolder = {},
                           std::map<int32_t, int16_t> forcedTypes = {});

    // Accepts a valid stamp that is not earlier than the last accepted one and makes it the last;
    // any other is replaced by the last accepted stamp. False when it was replaced.
    bool checkStamp(RecordStamp& stamp);
    // Sets the last accepted stamp without checking.
    void resetStamp(RecordStamp stamp);
    RecordStamp lastStamp() const;

    // Whether the file lies in the private folder, where the program made it and may replace it.
    bool mayReplace(const std::filesystem::path& file) const;

    // The element's forced type; 0 for none.
    int16_t forcedType(int32_t id) const;
    const std::map<int32_t, int16_t>& forcedTypes() const { return forcedTypes_; }

    void reportError(const std::string& text) const { report(text, 1); }
    void reportWarning(const std::string& text) const { report(text, 2); }

private:
    void report(const std::string& text, int16_t category) const;

    MessageSink sink_;
    std::filesystem::path privateFolder_;
    const std::map<int32_t, int16_t> forcedTypes_;
    mutable std::mutex mutex_;
    RecordStamp last_;
};
