/*
 * Turns a font request into a Pango font sized in device pixels, then lays out, measures and draws
 * single lines in it. select() sets the current font, which every later call uses until the next
 * select(). Measuring and both ways of drawing fetch their layout through keep(), so a line
 * measured and then drawn is shaped once. drawKept() paints from runs of pixels that takeInk()
 * records, and answers nothing when there are none, which sends the caller to draw(). Fonts stay
 * for the engine's life, while layouts are thrown out by age.
 */
#include "platform/drawing/TextEngine.h"

#include "platform/Bitmap.h"
#include "platform/drawing/Surface.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::drawing {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Judges by the lead byte alone: 0xC3 gives 2 and 0xE2 gives 3. A stray continuation byte, 0x80 to
// 0xBF, counts as 1.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string fontFamilyFor(std::string_view face, bool fixedPitch) {
    struct Mapping {
        const char* windowsFace;
        const char* family;
    };
    // Liberation fonts have the metrics of the faces they replace, so text keeps its width. Symbol
    // texts need Greek letters and mathematical signs, which DejaVu Sans holds.
    static constexpr Mapping mappings[] = {
        {"arial", "Liberation Sans"},          {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},        {"tahoma", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},  {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"}, {"terminal", "DejaVu Sans Mono"},
        {"fixedsys", "DejaVu Sans Mono"},      {"symbol", "DejaVu Sans"},
    };
    const std::string lower = lowerCase(face);
    for (const Mapping& mapping : mappings) {
        // The face was lowered first, so names in the table must be in lower case to be found.
        if (lower == mapping.windowsFace) {
            return mapping.family;
        }
    }
    const char* fallback = fixedPitch ? "Liberation Mono" : "Liberation Sans";
    if (face.empty()) {
        return fallback;
    }
    // Other faces are looked up as they are named; the fallback serves when none is installed.
    return std::string(face) + "," + fallback;
}

namespace {

// The caller owns the context. Hinted metrics and rounded positions keep advances at whole pixels,
// and the fixed language and direction keep the user's locale from changing the result. Upright
// and turned text both get their context here, so their settings cannot drift apart.
PangoContext* makeContext() {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, TRUE);
    pango_context_set_language(context, pango_language_from_string("en"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    return context;
}

} // namespace

TextEngine::TextEngine() {
    context_ = makeContext();
    // Leaves current_ pointing at a font from the start, so metrics() and drawing work before the
    // first select() by a caller. It needs context_, which resolve() measures with.
    select(Font{}, 1.0);
}

TextEngine::~TextEngine() {
    for (auto& entry : layouts_) {
        g_object_unref(entry.second.layout);
    }
    for (auto& entry : fonts_) {
        pango_font_description_free(entry.second.description);
    }
    if (turnedContext_) {
        g_object_unref(turnedContext_);
    }
    g_object_unref(context_);
}

// Finds or makes the font for these values. The reference stays good while more fonts are added,
// because a std::map never moves its entries; current_ and the layout keys rely on that.
TextEngine::Resolved& TextEngine::resolve(const std::string& family, std::int32_t weight, bool italic,
                                          std::int32_t emPixels) {
    const Key key{family, weight, italic, emPixels};
    auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    Resolved resolved;
    resolved.description = pango_font_description_new();
    pango_font_description_set_family(resolved.description, family.c_str());
    pango_font_description_set_weight(resolved.description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(resolved.description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units rather than points, so no screen resolution enters into
    // it.
    pango_font_description_set_absolute_size(resolved.description, emPixels * static_cast<double>(PANGO_SCALE));
    PangoFontMetrics* metrics = pango_context_get_metrics(context_, resolved.description, nullptr);
    resolved.metrics.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics));
    resolved.metrics.descent = PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
    // Adds the rounded parts instead of rounding the sum, so the baseline and the cell's bottom
    // agree: 13.6 and 3.6 give 14 + 4 = 18, not 17.
    resolved.metrics.height = resolved.metrics.ascent + resolved.metrics.descent;
    resolved.metrics.averageCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics));
    pango_font_metrics_unref(metrics);
    return fonts_.emplace(key, resolved).first->second;
}

