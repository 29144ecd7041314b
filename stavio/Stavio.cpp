#include "stavio/Stavio.h"

extern "C" void SMCleanup() {
    // No diagram has been laid out by this build yet, so there is nothing to free.
}
