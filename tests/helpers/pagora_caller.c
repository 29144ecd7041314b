/* A plain C program that drives the display library as a simulated controller program would: it
 * calls every export of the simulated program's part before any display exists (each answers 0),
 * then makes a display, puts keys and touches as the window would and takes them back, measures
 * texts, hands over pictures and measures and draws them. Exits 0 when every answer is right, else
 * names each wrong one. */

#include "interfaces/PagoraDisplay.h"

#include <stdio.h>

/* Wrong answers are counted and the run goes on, so one pass names them all before main turns the
   count into the exit code. The order of the calls matters: the library is started first, the
   calls without a display come before make_display, and the checks after it rely on queues that
   are still empty. The picture bytes handed over in the first part are the ones measured and drawn
   later. */
static int failures = 0;

static void expect(long got, long wanted, const char* what) {
    if (got != wanted) {
        fprintf(stderr, "%s: %ld, wanted %ld\n", what, got, wanted);
        ++failures;
    }
}

/* Each head is six bytes: width and height with the low byte first, a zero and the depth. The
   first record takes 6 + 3 * 2 = 12 bytes, so the second starts at offset 12. It claims 200 * 200
   pixels, but the data end right behind its head. */
static const unsigned char pictures[] = {
    /* 3 x 2, eight bits per pixel */
    3, 0, 2, 0, 0, 8, 1, 2, 3, 4, 5, 6,
    /* a head whose pixels the data do not hold */
    200, 0, 200, 0, 0, 8};

/* The shared x and y start at 0 and are checked after a group of calls, so a position written by
   one of them shows up there. */
static void callEveryExportWithoutDisplay(void) {
    static const char16_t text[] = {'A', 0};
    int32_t from[1] = {1};
    int32_t to[1] = {2};
    int16_t x = 0;
    int16_t y = 0;
    dll_dis_clr(1);
    dll_dis_clr(1, 0, 0, 4, 4, 254);
    dll_dis_layer(1, 1);
    dll_dis_oversize(0, 10);
    dll_dis_lockOversize(0);
    dll_doku_oversize(1);
    expect(dll_pauseSimulation(), 0, "the pause without a display");
    expect(dll_get_disp_orient(), 0, "the orientation without a display");
    dll_dis_str(1, 0, 0, text, 1, 253, 254, 1);
    dll_dis_strB(1, 0, 0, text, 1, 253, 254);
    expect((long)dll_dis_getStrDimension(1, text, 1), 0, "a dimension without a display");
    dll_dis_fill(1, 0, 0, 4, 4, 0, 253, 1);
    dll_dis_line(1, 0, 0, 4, 4, 253, 1);
    dll_dis_circ(1, 4, 4, 2, 2, 253, 1);
    dll_dis_arc(1, 4, 4, 2, 2, 253, 1);
    dll_dis_set_pixel(1, 1, 1, 253);
    dll_set_pixel(1, 1);
    dll_dis_fgcolor(1, 0xFF);
    dll_dis_backcolor(1, 0xFF00);
    dll_dis_replaceColors(1, 0, 0, 4, 4, from, to, 1);
    dll_checkWriteOutOfDisplay(1);
    dll_resetWriteOutOfDisplay(1);
    dll_cursor_set(1, 0, 0, 1);
    dll_cursor_move(1, 6, 0, 253, 254, 1);
    dll_cursor_clr(1);
    dll_cursor_mode(1, 2);
    expect(get_actualKey(1), 0, "the held key without a display");
    expect(test_key_in_queue(1), 0, "a queued key without a display");
    expect(del_key_queue(1), 0, "clearing keys without a display");
    expect(get_actualTouch(1, &x, &y), 0, "a held touch without a display");
    expect(scan_touch(1, &x, &y), 0, "a scanned touch without a display");
    expect(test_touch_in_queue(1, &x, &y), 0, "a queued touch without a display");
    expect(get_touch_from_queue(1, &x, &y), 0, "a taken touch without a display");
    expect(x * 100 + y, 0, "touch positions without a display");
    del_touch_queue(1);
    /* The size goes along because the bytes carry no end mark. This is the only hand-over, so the
       later size and drawing calls depend on it. */
    copy_ctrbmp(pictures, (int32_t)sizeof pictures);
    dll_dis_getBmpSize(0, &x, &y);
    expect(x * 100 + y, 0, "a picture size without a display");
    dll_dis_bmp(1, 0, 0, 0);
    dll_dis_bmp_rot(1, 0, 0, 0, 0, 0, 90000);
    dll_dis_area_init(1, 2);
    dll_dis_save_area(1, 0, 0, 2, -2, 0);
    dll_dis_restore_area(1, 0);
}

