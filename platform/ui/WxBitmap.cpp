#include "platform/ui/WxBitmap.h"

#include "platform/Dc.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <wx/image.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

wxBitmap toWxBitmap(const Bitmap& bitmap) {
    if (bitmap.isEmpty()) {
        return {};
    }
    const int width = bitmap.width();
    const int height = bitmap.height();
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // wxImage takes buffers from malloc and frees them itself.
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count));
    if (!rgb || !alpha) {
        std::free(rgb);
        std::free(alpha);
        return {};
    }
    const std::uint32_t* pixels = bitmap.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t argb = pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(argb >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(argb >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(argb);
        alpha[i] = static_cast<unsigned char>(argb >> 24);
    }
    const wxImage image(width, height, rgb, alpha);
    return wxBitmap(image);
}

bool drawClientBuffer(const wxWindow& window, Bitmap& buffer, Color background, const std::function<void(Dc&)>& draw) {
    const wxSize size = window.GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) {
        return false;
    }
    BitmapResult made = Bitmap::create(size.GetWidth(), size.GetHeight());
    if (!made.ok()) {
        return false;
    }
    buffer = std::move(made.bitmap);
    Dc dc(buffer);
    dc.fillRect({0, 0, size.GetWidth(), size.GetHeight()}, Brush::solid(background));
    draw(dc);
    return true;
}

wxIcon loadIconFile(const std::string& path, int size) {
    const wxString file = wxString::FromUTF8(path);
    if (path.empty() || !wxFileExists(file)) {
        return {};
    }
    // A file the toolkit cannot read would otherwise end in an error box.
    const wxLogNull quiet;
    return size > 0 ? wxIcon(file, wxBITMAP_TYPE_ICO, size, size) : wxIcon(file, wxBITMAP_TYPE_ICO);
}

} // namespace platform
