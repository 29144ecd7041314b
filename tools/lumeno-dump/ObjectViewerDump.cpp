/*
 * Draws the object or class diagram of one module definition from modul.xml, saves it as a picture
 * and then prints what the viewer holds. printObjectViewer takes the file through modelText, the
 * XML parser and findModul, and creates a viewer on the element found. That one viewer serves the
 * drawing, the box list, the hit tests and the depth, in this order. It points into the document,
 * which must therefore outlive it. A step that fails writes a message or passes on the failure,
 * and the later steps are skipped.
 */
#include "ObjectViewerDump.h"

#include "ViewPicture.h"
#include "fundel/Fundel.h"
#include "lumeno/import/DiagramXml.h"
#include "lumeno/import/ModelCipher.h"
#include "platform/Codec.h"
#include "stavio/objviewer/ObjViewer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace {

std::string utf8(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

// The number must fill the whole text, since from_chars stops quietly at the first character it
// can't use. "12" and "-3" are accepted; "12px", " 12", "+12", an empty text and a value too large
// for int give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string rectText(const platform::Rect& rect) {
    return std::to_string(rect.left) + ',' + std::to_string(rect.top) + ',' + std::to_string(rect.right) + ',' +
           std::to_string(rect.bottom);
}

void printRef(const CodeRef& ref) {
    std::cout << "REF " << utf8(ref.label) << " line=" << ref.lineNumber << " op=" << ref.followsOperator
              << " owner=" << utf8(ref.owner) << ' ' << utf8(ref.name) << '\n';
}

// The box, then its sub-boxes and base boxes, in the order the hit tests search them. Walked with
// a list of its own, as deep as the tree is.
void printBoxes(const ObjBox& root, bool uses) {
    // Holds the boxes still to print, the next one at the back. A heap list instead of recursion
    // keeps a deep tree from using up the call stack.
    std::vector<const ObjBox*> pending{&root};
    while (!pending.empty()) {
        const ObjBox& box = *pending.back();
        pending.pop_back();
        std::cout << "BOX " << (box.instancePath.empty() ? "-" : utf8(box.instancePath)) << " id=" << utf8(box.id)
                  << " name=" << utf8(box.name) << " smType=" << box.smType << " rect=" << rectText(box.rect) << '\n';
        // Loops over the addresses of the two lists, so neither is copied; element lines print
        // before function lines.
        for (const auto* lines : {&box.elementLines, &box.functionLines}) {
            for (const ObjLine& line : *lines) {
                std::cout << "LINE " << line.kind << " rect=" << rectText(line.rect) << ' '
                          << utf8(line.text + line.typeText + line.defaultText) << '\n';
            }
        }
        if (uses) {
            for (const auto& [name, code] : box.elementUses) {
                std::cout << "USE " << utf8(name) << ' ' << code << '\n';
            }
            std::for_each(box.codeRefs.begin(), box.codeRefs.end(), printRef);
        }
        // Pushed in reverse and before the sub-boxes, because the last one pushed is printed
        // first. With sub-boxes A and B and base box C, the pushes are C, B, A, and the output is
        // A with all below it, then B, then C.
        for (auto base = box.baseBoxes.rbegin(); base != box.baseBoxes.rend(); ++base) {
            pending.push_back(base->get());
        }
        for (auto sub = box.subBoxes.rbegin(); sub != box.subBoxes.rend(); ++sub) {
            pending.push_back(sub->get());
        }
    }
}

// The first MODUL element under `top` whose ID is `id`, in document order.
const DomElement* findModul(const DomElement& top, std::u16string_view id) {
    std::vector<const DomElement*> pending{&top};
    while (!pending.empty()) {
        const DomElement* element = pending.back();
        pending.pop_back();
        // `top` itself is tested too, and an element is tested before its children.
        if (element->name() == u"MODUL" && element->attribute(u"ID") == id) {
            return element;
        }
        // Children go in from last to first, so the first is taken next, which gives document
        // order. The index is unsigned, so the loop counts from childCount down to 1 and uses i -
        // 1; without children it doesn't run.
        for (std::size_t i = element->childCount(); i > 0; --i) {
            pending.push_back(&element->child(i - 1));
        }
    }
    return nullptr;
}

// The model file's text as the import reads it: a plain file up to its first zero byte, an
// enciphered one deciphered; anything else as it is, for the parser to name what is wrong.
std::string modelText(std::string bytes) {
    if (isPlainModelText(bytes)) {
        // Without a zero byte, find gives npos, which min turns into the full size, so nothing is
        // cut. A text of four characters followed by two zero bytes is cut to four.
        bytes.resize(std::min(bytes.find('\0'), bytes.size()));
        return bytes;
    }
    std::optional<std::string> deciphered = decipherModelText(bytes);
    // Deciphering counts as successful only if its output is plain model text as well; otherwise
    // the bytes go on unchanged.
    return deciphered && isPlainModelText(*deciphered) ? std::move(*deciphered) : bytes;
}

