/* The emulated displays of the display library libpagora.so, as the simulated target program and
 * the plug-in library call them. The header is C, so that the simulation's own sources can include
 * it.
 *
 * Integers are fixed-width: short is int16_t, long is int32_t. Wide texts are UTF-16 (char16_t)
 * and end at their zero; narrow texts are Windows-1252. Colours as values are 0x00BBGGRR; colour
 * codes 0 to 255 name the display's colours (253 foreground, 254 background, 255 none, 252 the
 * background layer where a clear or a text background takes it). Rows of texts, lines and the
 * cursor are passed negated.
 *
 * Every function does nothing and answers 0 while no library run is bound, and for a display
 * number that no display has. None reports an error through its result. */

#ifndef VORLANE_PAGORADISPLAY_H
#define VORLANE_PAGORADISPLAY_H

#include <stdint.h>

#ifdef __cplusplus
#define PAGORA_DISPLAY_API extern "C" __attribute__((visibility("default")))
#else
#include <stdbool.h>
#include <uchar.h>
#define PAGORA_DISPLAY_API extern __attribute__((visibility("default")))
#endif

/* --- A library run where no plug-in makes one (tests, programs of their own) ------------------ */

/* Makes a run of the basic functions and of the display library; null when one could not be made. */
typedef struct PagoraStartedLibrary PagoraStartedLibrary;
PAGORA_DISPLAY_API PagoraStartedLibrary* pagoraStartLibrary(void);
/* Ends it: displays, fonts and palettes go. */
PAGORA_DISPLAY_API void pagoraStopLibrary(PagoraStartedLibrary* library);

/* --- Settings -------------------------------------------------------------------------------- */

/* Face name of the desktop-font codes whose face bits are 10 + index (index 0 to 5). */
PAGORA_DISPLAY_API void setCustomFont(int32_t index, const char* name);
/* Language of the library's messages: 1 German, any other English. */
PAGORA_DISPLAY_API void html_setVisLang(int16_t language);

/* --- Displays -------------------------------------------------------------------------------- */

/* Makes display `number` unless it exists: `view` is opaque (null: a plain 32-bit raster). With
 * frameFlag the picture frameName of the project folder frames the display; background and
 * foreground below 0 take the frame's centre colour (or 200, 255, 0) and black. */
PAGORA_DISPLAY_API void make_display(void* view, int16_t number, int16_t width, int16_t height, int16_t zoom,
                                     int16_t frameFlag, int16_t cellFlag, const char* frameName, int32_t background,
                                     int32_t foreground, int16_t orientation, int16_t depth, bool synchronous);
/* Copies the display's frame into `dc` (a platform::Dc*) at (x, y), zoomed, when it changed or when
 * forced. */
PAGORA_DISPLAY_API void update_display(void* dc, int16_t number, int16_t x, int16_t y, bool force);
PAGORA_DISPLAY_API void dll_dis_layer(int16_t number, int16_t layer);
/* The oversize band, the lock and the documentation shift of the first display. */
PAGORA_DISPLAY_API void dll_dis_oversize(int16_t limit, int16_t rows);
PAGORA_DISPLAY_API void dll_dis_lockOversize(int16_t lock);
PAGORA_DISPLAY_API void dll_doku_oversize(int16_t on);
PAGORA_DISPLAY_API void dll_dis_switchPlayback(bool on);
/* 7 while the first display plays back, else 0. */
PAGORA_DISPLAY_API unsigned char dll_pauseSimulation(void);
PAGORA_DISPLAY_API int16_t dll_get_disp_orient(void);

/* --- Drawing --------------------------------------------------------------------------------- */

/* Clears the whole display; the six-argument clear (a rectangle in a colour code) links as
 * dll_dis_clr_rect, and both are written dll_dis_clr in C and C++ alike. */
PAGORA_DISPLAY_API void dll_dis_clr(int16_t number);
PAGORA_DISPLAY_API void dll_dis_clr_rect(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour);
PAGORA_DISPLAY_API void dll_dis_str(int16_t number, int16_t x, int16_t y, const char16_t* text, int16_t length,
                                    unsigned char fg, unsigned char bg, int32_t font);
PAGORA_DISPLAY_API void dll_dis_strB(int16_t number, int16_t x, int16_t y, const char16_t* text, int16_t length,
                                     unsigned char fg, unsigned char bg);
PAGORA_DISPLAY_API void dll_dis_connection_txt(int16_t column, int16_t row, const char* text, int16_t width,
                                               int16_t lines, int16_t lineHeight);
/* Width in the low, height in the high 16 bits. */
PAGORA_DISPLAY_API uint32_t dll_dis_getStrDimension(int16_t number, const char16_t* text, int32_t font);
PAGORA_DISPLAY_API void dll_dis_fill(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, int16_t style,
                                     int16_t colour, int16_t frameWidth);
PAGORA_DISPLAY_API void dll_dis_line(int16_t number, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour,
                                     int16_t style);