/* Runs the part without a display first, then works on display 1 until the library is stopped.
   Number 2 is never made, so it can serve as the unknown display. */
int main(void) {
    static const char16_t abc[] = {'A', 'B', 'C', 0};
    static const char16_t space[] = {' ', 0};
    int16_t x = 0;
    int16_t y = 0;
    int i;
    PagoraStartedLibrary* library = pagoraStartLibrary();
    if (!library) {
        fprintf(stderr, "no library run\n");
        return 1;
    }
    expect(get_key_from_queue(1), 0, "a key before any display");
    callEveryExportWithoutDisplay();
    make_display(NULL, 1, 128, 64, 1, 0, 1, "", -1, -1, 0, 1, false);

    /* Eleven keys, 65 to 75, go into a queue that keeps ten. */
    for (i = 0; i < 11; ++i) {
        put_key_in_queue(1, (int16_t)(65 + i));
    }
    /* The last key counts as held although the full queue did not take it: 75 is answered here,
       while the queue gives back 65 to 74. */
    expect(get_actualKey(1), 75, "the held key");
    for (i = 0; i < 10; ++i) {
        expect(get_key_from_queue(1), 65 + i, "a queued key");
    }
    expect(get_key_from_queue(1), 0, "the eleventh key");

    put_mouseclick_in_queue(7, 9, 1, 1);
    expect(get_actualTouch(1, &x, &y), 1, "a pressed touch");
    /* Column and row are folded into one number, 7 * 100 + 9. */
    expect(x * 100 + y, 709, "its position");
    for (i = 0; i < 10; ++i) {
        put_mouseclick_in_queue((int16_t)i, (int16_t)i, 3, 1);
    }
    expect(scan_touch(1, &x, &y), 0, "after the release");
    /* Columns 0 to 8 come back in the order they were put, without the earlier press at column 7
       before them. Of the ten put in the loop, the last is not kept. */
    for (i = 0; i < 9; ++i) {
        expect(get_touch_from_queue(1, &x, &y), 1, "a queued touch");
        expect(x, i, "its column");
    }
    expect(get_touch_from_queue(1, &x, &y), 0, "the tenth touch");

    /* The height is in the upper 16 bits and the width in the lower: 8 high and 3 * 6 = 18, or
       0x12, wide. */
    expect((long)dll_dis_getStrDimension(1, abc, 1), 0x00080012L, "ABC in the 6x8 font");
    /* The mask drops the height, so only the width is compared. */
    expect((long)(dll_dis_getStrDimension(1, space, 16138) & 0xFFFF), 4, "a space of the 10 pt font");
    expect((long)dll_dis_getStrDimension(2, abc, 1), 0, "an unknown display");

    dll_dis_getBmpSize(0, &x, &y);
    expect(x * 100 + y, 302, "the picture's size");
    /* A value other than 0 goes in, and y still holds 2 from the picture before, so the 0 below
       shows that the call cleared both. */
    x = 7;
    /* Pictures are named by their byte offset, and 12 is the head without pixels. */
    dll_dis_getBmpSize(12, &x, &y);
    expect(x * 100 + y, 0, "a picture outside the data");
    dll_dis_bmp(1, 0, 0, 0);
    dll_dis_bmp_rot(1, 10, -10, 10, -10, 0, 90000);
    dll_dis_area_init(1, 1);
    dll_dis_save_area(1, 0, 0, 8, -8, 0);
    dll_dis_save_area(1, 0, 0, 8, -8, 1);
    dll_dis_restore_area(1, 0);
    dll_dis_switchPlayback(true);
    /* The same call answered 0 before there was a display. */
    expect(dll_pauseSimulation(), 7, "the pause while playing back");
    dll_dis_switchPlayback(false);

    dll_dis_str(1, 0, 0, abc, 3, 253, 254, 1);
    dll_dis_clr(1, 0, 0, 10, 10, 254);
    dll_dis_clr(1);
    pagoraStopLibrary(library);
    /* Key 75 was still held before the stop, so 0 shows that the display's state ended with the
       run. */
    expect(get_actualKey(1), 0, "a key after the run");
    return failures == 0 ? 0 : 1;
}
