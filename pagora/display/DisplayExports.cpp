// The display library's exported display functions. None throws: without a bound run, and for a
// display number that no display has, each does nothing and answers 0.

#include "interfaces/PagoraDisplay.h"

#include "fundel/Fundel.h"
#include "pagora/ModelSettings.h"
#include "pagora/Pagora.h"
#include "pagora/display/CtrBitmapStore.h"
#include "pagora/display/DocBitmap.h"
#include "pagora/display/EmuDisplay.h"
#include "pagora/display/LibraryCall.h"
#include "pagora/display/PagoraLibrary.h"
#include "pagora/display/PictureFile.h"

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

// What the host holds between start and stop. The members are made in this order and destroyed in
// reverse, so the FundelRun exists during the whole life of the display run; swapping them would
// end it first.
struct PagoraStartedLibrary {
    FundelRun fundel;
    PagoraRun run;
};

namespace {

// Runs f on the display with this number inside guarded(), which passes in the bound library. When
// no display has the number, f is not called and the answer is R's zero value, such as false or 0;
// the void case has no value to return. R is named by each caller, so what f returns is converted
// to the type the export declares.
template <typename R, typename F> R onDisplay(int16_t number, F&& f) {
    return guarded<R>([&](PagoraLibrary& library) -> R {
        if (EmuDisplay* display = library.find(number)) {
            return f(*display);
        }
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    });
}

// The same for exports whose callers give no display number: f gets the library's first display.
// Without any display it is not called, and the answer is again R's zero value.
template <typename R, typename F> R onFirstDisplay(F&& f) {
    return guarded<R>([&](PagoraLibrary& library) -> R {
        if (EmuDisplay* display = library.first()) {
            return f(*display);
        }
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    });
}

// A string view may not be built from a null pointer, since it would look for the terminator
// there; null becomes an empty text instead. Any other text must end in a zero character.
std::u16string_view textOf(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

// The caller owns the result and gives it back to pagoraStopLibrary(). An exception must not reach
// a C caller, so a failed start answers null; whatever was already constructed has been destroyed
// by then.
PagoraStartedLibrary* pagoraStartLibrary(void) {
    try {
        return new PagoraStartedLibrary;
    } catch (...) {
        return nullptr;
    }
}

// Null is accepted, as delete ignores it, so the result of a failed start can be passed here too.
// After this the run's settings and library are gone, and pointers obtained from them must not be
// used.
void pagoraStopLibrary(PagoraStartedLibrary* library) {
    try {
        delete library;
    } catch (...) {
    }
}

void setCustomFont(int32_t index, const char* name) {
    // Only six faces exist; another index would write past them.
    if (index < 0 || index > 5) {
        return;
    }
    // A null name stores an empty face.
    guarded<void>([&](PagoraLibrary& library) {
        std::u16string face;
        for (const char* c = name ? name : ""; *c; ++c) {
            // Widened through unsigned char, so that byte 0xE4 becomes 0x00E4. Where char is
            // signed, a direct conversion would give 0xFFE4.
            face.push_back(static_cast<unsigned char>(*c));
        }
        library.customFaces[static_cast<std::size_t>(index)] = face;
    });
}

void html_setVisLang(int16_t language) {
    guarded<void>([&](PagoraLibrary& library) { library.files.visLang = language; });
}

int32_t html_getColor(int16_t index) {
    // Tested before the conversion to size_t below, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= 255) {
        return 0;
    }
    return guarded<int32_t>([&](PagoraLibrary& library) {
        return static_cast<int32_t>(library.palettes().colours[static_cast<std::size_t>(index)]);
    });
}

void make_display(void*, int16_t number, int16_t width, int16_t height, int16_t zoom, int16_t frameFlag,
                  int16_t cellFlag, const char* frameName, int32_t background, int32_t foreground, int16_t orientation,
                  int16_t depth, bool synchronous) {
    guarded<void>([&](PagoraLibrary& library) {
        // The fonts are loaded before the search for the number, so they are there when the
        // display is constructed, and a repeated call asks for them again as well.
        library.loadFonts();
        // A display that already has this number stays as it is; the size, zoom, colours and other
        // values of the repeated call are dropped.
        if (library.find(number)) {
            return;
        }
        EmuDisplayRequest request;
        request.number = number;
        request.width = width;
        request.height = height;
        request.zoom = zoom;
        request.frameFlag = frameFlag;
        request.cellFlag = cellFlag;
        request.frameName = frameName ? frameName : "";
        request.background = background;
        request.foreground = foreground;
        request.orientation = orientation;
        request.depth = depth;
        request.synchronous = synchronous;
        // The library takes over ownership. From here on the display is reached by its number or
        // as the first one.
        library.add(std::make_unique<EmuDisplay>(library, request));
    });
}

void update_display(void* dc, int16_t number, int16_t x, int16_t y, bool force) {
    // The pointer is turned into a reference below, so null has to be caught here. The cast checks
    // nothing: dc must really point to a platform::Dc.
    if (!dc) {
        return;
    }
    onDisplay<void>(number, [&](EmuDisplay& d) { d.update(*static_cast<platform::Dc*>(dc), x, y, force); });
}

bool pagoraDisplayChanged(int16_t number) {
    return onDisplay<bool>(number, [](EmuDisplay& d) { return d.changed(); });
}

bool pagoraDisplayPictureSize(int16_t number, int32_t& width, int32_t& height) {
    // A 128 x 64 frame at zoom 2 gives 256 x 128. Both results are written even when one is not
    // positive and the answer is false; for an unknown display they keep the caller's values.
    return onDisplay<bool>(number, [&](EmuDisplay& d) {
        width = d.frameWidth() * d.zoom();
        height = d.frameHeight() * d.zoom();
        return width > 0 && height > 0;
    });
}

void dll_dis_layer(int16_t number, int16_t layer) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setLayer(layer); });
}

