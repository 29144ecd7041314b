#pragma once

// Brackets generated data tables with the marker lines that a target's build tools turn into
// section pragmas, so that no initialised or uninitialised data section outgrows what the target
// compiler takes. A new numbered section starts whenever the running size would pass the limit.

#include <cstdint>
#include <string>

class DataSegmenter {
public:
    enum Step { begin = 1, add = 2, end = 3 };

    // `limit` is the most bytes one section holds; the writer makes segmenters only for a limit
    // above 0.
    DataSegmenter(std::string beginMarker, std::string endMarker, int32_t limit);

    // True when the bytes started a new section.
    bool addSize(int32_t bytes);
    // The marker text of the step; empty where nothing is to be written.
    std::string segmentText(int step, int32_t bytes);
    static std::string wrapCtr(const std::string& text);

    int32_t size() const { return size_; }
    int32_t segment() const { return segment_; }

private:
    std::string beginMarker_;
    std::string endMarker_;
    int32_t limit_;
    int32_t size_ = 0;
    int32_t segment_ = 1;
};
