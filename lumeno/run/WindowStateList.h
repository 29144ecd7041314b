#pragma once

// The window states of a run: the list of records that the views leave when they close and that
// the look-ups of the opened surfaces add, and "Windowstates.ascii" in the project folder, in
// which they survive from the end of one run to the start of the next. The file is read once at
// the start; at the end the views that are still open write their states first ("open"), then
// every closed record of the list follows ("closed"), then the line "Version 1" without a line
// end. A file without "Version 1" is not used.

#include "lumeno/plugin/WindowState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What names a record: the module's C name, the surface number text, the surface type and the
// module-view flag (1 for a module's debug view).
struct WindowStateKey {
    std::string moduleName;
    std::string surfaceNumber;
    int16_t surfaceType = 0;
    int16_t moduleView = 0;
};

// Where a frame window stood, in screen pixels, and the zoom of a diagram picture (100 otherwise).
struct WindowStateRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    double zoom = 100.0;
};

// What a run keeps of the window states.
struct WindowStateList {
    std::unique_ptr<WindowState> head;
    // The text of the file as read at the start; empty when there was none or it lacks "Version 1".
    std::string fileText;
    bool fileRead = false;
    // Between beginWindowStatesAscii and endWindowStatesAscii: what the file will hold. It is
    // written whole at the end, so that an end that breaks off leaves the old file.
    bool writing = false;
    std::string pending;
};
// The current run's.
WindowStateList& windowStateList();

// The record of the key in the list from `first` on; null when there is none.
WindowState* findWindowState(WindowState* first, const WindowStateKey& key);
// Overwrites the record of the key, or puts a new one at the head of the list.
void storeWindowState(const WindowStateKey& key, const WindowStateRect& rect, int16_t open);

// The two lines of a record in the file, marked "open" or "closed".
std::string windowStatePair(const WindowStateKey& key, const WindowStateRect& rect, bool open);

// An entry of the file text: the rectangle read, and whether its last field says "open".
struct WindowStateEntry {
    WindowStateRect rect;
    // Whether the entry has its fifth field, the zoom.
    bool hasZoom = false;
    bool open = false;
};
// The entry of the key in a file text; none when the key is missing or no "(" and ")" follow it.
// A field that is no number reads 0.
std::optional<WindowStateEntry> findWindowStateEntry(std::string_view fileText, const WindowStateKey& key);

// The record of the structure panel, which shows no surface: a module name no module has, and the
// panel's open or closed state, so that a panel open at the end of a run opens at the next start.
WindowStateKey structurePanelStateKey();

// Reads the file of the project folder into the run, once; a file without "Version 1" counts as
// none. Failures are logged.
void readWindowStatesAscii();
// Begins the file of the end of the run; nothing in the export modes or while it is begun already.
// A project folder that takes no new file is logged, and no state is written.
void beginWindowStatesAscii();
// A view that closes: while the file is begun, its state goes there marked "open"; otherwise the
// list records it as closed.
void recordViewWindowState(const WindowStateKey& key, const WindowStateRect& rect);
// Ends the file: the closed records of the list, in list order, then "Version 1"; and writes it.
void endWindowStatesAscii();
