#pragma once

// What the surface objects of a run share while they are decoded and drawn: the last decoded
// position of each axis, which relative coordinates count from; the module and surface whose view
// is being drawn, whose colours and names the objects show; and the angle by which a turning
// picture display turns the lines and circles it draws.

#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DisplayEmulation;
class IconViewHost;
class CCustomView;
class ChannelButtonHost;
class ChartControlHost;
class Modul;
class Surface;
namespace platform {
class Dc;
}

struct VisState {
    // Reset to 0 before the objects of each surface are decoded.
    int32_t lastX = 0;
    int32_t lastY = 0;
    // Null while no view draws; set by the module's drawing and updating of its views.
    Modul* drawnModul = nullptr;
    Surface* drawnSurface = nullptr;
    // The condition brackets that the model check found open so far, over all surfaces.
    int16_t openConditions = 0;
    // Radians; 0 except while a display definition draws a picture that turns with a value.
    double drawingAngle = 0.0;
    // The context that sizes texts for the views; null where nothing has set one (headless runs),
    // and then the sizes are estimated from the font codes.
    platform::Dc* measureDc = nullptr;
    // Set while surfaces are printed, with whether the printer's device takes bitmaps; a bitmap
    // is then copied plainly, or not at all.
    bool printing = false;
    bool printerCopiesBitmaps = true;
    // The clip-box sizes the moving-picture and the turning-picture displays saw last: a view
    // whose size changed is drawn again as a whole, or the saved backgrounds would not fit.
    platform::Size lineClipSize;
    platform::Size rotClipSize;
    // Makes the channel buttons of the charts' legends in the view being drawn; null where no view
    // draws (headless runs), and then a legend only writes its names.
    ChannelButtonHost* channelButtons = nullptr;
    // Makes the charts' zoom buttons and scroll bars in the view being drawn; null where no view
    // draws, and then the charts keep only the controls' state.
    ChartControlHost* chartControls = nullptr;
    // The windows' side of the module icons; null where no views exist (headless runs).
    IconViewHost* iconViews = nullptr;
    // The emulated embedded displays that the display objects show and touch; null where nothing
    // emulates them (headless runs).
    DisplayEmulation* displayEmulation = nullptr;
    // The multi-element charts that exist now, and the last chart number given in each module:
    // the settings file keys a chart by its module and this number.
    int32_t chartCount = 0;
    std::map<const Modul*, int16_t> chartNumbers;
    // Where a click or a scroll of a chart puts the playback (a fraction of the graph) and who did
    // (1 a click, else the scroll bar's number); the main program reads both.
    double chartCursorPosition = 0.0;
    int16_t chartCursorSource = 0;
    // The zoom level at which the charts last placed their time thumbs; one for all charts.
    int32_t chartThumbZoomLevel = -1;
};
// The current run's.
VisState& visState();
