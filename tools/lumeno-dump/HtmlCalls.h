#pragma once

#include "Calls.h"

// The display library's HTML writer and its settings by their names. The exports that fill a
// caller's buffer print their text after the result: html_getTimeText and html_getDateText print
// the local time and date, html_closepage the picture tag (nothing without a display),
// html_getMessText the message; html_steuerzeichen2html prints the converted text as its result.
// html_writeoverview and html_writeMaskoverview take the wide text.
void registerHtmlCalls(CallTable& table);