// This and the next calls up to dll_get_disp_orient() carry no display number and go to the first
// display; further displays are not touched by them.
void dll_dis_oversize(int16_t limit, int16_t rows) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.setOversize(limit, rows); });
}

void dll_dis_lockOversize(int16_t lock) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.lockOversize(lock); });
}

void dll_doku_oversize(int16_t on) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.documentationOversize(on); });
}

void dll_dis_switchPlayback(bool on) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.switchPlayback(on); });
}

unsigned char dll_pauseSimulation(void) {
    // The playback value itself is not passed on: any value but 0 is reported as 7.
    return onFirstDisplay<unsigned char>(
        [](EmuDisplay& d) { return static_cast<unsigned char>(d.playback() != 0 ? 7 : 0); });
}

int16_t dll_get_disp_orient(void) {
    return onFirstDisplay<int16_t>([](EmuDisplay& d) { return d.orientation(); });
}

void dll_dis_clr(int16_t number) {
    // Not done through onDisplay(), because a missing number has two meanings here. If other
    // displays exist, nothing happens; if there is none at all, the documentation writer is told,
    // provided that one is set.
    guarded<void>([&](PagoraLibrary& library) {
        if (EmuDisplay* display = library.find(number)) {
            display->clearAll();
        } else if (!library.first() && library.html.writer) {
            // Without any display the simulated program's clear starts the next screen of the
            // documentation: its explanation begins anew.
            library.html.writer->clearScreen();
        }
    });
}

void dll_dis_clr_rect(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.clearRect(x, y, w, h, colour); });
}

void dll_dis_str(int16_t number, int16_t x, int16_t y, const char16_t* text, int16_t, unsigned char fg,
                 unsigned char bg, int32_t font) {
    // Null draws nothing. An empty text is still handed to the display.
    if (!text) {
        return;
    }
    // The code is mapped before drawing, so a caller may name the 8 x 12 font as 0x080C or as 2.
    // The unnamed parameter after the text is not used; the length comes from the terminator.
    onDisplay<void>(number, [&](EmuDisplay& d) { d.drawText(textOf(text), x, y, fg, bg, mapFontCode(font)); });
}

void dll_dis_strB(int16_t number, int16_t x, int16_t y, const char16_t* text, int16_t, unsigned char fg,
                  unsigned char bg) {
    if (!text) {
        return;
    }
    // Draws with font code 1, the 6x8 font, which needs no mapping.
    onDisplay<void>(number, [&](EmuDisplay& d) { d.drawText(textOf(text), x, y, fg, bg, 1); });
}

