#pragma once

// Where a member of the controller's data starts: the running offset rounded up to the smaller of
// the member's size and the target data alignment (AL). Every data offset of the export is placed
// by this one rule, so that the memory images and the element-index tables agree.

#include <cstdint>

inline int32_t alignDataOffset(int32_t offset, int32_t size, int32_t dataAlignment) {
    int32_t alignment = dataAlignment;
    if (size != 0 && size < alignment) {
        alignment = size;
    }
    if (alignment > 1 && offset % alignment != 0) {
        offset += alignment - offset % alignment;
    }
    return offset;
}
