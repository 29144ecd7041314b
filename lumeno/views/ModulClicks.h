#pragma once

// A module's handling of the mouse in the windows of its surfaces: the object under the point is
// found, the click follows module icons and full views into the modules they show, and the hit
// object reacts (an element field takes the input or opens its menu, a module icon opens its
// module's window, an action icon runs its actions). A right click that nothing takes opens the
// module's menu. The windows' side (menus, other windows, the redrawing) is the view's
// IconViewHost.
//
// Events: 1 the left button pressed, and every move while it is held; 2 the right button pressed;
// 3 the left button released; 4 a double click (the window sends 4, then 1). Points are surface
// coordinates, y growing upwards. The host offset is where an outer view embeds the module's
// surface; (0, 0) for a click in the module's own window.

#include "lumeno/surface/ViewState.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <string_view>

class IconViewHost;
class Modul;
class VisObj;

// `hostView` is null for a click in the module's own window, else the window of the outer module
// whose icon or full view passed the click on. Answers 1 when a nested handling took the event.
int handleViewClick(Modul& modul, const DrawContext& ctx, platform::Point point, int event, std::string_view surface,
                    int16_t type, IconViewHost* hostView, platform::Point hostOffset);

// Lets one hit object react; answers 1 when that ends the handling, else 0 or the object's own
// answer.
int runPopupMenu(Modul& modul, const DrawContext& ctx, VisObj* object, int32_t x, int32_t y, int event,
                 platform::Point hostOffset, int16_t type, IconViewHost* hostView, std::string_view surface);
