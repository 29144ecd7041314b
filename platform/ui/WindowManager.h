#pragma once

namespace platform {

// Whether a window manager runs on the display the program shows on (it announces itself on the
// root window). Only a manager can cover the screen with a window without its frame and give it
// back its place; without one, a window places and sizes itself.
bool windowManagerRuns();

} // namespace platform