void dll_dis_connection_txt(int16_t column, int16_t row, const char* text, int16_t width, int16_t lines,
                            int16_t lineHeight) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.textBlock(column, row, text, width, lines, lineHeight); });
}

uint32_t dll_dis_getStrDimension(int16_t number, const char16_t* text, int32_t font) {
    // Unlike dll_dis_str(), this hands the font code on without mapFontCode() and measures a null
    // text as an empty one.
    return onDisplay<uint32_t>(number, [&](EmuDisplay& d) { return d.textDimension(textOf(text), font); });
}

void dll_dis_fill(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, int16_t style, int16_t colour,
                  int16_t frameWidth) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.fill(x, y, w, h, style, colour, frameWidth); });
}

void dll_dis_line(int16_t number, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, int16_t style) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.line(x1, y1, x2, y2, colour, style); });
}

void dll_dis_circ(int16_t number, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t style) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.circle(x, y, rx, ry, colour, style); });
}

void dll_dis_arc(int16_t number, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour, int16_t width) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.arc(x, y, rx, ry, colour, width); });
}

void dll_dis_set_pixel(int16_t number, int16_t x, int16_t y, int16_t colour) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setPixel(x, y, colour); });
}

// Takes neither a number nor a colour, in contrast to dll_dis_set_pixel(): it goes to the first
// display and leaves the colour to it.
void dll_set_pixel(int16_t x, int16_t y) {
    onFirstDisplay<void>([&](EmuDisplay& d) { d.setForegroundPixel(x, y); });
}

void dll_dis_fgcolor(int16_t number, int32_t colour) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setForeground(colour); });
}

void dll_dis_backcolor(int16_t number, int32_t colour) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setBackground(colour); });
}

void dll_dis_replaceColors(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, const int32_t* from,
                           const int32_t* to, int16_t count) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.replaceColours(x, y, w, h, from, to, count); });
}

void dll_checkWriteOutOfDisplay(int16_t number) {
    onDisplay<void>(number, [](EmuDisplay& d) { d.checkOutOfDisplay(); });
}

void dll_resetWriteOutOfDisplay(int16_t number) {
    onDisplay<void>(number, [](EmuDisplay& d) { d.resetOutOfDisplay(); });
}

void dll_cursor_set(int16_t number, int16_t x, int16_t y, int16_t font) {
    // The cursor colour is fixed to 253 here, while dll_cursor_move() gets it from its caller.
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setCursor(x, y, 253, font); });
}

void dll_cursor_move(int16_t number, int16_t x, int16_t y, int16_t colour, int16_t eraseColour, int16_t font) {
    onDisplay<void>(number, [&](EmuDisplay& d) {
        // The erase call names no position, so it has to come before setCursor() gives the display
        // the new one; in the other order the old cursor would stay on the screen.
        d.eraseCursor(eraseColour);
        d.setCursor(x, y, colour, font);
    });
}

void dll_cursor_clr(int16_t number) {
    // Erases with the fixed colour 254; dll_cursor_move() lets its caller choose the erase colour.
    onDisplay<void>(number, [](EmuDisplay& d) { d.eraseCursor(254); });
}

void dll_cursor_mode(int16_t number, int16_t mode) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.setCursorMode(mode); });
}

void put_key_in_queue(int16_t number, int16_t key) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.putKey(key); });
}

void release_key(int16_t number) {
    onDisplay<void>(number, [](EmuDisplay& d) { d.releaseKey(); });
}

int16_t get_actualKey(int16_t number) {
    return onDisplay<int16_t>(number, [](EmuDisplay& d) { return d.heldKey(); });
}

int16_t get_key_from_queue(int16_t number) {
    return onDisplay<int16_t>(number, [](EmuDisplay& d) { return d.takeKey(); });
}

int16_t test_key_in_queue(int16_t number) {
    return onDisplay<int16_t>(number, [](EmuDisplay& d) { return d.peekKey(); });
}

// The answer is 0 whether or not the display exists, so a caller cannot tell from it that anything
// was cleared.
int16_t del_key_queue(int16_t number) {
    onDisplay<void>(number, [](EmuDisplay& d) { d.clearKeys(); });
    return 0;
}

