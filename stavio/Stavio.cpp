/*
 * Carries out the diagram library's exports on the DiagramLibrary of the bound run, which they
 * reach through onDiagrams. generateVisSM builds a DiagramRoot into one of two lists, state
 * machines or activities, and the handle is the one-based place in that list, with the top bit set
 * for activities. Later calls turn the handle back into the root with diagramOf, then lay it out,
 * draw it, mark elements or search it. The tracker pointers handed out belong to the root, so
 * rebuilding or freeing the diagram ends their life.
 */
#include "stavio/Stavio.h"

#include "stavio/StavioCall.h"
#include "stavio/StavioRun.h"
#include "stavio/diagram/DiagramDrawing.h"
#include "stavio/diagram/DiagramLayout.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/Geometry.h"
#include "stavio/diagram/StavioMessageSink.h"

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>

namespace {

constexpr std::uint32_t activityBit = activityHandleBit;

// Builds the diagram into a new entry (index 0) or anew into the entry of `index`, whose marks
// it keeps; answers the entry's index, or 0 when the entry is refused.
template <typename Root>
std::uint32_t build(std::vector<std::unique_ptr<Root>>& list, std::uint32_t index, const DomElement& element) {
    // An appended entry is numbered by the new size: with two entries present the new one gets
    // index 3 and lies in list[2].
    if (index == 0) {
        list.emplace_back();
        // The range test comes before the look into the list, so an index past the end is never
        // used to read it; an empty entry is refused as well.
        index = static_cast<std::uint32_t>(list.size());
    } else if (index > list.size() || !list[index - 1]) {
        return 0;
    }
    // Taken only after the append, because emplace_back may move the list's storage and leave an
    // earlier reference dangling.
    std::unique_ptr<Root>& entry = list[index - 1];
    // The marks point to the model's elements, not to the diagram's nodes, which is why they can
    // outlast the old root. A new entry is still null here and starts with no marks.
    const DomElement* activeNode = entry ? entry->activeNode : nullptr;
    const DomElement* activeNode2 = entry ? entry->activeNode2 : nullptr;
    std::vector<const DomElement*> activeSet = entry ? std::move(entry->activeSet) : std::vector<const DomElement*>{};
    // The old nodes go before the new ones are numbered.
    entry.reset();
    entry = std::make_unique<Root>();
    entry->activeNode = activeNode;
    entry->activeNode2 = activeNode2;
    entry->activeSet = std::move(activeSet);
    entry->read(element);
    // Comes after read, so that targets are looked up when the whole element has been taken in.
    entry->resolveTargets();
    return index;
}

} // namespace

