#pragma once

// The about box and the version box of a project are modules of their own, known by identity: their
// windows open centred, never at the start, and hold a close button.

class Modul;

// Whether the module is one of the run's two box modules.
bool isBoxModul(const Modul* modul);
