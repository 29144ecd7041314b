#pragma once

// The picture of a module's surface that the HTML documentation shows, as a view saves it: the
// surface drawn on its background, as large as the box around its objects with room below them, and
// larger where the drawing reaches past that box, written as a PNG at the compression level that
// the Desk setting PCL names, and the HTML text that shows it.

#include "platform/Bitmap.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class Modul;
class Surface;
class ViewState;
namespace platform {
class Dc;
}

// The box around all objects of the surface in surface coordinates (y up, top above bottom): the
// smallest left, the largest top, the largest right and the smallest bottom of their rectangles.
// Empty for a surface without objects.
platform::Rect surfaceObjectBox(const Surface& surface, const ViewState& view);

// The folder of the documentation's pictures: "jpg" in the folder of the display library's pages;
// empty without its run.
std::filesystem::path surfacePictureFolder();

// Draws the module's surface (number text, type) as its views draw it: on `background` (by default
// the surface's background), the module's drawing in the mapping of its views, with the surface
// point `origin` at the device's upper left pixel whatever the views are scrolled to. `view` is the
// drawing's state. Answers the device pixels that the drawing changed over the background.
platform::Rect drawSurfacePicture(platform::Dc& dc, Modul& modul, ViewState& view, std::string_view surfaceNumber,
                                  int16_t type, platform::Point origin,
                                  std::optional<platform::Color> background = std::nullopt);

// A surface drawn whole: `bitmap` holds the box it was asked to hold and everything the drawing
// changed around it (texts past their objects' boxes, connections at any place), unless that
// reaches farther than a picture can be large; `origin` is the surface point of its upper left
// pixel, `drawn` the pixels the drawing changed (empty when none). `error` says why no bitmap
// could be made.
struct WholeSurface {
    platform::Bitmap bitmap;
    platform::Point origin;
    platform::Rect drawn;
    std::string error;
};
WholeSurface drawWholeSurface(Modul& modul, ViewState& view, std::string_view surfaceNumber, int16_t type,
                              const platform::Rect& around, std::optional<platform::Color> background = std::nullopt);

// The pixels of the whole drawing that a picture of it shows: the box (surface coordinates; none
// when it is a point) and all that was drawn with `margin` pixels of background around it.
platform::Rect shownPart(const WholeSurface& whole, const platform::Rect& box, int32_t margin);

// Copies the pixels of `part` of `from` to the upper left corner of `to`, as many as `to` holds.
void copyPixels(const platform::Bitmap& from, const platform::Rect& part, platform::Bitmap& to);

// Draws the surface (type, number text) of `modul` and writes it to `folder` as `name` followed
// by "png" (the name ends with its point); answers the HTML text that shows the picture. None, and
// nothing written, for the about-box module and for a surface without objects; none either for a
// name that is no plain file name, or when the picture cannot be made or written, each an error of
// the run that names the picture and the reason.
std::optional<std::u16string> saveSurfacePicture(Modul& modul, std::string_view surfaceNumber, int16_t type,
                                                 std::string_view name, const std::filesystem::path& folder);
