#pragma once

// The object viewer: one module definition of the model shown as a tree of boxes, as an object
// diagram or a class diagram, with hit tests that cross-reference the model's uses of elements.
// A viewer is made for a MODUL element over the model's documents (each entry a node whose first
// child is a document's root element), drawn, asked and destroyed through the exports below. Every
// export refuses a viewer that was destroyed or freed by SMCleanup: it answers 0 and changes
// nothing. The viewer reads the model's elements, which must outlive it.

#include "interfaces/DomElement.h"
#include "interfaces/Export.h"
#include "platform/DcTypes.h"
#include "stavio/objviewer/ObjBox.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Dc;
}

class ObjViewer {
public:
    ObjViewer(const DomElement* modul, std::vector<const DomElement*> documents);

    // Empty until the first drawing builds it; never rebuilt.
    std::unique_ptr<ObjBox> root;
    // The deepest level drawn by any viewer, as it stood after this viewer's last drawing.
    std::int32_t depth = 0;
    const DomElement* modulNode;
    std::vector<const DomElement*> modelDocs;

    // The bodies of the two drawing exports; each builds the tree when there is none yet.
    platform::Size drawObjects(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth, bool scanUses);
    platform::Size drawClass(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth, bool scanUses);

private:
    void buildRoot(bool scanUses);
};

extern "C" {
// A new viewer of `modul` over `documents`; one without an element draws nothing.
STAVIO_API ObjViewer* createObjViewer(const DomElement* modul, std::vector<const DomElement*> documents);
STAVIO_API void destroyObjViewer(ObjViewer* viewer);
// 1 when the viewer was made for that element.
STAVIO_API int isObjViewerNode(ObjViewer* viewer, const DomElement* node);
// The deepest level drawn by any viewer, as it stood after the viewer's last drawing.
STAVIO_API int getObjDepth(ObjViewer* viewer);
// Draws the object diagram at (x, y): each box, and `maxDepth` levels of sub-modules below it.
// The tree is read at the first drawing, with the use scan when `scanUses` is 1. `size` receives
// the size of the drawing. Answers 0.
STAVIO_API int drawObjects(ObjViewer* viewer, platform::Dc* dc, int x, int y, int maxDepth, platform::Size& size,
                           int scanUses);
// Draws the class diagram: the base modules above and to the right, the composition below.
STAVIO_API int drawClass(ObjViewer* viewer, platform::Dc* dc, int x, int y, int maxDepth, platform::Size& size,
                         int scanUses);
// What the last drawing shows at (x, y): 0 nothing, 1 a box, 2 an element line, 4 a function
// line, with the box's MODUL element and rectangle. `path` gets at its front the names and IDs of
// the boxes from the root down and the line hit; `users` and `refs` get what uses the hit element,
// or what the hit box uses. The lists are added to, never cleared. `pass` is handed on unused.
STAVIO_API int objectHitTest(ObjViewer* viewer, int x, int y, std::vector<std::u16string>& path,
                             const DomElement*& node, platform::Rect& rect, int pass,
                             std::vector<std::u16string>& users, std::vector<CodeRef>& refs);
STAVIO_API int objectHitTestOnly(ObjViewer* viewer, int x, int y, const DomElement*& node, platform::Rect& rect);
}