// The display number comes last here, while the other touch functions take it first. All four
// values are 16-bit integers, so the compiler does not notice a mixed-up order.
void put_mouseclick_in_queue(int16_t x, int16_t y, int16_t kind, int16_t number) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.putTouch(x, y, kind); });
}

// For an unknown display the answer is 0 and x and y are not written, so a caller should look at
// the answer before using them. The same holds for the queue functions below.
int16_t get_actualTouch(int16_t number, int16_t* x, int16_t* y) {
    return onDisplay<int16_t>(number, [&](EmuDisplay& d) { return d.heldTouch(x, y); });
}

int16_t scan_touch(int16_t number, int16_t* x, int16_t* y) {
    return get_actualTouch(number, x, y);
}

int16_t test_touch_in_queue(int16_t number, int16_t* x, int16_t* y) {
    // Testing and getting share takeTouch() and differ just in its last argument, false here and
    // true in get_touch_from_queue().
    return onDisplay<int16_t>(number, [&](EmuDisplay& d) { return d.takeTouch(x, y, false); });
}

int16_t get_touch_from_queue(int16_t number, int16_t* x, int16_t* y) {
    return onDisplay<int16_t>(number, [&](EmuDisplay& d) { return d.takeTouch(x, y, true); });
}

void del_touch_queue(int16_t number) {
    onDisplay<void>(number, [](EmuDisplay& d) { d.clearTouches(); });
}

// --- Controller pictures and saved areas ---------------------------------------------------------

namespace {

// The picture at `offset` of the run's store; none without a store or for an offset outside it.
std::optional<CtrPicture> pictureAt(PagoraLibrary& library, int32_t offset) {
    const CtrBitmapStore* store = library.controllerPictures();
    // The picture found refers to the store's own bytes, so it must be used up before the store is
    // replaced or freed; the functions below use it within the library call that fetched it.
    return store ? store->picture(offset) : std::nullopt;
}

} // namespace

void copy_ctrbmp(const unsigned char* data, int32_t size) {
    guarded<void>([&](PagoraLibrary& library) {
        // A null pointer or a size of 0 or less counts as an empty block. Without the test a
        // negative size would become an enormous count in the conversion.
        const std::size_t count = data && size > 0 ? static_cast<std::size_t>(size) : 0;
        library.keepControllerPictures(std::span<const uint8_t>(data, count));
    });
}

void dll_dis_getBmpSize(int32_t picture, int16_t* width, int16_t* height) {
    guarded<void>([&](PagoraLibrary& library) {
        // Without a display or a store the caller's variables stay untouched. With both, an offset
        // that names no picture writes 0 for width and height instead.
        if (!library.first() || !library.controllerPictures()) {
            return;
        }
        const std::optional<CtrPicture> found = pictureAt(library, picture);
        // Either pointer may be null if the caller wants just one value. The head's sizes are
        // unsigned, so a width of 40000 arrives as -25536.
        if (width) {
            *width = found ? static_cast<int16_t>(found->width) : int16_t{0};
        }
        if (height) {
            *height = found ? static_cast<int16_t>(found->height) : int16_t{0};
        }
    });
}

void dll_dis_bmp(int16_t number, int16_t x, int16_t y, int32_t picture) {
    guarded<void>([&](PagoraLibrary& library) {
        EmuDisplay* display = library.find(number);
        // The store is searched only when the display exists. A found picture thus implies a
        // display, and the drawing call needs no null test of its own.
        const std::optional<CtrPicture> found = display ? pictureAt(library, picture) : std::nullopt;
        if (found) {
            // The transparent colour is taken from the settings at each draw, not kept with the
            // picture; it is -1, meaning none, until setCtrTransparentColor() changes it.
            display->drawPicture(x, y, *found, library.settings.ctrTransparentColor);
        }
    });
}

void dll_dis_bmp_rot(int16_t number, int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t picture, int32_t angle) {
    guarded<void>([&](PagoraLibrary& library) {
        EmuDisplay* display = library.find(number);
        // The same lookup as in dll_dis_bmp(), so an unknown display or a bad offset draws
        // nothing. The angle and the cx and cy values go to the display unchanged.
        const std::optional<CtrPicture> found = display ? pictureAt(library, picture) : std::nullopt;
        if (found) {
            display->drawPictureRotated(x, y, cx, cy, *found, angle, library.settings.ctrTransparentColor);
        }
    });
}

