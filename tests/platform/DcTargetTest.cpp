/*
 * Draws one scene through a Dc on three kinds of target, a bitmap, a Cairo context and a PDF page,
 * and checks that they agree or behave as their kind demands. The Cairo result is compared pixel
 * by pixel with the bitmap, the PDF by page size and file content. A Dc on a Cairo context lives
 * in an inner block, so that it is gone before the context is inspected and the surface is read or
 * destroyed.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/PdfDocument.h"
#include "support/PixelArt.h"
#include "support/TempFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A surface-like drawing that uses every kind of primitive.
void drawScene(Dc& dc, Dc& picture) {
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    // Device x is x + 5 and device y is 150 - y, so the first rectangle lands on (5, 10)-(55, 50).
    dc.setWindowOrg(-5, 150);
    dc.selectPen(Pen::solid(rgb(0, 0, 128), 1));
    dc.selectBrush(Brush::solid(rgb(200, 220, 255)));
    dc.rectangle(0, 140, 50, 100);
    dc.ellipse(60, 140, 110, 100);
    dc.roundRect(120, 140, 180, 100, 10, 20);
    dc.pie(0, 90, 40, 50, 40, 70, 20, 90);
    dc.arc(50, 90, 90, 50, 90, 70, 50, 70);
    const Point arrow[] = {{100, 90}, {140, 70}, {100, 50}};
    dc.polygon(arrow);
    dc.selectPen(Pen{PenStyle::DashDot, 1, rgb(0, 128, 0), false});
    dc.moveTo(0, 45);
    dc.lineTo(180, 40);
    dc.selectPen(Pen{PenStyle::Dash, 3, rgb(128, 0, 0), true});
    dc.moveTo(0, 35);
    dc.lineTo(180, 30);
    dc.selectPen(Pen::solid(rgb(0, 0, 0), 4));
    dc.selectBrush(Brush::null());
    dc.ellipse(150, 90, 185, 50);
    Font font;
    font.face = "Arial";
    font.height = -12;
    dc.selectFont(font);
    dc.setTextColor(rgb(0, 0, 0));
    dc.setBkColor(rgb(255, 255, 0));
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    dc.textOut(0, 25,
               std::string_view("Value 12.5 \xB0"
                                "C"));
    font.escapement = 900;
    dc.selectFont(font);
    dc.setBkMode(BkMode::Transparent);
    dc.textOut(190, 10, std::string_view("up"));
    dc.selectFont(Font{"Courier New", -11, 0, fontweight::bold});
    Rect box{100, 25, 180, 0};
    dc.drawText(std::string_view("wrapped text in a box"), box, drawtext::wordBreak | drawtext::center);
    // With y pointing up, the height -20 runs down the screen from 20 to 0, so the 2 x 2 picture
    // fills device (65, 130)-(85, 150).
    dc.stretchBlt(60, 20, 20, -20, picture, 0, 0, 2, 2);
    // Inversion comes last so that the frame crosses what is already drawn. The function restores
    // nothing: mapping, pen and raster operation stay set in dc.
    dc.setRop2(Rop2::Not);
    dc.selectPen(Pen::solid(rgb(0, 0, 0), 2));
    dc.rectangle(-3, 147, 190, -3);
}

// Four different colours make a mirrored or turned copy visible.
Bitmap quad() {
    Bitmap bitmap = Bitmap::create(2, 2).bitmap;
    bitmap.setPixel(0, 0, 0xFFFF0000);
    bitmap.setPixel(1, 0, 0xFF00FF00);
    bitmap.setPixel(0, 1, 0xFF0000FF);
    bitmap.setPixel(1, 1, 0xFF000000);
    return bitmap;
}

TEST(DcTarget, WindowCairoContextShowsTheSamePixelsAsABitmap) {
    constexpr int width = 200;
    constexpr int height = 160;
    Bitmap picture = quad();
    Dc pictureDc(picture);
    Bitmap expected = pixelart::whiteBitmap(width, height);
    {
        Dc dc(expected);
        drawScene(dc, pictureDc);
    }

    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(window);
    // A new image surface is transparent, so it is painted white to start like the bitmap.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        Dc dc(cr, width, height);
        EXPECT_EQ(dc.bitmap(), nullptr);
        drawScene(dc, pictureDc);
        EXPECT_EQ(dc.getPixel(10, 10), invalidColor);
        EXPECT_FALSE(dc.extFloodFill(10, 10, rgb(255, 255, 255), FloodFillType::Surface));
        Bitmap target = pixelart::whiteBitmap(4, 4);
        Dc targetDc(target);
        EXPECT_FALSE(targetDc.bitBlt(0, 0, 4, 4, dc, 0, 0)) << "a window cannot be read back";
    }
    // The context is handed back as it came.
    EXPECT_EQ(cairo_get_antialias(cr), CAIRO_ANTIALIAS_DEFAULT);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    // Cairo asks for a flush before a surface's memory is read directly.
    cairo_surface_flush(window);
    const unsigned char* data = cairo_image_surface_get_data(window);
    const int stride = cairo_image_surface_get_stride(window);
    int differences = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Alpha is masked out. The count goes on for every differing pixel, but messages stop
            // after the first four.
            if ((row[x] & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF) && ++differences < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << row[x] << " instead of "
                              << expected.pixel(x, y);
            }
        }
    }
    EXPECT_EQ(differences, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(window);
}

TEST(DcTarget, WindowClipLimitsTheClipBox) {
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 80);
    cairo_t* cr = cairo_create(window);
    // Cairo takes x, y, width and height, so the clip ends at 10 + 30 = 40 and 20 + 40 = 60.
    cairo_rectangle(cr, 10, 20, 30, 40);
    cairo_clip(cr);
    {
        Dc dc(cr, 100, 80);
        EXPECT_EQ(dc.clipBox(), (Rect{10, 20, 40, 60}));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(window);
}

TEST(DcTarget, PdfPagesAreDrawnAtPrinterResolutionAndSavedWhole) {
    const TempFolder dir;
    Bitmap picture = quad();
    Dc pictureDc(picture);
    // The size is in points of 1/72 inch: 595 * 300 / 72 = 2479.2 and 842 * 300 / 72 = 3508.3, cut
    // to whole pixels.
    PdfDocument document(595.0, 842.0, 300);
    Dc& page = document.page();
    EXPECT_EQ(page.width(), 2479);
    EXPECT_EQ(page.height(), 3508);
    EXPECT_EQ(page.pixelsPerInch(), 300);
    EXPECT_EQ(page.bitmap(), nullptr);
    drawScene(page, pictureDc);
    document.nextPage();
    // The same page reference goes on to draw on the second page.
    page.textOut(100, 100, std::u16string_view(u"Second page"));
    ASSERT_TRUE(document.save(dir / "print.pdf").ok());
    const std::string pdf = dir.read("print.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // Arial and Courier New are replaced by the Liberation fonts, whose names must appear in the
    // file.
    EXPECT_NE(pdf.find("LiberationSans"), std::string::npos);
    EXPECT_NE(pdf.find("LiberationMono"), std::string::npos);

    // A plain file in the place of a folder makes saving fail.
    dir.write("plain", "not a folder");
    const SaveResult failed = document.save(dir / "plain" / "x.pdf");
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error.find("x.pdf"), std::string::npos) << failed.error;
}

} // namespace
