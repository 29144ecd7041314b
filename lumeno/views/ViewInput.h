#pragma once

// What a surface window does with the mouse and the keyboard once it has the input in surface
// coordinates and the PC keyboard's codes: the window's handlers call these. The clicks go
// to the module (handleViewClick) with the run's shared click state kept as the windows keep it;
// the keys go to the module and to the queue of its emulated display.

#include "lumeno/surface/ViewState.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <string_view>

class Modul;
class VisObj;

// A device point of a window in surface coordinates: one unit a pixel, y upwards, shifted by the
// module's scroll offsets.
platform::Point surfacePointOf(platform::Point device, platform::Point moduleOffset);

// The left button (code 1) or the right button (code 2) goes down at `at`.
void pressButton(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at,
                 int code);
// The left button goes up: no drag is bound any longer.
void releaseLeftButton(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type,
                       platform::Point at);
// A double click reaches the module as code 4, then 1.
void doubleClickLeft(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type,
                     platform::Point at);
// The mouse moves while the left button is held: a pressed moving or turning picture is dragged,
// as is a pressed embedded display; a move over anything else while one is bound is ignored.
void dragLeft(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at);

// A key goes down in the window of the module's surface; nothing without an embedded display.
// The module's key handling gets the key's code first, then the display's queue.
void pressKey(const DrawContext& ctx, Modul* modul, std::string_view surface, int32_t virtualKey, int32_t keyData,
              bool leftControl, bool shift);
// A key goes up.
void releaseKey(Modul* modul);
// A typed character goes to the emulated display while the display takes the typing (not Tab).
void typeToDisplay(Modul* modul, int32_t character);

// A step of the spin button of control 1524 at `at` (surface coordinates): the element field under
// it takes its element's value one step down or up, when it may be operated.
void spinStep(const ViewState& view, VisObj* firstVisible, platform::Point at, bool down);
