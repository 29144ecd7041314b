#pragma once

// A device context with the drawing model of classic Windows screen drawing, which the surface,
// chart, display and diagram code is written against: logical coordinates mapped to device pixels
// through window and viewport origins and extents (and an optional world transform), a selected
// pen, brush and font, and primitives with the pixel rules that code expects (lines leave out
// their last pixel, boxes leave out their right and bottom edge, arcs run counter-clockwise as
// seen on the screen).
//
// The same context draws into a bitmap (headless drawing, back buffers of windows, pictures for
// the documentation), onto the Cairo context of a window being painted, or onto a PDF page.
// Antialiasing is off everywhere, so a drawing gives the same pixels every time.

#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

class Bitmap;

namespace drawing {
class Surface;
class TextEngine;
struct PointF;
} // namespace drawing

class Dc {
public:
    // Draws into `target`, which must outlive the context and keep its size meanwhile.
    explicit Dc(Bitmap& target);
    // Draws onto a borrowed Cairo context whose current matrix maps one unit to one device pixel
    // of a width x height device; its state is put back when the context goes.
    Dc(cairo_t* cr, std::int32_t width, std::int32_t height, std::int32_t pixelsPerInch = 96);
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    // The device.
    std::int32_t width() const;
    std::int32_t height() const;
    std::int32_t pixelsPerInch() const { return pixelsPerInch_; }
    // The bitmap drawn into; null on a window or page, whose pixels cannot be read back.
    Bitmap* bitmap();
    // Lets outside drawing code (the simulation library's) draw with Cairo into the device, in
    // device pixels, clipped to the device; the context's state is put back after.
    void drawWithCairo(const std::function<void(cairo_t*)>& draw);
    // One box, in device pixels, that holds every pixel the drawing changed since the last call
    // (empty when nothing was drawn); the call starts the next box. A window that shows the device
    // needs to copy only that box to the screen. The box may hold a few pixels more than changed,
    // never fewer.
    Rect takeChanged();

    // Mapping. Setters answer the previous value. Extents are ignored in MapMode::Text and refused
    // when zero; in MapMode::Isotropic the viewport extent shrinks on one axis so that both axes
    // keep the same scale.
    MapMode setMapMode(MapMode mode);
    MapMode mapMode() const { return state_.mapMode; }
    Point setWindowOrg(std::int32_t x, std::int32_t y);
    Point windowOrg() const { return state_.windowOrg; }
    Size setWindowExt(std::int32_t cx, std::int32_t cy);
    Size windowExt() const { return state_.windowExt; }
    Point setViewportOrg(std::int32_t x, std::int32_t y);
    Point viewportOrg() const { return state_.viewportOrg; }
    Size setViewportExt(std::int32_t cx, std::int32_t cy);
    Size viewportExt() const { return state_.viewportExt; }
    // The world transform applies, before the mapping, only in GraphicsMode::Advanced; setting it
    // is refused in the compatible mode. Leaving the advanced mode needs an identity transform.
    GraphicsMode setGraphicsMode(GraphicsMode mode);
    GraphicsMode graphicsMode() const { return state_.graphicsMode; }
    bool setWorldTransform(const XForm& transform);
    XForm worldTransform() const { return state_.world; }
    Point lpToDp(Point logical) const;
    Point dpToLp(Point device) const;
    // The drawable part of the device in logical units: (left, top) and (right, bottom) are the
    // device corners mapped back, so top is the larger y in a mapping whose y axis points up.
    Rect clipBox() const;
    // Keeps mapping, transform, drawing objects, colours, modes and current position; answers the
    // level of the kept state (1 for the first). Restore takes a level, or -n for n levels back.
    int saveDc();
    bool restoreDc(int level);

    // Drawing objects and attributes. Selecting answers the object selected before.
    Pen selectPen(const Pen& pen);
    const Pen& pen() const { return state_.pen; }
    Brush selectBrush(const Brush& brush);
    const Brush& brush() const { return state_.brush; }
    Font selectFont(const Font& font);
    const Font& font() const { return state_.font; }
    Color setTextColor(Color color);
    Color textColor() const { return state_.textColor; }
    Color setBkColor(Color color);
    Color bkColor() const { return state_.bkColor; }
    BkMode setBkMode(BkMode mode);
    BkMode bkMode() const { return state_.bkMode; }
    Rop2 setRop2(Rop2 rop);
    Rop2 rop2() const { return state_.rop; }
    std::uint32_t setTextAlign(std::uint32_t align);
    std::uint32_t textAlign() const { return state_.textAlign; }

