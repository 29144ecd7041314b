#pragma once

// What belongs to one open view of a module's surface, as opposed to the run: the module and
// surface it shows, the context that sizes its texts, the hosts that make its windows' controls,
// its tool tips, what was clicked in it and where its charts put the cursor. The view owns its
// state; drawing, updating and input reach it through a draw context, so two views of one run
// never see each other's state.

#include "platform/Bitmap.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ChannelButtonHost;
class ChartControlHost;
class ElemFieldHost;
class IconViewHost;
class Modul;
class Surface;
class SurfaceView;
class VisObj;
namespace platform {
class Dc;
}

// The tool tips of one view: one tool per icon or element field, known by its id, with the
// rectangle it covers (view coordinates, y down) and its text.
class ViewToolTips {
public:
    struct Tool {
        int32_t id = 0;
        platform::Rect rect;
        std::u16string text;
    };
    // A tool with an id already listed is replaced.
    void add(int32_t id, const platform::Rect& rect, std::u16string_view text);
    // Changes the text, then the rectangle, of a listed tool; an id not listed changes nothing.
    void update(int32_t id, const platform::Rect& rect, std::u16string_view text);
    // Null when the id is not listed.
    const Tool* find(int32_t id) const;
    // The tool whose rectangle holds the point (view pixels, y down) and that has a text; null
    // when none does.
    const Tool* at(platform::Point point) const;
    const std::vector<Tool>& tools() const { return tools_; }

private:
    std::vector<Tool> tools_;
};

class ViewState {
public:
    // The module and surface whose colours and names the objects show; null while the view shows
    // none. A module icon switches them to the module it shows for the time it draws it.
    Modul* modul = nullptr;
    Surface* surface = nullptr;
    // The view whose state this is; null for a picture drawn without a view.
    SurfaceView* shownIn = nullptr;
    // The context that sizes texts for the view; null where nothing has set one (headless runs),
    // and then the sizes are estimated from the font codes.
    platform::Dc* measureDc = nullptr;
    // Set while the view draws onto a printer's page, with whether the printer's device takes
    // bitmaps; a bitmap is then copied plainly, or not at all.
    bool printing = false;
    bool printerCopiesBitmaps = true;
    // Radians; 0 except while a display definition draws a picture that turns with a value.
    double drawingAngle = 0.0;
    // The clip-box sizes the moving-picture and the turning-picture displays saw last: a view
    // whose size changed is drawn again as a whole, or the saved backgrounds would not fit.
    platform::Size lineClipSize;
    platform::Size rotClipSize;
    // The object a click last found inside a module icon, by the module the icon shows.
    std::map<const Modul*, VisObj*> clickedObjects;
    // The tool tips of the view's module icons.
    ViewToolTips toolTips;
    // What lay under the value text of each field that draws its value without a background, as the
    // view's picture held it before the field first drew its value: a shorter text must not leave
    // the end of a longer one behind.
    struct Backdrop {
        // The picture the pixels came from; they go back into no other.
        const platform::Bitmap* source = nullptr;
        // Device pixels.
        platform::Rect rect;
        platform::Bitmap pixels;
    };
    std::map<const VisObj*, Backdrop> valueBackdrops;
    // Makes the spin controls and tools of the view's element fields and knows its scroll
    // position; null where no window shows the view (headless runs).
    ElemFieldHost* elemFields = nullptr;
    // Makes the channel buttons of the charts' legends; null where no window shows the view, and
    // then a legend only writes its names.
    ChannelButtonHost* channelButtons = nullptr;
    // Makes the charts' zoom buttons and scroll bars; null where no window shows the view, and then
    // the charts keep only the controls' state.
    ChartControlHost* chartControls = nullptr;
    // The windows' side of the module icons; null where no window shows the view.
    IconViewHost* iconViews = nullptr;
    // Where a click or a scroll of a chart in the view puts the playback (a fraction of the graph)
    // and who did (1 a click, else the scroll bar's number); the main program reads both. -1 while
    // no chart of the view has placed it.
    double chartCursorPosition = -1.0;
    int16_t chartCursorSource = 0;
    // The time zoom level at which the view's charts last placed their time thumbs; one for all
    // charts of the view.
    int32_t chartThumbZoomLevel = -1;
};

// What a drawing, an update or an input of a surface's objects works with: the view's state, the
// context drawn into and the view's scale in percent (100: one surface unit a pixel; the objects'
// own zooms apply inside it).
struct DrawContext {
    ViewState& view;
    platform::Dc& dc;
    int32_t zoom = 100;
};
