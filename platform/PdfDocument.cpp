/*
 * Cairo streams the PDF into a string in memory, and saving puts that string on disk. Callers draw
 * in printer pixels, which a scale turns into points. The first save finishes the surface, after
 * which the bytes are complete and no page can follow.
 */
#include "platform/PdfDocument.h"

#include "platform/Files.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

namespace platform {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

PdfDocument::PdfDocument(double widthPoints, double heightPoints, std::int32_t pixelsPerInch) {
    surface_ = cairo_pdf_surface_create_for_stream(appendBytes, &bytes_, widthPoints, heightPoints);
    cr_ = cairo_create(surface_);
    // At 300 pixels per inch this is 0.24, so 612 points make 2550 pixels.
    const double pointsPerPixel = 72.0 / pixelsPerInch;
    cairo_scale(cr_, pointsPerPixel, pointsPerPixel);
    const auto width = static_cast<std::int32_t>(std::lround(widthPoints / pointsPerPixel));
    const auto height = static_cast<std::int32_t>(std::lround(heightPoints / pointsPerPixel));
    dc_ = std::make_unique<Dc>(cr_, width, height, pixelsPerInch);
}

PdfDocument::~PdfDocument() {
    // The Dc draws on cr_, so it goes first; as a member it would otherwise outlive cr_.
    dc_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void PdfDocument::nextPage() {
    if (!finished_) {
        cairo_show_page(cr_);
    }
}

SaveResult PdfDocument::save(const std::filesystem::path& path) {
    const std::string name = "PDF file \"" + path.string() + "\"";
    if (!finished_) {
        // A later save skips finishing and writes the same bytes again.
        finished_ = true;
        cairo_surface_finish(surface_);
    }
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        return {name + ": " + cairo_status_to_string(cairo_surface_status(surface_))};
    }
    if (!writeFileAtomic(path, bytes_)) {
        return {name + " cannot be written"};
    }
    return {};
}

} // namespace platform
