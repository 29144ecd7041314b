/*
 * Keeps one time line and one replacement rule for the recorder files that share a scope. A stamp
 * passes the calendar check, then the comparison with the last accepted one, under a mutex so that
 * both and the update are one step. Folder paths are normalized on both sides before they are
 * compared.
 */
#include "common/record/RecorderScope.h"

#include "fundel/Fundel.h"

namespace {

constexpr int32_t millisecondsPerDay = 86'400'000;

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Resolves links and dots even if the tail of the path does not exist; on an error only the text
// is normalized.
std::filesystem::path normalFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path normal = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : normal;
}

} // namespace

bool isValidRecordStamp(RecordStamp stamp) {
    if (stamp.time < 0 || stamp.time >= millisecondsPerDay) {
        return false;
    }
    // Unsigned, so the shifts bring in no sign bits: 0x07E8021D gives 2024, 2, 29, a valid leap
    // day.
    const auto bits = static_cast<uint32_t>(stamp.date);
    const int year = static_cast<int>(bits >> 16);
    const int month = static_cast<int>((bits >> 8) & 0xFF);
    const int day = static_cast<int>(bits & 0xFF);
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    if (day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) {
        return false;
    }
    if (month == 2 && (day == 30 || (day == 29 && !isLeapYear(year)))) {
        return false;
    }
    return true;
}

RecorderScope::RecorderScope(MessageSink sink, std::filesystem::path privateFolder,
                             std::map<int32_t, int16_t> forcedTypes)
    : sink_(std::move(sink)), privateFolder_(privateFolder.empty() ? privateFolder : normalFolder(privateFolder)),
      forcedTypes_(std::move(forcedTypes)) {}

int16_t RecorderScope::forcedType(int32_t id) const {
    const auto found = forcedTypes_.find(id);
    return found != forcedTypes_.end() ? found->second : int16_t{0};
}

bool RecorderScope::checkStamp(RecordStamp& stamp) {
    std::lock_guard lock(mutex_);
    // An equal stamp passes, so several records may share one millisecond.
    if (!isValidRecordStamp(stamp) || stampKey(stamp) < stampKey(last_)) {
        stamp = last_;
        return false;
    }
    last_ = stamp;
    return true;
}

void RecorderScope::resetStamp(RecordStamp stamp) {
    std::lock_guard lock(mutex_);
    last_ = stamp;
}

RecordStamp RecorderScope::lastStamp() const {
    std::lock_guard lock(mutex_);
    return last_;
}

// Compares the direct parent only: a file in a subfolder of the private folder does not qualify.
bool RecorderScope::mayReplace(const std::filesystem::path& file) const {
    return !privateFolder_.empty() && normalFolder(file.parent_path()) == privateFolder_;
}

void RecorderScope::report(const std::string& text, int16_t category) const {
    if (sink_) {
        sink_(text, "", -100, category);
    } else {
        FDaddToLogFile(text + "\r\n");
    }
}
