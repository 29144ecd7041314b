// Time stamps as the controller and recordings send them: a time of day and a packed date, or one
// 64-bit count, in any bits, turned into stamps and texts.

#include "FuzzTarget.h"

#include "lumeno/run/PackedDateTime.h"
#include "platform/ByteOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 17) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto milliseconds = platform::loadLittleEndian<int32_t>(bytes);
    const auto date = platform::loadLittleEndian<int32_t>(bytes + 4);
    const auto stamp = platform::loadLittleEndian<int64_t>(bytes + 8);
    const int kind = static_cast<int8_t>(data[16]) % 5;

    const int64_t fromPacked = packed2int64(milliseconds, date);
    fuzz::keep(formatStampDate(fromPacked, true).size() + formatStampTime(fromPacked, kind).size());
    fuzz::keep(formatStampDate(stamp, false).size() + formatStampTime(stamp, kind).size());
    fuzz::keep(formatPackedDate(date, true).size() + formatPackedDate(milliseconds, false).size());
    fuzz::keep(formatTimeOfDay(milliseconds, kind).size());

    int32_t outMilliseconds = -1;
    int32_t outDate = -1;
    int642Packed(stamp, outMilliseconds, outDate);
    // From 1 January 1981 to the end of 2999 a stamp survives the way to the pair and back.
    constexpr int64_t first = 366 * kMillisecondsPerDay;
    constexpr int64_t last = (2999 - 1980 + 1) * 36525 / 100 * kMillisecondsPerDay;
    if (stamp >= first && stamp < last) {
        fuzz::check(packed2int64(outMilliseconds, outDate) == stamp, "a stamp does not survive the packed form");
    }
    return 0;
}