void TextEngine::select(const Font& font, double scale) {
    const std::string family = fontFamilyFor(font.face, font.fixedPitch);
    const std::int32_t weight =
        std::clamp(font.weight == fontweight::dontCare ? fontweight::normal : font.weight, 100, 1000);
    // A positive height asks for the cell (ascent + descent), a negative one for the em, and 0 for
    // the 16-pixel cell of the default screen font.
    const std::int32_t logicalHeight = font.height == 0 ? 16 : font.height;
    // Pango works in 32-bit fixed point; larger text than this is never legible anyway.
    constexpr double largest = 10000.0;
    // The height becomes a double before std::abs(), as the lowest 32-bit integer has no positive
    // counterpart. The lower bound of 1 keeps tiny scales from asking for a font of size 0.
    const double deviceHeight =
        std::clamp(std::round(std::abs(static_cast<double>(logicalHeight)) * scale), 1.0, largest);
    std::int32_t em = static_cast<std::int32_t>(deviceHeight);
    if (logicalHeight > 0) {
        // The largest font whose cell is no taller than asked for.
        constexpr std::int32_t referenceEm = 1000;
        // Measured at a large size, where rounding to whole pixels hardly shows in the ratio. Say
        // the cell is 1150 for an em of 1000: a height of 16 at scale 1.5 asks for 24 pixels, and
        // 24 / 1.15 = 20.87 makes the first guess 21.
        const double cellPerEm =
            resolve(family, weight, font.italic, referenceEm).metrics.height / static_cast<double>(referenceEm);
        em = std::max(1, static_cast<std::int32_t>(std::lround(deviceHeight / cellPerEm)));
        // Rounding can still make the cell of the guess too tall, so the em shrinks until it fits
        // or reaches 1. Each size tried stays in fonts_, so selecting the same font again only
        // looks them up.
        while (em > 1 && resolve(family, weight, font.italic, em).metrics.height > deviceHeight) {
            --em;
        }
    }
    current_ = &resolve(family, weight, font.italic, em);
    // Kept apart from the resolved font, so fonts that differ only in underlining share one entry.
    underline_ = font.underline;
}

std::size_t TextEngine::LayoutKeyHash::operator()(const LayoutKey& key) const {
    std::size_t hash = std::hash<std::string>{}(key.text);
    // Each step depends on the hash so far, so the order of the offsets counts as well as their
    // values.
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2); };
    mix(std::hash<const void*>{}(key.font));
    mix(key.underline ? 1u : 0u);
    for (const std::size_t offset : key.underlined) {
        mix(offset);
    }
    return hash;
}

// Gives the layout of a line in the current font, making it if needed, and marks it as just used.
// The reference holds until a later call that makes room by forgetting layouts.
TextEngine::KeptLayout& TextEngine::keep(const TextLine& line) {
    // A line is measured and then drawn: the second look-up finds what the first found.
    const bool again = lastLayout_ && lastLayout_->first.font == current_ &&
                       lastLayout_->first.underline == underline_ && lastLayout_->first.text == line.text &&
                       lastLayout_->first.underlined == line.underlined;
    if (!again) {
        LayoutKey key{current_, underline_, std::string(line.text), line.underlined};
        auto found = layouts_.find(key);
        if (found == layouts_.end()) {
            if (layouts_.size() >= keptLayouts) {
                forgetOldLayouts();
            }
            KeptLayout kept;
            kept.layout = makeLayout(context_, line);
            found = layouts_.emplace(std::move(key), std::move(kept)).first;
        }
        // The address of a map element survives rehashing; only erasing ends it, and
        // forgetOldLayouts() clears this pointer for that reason.
        lastLayout_ = &*found;
    }
    lastLayout_->second.lastUse = ++uses_;
    return lastLayout_->second;
}

void TextEngine::forgetOldLayouts() {
    std::vector<std::uint64_t> uses;
    uses.reserve(layouts_.size());
    for (const auto& entry : layouts_) {
        uses.push_back(entry.second.lastUse);
    }
    // Finds the median use without a full sort. Uses are all different, since keep() counts up on
    // each call, so with 1024 entries the 513 up to and including the middle one go and 511 stay.
    // The list must not be empty, which the caller's size check ensures.
    const auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    const std::uint64_t oldest = *middle;
    lastLayout_ = nullptr;
    std::erase_if(layouts_, [oldest](const auto& entry) {
        if (entry.second.lastUse > oldest) {
            return false;
        }
        g_object_unref(entry.second.layout);
        return true;
    });
}

