#pragma once

#include "Calls.h"

// The display library's display exports by their names, and "display-png N FILE", which saves what
// a window shows of display N (frame size times zoom) as PNG.
void registerDisplayCalls(CallTable& table);