    // Lines in the pen and shapes outlined in the pen and filled with the brush. Boxes are given by
    // two corners; their right and bottom edges in device space stay out.
    Point moveTo(std::int32_t x, std::int32_t y);
    Point currentPosition() const { return state_.position; }
    void lineTo(std::int32_t x, std::int32_t y);
    void polyline(std::span<const Point> points);
    void polygon(std::span<const Point> points);
    void rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void rectangle(const Rect& rect) { rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    void roundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   std::int32_t cornerWidth, std::int32_t cornerHeight);
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // From the ray through the start point counter-clockwise, as seen on the screen, to the ray
    // through the end point; equal rays give the whole ellipse.
    void arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
             std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd);
    void pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
             std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd);
    // Fills without outline and regardless of the raster operation.
    void fillRect(const Rect& rect, const Brush& brush);
    // Answers the colour set, or invalidColor outside the drawable part.
    Color setPixel(std::int32_t x, std::int32_t y, Color color);
    // invalidColor outside the drawable part and on surfaces that cannot be read.
    Color getPixel(std::int32_t x, std::int32_t y) const;
    // Fills with the brush, from (x, y): the connected area of `color` (Surface), or up to pixels
    // of `color` (Border). False when nothing could be filled.
    bool extFloodFill(std::int32_t x, std::int32_t y, Color color, FloodFillType type);

    // Text in the selected font and the text colour, with the background mode and colour. Narrow
    // texts are Windows-1252, wide texts UTF-16. Text out places the text by the text alignment at
    // (x, y) and turns it by the font's escapement; glyphs stay upright whichever way the mapping
    // points the y axis.
    void textOut(std::int32_t x, std::int32_t y, std::string_view text);
    void textOut(std::int32_t x, std::int32_t y, std::u16string_view text);
    // Width and cell height of the text as one line, in logical units.
    Size textExtent(std::string_view text);
    Size textExtent(std::u16string_view text);
    // Lays the text out in the rectangle by the drawtext:: format flags and answers the height
    // drawn in logical units (from the rectangle's top to the text's bottom when it is centred
    // vertically or aligned to the bottom). With drawtext::calcRect nothing is drawn and the
    // rectangle's right and bottom are set to what the text needs.
    std::int32_t drawText(std::string_view text, Rect& rect, std::uint32_t format);
    std::int32_t drawText(std::u16string_view text, Rect& rect, std::uint32_t format);

    // Copies pixels from the source context's bitmap, the source rectangle given in the source's
    // logical units. Where the destination and source extents have opposite signs in device space
    // the picture is mirrored on that axis, so that a negative height flips it; a negative extent
    // covers the pixels from the corner backwards, the corner included. Stretching picks the
    // nearest pixel. False when the source cannot be read or nothing is visible.
    bool bitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                std::int32_t sy);
    bool stretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                    std::int32_t sy, std::int32_t sw, std::int32_t sh);
    // As stretchBlt, but source pixels of the transparent colour are left out.
    bool transparentBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                        std::int32_t sy, std::int32_t sw, std::int32_t sh, Color transparent);
    // As stretchBlt, blending the source over the destination by its per-pixel alpha and the
    // constant alpha (255 = opaque). The source colours must be premultiplied by their alpha.
    bool alphaBlend(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                    std::int32_t sy, std::int32_t sw, std::int32_t sh, std::uint8_t constantAlpha);

private:
    struct State {
        MapMode mapMode = MapMode::Text;
        Point windowOrg;
        Size windowExt{1, 1};
        Point viewportOrg;
        Size viewportExt{1, 1};
        GraphicsMode graphicsMode = GraphicsMode::Compatible;
        XForm world;
        Pen pen = Pen::solid(rgb(0, 0, 0), 0);
        Brush brush = Brush::solid(rgb(255, 255, 255));
        Font font;
        Color textColor = rgb(0, 0, 0);
        Color bkColor = rgb(255, 255, 255);
        BkMode bkMode = BkMode::Opaque;
        Rop2 rop = Rop2::CopyPen;
        std::uint32_t textAlign = textalign::left | textalign::top;
        Point position;
    };

    // Logical to device: x' = a x + c y + e, y' = b x + d y + f.
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
        bool axisAligned() const { return b == 0.0 && c == 0.0; }
    };

    enum class BlitMode { Copy, ColorKey, Alpha };

    Transform transform() const;
    drawing::PointF toDevice(double x, double y) const;
    Point toDevicePixel(std::int32_t x, std::int32_t y) const;
    Rect deviceBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const;
    double deviceScale() const;
    std::int32_t devicePenWidth() const;
    void fixIsotropic();
    Rect clip() const;
    // Adds device pixels to what takeChanged() answers.
    void touch(const Rect& box);

    void plot(std::int32_t x, std::int32_t y, Color color, bool invert);
    void span(std::int32_t y, std::int32_t x0, std::int32_t x1, Color color, bool invert);
    void thinLines(const std::vector<Point>& points, bool closed);
    void wideLines(const std::vector<drawing::PointF>& points, bool closed, bool deviceCentres);
    // Fills the area inside the outline with the brush, even-odd.
    void fillArea(const std::vector<drawing::PointF>& outline);
    void drawPolygonShape(const std::vector<drawing::PointF>& outline, bool closed, bool filled);
    void drawBoxShape(Rect box, std::int64_t cornerWidth, std::int64_t cornerHeight, bool ellipse);
    void drawArcShape(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
                      std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd, bool pie);
    std::vector<drawing::PointF> ellipsePoints(std::int32_t left, std::int32_t top, std::int32_t right,
                                               std::int32_t bottom, std::int32_t xStart, std::int32_t yStart,
                                               std::int32_t xEnd, std::int32_t yEnd, bool whole) const;

    drawing::TextEngine& text();
    double textAngle() const;
    void textOutUtf8(std::int32_t x, std::int32_t y, const std::string& utf8);
    Size textExtentUtf8(const std::string& utf8);
    std::int32_t drawTextUtf8(const std::string& utf8, Rect& rect, std::uint32_t format);

    bool blit(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
              std::int32_t sy, std::int32_t sw, std::int32_t sh, BlitMode mode, Color key, std::uint8_t alpha);

    std::unique_ptr<drawing::Surface> surface_;
    std::unique_ptr<drawing::TextEngine> text_;
    std::optional<Font> engineFont_;
    double engineScale_ = 0.0;
    std::int32_t pixelsPerInch_ = 96;
    State state_;
    std::vector<State> saved_;
    Rect changed_;
};

} // namespace platform
