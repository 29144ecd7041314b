#pragma once

#include <cstdint>

// The main window's placement as the program stores it between runs: the fields of the Windows
// placement record, in their stored order.
struct WindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minPositionX = 0;
    int32_t minPositionY = 0;
    int32_t maxPositionX = 0;
    int32_t maxPositionY = 0;
    int32_t normalLeft = 0;
    int32_t normalTop = 0;
    int32_t normalRight = 0;
    int32_t normalBottom = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};