// Destroys the viewer before the document it reads goes.
struct ViewerGuard {
    ObjViewer* viewer;
    ~ViewerGuard() { destroyObjViewer(viewer); }
};

} // namespace

// Splits at the first comma. "10,-4" gives the point (10,-4), while "5," and "1,2,3" give nothing,
// as "" and "2,3" are not whole numbers.
std::optional<platform::Point> parseHitArgument(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> x = wholeNumber(text.substr(0, comma));
    const std::optional<int> y = wholeNumber(text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return platform::Point{*x, *y};
}

std::optional<int> parseDepthArgument(std::string_view text) {
    const std::optional<int> depth = wholeNumber(text);
    // Zero is a valid depth; a negative number is refused like a text that is no number.
    return depth && *depth >= 0 ? depth : std::nullopt;
}

bool printObjectViewer(const ObjectViewerRequest& request) {
    const std::filesystem::path file = FDresolveFile("modul.xml", false);
    // Opened as binary so that no line end is translated, which would alter the bytes of an
    // enciphered file.
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        std::cerr << "lumeno-dump: \"modul.xml\" could not be read\n";
        return false;
    }
    const std::string text = modelText({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    DiagramXmlText parsed = parseDiagramXml(text, file.string());
    if (parsed.error) {
        std::cerr << "lumeno-dump: " << parsed.error->describe() << '\n';
        return false;
    }
    // The root moves out of `parsed` here, and `document` owns the tree from now on; `modul` below
    // points into it.
    const std::unique_ptr<DiagramXmlElement> document = diagramDocumentOf(std::move(parsed.root));
    const DomElement* modul = findModul(*document, platform::utf8ToUtf16(request.definition));
    if (!modul) {
        std::cerr << "lumeno-dump: \"" << file.string() << "\" has no module definition \"" << request.definition
                  << "\"\n";
        return false;
    }
    // Must be declared after `document`: locals are destroyed in reverse order, so the viewer goes
    // first, on the early returns below too.
    const ViewerGuard guard{createObjViewer(modul, {document.get()})};
    // Both drawing functions take the same arguments, so one call serves either diagram. The size
    // they report through the reference is returned, which lets the first run measure and the
    // second ignore it.
    const auto draw = [&](platform::Dc& dc) {
        platform::Size size{0, 0};
        (request.classDiagram ? drawClass : drawObjects)(guard.viewer, &dc, 0, 0, request.depth, size,
                                                         request.uses ? 1 : 0);
        return size;
    };
    // Drawn once to learn the size of the picture, then into it.
    platform::Bitmap scratch = platform::Bitmap::create(1, 1).bitmap;
    platform::Size size;
    {
        platform::Dc measuring(scratch);
        size = draw(measuring);
    }
    // A drawing may report a width or height of 0, so each side is raised to at least 1: 0 by 40
    // becomes 1 by 40. The fill below uses the same limits to cover the whole bitmap.
    platform::BitmapResult made = platform::Bitmap::create(std::max(size.cx, 1), std::max(size.cy, 1));
    if (!made.ok()) {
        std::cerr << "lumeno-dump: " << made.error << '\n';
        return false;
    }
    {
        platform::Dc dc(made.bitmap);
        // The white background has to come before the drawing, which it would otherwise cover.
        dc.fillRect({0, 0, std::max(size.cx, 1), std::max(size.cy, 1)},
                    platform::Brush::solid(platform::rgb(255, 255, 255)));
        // The end of this block closes the device context before the bitmap is saved.
        draw(dc);
    }
    if (!savePicture(made.bitmap, request.png)) {
        return false;
    }
    // Reached only once the picture is saved, so a failed save prints no boxes or hits.
    printBoxes(*guard.viewer->root, request.uses);
    for (const platform::Point point : request.hits) {
        // The lists are new for each point, so no path, user or reference carries over from the
        // previous hit.
        std::vector<std::u16string> path;
        std::vector<std::u16string> users;
        std::vector<CodeRef> refs;
        const DomElement* node = nullptr;
        platform::Rect rect{};
        const int code = objectHitTest(guard.viewer, point.x, point.y, path, node, rect, 0, users, refs);
        std::string joined;
        for (std::size_t i = 0; i < path.size(); ++i) {
            // The separator goes before each part but the first, so "A" and "B" give "A|B". An
            // empty path leaves only the code on the line.
            joined += (i == 0 ? "" : "|") + utf8(path[i]);
        }
        // Printed for each point whatever the code is, so the HIT lines match the requested points
        // in number and order.
        std::cout << "HIT " << code << ' ' << joined << '\n';
        for (const std::u16string& user : users) {
            std::cout << "USER " << utf8(user) << '\n';
        }
        std::for_each(refs.begin(), refs.end(), printRef);
    }
    std::cout << "DEPTH " << getObjDepth(guard.viewer) << '\n';
    return true;
}
