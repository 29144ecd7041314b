#include "pagora/Pagora.h"

extern "C" void html_delete() {
    // Without an open documentation set there is nothing to close.
}
