#pragma once

// What the diagram library keeps for a run (see StavioRun): the registry of diagrams, the
// counter that numbers the nodes of the diagram being built, the layout cursor that stacks nodes
// without a stored position, and the drawing objects that every diagram shares.

#include "platform/DcTypes.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class StateMachineDiagram;
class ActivityDiagram;
class DiagramRoot;
class ObjViewer;
class StavioMessageSink;

// Set in the handle of an activity; the bits below it count the entry from 1.
constexpr std::uint32_t activityHandleBit = 0x80000000u;

struct LayoutCursor {
    std::int32_t x = 0; // nothing moves it; kept as the column nodes are stacked in
    std::int32_t y = 0;
};

using DiagramPalette = std::array<platform::Color, 256>;

// Deletes an object viewer; the viewer's own files define it, so this folder needs only its name.
struct ObjViewerDeleter {
    void operator()(ObjViewer* viewer) const;
};

struct DiagramLibrary {
    // Palette from `paletteFile`; a missing or short file leaves the entries it lacks black.
    explicit DiagramLibrary(const std::filesystem::path& paletteFile);
    ~DiagramLibrary();
    DiagramLibrary(const DiagramLibrary&) = delete;
    DiagramLibrary& operator=(const DiagramLibrary&) = delete;

    // Entry n - 1 has handle n (state machines) or 0x80000000 | n (activities). Entries are only
    // appended; SMCleanup empties them, so a handle given out before is refused afterwards.
    std::vector<std::unique_ptr<StateMachineDiagram>> stateMachines;
    std::vector<std::unique_ptr<ActivityDiagram>> activities;

    std::uint16_t nodeCounter = 0;
    LayoutCursor layoutCursor;

    std::map<std::u16string, platform::Color, std::less<>> colourNames;
    DiagramPalette palette{};
    platform::Font smallFont;
    platform::Font textFont;
    platform::Font boldFont;
    platform::Pen markerPen;

    // The object viewers in creation order; SMCleanup deletes them, and a viewer no longer listed
    // is refused by every entry point.
    std::vector<std::unique_ptr<ObjViewer, ObjViewerDeleter>> objectViewers;
    // Per kind of object-viewer drawing (objects, composition, inheritance) the depth of the box
    // being drawn, -1 while none is; and the deepest level that any viewer has drawn, never lowered.
    std::array<std::int32_t, 3> objDrawDepth{-1, -1, -1};
    std::int32_t maxDrawDepth = 0;
    // Where the library's messages go; tests put their own in its place.
    std::unique_ptr<StavioMessageSink> messages;
};

// The current run's; throws platform::NotBound while no StavioRun lives.
DiagramLibrary& diagramLibrary();

// Frees every diagram of `library`, leaving empty entries behind, and deletes its object viewers.
void freeDiagrams(DiagramLibrary& library);
bool diagramLibraryBound();

// The diagram of a handle that was given out and not freed since; null for every other, 0 and
// 0x80000000 included.
DiagramRoot* diagramOf(int handle);
