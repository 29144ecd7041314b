#pragma once

// A PDF document whose pages are drawn through a device context, as printing draws on a printer.

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class PdfDocument {
public:
    // Pages of width x height points (1/72 inch); the device context sees pixelsPerInch pixels per
    // inch, like a printer of that resolution. The document is built in memory.
    PdfDocument(double widthPoints, double heightPoints, std::int32_t pixelsPerInch = 300);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // The context of the current page. It keeps its state from page to page.
    Dc& page() { return *dc_; }
    // Ends the current page and starts the next one.
    void nextPage();
    // Ends the document and writes it under a temporary name beside `path`, then renames it.
    // Drawing afterwards has no effect. The error names the file.
    SaveResult save(const std::filesystem::path& path);

private:
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Dc> dc_;
    bool finished_ = false;
};

} // namespace platform
