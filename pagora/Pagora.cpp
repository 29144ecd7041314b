#include "pagora/Pagora.h"

void html_disp2overview(int16_t, int16_t) {
    // The overview picture is never made, so there is nothing to place the display into.
}