void dll_dis_area_init(int16_t number, unsigned char count) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.initAreas(count); });
}

void dll_dis_save_area(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, unsigned char slot) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.saveArea(x, y, w, h, slot); });
}

void dll_dis_restore_area(int16_t number, unsigned char slot) {
    onDisplay<void>(number, [&](EmuDisplay& d) { d.restoreArea(slot); });
}

// --- Pictures for the documentation --------------------------------------------------------------

bool pagoraSaveDisplayPicture(int16_t number, const char* name) {
    return guarded<bool>([&](PagoraLibrary& library) {
        EmuDisplay* display = library.find(number);
        // Looked up here and not through onDisplay(), which would answer false without leaving a
        // line in the log.
        if (!display) {
            // The ending is added without a dot, so the name has to bring its own: "screen1." is
            // logged as "screen1.png".
            FDaddToLogFile("No display " + std::to_string(number) + " for the picture " +
                           std::string(name ? name : "") + "png\r\n");
            return false;
        }
        const platform::Bitmap picture = display->documentationPicture();
        return writePictureFile(library, picture, picture.width(), picture.height(), name ? name : "");
    });
}

namespace {

// The member pointer chooses which of the library's two documentation bitmaps is meant, so this
// helper and the two below serve both. Later calls do not resize a bitmap: one made at 800 x 600
// keeps that size when 1000 x 700 is asked for.
void makeDocBitmap(std::unique_ptr<DocBitmap> PagoraLibrary::*which, int16_t width, int16_t height) {
    guarded<void>([&](PagoraLibrary& library) {
        std::unique_ptr<DocBitmap>& bitmap = library.*which;
        if (!bitmap) {
            bitmap = std::make_unique<DocBitmap>(width, height);
        }
    });
}

platform::Dc* docBitmapDc(std::unique_ptr<DocBitmap> PagoraLibrary::*which) {
    return guarded<platform::Dc*>([&](PagoraLibrary& library) -> platform::Dc* {
        const std::unique_ptr<DocBitmap>& bitmap = library.*which;
        return bitmap ? bitmap->dc() : nullptr;
    });
}

bool saveDocBitmap(std::unique_ptr<DocBitmap> PagoraLibrary::*which, const char* name, int16_t width, int16_t height) {
    return guarded<bool>([&](PagoraLibrary& library) {
        const std::unique_ptr<DocBitmap>& bitmap = library.*which;
        // A bitmap that was never made answers false before save() is reached. A null name is
        // passed on as an empty one.
        return bitmap && bitmap->save(library, name ? name : "", width, height);
    });
}

} // namespace

void make_smdoku(void*, int16_t width, int16_t height) {
    makeDocBitmap(&PagoraLibrary::smDoku, width, height);
}

platform::Dc* get_smdoku() {
    return docBitmapDc(&PagoraLibrary::smDoku);
}

bool save_smdoku(const char* name, int16_t width, int16_t height) {
    return saveDocBitmap(&PagoraLibrary::smDoku, name, width, height);
}

void make_signaldoku(void*, int16_t width, int16_t height) {
    makeDocBitmap(&PagoraLibrary::signalDoku, width, height);
    // The signal pictures are drawn with the y axis pointing up, one unit a pixel, whatever the
    // last drawer left in the context.
    if (platform::Dc* dc = get_signaldoku()) {
        // The mode comes first because, as in GDI, the extents count only in a scalable mode, and
        // an isotropic one wants the window extent before the viewport extent. With 1 against -1,
        // a point at (5, 10) lies 5 pixels right of the origin and 10 above it.
        dc->setMapMode(platform::MapMode::Isotropic);
        dc->setWindowExt(1, 1);
        dc->setViewportExt(1, -1);
    }
}

platform::Dc* get_signaldoku() {
    return docBitmapDc(&PagoraLibrary::signalDoku);
}

bool save_signaldoku(const char* name, int16_t width, int16_t height) {
    return saveDocBitmap(&PagoraLibrary::signalDoku, name, width, height);
}

void save_DispOverview(const char*, int16_t, int16_t) {
    // The overview picture is never made, so there is nothing to save.
}