// Answers a layout that the caller must unreference. Pango copies the text, font description and
// tabs, so none of them has to outlive this call.
PangoLayout* TextEngine::makeLayout(PangoContext* context, const TextLine& line) const {
    PangoLayout* layout = pango_layout_new(context);
    // One line, whatever characters the text holds, as text out draws it.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, current_->description);
    const std::int32_t tab = 8 * std::max(1, current_->metrics.averageCharWidth);
    // Pango repeats the last interval beyond the given stops, so two are enough for a whole line.
    // With an average width of 7 they stand at 56 and 112 pixels; the minimum of 1 above keeps the
    // interval from being 0.
    PangoTabArray* tabs = pango_tab_array_new_with_positions(2, TRUE, PANGO_TAB_LEFT, tab, PANGO_TAB_LEFT, 2 * tab);
    pango_layout_set_tabs(layout, tabs);
    pango_tab_array_free(tabs);
    pango_layout_set_text(layout, line.text.data(), static_cast<int>(line.text.size()));
    if (!underline_ && line.underlined.empty()) {
        return layout;
    }
    PangoAttrList* attributes = pango_attr_list_new();
    if (underline_) {
        // An attribute with no indices set covers the whole text. The list takes ownership of each
        // one inserted.
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    for (std::size_t offset : line.underlined) {
        // An offset past the end marks no character, and reading its lead byte would run outside
        // the text.
        if (offset >= line.text.size()) {
            continue;
        }
        PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        attribute->start_index = static_cast<guint>(offset);
        // The end is exclusive and counted in bytes: a two-byte character at offset 3 takes 3 up
        // to 5.
        attribute->end_index = static_cast<guint>(offset + utf8Length(static_cast<unsigned char>(line.text[offset])));
        pango_attr_list_insert(attributes, attribute);
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

std::int32_t TextEngine::width(const TextLine& line) {
    // Returns early so that empty lines take no place among the kept layouts.
    if (line.text.empty()) {
        return 0;
    }
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layOut(line), nullptr, &logical);
    return logical.width;
}

Rect TextEngine::draw(cairo_t* cr, double originX, double originY, double angle, double dx, double dy,
                      const TextLine& line, Color color, std::optional<Color> background) {
    PangoLayout* layout = layOut(line);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    // Fallback fonts can make the layout's own baseline differ from the font's ascent. Glyphs are
    // therefore shifted by ascent - baseline, so with 14 and 17 the layout starts 3 pixels above
    // the cell and the text still stands on row 14.
    const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));

    cairo_save(cr);
    cairo_translate(cr, originX, originY);
    const bool turned = angle != 0.0;
    if (turned) {
        // Cairo turns clockwise for positive angles when y grows downward, hence the sign.
        cairo_rotate(cr, -angle);
    }
    // The cell, and the ink that may stand out of it (slanted and underlined glyphs).
    Rect reach = deviceReach(cr, dx, dy, dx + logical.width, dy + current_->metrics.height);
    // Must run while the matrix is still turned, since deviceReach() maps through it. It takes the
    // layout really shown, because hinting for a turned matrix can give other ink than the upright
    // layout has.
    const auto addInk = [&](PangoLayout* shown) {
        PangoRectangle ink{};
        pango_layout_get_pixel_extents(shown, &ink, nullptr);
        const double left = dx + ink.x;
        const double top = dy + current_->metrics.ascent - baseline + ink.y;
        reach = unite(reach, deviceReach(cr, left, top, left + ink.width, top + ink.height));
    };
    if (background) {
        cairo_set_source_rgb(cr, redOf(*background) / 255.0, greenOf(*background) / 255.0, blueOf(*background) / 255.0);
        cairo_rectangle(cr, dx, dy, logical.width, current_->metrics.height);
        cairo_fill(cr);
    }
    if (!line.text.empty()) {
        cairo_set_source_rgb(cr, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
        cairo_move_to(cr, dx, dy + current_->metrics.ascent - baseline);
        if (turned) {
            // Glyphs of turned text are made for the turned matrix, not turned bitmaps of upright
            // ones. They are laid out in a context of their own, so that the matrix never changes
            // the context of the upright lines that are kept.
            if (!turnedContext_) {
                turnedContext_ = makeContext();
            }
            // Comes after the rotation and before the layout is made, so that the glyphs are
            // chosen for the turned matrix.
            pango_cairo_update_context(cr, turnedContext_);
            PangoLayout* turnedLayout = makeLayout(turnedContext_, line);
            addInk(turnedLayout);
            pango_cairo_show_layout(cr, turnedLayout);
            g_object_unref(turnedLayout);
        } else {
            addInk(layout);
            pango_cairo_show_layout(cr, layout);
        }
    }
    cairo_restore(cr);
    return reach;
}

void TextEngine::takeInk(KeptLayout& kept) const {
    // Set first, so that the early return below leaves the line marked as one that draw() must
    // handle.
    kept.ink = Ink::CannotKeep;
    kept.runs.clear();
    kept.inkContextSerial = pango_context_get_serial(context_);
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(kept.layout, &ink, &logical);
    kept.cellWidth = logical.width;
    // The glyphs stand on the baseline at the cell's ascent, as draw() puts them. The mask reaches
    // beyond the ink and the cell on every side, so that ink on its border shows that Pango's
    // extents fell short.
    const int glyphsTop = current_->metrics.ascent - PANGO_PIXELS(pango_layout_get_baseline(kept.layout));
    constexpr int margin = 2;
    // Zero takes part so that the cell's corner is always inside the mask. With ink from -1 to 29
    // and a cell 28 wide, left is -3 and right is 31.
    const int left = std::min(ink.x, 0) - margin;
    const int top = std::min(glyphsTop + ink.y, 0) - margin;
    const int right = std::max({ink.x + ink.width, logical.width, 0}) + margin;
    const int bottom = std::max(glyphsTop + ink.y + ink.height, current_->metrics.height) + margin;
    // Pixels of very large text are not worth keeping.
    constexpr int largestSide = 2048;
    if (right - left > largestSide || bottom - top > largestSide) {
        return;
    }
    // The mask holds coverage only, one byte a pixel, so the same runs serve for any text colour.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, -left, glyphsTop - top);
    pango_cairo_show_layout(cr, kept.layout);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const int width = right - left;
    const int height = bottom - top;
    // A mask that could not be made has no data; the loops below then never start.
    bool keepable = cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS;
    for (int y = 0; y < height && keepable; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width && keepable;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            // Gathers fully covered pixels into one run. With left at -3, mask columns 2, 3 and 4
            // become the run from -1 up to 2 in the cell's own columns.
            while (x < width && row[x] == 255) {
                ++x;
            }
            // Partly covered pixels would need blending, and ink on the border may go on beyond.
            const bool partial = x < width && row[x] != 0;
            const bool onBorder = start == 0 || x == width || y == 0 || y == height - 1;
            // Clearing this flag is also what ends the loop at a partly covered pixel, because x
            // does not move past one.
            keepable = !partial && !onBorder;
            kept.runs.push_back(InkRun{y + top, start + left, x + left});
        }
    }
    cairo_surface_destroy(mask);
    if (keepable) {
        kept.ink = Ink::Kept;
    } else {
        kept.runs.clear();
    }
}

