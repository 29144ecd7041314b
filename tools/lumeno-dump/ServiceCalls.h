#pragma once

#include "Calls.h"

// The service exports: settings and rates, elements and protocols, the CSV export and commands,
// access levels and languages, the run-time state. piPrint prints onto a page picture saved as PNG.
void registerServiceCalls(CallTable& table);
