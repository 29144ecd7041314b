#pragma once

// The project's struct.lst as the main program's reader takes it, checked against the module tree.

class Modul;

// Prints "entry <id> <type> <size> <area> <kind> <path> <address>" per line the reader takes, with
// its type, area and kind as the reader's numbers, and "missing <path>" after a line whose element
// the tree lacks. What the reader refuses goes to standard error. False when the list could not be
// found or a line was refused.
bool printStructList(Modul& root);
