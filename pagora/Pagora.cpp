#include "pagora/Pagora.h"

extern "C" void html_delete() {
    // Without an open documentation set there is nothing to close.
}

void html_disp2overview(int16_t, int16_t) {
    // The overview picture is never made, so there is nothing to place the display into.
}
