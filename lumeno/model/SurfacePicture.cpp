#include "lumeno/model/SurfacePicture.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/SurfaceDescription.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/Colours.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>

namespace {

// The picture reaches this far below the objects, as the surface's window does.
constexpr int32_t surfaceBottomMargin = 30;
// Background kept between anything drawn and the picture's edge, so that a frame drawn on an
// object's box is seen whole.
constexpr int32_t pictureInkMargin = 2;
// The farthest the drawing is followed past the objects' box, on each side.
constexpr int32_t maxSurfaceReach = 8192;

// A picture the documentation shows that cannot be made is an error of the run: the page then
// shows no picture rather than one that is missing.
void failed(const std::string& fileName, const std::string& reason) {
    errHandler().send(ErrHandler::Severity::Error,
                      {ErrHandler::freeText, "saveWindow: the picture " + fileName + " was not written: " + reason});
}

// The picture's name comes from the model: it must name a file in the folder, nowhere else.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
}

} // namespace

platform::Rect surfaceObjectBox(const Surface& surface, const ViewState& view) {
    VisObj* object = surface.getFirstVisObj();
    if (!object) {
        return {};
    }
    platform::Rect box = object->getRect(view);
    for (object = object->getNext(); object; object = object->getNext()) {
        const platform::Rect rect = object->getRect(view);
        box.left = std::min(box.left, rect.left);
        box.top = std::max(box.top, rect.top);
        box.right = std::max(box.right, rect.right);
        box.bottom = std::min(box.bottom, rect.bottom);
    }
    return box;
}

std::filesystem::path surfacePictureFolder() {
    const std::filesystem::path pages = pagoraDocumentationFolder(docfolder::doc);
    return pages.empty() ? pages : pages / "jpg";
}

platform::Rect drawSurfacePicture(platform::Dc& dc, Modul& modul, ViewState& view, std::string_view surfaceNumber,
                                  int16_t type, platform::Point origin, std::optional<platform::Color> background) {
    if (!background) {
        const int32_t global = VisObj::resolveColor(view, "GLOBALBK");
        background = global == noColour ? platform::rgb(255, 255, 255) : static_cast<platform::Color>(global);
    }
    dc.fillRect({0, 0, dc.width(), dc.height()}, platform::Brush::solid(*background));
    dc.takeChanged();
    dc.setMapMode(platform::MapMode::Isotropic);
    // The drawing moves the window origin by the offsets of the module's scrolled views; the
    // picture starts at `origin` whatever they are.
    dc.setViewportOrg(modul.viewGeometry.horOffset - origin.x, origin.y + modul.viewGeometry.vertOffset);
    modul.drawSurface(DrawContext{view, dc}, surfaceNumber, type);
    return dc.takeChanged();
}

WholeSurface drawWholeSurface(Modul& modul, ViewState& view, std::string_view surfaceNumber, int16_t type,
                              const platform::Rect& around, std::optional<platform::Color> background) {
    // Texts and connections may reach past the objects' boxes by any amount: the room around the
    // box grows until nothing drawn touches the edge of the drawing, or the picture would grow too
    // large to be made.
    int32_t room = 128;
    for (;;) {
        const int64_t width = int64_t{around.right} - around.left + 2 * int64_t{room};
        const int64_t height = int64_t{around.top} - around.bottom + 2 * int64_t{room};
        WholeSurface whole;
        if (!platform::Bitmap::sizeAllowed(width, height)) {
            whole.error = "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " refused";
            return whole;
        }
        platform::BitmapResult made =
            platform::Bitmap::create(static_cast<int32_t>(width), static_cast<int32_t>(height));
        if (!made.ok()) {
            whole.error = made.error;
            return whole;
        }
        whole.bitmap = std::move(made.bitmap);
        whole.origin = {around.left - room, around.top + room};
        {
            platform::Dc dc(whole.bitmap);
            whole.drawn = drawSurfacePicture(dc, modul, view, surfaceNumber, type, whole.origin, background);
        }
        const platform::Rect& drawn = whole.drawn;
        const bool reachesEdge =
            !drawn.isEmpty() && (drawn.left <= 0 || drawn.top <= 0 || drawn.right >= whole.bitmap.width() ||
                                 drawn.bottom >= whole.bitmap.height());
        if (!reachesEdge || room >= maxSurfaceReach ||
            !platform::Bitmap::sizeAllowed(width + 6 * int64_t{room}, height + 6 * int64_t{room})) {
            return whole;
        }
        room *= 4;
    }
}