std::optional<Rect> TextEngine::drawKept(Bitmap& bitmap, const Rect& clip, std::int32_t x, std::int32_t y,
                                         const TextLine& line, Color color, std::optional<Color> background) {
    KeptLayout& kept = keep(line);
    // Runs taken under an older state of the context may no longer match the glyphs. The count of
    // draws is left alone, so they are taken again at once, and a line that could not be kept gets
    // another try.
    if (kept.ink != Ink::NotYet && kept.inkContextSerial != pango_context_get_serial(context_)) {
        kept.ink = Ink::NotYet;
    }
    if (kept.ink == Ink::NotYet) {
        // A line drawn once may never be drawn again (a value that changes); its pixels are kept
        // from its second time on.
        if (++kept.draws < 2) {
            return std::nullopt;
        }
        takeInk(kept);
    }
    if (kept.ink != Ink::Kept) {
        return std::nullopt;
    }
    Rect reach;
    // Works in 64 bits, so a cell placed near the limits of 32 bits cannot overflow before it is
    // clipped. A run from 5 up to 14 in a clip from 10 to 20 sets pixels 10 to 13. The clip must
    // lie within the bitmap, as nothing else bounds the writes.
    const auto fill = [&](std::int64_t row, std::int64_t from, std::int64_t to, Color fillColor) {
        if (row < clip.top || row >= clip.bottom) {
            return;
        }
        from = std::max<std::int64_t>(from, clip.left);
        to = std::min<std::int64_t>(to, clip.right);
        if (from < to) {
            std::uint32_t* pixels = bitmap.row(static_cast<std::int32_t>(row));
            std::fill(pixels + from, pixels + to, pixelOf(fillColor));
            reach = unite(reach, Rect{static_cast<std::int32_t>(from), static_cast<std::int32_t>(row),
                                      static_cast<std::int32_t>(to), static_cast<std::int32_t>(row) + 1});
        }
    };
    // The background goes first, as in draw(), so that it cannot cover the glyphs.
    if (background) {
        for (std::int64_t row = y; row < std::int64_t{y} + current_->metrics.height; ++row) {
            fill(row, x, std::int64_t{x} + kept.cellWidth, *background);
        }
    }
    for (const InkRun& run : kept.runs) {
        fill(std::int64_t{y} + run.y, std::int64_t{x} + run.x0, std::int64_t{x} + run.x1, color);
    }
    // When the clip hides the whole line this is an untouched Rect rather than nothing, so the
    // caller does not go on to draw().
    return reach;
}

} // namespace platform::drawing
