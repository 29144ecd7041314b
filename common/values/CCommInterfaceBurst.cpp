/*
 * Builds the records of a burst recording: each is eight bytes of stamp followed by the recorded
 * elements in structure-list order. beginBurstRecord allocates one record and presets its values,
 * writeBurstRecord overwrites that same buffer from every arriving block, stamps it and hands it
 * to the burst channel, and endBurstRecord releases it. A write outside a begin and end pair
 * answers -1. The descriptors that say which elements a block carries are prepared once, by the
 * first write or length query, and stay for later calls.
 */
#include "common/values/CCommInterface.h"

#include "common/values/ElementCodes.h"
#include "common/values/channel.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace elementcode;

namespace {

constexpr int32_t messageBurstBegins = 1031;
constexpr int32_t messageBurstEnds = 1032;
constexpr int32_t messageNoBurstChannel = 10002;
// Burst records further apart than this many record periods start a new run of stamps.
constexpr int64_t periodsOfOneRun = 10;

bool isAnalog(int32_t kind) {
    return kind == kindAi || kind == kindAo;
}

bool isCountingKind(int32_t kind) {
    return kind == kindCnt || kind == kindTi || kind == kindFlag || kind == kindProcess;
}

// The scale behind the "," of a place; none without one. The fields behind a comma of a model's
// text are no scale.
std::optional<float> scaleOf(const std::string& address) {
    // "200,0.1" yields 0.1 and "120" yields nothing, so the caller can leave the descriptor's own
    // scale alone.
    const std::optional<ImagePlace> place = parseImagePlace(address);
    if (!place || !place->scale) {
        return std::nullopt;
    }
    return static_cast<float>(*place->scale);
}

// 5 March 2024 becomes 0x07E80305, so later dates compare as larger numbers.
int32_t packedDateOf(const platform::LocalTime& time) {
    return (time.year << 16) | (time.month << 8) | time.day;
}

// Milliseconds since midnight: 01:02:03.004 gives 3723004. A day's largest value, 86399999, fits
// 32 bits.
int32_t millisecondsOf(const platform::LocalTime& time) {
    return ((time.hour * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
}

} // namespace

// A text of size 5 becomes four dashes and a terminating zero; other types get the marker that
// putNoValueMarker chooses. The caller must provide element.size bytes at `value`; a negative size
// counts as 0.
void fillNoValueMarkers(const comm_element& element, char* value) {
    const auto size = static_cast<std::size_t>(std::max(element.size, 0));
    if (element.typeIndex == typeString) {
        if (size > 0) {
            std::memset(value, '-', size - 1);
            value[size - 1] = 0;
        }
        return;
    }
    const ValueLayout layout{element.typeIndex, static_cast<int>(size), element.forcedType, 0, element.kindIndex};
    putNoValueMarker(layout, reinterpret_cast<uint8_t*>(value), size);
}

int CCommInterface::beginBurstRecord() {
    if (!burstChannel_) {
        if (options_.application) {
            options_.application->raiseMessage(messageNoBurstChannel);
        }
        return -1;
    }
    // Sized once here; the later walks over the elements stop at this length instead of writing
    // past it.
    burstRecord_.assign(burstChannel_->getRecordLength(), 0);
    abortDownload_.store(false);
    const platform::LocalTime now = platform::clock().localTime();
    // Preset for the first write, which continues from this time if it follows soon enough on the
    // same day.
    runningRecordTime_ = millisecondsOf(now);
    lastBurstDate_ = packedDateOf(now);
    lastBurstTick_ = platform::clock().tickCount();
    burstChannel_->begin();
    if (options_.window) {
        options_.window->notify(messageBurstBegins, 0);
    }
    // The first eight bytes hold the date and the milliseconds, four each. The markers set here
    // also stay in later records for values that no block fills.
    std::size_t at = 8;
    for (const comm_element& element : recordedList_) {
        const auto size = static_cast<std::size_t>(std::max(element.size, 0));
        if (at + size > burstRecord_.size()) {
            break;
        }
        fillNoValueMarkers(element, burstRecord_.data() + at);
        at += size;
    }
    burstRecordActive_ = true;
    return 0;
}

// Works on a copy, so recordedList_ keeps its own scales and flags. An element belongs to the
// block when the group's text occurs anywhere in its address.
void CCommInterface::prepareBurstDescriptors(const char* group) {
    // A string_view must not be built from a null pointer.
    const std::string_view groupText = group ? group : "";
    burstDescriptors_ = recordedList_;
    for (comm_element& element : burstDescriptors_) {
        element.inProtocol = element.address.find(groupText) != std::string::npos;
        // Outside the block only float and ULONG elements take the address's scale; inside it
        // shorts do too, but only for analog and counting kinds.
        const bool scaledOutside = !element.inProtocol && element.kindIndex != kindDi && element.kindIndex != kindDo &&
                                   (element.typeIndex == typeFloat || element.typeIndex == typeULong);
        const bool scaledInside =
            element.inProtocol &&
            (element.typeIndex == typeFloat || element.typeIndex == typeULong || element.typeIndex == typeShort ||
             element.typeIndex == typeUShort) &&
            (isAnalog(element.kindIndex) || isCountingKind(element.kindIndex));
        if (scaledOutside || scaledInside) {
            if (const std::optional<float> scale = scaleOf(element.address)) {
                element.scale = *scale;
            }
        }
    }
    descriptorsPrepared_ = true;
}

namespace {

// How a value is read from a burst block: the width taken, how far the block moves on and whether
// the read is aligned; a width of 0 leaves the value as it stood.
struct BlockRead {
    std::size_t width = 0;
    std::size_t advance = 0;
    bool aligned = false;
};

// Decides the block's layout for both the filling and the length query, so the two agree on
// widths. `size` is the element's size in the record, which may be larger than the width read.
BlockRead blockReadOf(const comm_element& element, std::size_t size) {
    switch (element.typeIndex) {
    case typeByte:
    case typeChar:
        return {1, 1, false};
    case typeFloat:
    case typeULong:
        // An analog value takes two bytes in the block even when its element is a float or ULONG;
        // the value's remaining bytes in the record are not touched.
        if (isAnalog(element.kindIndex)) {
            return {2, 2, true};
        }
        if (isCountingKind(element.kindIndex)) {
            return {4, 4, true};
        }
        return {};
    case typeShort:
    case typeUShort:
        if (isAnalog(element.kindIndex) || isCountingKind(element.kindIndex)) {
            return {2, 2, true};
        }
        return {};
    case typeDate:
    case typeTime:
        // Four bytes are read, but the block moves on by the element's full size: with a size of
        // 6, two bytes are skipped.
        return {4, size, false};
    case typeDouble:
        return {8, 8, true};
    default:
        return {};
    }
}

} // namespace

void CCommInterface::fillBurstRecord(std::span<const uint8_t> data) {
    const bool reversed = connection_ && connection_->memoryFormat == 1;
    std::size_t recordOffset = 8;
    std::size_t dataOffset = 0;
    // Takes `width` bytes of the block as one number in the PC's order into `value`; false, taking
    // nothing, when the block ends before them.
    const auto take = [&](char* value, std::size_t width, bool aligned) {
        // Aligned values start at even offsets: after a single byte at 0, a short is read from 2,
        // not 1.
        if (aligned && dataOffset % 2 == 1) {
            ++dataOffset;
        }
        if (dataOffset + width > data.size()) {
            return false;
        }
        // Eight bytes cover the largest width blockReadOf gives. The detour lets the bytes be
        // turned round before they reach the record.
        uint8_t bytes[8];
        std::memcpy(bytes, data.data() + dataOffset, width);
        if (reversed && width > 1) {
            std::reverse(bytes, bytes + width);
        }
        std::memcpy(value, bytes, width);
        return true;
    };
    for (const comm_element& element : burstDescriptors_) {
        const auto size = static_cast<std::size_t>(std::max(element.size, 0));
        if (recordOffset + size > burstRecord_.size()) {
            break;
        }
        char* value = burstRecord_.data() + recordOffset;
        recordOffset += size;
        // The block holds no bytes for these elements, so dataOffset stays. Digital ones get 0,
        // texts, longs, dates and times keep what the record held, and the rest get their marker.
        if (!element.inProtocol) {
            if (element.kindIndex == kindDi || element.kindIndex == kindDo) {
                if (size > 0) {
                    value[0] = 0;
                }
            } else if (element.typeIndex != typeString && element.typeIndex != typeLong && element.typeIndex != typeDate &&
                       element.typeIndex != typeTime) {
                fillNoValueMarkers(element, value);
            }
            continue;
        }
        const auto [width, advance, aligned] = blockReadOf(element, size);
        if (width == 0) {
            continue;
        }
        if (width > size || !take(value, width, aligned)) {
            // A block that ends early leaves the values it does not reach without value.
            fillNoValueMarkers(element, value);
            // Moving to the end makes every later read fail too, so no following element takes
            // bytes from a wrong position.
            dataOffset = data.size();
            continue;
        }
        dataOffset += advance;
    }
}

std::size_t CCommInterface::burstBlockLength(const char* group) {
    if (!burstChannel_) {
        return 0;
    }
    if (!descriptorsPrepared_) {
        prepareBurstDescriptors(group);
    }
    // The same walk as filling a record, without a block: where the last value read would end.
    std::size_t recordOffset = 8;
    std::size_t dataOffset = 0;
    for (const comm_element& element : burstDescriptors_) {
        const auto size = static_cast<std::size_t>(std::max(element.size, 0));
        // Needs the buffer of a begun record: before beginBurstRecord or after endBurstRecord it
        // is empty, the walk stops at once and the answer is 0.
        if (recordOffset + size > burstRecord_.size()) {
            break;
        }
        recordOffset += size;
        const auto [width, advance, aligned] = blockReadOf(element, size);
        if (!element.inProtocol || width == 0) {
            continue;
        }
        if (width > size) {
            // Filling stops reading the block at such a value.
            break;
        }
        // These steps must follow fillBurstRecord's. A byte and then an analog float give 1,
        // aligned to 2, plus 2: a length of 4.
        if (aligned && dataOffset % 2 == 1) {
            ++dataOffset;
        }
        dataOffset += std::max(width, advance);
    }
    return dataOffset;
}

int CCommInterface::writeBurstRecord(const char* group, std::span<const uint8_t> data, const int32_t* timeStamp) {
    if (!burstChannel_) {
        if (options_.application) {
            options_.application->raiseMessage(messageNoBurstChannel);
        }
        return -1;
    }
    if (!burstRecordActive_) {
        return -1;
    }
    setRecordingModified(true);
    if (!descriptorsPrepared_) {
        prepareBurstDescriptors(group);
    }
    fillBurstRecord(data);

    const platform::LocalTime now = platform::clock().localTime();
    const uint32_t tick = platform::clock().tickCount();
    const int32_t date = packedDateOf(now);
    const int64_t period = recordPeriodMs_.load();
    // Stamps advance by exactly one period, so jitter in arrival does not show. With a period of
    // 100 ms, a gap of 1000 ms continues the run and 1001 ms takes the clock's time again, as a
    // new date does. The unsigned difference stays right when the tick counter wraps.
    if (static_cast<int64_t>(tick - lastBurstTick_) > periodsOfOneRun * period || date != lastBurstDate_) {
        runningRecordTime_ = millisecondsOf(now);
    }
    platform::storeLittleEndian(burstRecord_.data(), date);
    platform::storeLittleEndian(burstRecord_.data() + 4, runningRecordTime_);
    runningRecordTime_ += static_cast<int32_t>(period);
    lastBurstTick_ = tick;
    lastBurstDate_ = date;
    // Replaces only the stored stamp; the running time has already advanced and goes on from the
    // PC's clock. `timeStamp` must point to two numbers.
    if (timeStamp) {
        platform::storeLittleEndian(burstRecord_.data(), timeStamp[0]);
        platform::storeLittleEndian(burstRecord_.data() + 4, timeStamp[1]);
    }
    burstChannel_->write(burstRecord_.data());
    return 0;
}

int CCommInterface::endBurstRecord() {
    if (!burstChannel_) {
        if (options_.application) {
            options_.application->raiseMessage(messageNoBurstChannel);
        }
        return -1;
    }
    if (!burstRecordActive_) {
        return -1;
    }
    if (options_.window) {
        options_.window->notify(messageBurstEnds, 0);
    }
    burstChannel_->end();
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<char>().swap(burstRecord_);
    burstRecordActive_ = false;
    return 0;
}