platform::Rect shownPart(const WholeSurface& whole, const platform::Rect& box, int32_t margin) {
    platform::Rect part{box.left - whole.origin.x, whole.origin.y - box.top, box.right - whole.origin.x,
                        whole.origin.y - box.bottom};
    if (!whole.drawn.isEmpty()) {
        const platform::Rect inked{whole.drawn.left - margin, whole.drawn.top - margin, whole.drawn.right + margin,
                                   whole.drawn.bottom + margin};
        part = box.left == box.right && box.top == box.bottom
                   ? inked
                   : platform::Rect{std::min(part.left, inked.left), std::min(part.top, inked.top),
                                    std::max(part.right, inked.right), std::max(part.bottom, inked.bottom)};
    }
    part = platform::intersect(part, {0, 0, whole.bitmap.width(), whole.bitmap.height()});
    // A surface of one straight line has a box without height; its picture still shows the line.
    part.right = std::max(part.right, part.left + 1);
    part.bottom = std::max(part.bottom, part.top + 1);
    return part;
}

void copyPixels(const platform::Bitmap& from, const platform::Rect& part, platform::Bitmap& to) {
    const int32_t width = std::min(part.right - part.left, to.width());
    const int32_t height = std::min(part.bottom - part.top, to.height());
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = from.row(part.top + y) + part.left;
        std::copy(row, row + width, to.row(y));
    }
}

std::optional<std::u16string> saveSurfacePicture(Modul& modul, std::string_view surfaceNumber, int16_t type,
                                                 std::string_view name, const std::filesystem::path& folder) {
    Surface* surface = modul.findSurface(type, surfaceNumber);
    if (&modul == runModel().aboutBox || !surface || !surface->getFirstVisObj()) {
        return std::nullopt;
    }
    const std::string fileName = std::string(name) + "png";
    if (!isPlainFileName(name)) {
        failed(fileName, "no file name");
        return std::nullopt;
    }
    if (folder.empty()) {
        failed(fileName, "no documentation folder");
        return std::nullopt;
    }
    ViewState view;
    view.modul = &modul;
    view.surface = surface;
    platform::Rect box = surfaceObjectBox(*surface, view);
    box.bottom -= surfaceBottomMargin;
    const WholeSurface whole = drawWholeSurface(modul, view, surfaceNumber, type, box);
    if (!whole.error.empty()) {
        failed(fileName, whole.error);
        return std::nullopt;
    }
    const platform::Rect part = shownPart(whole, box, pictureInkMargin);
    platform::BitmapResult picture = platform::Bitmap::create(part.right - part.left, part.bottom - part.top);
    if (!picture.ok()) {
        failed(fileName, picture.error);
        return std::nullopt;
    }
    copyPixels(whole.bitmap, part, picture.bitmap);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const platform::SaveResult saved = picture.bitmap.savePng(folder / fileName, systemSettings().compressionLevel);
    if (!saved.ok()) {
        failed(fileName, saved.error);
        return std::nullopt;
    }
    // The heading ends before the picture: the menu page's module heading is closed by whoever
    // writes it, so that the page stays valid HTML however many pictures a module has.
    return u"<br><H4>" + documentationDialogText("DocSurface", u"Surface") + u": " +
           escapeHtml(shownSurfaceDescription(modul, *surface)) + u" (" +
           escapeHtml(platform::windows1252ToUtf16(surfaceNumber)) + u")</H4><img src=\"jpg\\" +
           escapeHtml(platform::windows1252ToUtf16(name)) + u"png\" border=\"2\">";
}
