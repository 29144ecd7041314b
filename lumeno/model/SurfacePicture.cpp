#include "lumeno/model/SurfacePicture.h"

#include "fundel/Fundel.h"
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
    return FDgetProjectFolder().parent_path() / "doc" / "jpg";
}

void drawSurfacePicture(platform::Dc& dc, Modul& modul, ViewState& view, std::string_view surfaceNumber, int16_t type,
                        platform::Point origin) {
    const int32_t background = VisObj::resolveColor(view, "GLOBALBK");
    dc.fillRect({0, 0, dc.width(), dc.height()},
                platform::Brush::solid(background == noColour ? platform::rgb(255, 255, 255)
                                                              : static_cast<platform::Color>(background)));
    dc.setMapMode(platform::MapMode::Isotropic);
    // The drawing moves the window origin by the offsets of the module's scrolled views; the
    // picture starts at `origin` whatever they are.
    dc.setViewportOrg(modul.viewGeometry.horOffset - origin.x, origin.y + modul.viewGeometry.vertOffset);
    modul.drawSurface(DrawContext{view, dc}, surfaceNumber, type);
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
    ViewState view;
    view.modul = &modul;
    view.surface = surface;
    const platform::Rect box = surfaceObjectBox(*surface, view);
    // A surface of one straight line has a box without height; its picture still shows the line.
    platform::BitmapResult picture =
        platform::Bitmap::create(std::max(box.right - box.left, 1), std::max(box.top - box.bottom, 1));
    if (!picture.ok()) {
        failed(fileName, picture.error);
        return std::nullopt;
    }
    {
        platform::Dc dc(picture.bitmap);
        drawSurfacePicture(dc, modul, view, surfaceNumber, type, {box.left, box.top});
    }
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
