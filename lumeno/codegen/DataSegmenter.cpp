/*
 * Adds up the bytes announced at each step and moves to the next section number when they no
 * longer fit; ending a section does not reset the size, so a later begin goes on filling the same
 * number.
 */
#include "lumeno/codegen/DataSegmenter.h"

DataSegmenter::DataSegmenter(std::string beginMarker, std::string endMarker, int32_t limit)
    : beginMarker_(std::move(beginMarker)), endMarker_(std::move(endMarker)), limit_(limit) {}

bool DataSegmenter::addSize(int32_t bytes) {
    // The sum is formed in 64 bits so that it cannot overflow. With a limit of 100, 60 and then 50
    // bytes start section 2 at size 50.
    if (static_cast<int64_t>(size_) + bytes <= limit_) {
        size_ += bytes;
        return false;
    }
    size_ = bytes;
    ++segment_;
    return true;
}

std::string DataSegmenter::wrapCtr(const std::string& text) {
    return "\r\n#ifdef ___CTR___\r\n" + text + "\r\n#endif\r\n";
}

std::string DataSegmenter::segmentText(int step, int32_t bytes) {
    switch (step) {
    case begin:
        // The answer is not needed, as a begin marker is written either way.
        addSize(bytes);
        return wrapCtr(beginMarker_ + "(" + std::to_string(segment_) + ")");
    case add:
        if (!addSize(bytes)) {
            return {};
        }
        return wrapCtr(endMarker_ + "\r\n" + beginMarker_ + "(" + std::to_string(segment_) + ")");
    case end:
        return wrapCtr(endMarker_);
    default:
        return {};
    }
}
