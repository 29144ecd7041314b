/* A plain C program that drives the display library as a simulated controller program would: it
 * makes a display, puts keys and touches as the window would and takes them back, and measures
 * texts. Exits 0 when every answer is right, else names the first wrong one. */

#include "interfaces/PagoraDisplay.h"

#include <stdio.h>

static int failures = 0;

static void expect(long got, long wanted, const char* what) {
    if (got != wanted) {
        fprintf(stderr, "%s: %ld, wanted %ld\n", what, got, wanted);
        ++failures;
    }
}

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
    make_display(NULL, 1, 128, 64, 1, 0, 1, "", -1, -1, 0, 1, false);

    for (i = 0; i < 11; ++i) {
        put_key_in_queue(1, (int16_t)(65 + i));
    }
    expect(get_actualKey(1), 75, "the held key");
    for (i = 0; i < 10; ++i) {
        expect(get_key_from_queue(1), 65 + i, "a queued key");
    }
    expect(get_key_from_queue(1), 0, "the eleventh key");

    put_mouseclick_in_queue(7, 9, 1, 1);
    expect(get_actualTouch(1, &x, &y), 1, "a pressed touch");
    expect(x * 100 + y, 709, "its position");
    for (i = 0; i < 10; ++i) {
        put_mouseclick_in_queue((int16_t)i, (int16_t)i, 3, 1);
    }
    expect(scan_touch(1, &x, &y), 0, "after the release");
    for (i = 0; i < 9; ++i) {
        expect(get_touch_from_queue(1, &x, &y), 1, "a queued touch");
        expect(x, i, "its column");
    }
    expect(get_touch_from_queue(1, &x, &y), 0, "the tenth touch");

    expect((long)dll_dis_getStrDimension(1, abc, 1), 0x00080012L, "ABC in the 6x8 font");
    expect((long)(dll_dis_getStrDimension(1, space, 16138) & 0xFFFF), 4, "a space of the 10 pt font");
    expect((long)dll_dis_getStrDimension(2, abc, 1), 0, "an unknown display");

    dll_dis_str(1, 0, 0, abc, 3, 253, 254, 1);
    dll_dis_clr(1, 0, 0, 10, 10, 254);
    dll_dis_clr(1);
    pagoraStopLibrary(library);
    expect(get_actualKey(1), 0, "a key after the run");
    return failures == 0 ? 0 : 1;
}
