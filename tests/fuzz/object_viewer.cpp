// Model documents as the object viewer reads them: every module definition's box tree built with
// the use scan, drawn as object and class diagram, hit-tested across the drawing, and freed.

#include "FuzzTarget.h"

#include "lumeno/import/DiagramXml.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/Stavio.h"
#include "stavio/objviewer/ObjViewer.h"

#include <vector>

namespace {

// The MODUL elements of the document, in document order, at most `limit` of them.
std::vector<const DomElement*> modulsOf(const DomElement& document, std::size_t limit) {
    std::vector<const DomElement*> found;
    // An explicit stack replaces recursion, so deep nesting in the input grows this vector and not
    // the call stack.
    std::vector<const DomElement*> pending{&document};
    while (!pending.empty() && found.size() < limit) {
        const DomElement* element = pending.back();
        pending.pop_back();
        if (element->name() == u"MODUL") {
            found.push_back(element);
        }
        // Children go on the stack last to first, so the first child is popped next and its whole
        // subtree comes before its sibling. With children A and B, B is pushed, then A, and A is
        // visited first. Children of a MODUL are pushed too, so nested ones are found as well.
        for (std::size_t i = element->childCount(); i > 0; --i) {
            pending.push_back(&element->child(i - 1));
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The run holds the diagram library's state.
    const fuzz::FuzzRun run;
    DiagramXmlText parsed = parseDiagramXml(fuzz::bytesOf(data, size), "modul.xml");
    if (!parsed.root) {
        return 0;
    }
    // The element pointers handed to the viewers point into this document, so it has to outlive
    // their use below.
    const auto document = diagramDocumentOf(std::move(parsed.root));
    platform::Bitmap picture = platform::Bitmap::create(320, 240).bitmap;
    platform::Dc dc(picture);
    std::vector<ObjViewer*> viewers;
    for (const DomElement* modul : modulsOf(*document, 8)) {
        ObjViewer* viewer = createObjViewer(modul, {document.get()});
        viewers.push_back(viewer);
        // Starting at -1 makes the check below fail if the drawing never sets the size.
        platform::Size size{-1, -1};
        drawObjects(viewer, &dc, 0, 0, 3, size, 1);
        fuzz::check(size.cx >= 0 && size.cy >= 0, "a drawing reported a negative size");
        drawClass(viewer, &dc, 5, 5, 2, size, 0);
        // The cap of 400 bounds the work whatever size is reported: at most 58 rows of 31 points,
        // 1798 per viewer.
        for (int y = 0; y < size.cy && y < 400; y += 7) {
            for (int x = 0; x < size.cx && x < 400; x += 13) {
                std::vector<std::u16string> path;
                std::vector<std::u16string> users;
                std::vector<CodeRef> refs;
                const DomElement* node = nullptr;
                platform::Rect rect{};
                const int code = objectHitTest(viewer, x, y, path, node, rect, 0, users, refs);
                fuzz::check(code == 0 || code == 1 || code == 2 || code == 4, "a hit test answered no result code");
                fuzz::check(code == objectHitTestOnly(viewer, x, y, node, rect), "the two hit tests disagree");
            }
        }
    }
    // One viewer is destroyed singly first; its pointer stays in the list, so the last loop asks
    // about it again after the cleanup.
    if (!viewers.empty()) {
        destroyObjViewer(viewers.front());
        fuzz::check(getObjDepth(viewers.front()) == 0, "a destroyed viewer still answered");
    }
    SMCleanup();
    // The pointers serve only as handles here: each must be answered with 0 and leave the node
    // null.
    for (ObjViewer* viewer : viewers) {
        const DomElement* node = nullptr;
        platform::Rect rect{};
        fuzz::check(objectHitTestOnly(viewer, 6, 6, node, rect) == 0 && node == nullptr,
                    "a freed viewer still answered");
    }
    return 0;
}
