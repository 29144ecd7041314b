/*
 * Turns a diagram into a picture file and shows it on the documentation page. The diagram is first
 * drawn into the writer's one diagram picture, which yields the size to cut out; the save then
 * takes the upper left part of that same picture. The drawing must therefore precede the save, and
 * the next diagram must wait until the save is done. File names stay distinct through the name set
 * that the writer carries.
 */
#include "lumeno/export/DiagramPictures.h"

#include "lumeno/export/ActivityDocOutput.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Dc.h"

#include <algorithm>

std::string diagramPictureName(ActivityDocWriter& writer, std::string_view definition, std::string_view diagram) {
    // "Pump" and "Start/Stop" give "Pump_Start_Stop". A later "start stop" gives
    // "Pump_start_stop", which is taken once case is ignored, and so becomes "Pump_start_stop_2".
    std::string base = std::string(definition) + "_" + std::string(diagram);
    for (char& c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    // Links are resolved without regard to letter case, so names that differ only in case collide.
    const auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return text;
    };
    std::string name = base;
    // The insert is test and reservation in one: it fails on a taken name and otherwise records
    // it. The set holds lower-case forms, while the returned name keeps its letters.
    for (int n = 2; !writer.diagramPictureNames.insert(lower(name)).second; ++n) {
        name = base + "_" + std::to_string(n);
    }
    return name;
}

void writeDiagramPicture(ActivityDocWriter& writer, std::string_view kind, std::string_view definition,
                         std::string_view diagram, platform::Size size, std::string_view context) {
    const std::string name(diagram);
    const std::string file = diagramPictureName(writer, definition, diagram);
    const std::string label = std::string(kind) + ": ";
    // The names differ after a replaced character as well as after an added number, so both cases
    // are reported.
    if (file != std::string(definition) + "_" + name) {
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, label + "picture of (" + name + ") saved as " + file}, context);
    }
    if (size.cx <= 0 || size.cy <= 0) {
        errHandler().send(ErrHandler::Severity::Error,
                          {ErrHandler::freeText, label + "(" + name + ") draws nothing, no picture"}, context);
        return;
    }
    const auto width = static_cast<int16_t>(size.cx);
    const auto height = static_cast<int16_t>(size.cy);
    if (!writer.savePicture("../doc2/jpg/" + file + ".", width, height)) {
        errHandler().send(ErrHandler::Severity::Error,
                          {ErrHandler::freeText,
                           label + "the picture " + file + ".png of (" + name + ") could not be written"},
                          context);
        return;
    }
    writer.insertPicture(file, width, height);
}

platform::Size drawDiagramPicture(DiagramDocDrawer& diagrams, int handle, platform::Dc& dc) {
    // The picture the writer keeps for diagrams is this large.
    constexpr int32_t pictureSide = 2000;
    constexpr int32_t inner = pictureSide - 2 * diagramPictureMargin;
    const platform::Brush background = platform::Brush::solid(platform::rgb(255, 255, 255));
    const int saved = dc.saveDc();
    dc.setMapMode(platform::MapMode::Text);
    dc.setViewportOrg(diagramPictureMargin, diagramPictureMargin);
    const platform::Rect everything{-diagramPictureMargin - 1, -diagramPictureMargin - 1, pictureSide + 1,
                                    pictureSide + 1};
    dc.fillRect(everything, background);
    platform::Size size = diagrams.draw(handle, dc);
    if (size.cx > inner || size.cy > inner) {
        // For a diagram of 3960 x 1980 the factor is min(0.5, 1.0) = 0.5 and the extent 3960, so
        // 3960 units fall on 1980 pixels. The size becomes 1980 x 990, answered as 2000 x 1010
        // with the border.
        const double factor = std::min(static_cast<double>(inner) / size.cx, static_cast<double>(inner) / size.cy);
        const auto extent = static_cast<int32_t>(inner / factor);
        dc.setMapMode(platform::MapMode::Isotropic);
        dc.setWindowExt(extent, extent);
        dc.setViewportExt(inner, inner);
        // The first, unscaled drawing is still in the picture and has to be painted over before
        // the second.
        dc.fillRect({-extent, -extent, 2 * extent, 2 * extent}, background);
        diagrams.draw(handle, dc);
        size.cx = static_cast<int32_t>(size.cx * factor);
        size.cy = static_cast<int32_t>(size.cy * factor);
    }
    dc.restoreDc(saved);
    if (size.cx <= 0 || size.cy <= 0) {
        return {0, 0};
    }
    return {std::min(size.cx, inner) + 2 * diagramPictureMargin, std::min(size.cy, inner) + 2 * diagramPictureMargin};
}
