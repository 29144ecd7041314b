#include "lumeno/model/SurfacePicture.h"

#include "fundel/Fundel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/SurfaceDescription.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/Colours.h"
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

void log(const std::string& text) {
    errHandler().send(ErrHandler::Severity::Log, text + "\r\n");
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

std::optional<std::u16string> saveSurfacePicture(Modul& modul, std::string_view surfaceNumber, int16_t type,
                                                 std::string_view name, const std::filesystem::path& folder) {
    Surface* surface = modul.findSurface(type, surfaceNumber);
    if (&modul == runModel().aboutBox || !surface || !surface->getFirstVisObj()) {
        return std::nullopt;
    }
    const std::string fileName = std::string(name) + "png";
    if (!isPlainFileName(name)) {
        log("saveWindow: " + fileName + " ist kein Dateiname");
        return std::nullopt;
    }
    ViewState view;
    view.modul = &modul;
    view.surface = surface;
    const platform::Rect box = surfaceObjectBox(*surface, view);
    platform::BitmapResult picture = platform::Bitmap::create(box.right - box.left, box.top - box.bottom);
    if (!picture.ok()) {
        log("saveWindow: " + picture.error);
        return std::nullopt;
    }
    {
        platform::Dc dc(picture.bitmap);
        const int32_t background = VisObj::resolveColor(view, "GLOBALBK");
        dc.fillRect({0, 0, picture.bitmap.width(), picture.bitmap.height()},
                    platform::Brush::solid(background == noColour ? platform::rgb(255, 255, 255)
                                                                  : static_cast<platform::Color>(background)));
        dc.setMapMode(platform::MapMode::Isotropic);
        dc.setWindowExt(100, 100);
        dc.setViewportExt(100, -100);
        // The box's upper left corner is the picture's first pixel, whatever the module's views
        // are scrolled to: the drawing moves the window origin by their offsets.
        dc.setViewportOrg(modul.viewGeometry.horOffset - box.left, box.top + modul.viewGeometry.vertOffset);
        modul.drawSurface(DrawContext{view, dc}, surfaceNumber, type);
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const platform::SaveResult saved = picture.bitmap.savePng(folder / fileName, systemSettings().compressionLevel);
    if (!saved.ok()) {
        log("saveWindow: " + saved.error);
        return std::nullopt;
    }
    return u"<br><H4>Surface: " + shownSurfaceDescription(modul, *surface) + u" (" +
           platform::windows1252ToUtf16(surfaceNumber) + u")</H4></H3><img src=\"jpg\\" +
           platform::windows1252ToUtf16(name) + u"png\" border=\"2\">";
}
