#pragma once

#include <wx/toplevel.h>

namespace platform {

// Whether a window manager runs on the display the program shows on (it announces itself on the
// root window). Only a manager can cover the screen with a window without its frame and give it
// back its place; without one, a window places and sizes itself.
bool windowManagerRuns();

// The size of a top-level window without the border and caption that the window manager puts round
// it; the toolkit's sizes of such a window include them once the manager has told them.
wxSize insideSize(const wxTopLevelWindow& window);

// Whether the window stands on the screen as the display itself has it: a window just shown is not
// there yet while the window manager is still taking it on, and hiding it meanwhile can leave it
// off the screen for good.
bool onScreen(const wxTopLevelWindow& window);

// Puts a shown window at the bottom of the stacking order as far as a window that belongs to
// another one goes: directly above that owner (its top-level parent), beneath every other window,
// the owner's other windows included. A window without a shown owner goes to the very bottom.
void stackAtBottom(wxTopLevelWindow& window);

} // namespace platform