PAGORA_DISPLAY_API void dll_dis_circ(int16_t number, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour,
                                     int16_t style);
PAGORA_DISPLAY_API void dll_dis_arc(int16_t number, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t colour,
                                    int16_t width);
PAGORA_DISPLAY_API void dll_dis_set_pixel(int16_t number, int16_t x, int16_t y, int16_t colour);
PAGORA_DISPLAY_API void dll_set_pixel(int16_t x, int16_t y);
PAGORA_DISPLAY_API void dll_dis_fgcolor(int16_t number, int32_t colour);
PAGORA_DISPLAY_API void dll_dis_backcolor(int16_t number, int32_t colour);
PAGORA_DISPLAY_API void dll_dis_replaceColors(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h,
                                              const int32_t* from, const int32_t* to, int16_t count);
PAGORA_DISPLAY_API void dll_checkWriteOutOfDisplay(int16_t number);
PAGORA_DISPLAY_API void dll_resetWriteOutOfDisplay(int16_t number);

/* --- Cursor, keys, touches ------------------------------------------------------------------- */

PAGORA_DISPLAY_API void dll_cursor_set(int16_t number, int16_t x, int16_t y, int16_t font);
PAGORA_DISPLAY_API void dll_cursor_move(int16_t number, int16_t x, int16_t y, int16_t colour, int16_t eraseColour,
                                        int16_t font);
PAGORA_DISPLAY_API void dll_cursor_clr(int16_t number);
PAGORA_DISPLAY_API void dll_cursor_mode(int16_t number, int16_t mode);
PAGORA_DISPLAY_API void put_key_in_queue(int16_t number, int16_t key);
PAGORA_DISPLAY_API void release_key(int16_t number);
PAGORA_DISPLAY_API int16_t get_actualKey(int16_t number);
PAGORA_DISPLAY_API int16_t get_key_from_queue(int16_t number);
PAGORA_DISPLAY_API int16_t test_key_in_queue(int16_t number);
PAGORA_DISPLAY_API int16_t del_key_queue(int16_t number);
/* kind 1 pressed, 3 released. */
PAGORA_DISPLAY_API void put_mouseclick_in_queue(int16_t x, int16_t y, int16_t kind, int16_t number);
PAGORA_DISPLAY_API int16_t get_actualTouch(int16_t number, int16_t* x, int16_t* y);
PAGORA_DISPLAY_API int16_t scan_touch(int16_t number, int16_t* x, int16_t* y);
PAGORA_DISPLAY_API int16_t test_touch_in_queue(int16_t number, int16_t* x, int16_t* y);
PAGORA_DISPLAY_API int16_t get_touch_from_queue(int16_t number, int16_t* x, int16_t* y);
PAGORA_DISPLAY_API void del_touch_queue(int16_t number);

/* --- Controller pictures and saved areas ------------------------------------------------------ */

/* Hands the controller program's pictures over; the first call's bytes are copied and kept for the
 * run, later calls are ignored. A picture is named by its byte offset in them. */
PAGORA_DISPLAY_API void copy_ctrbmp(const unsigned char* data, int32_t size);
/* The picture's width and height, 0 x 0 for an offset whose picture lies outside the data; left as
 * they are without a display or pictures. */
PAGORA_DISPLAY_API void dll_dis_getBmpSize(int32_t picture, int16_t* width, int16_t* height);
/* The picture with its top-left pixel at (x, -y). */
PAGORA_DISPLAY_API void dll_dis_bmp(int16_t number, int16_t x, int16_t y, int32_t picture);
/* The picture turned by angle / 1000 whole degrees about (cx, -cy), its top-left at (x, -y) before
 * the turn. */
PAGORA_DISPLAY_API void dll_dis_bmp_rot(int16_t number, int16_t x, int16_t y, int16_t cx, int16_t cy, int32_t picture,
                                        int32_t angle);
/* Discards the saved areas and makes count empty slots. */
PAGORA_DISPLAY_API void dll_dis_area_init(int16_t number, unsigned char count);
/* Keeps the rectangle at (x, -y) of width w and height -h in the slot; slots at or above the count
 * are ignored. */
PAGORA_DISPLAY_API void dll_dis_save_area(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h,
                                          unsigned char slot);
PAGORA_DISPLAY_API void dll_dis_restore_area(int16_t number, unsigned char slot);

#ifdef __cplusplus
inline void dll_dis_clr(int16_t number, int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour) {
    dll_dis_clr_rect(number, x, y, w, h, colour);
}
#else
#define PAGORA_CLR_PICK_(a1, a2, a3, a4, a5, a6, name, ...) name
#define dll_dis_clr(...)                                                                                               \
    PAGORA_CLR_PICK_(__VA_ARGS__, dll_dis_clr_rect, dll_dis_clr_rect, dll_dis_clr_rect, dll_dis_clr_rect,              \
                     dll_dis_clr_rect, dll_dis_clr, dll_dis_clr)                                                       \
    (__VA_ARGS__)
#endif

#endif
