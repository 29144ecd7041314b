#pragma once

// What the dump's pictures share: the mapping of a view and the writing of the picture.

#include "lumeno/run/FatalError.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <cstdint>
#include <filesystem>
#include <iostream>

// As a view draws its surface: y upwards, surface point (left, top) at the upper left pixel.
inline void mapAsView(platform::Dc& dc, int32_t left, int32_t top) {
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(left, top);
}

// False, with a message, when the file cannot be written; false, and nothing written, once a
// fatal error has ended the run (its message is out already), so that no half-drawn picture
// passes for a result.
inline bool savePicture(const platform::Bitmap& image, const std::filesystem::path& png) {
    if (requestedQuitCode()) {
        return false;
    }
    const platform::SaveResult saved = image.savePng(png);
    if (!saved.ok()) {
        std::cerr << "lumeno-dump: " << saved.error << '\n';
        return false;
    }
    return true;
}