extern "C" {

int generateVisSM(int* number, const DomElement* element, int) {
    if (!number || !element) {
        return -1;
    }
    return onDiagrams(-1, [&](DiagramLibrary& library) {
        const auto requested = static_cast<std::uint32_t>(*number);
        if (element->name() == u"ACTIVITY") {
            // Any handle's number names an activity entry here: a state machine's n rebuilds activity n.
            const std::uint32_t wanted = requested & ~activityBit;
            // Without this test the masked 0 would reach build, which takes 0 as a request for a
            // new diagram.
            if (requested != 0 && wanted == 0) {
                return -1; // 0x80000000 names no entry
            }
            const std::uint32_t index = build(library.activities, wanted, *element);
            if (index == 0) {
                return -1;
            }
            *number = static_cast<int>(activityBit | index);
            return 0;
        }
        // The number goes in unmasked: an activity's handle such as 0x80000001 is far past the end
        // of the state machine list, so build refuses it.
        const std::uint32_t index = build(library.stateMachines, requested, *element);
        if (index == 0) {
            return -1;
        }
        *number = static_cast<int>(index);
        return 0;
    });
}

int layoutVisSM(int handle) {
    return onDiagrams(-1, [&](DiagramLibrary& library) {
        DiagramRoot* root = diagramOf(handle);
        if (!root) {
            return -1;
        }
        // Texts are measured as the drawing measures them, on a picture of its own.
        platform::BitmapResult scratch = platform::Bitmap::create(1, 1);
        // Serves both ways to fail: it starts with the reason the picture could not be made, and
        // layoutDiagram gets it to fill in its own.
        std::string error = scratch.error;
        if (scratch.ok()) {
            platform::Dc dc(scratch.bitmap);
            if (layoutDiagram(*root, dc, error)) {
                return 0;
            }
        }
        library.messages->show(u"Stavio: the diagram " + root->name + u" keeps its own placing: " +
                               platform::utf8ToUtf16(error));
        return -2;
    });
}

void drawVisSM(int handle, platform::Dc* dc, int* size, int) {
    onDiagrams([&](DiagramLibrary&) {
        DiagramRoot* root = diagramOf(handle);
        if (!root || !dc) {
            return;
        }
        // Whether the diagram is drawn as an activity is read from the handle's top bit, not asked
        // of the root.
        drawDiagram(*root, (static_cast<std::uint32_t>(handle) & activityBit) != 0, *dc);
        // Read after the drawing, which also lays the diagram out, so the extent matches what was
        // just drawn.
        if (size) {
            size[0] = root->maxX;
            size[1] = root->maxY;
        }
    });
}

void setActVisNode(int handle, const DomElement* element, int add) {
    onDiagrams([&](DiagramLibrary&) {
        DiagramRoot* root = diagramOf(handle);
        if (!root) {
            return;
        }
        // Set whatever `add` says, so a call that takes an element from the marked ones still
        // makes it the active node; a null element leaves no active node.
        root->activeNode = element;
        auto& marked = root->activeSet;
        // Compared with sameElement rather than by address, for adding as well as for taking away.
        const auto found = std::find_if(marked.begin(), marked.end(),
                                        [element](const DomElement* active) { return sameElement(active, element); });
        if (add != 0) {
            // An element already marked is not added twice, and null never enters the set.
            if (found == marked.end() && element) {
                marked.push_back(element);
            }
        } else if (found != marked.end()) {
            marked.erase(found);
        }
    });
}

void setActVisNode2(int handle, const DomElement* element) {
    onDiagrams([&](DiagramLibrary&) {
        if (DiagramRoot* root = diagramOf(handle)) {
            // Leaves the first active node and the marked elements as they are.
            root->activeNode2 = element;
        }
    });
}

void SMCleanup() {
    // A run that never bound the library has built no diagram.
    onDiagrams([](DiagramLibrary& library) { freeDiagrams(library); });
}

C_Tracker* transHitTest2(int handle, int x, int y) {
    return onDiagrams<C_Tracker*>(nullptr, [&](DiagramLibrary&) -> C_Tracker* {
        DiagramRoot* root = diagramOf(handle);
        if (!root) {
            return nullptr;
        }
        // The first link in list order wins where labels overlap. A label of 10,10,50,20 is hit at
        // (50,20) but not at (51,20).
        for (const auto& link : root->links) {
            const platform::Rect& label = link->rect;
            if (x >= label.left && x <= label.right && y >= label.top && y <= label.bottom) {
                return link.get();
            }
        }
        return nullptr;
    });
}

void drawArrow(platform::Dc* dc, int x1, int y1, int x2, int y2) {
    // Needs no run: it draws with the caller's pen.
    if (dc) {
        platform::guardExport([&] { drawArrowLine(*dc, x1, y1, x2, y2); }, logDiagramFailure);
    }
}

platform::Rect getStateRect(...) {
    return {};
}

int stateHitTest() {
    return -1;
}

void SetZoomFactor(...) {}

// The alias makes both names one empty function; it needs SetZoomFactor defined in this same
// source with its plain C name.
void Get_dXY0(...) __attribute__((alias("SetZoomFactor")));
}

// Takes the library from `run` itself and does not pass through onDiagrams, so neither the binding
// nor the guard against exceptions plays a part.
void freeDiagramsOf(StavioRun& run) {
    freeDiagrams(run.library());
}

C_Tracker* stateHitTest2(int handle, platform::Point point) {
    return onDiagrams<C_Tracker*>(nullptr, [&](DiagramLibrary&) -> C_Tracker* {
        DiagramRoot* root = diagramOf(handle);
        return root ? root->hitTest(point.x, point.y) : nullptr;
    });
}

C_Tracker* findTracker(int handle, const DomElement* element) {
    return onDiagrams<C_Tracker*>(nullptr, [&](DiagramLibrary&) -> C_Tracker* {
        DiagramRoot* root = diagramOf(handle);
        return root ? root->findTracker(element) : nullptr;
    });
}

// Works on the two rectangles alone and needs neither a handle nor a bound run.
platform::Point getDockingPts(const platform::Rect& a, const platform::Rect& b, platform::Point& pa,
                              platform::Point& pb) {
    return dockingPoints(a, b, pa, pb);
}
