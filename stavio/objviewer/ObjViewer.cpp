/*
 * Serves the object and class diagrams through exported functions that take a raw viewer pointer.
 * The library's `objectViewers` list owns the viewers, and an export that is given one looks it up
 * there before touching it, so a stale pointer gets the neutral answer. The first drawing builds
 * the box tree and later drawings reuse it. Hit tests read the same tree, so they answer 0 until
 * something has been drawn.
 */
#include "stavio/objviewer/ObjViewer.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/StavioCall.h"
#include "stavio/diagram/DiagramLibrary.h"

#include <algorithm>

namespace {

// The viewer when it is still listed; null for any other pointer, which is never read.
ObjViewer* listed(ObjViewer* viewer) {
    // The bound check comes first because the lookup below goes through the library.
    if (!viewer || !diagramLibraryBound()) {
        return nullptr;
    }
    const auto& viewers = diagramLibrary().objectViewers;
    const auto found =
        std::find_if(viewers.begin(), viewers.end(), [viewer](const auto& entry) { return entry.get() == viewer; });
    return found == viewers.end() ? nullptr : viewer;
}

// A listed viewer with an element to draw.
ObjViewer* drawable(ObjViewer* viewer, platform::Dc* dc) {
    ObjViewer* found = listed(viewer);
    // A viewer may be created with a null element; stopping it here keeps buildRoot from making a
    // box of nothing.
    return found && found->modulNode && dc ? found : nullptr;
}

} // namespace

void ObjViewerDeleter::operator()(ObjViewer* viewer) const {
    // Runs where ObjViewer is a complete type, which `delete` needs to call the destructor and
    // free the box tree.
    delete viewer;
}

ObjViewer::ObjViewer(const DomElement* modul, std::vector<const DomElement*> documents)
    : modulNode(modul), modelDocs(std::move(documents)) {}

void ObjViewer::buildRoot(bool scanUses) {
    // The first drawing settles `scanUses` for good: a later call with another value returns here.
    if (root) {
        return;
    }
    BoxBuild build(modelDocs, scanUses, *diagramLibrary().messages);
    root = std::make_unique<ObjBox>(build, nullptr, modulNode, u"", u"");
}

platform::Size ObjViewer::drawObjects(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth,
                                      bool scanUses) {
    buildRoot(scanUses);
    const platform::Size size = root->drawObject(dc, x, y, maxDepth);
    // Read after the drawing, which may have raised the library-wide maximum; getObjDepth answers
    // this copy.
    depth = diagramLibrary().maxDrawDepth;
    return size;
}

platform::Size ObjViewer::drawClass(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth,
                                    bool scanUses) {
    buildRoot(scanUses);
    platform::Size bases{0, 0};
    {
        // Measured first, so that the bases above the module know how much room they take.
        platform::Bitmap scratch = platform::Bitmap::create(1, 1).bitmap;
        // One pixel is enough, as only sizes are wanted. The context is declared after its bitmap
        // and so is destroyed before it.
        platform::Dc measuring(scratch);
        // Text sizes depend on the font, so the measuring context must use the one that the real
        // drawing uses.
        measuring.selectFont(dc.font());
        root->drawInheritance(measuring, x, y, maxDepth, bases);
    }
    // The same call again, now with the measured size in `bases`.
    root->drawInheritance(dc, x, y, maxDepth, bases);
    platform::Size composition{0, 0};
    // The composition starts below the bases: with y = 10 and bases 40 high it is drawn at 50.
    root->drawComposition(dc, x, y + bases.cy, maxDepth, composition);
    depth = diagramLibrary().maxDrawDepth;
    // The answer includes the origin: x = 10 with widths of 200 and 150 gives 210.
    return {std::max(composition.cx + x, bases.cx + x), std::max(composition.cy + y, bases.cy + y)};
}

extern "C" {

ObjViewer* createObjViewer(const DomElement* modul, std::vector<const DomElement*> documents) {
    return onDiagrams<ObjViewer*>(nullptr, [&](DiagramLibrary& library) {
        // Owned from the start, so that the viewer is freed if growing the list throws.
        std::unique_ptr<ObjViewer, ObjViewerDeleter> viewer(new ObjViewer(modul, std::move(documents)));
        return library.objectViewers.emplace_back(std::move(viewer)).get();
    });
}

void destroyObjViewer(ObjViewer* viewer) {
    onDiagrams([&](DiagramLibrary& library) {
        if (!listed(viewer)) {
            return;
        }
        auto& viewers = library.objectViewers;
        // The check above guarantees a match; erasing the end iterator would be undefined. Erasing
        // the entry also destroys the viewer.
        viewers.erase(std::find_if(viewers.begin(), viewers.end(),
                                   [viewer](const auto& entry) { return entry.get() == viewer; }));
    });
}

int isObjViewerNode(ObjViewer* viewer, const DomElement* node) {
    return onDiagrams(0, [&](DiagramLibrary&) {
        const ObjViewer* found = listed(viewer);
        return found && sameElement(found->modulNode, node) ? 1 : 0;
    });
}

int getObjDepth(ObjViewer* viewer) {
    return onDiagrams(0, [&](DiagramLibrary&) {
        const ObjViewer* found = listed(viewer);
        // 0 stands both for an unlisted viewer and for one not drawn yet.
        return found ? found->depth : 0;
    });
}

int drawObjects(ObjViewer* viewer, platform::Dc* dc, int x, int y, int maxDepth, platform::Size& size, int scanUses) {
    onDiagrams([&](DiagramLibrary&) {
        // When nothing can be drawn, `size` keeps the caller's value, and the answer is 0 either
        // way.
        if (ObjViewer* found = drawable(viewer, dc)) {
            size = found->drawObjects(*dc, x, y, maxDepth, scanUses != 0);
        }
    });
    return 0;
}

int drawClass(ObjViewer* viewer, platform::Dc* dc, int x, int y, int maxDepth, platform::Size& size, int scanUses) {
    onDiagrams([&](DiagramLibrary&) {
        if (ObjViewer* found = drawable(viewer, dc)) {
            size = found->drawClass(*dc, x, y, maxDepth, scanUses != 0);
        }
    });
    return 0;
}

int objectHitTest(ObjViewer* viewer, int x, int y, std::vector<std::u16string>& path, const DomElement*& node,
                  platform::Rect& rect, int pass, std::vector<std::u16string>& users, std::vector<CodeRef>& refs) {
    return onDiagrams(0, [&](DiagramLibrary&) {
        const ObjViewer* found = listed(viewer);
        if (!found || !found->root) {
            return 0;
        }
        // The root goes in twice: as the box where the search starts and as the last argument.
        return found->root->hitTest(x, y, path, node, rect, pass, users, refs, *found->root);
    });
}

int objectHitTestOnly(ObjViewer* viewer, int x, int y, const DomElement*& node, platform::Rect& rect) {
    return onDiagrams(0, [&](DiagramLibrary&) {
        const ObjViewer* found = listed(viewer);
        return found && found->root ? found->root->hitTestOnly(x, y, node, rect) : 0;
    });
}
}
