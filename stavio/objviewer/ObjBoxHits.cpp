/*
 * Finds what lies under a point in the drawn box tree, and who uses an element. A hit test checks
 * a box's lines, then its frame, then its sub-boxes and base boxes, and stops at the first hit;
 * the path is completed while the recursion returns. A hit on an element line starts a second
 * walk, from the root box given by the caller, that gathers the recorded uses and code references
 * and keeps those that match the element. The tests depend on the rectangles of the last drawing.
 */
#include "stavio/objviewer/ObjBox.h"

#include "stavio/diagram/DomText.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::u16string_view parentMarker = u"_\\";

// Left and top edges belong to the rectangle, right and bottom do not.
bool inside(const platform::Rect& rect, std::int32_t x, std::int32_t y) {
    // A box that was never drawn has an all-zero rectangle, and so contains no point.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Boxes add themselves from the hit outwards, so the outermost ends up first. An element line hit
// in a sub-box of the root gives: root name, root ID, line text, sub-box ID.
void putFront(std::vector<std::u16string>& path, std::u16string text) {
    path.insert(path.begin(), std::move(text));
}

std::u16string decimal(std::int32_t value) {
    const std::string digits = std::to_string(value);
    // Digits and the minus sign have the same values in UTF-16, so widening each character is
    // enough.
    return std::u16string(digits.begin(), digits.end());
}

// True for "a.b", false for ".b" and for "b".
bool pointAfterStart(std::u16string_view name) {
    const std::size_t point = name.find(u'.');
    return point != std::u16string_view::npos && point > 0;
}

// The text after the first point; the whole text when it has none.
std::u16string_view afterFirstPoint(std::u16string_view text) {
    const std::size_t point = text.find(u'.');
    return point == std::u16string_view::npos ? text : text.substr(point + 1);
}

std::u16string_view afterLastPoint(std::u16string_view text) {
    const std::size_t point = text.rfind(u'.');
    return point == std::u16string_view::npos ? text : text.substr(point + 1);
}

// The element name of an element line: its text without the closing " : ".
std::u16string_view elementNameOf(const ObjLine& line) {
    // The result is a view into the line's text and is valid only as long as that text is
    // unchanged.
    std::u16string_view text = line.text;
    if (text.ends_with(u" : ")) {
        text.remove_suffix(3);
    }
    return text;
}

// Whether the code reference `ref` of the use `use` refers to the element `elementName` of the box
// at `instancePath`: the reference may name it from any box on that path (through parent markers).
bool refersTo(const UseRecord& use, const CodeRef& ref, std::u16string_view elementName,
              std::u16string_view instancePath) {
    // The last marker counts, so a reference that climbs several parents is reduced to the part
    // after the final climb.
    const std::size_t marker = use.reference.rfind(parentMarker);
    const std::u16string_view wanted = marker == std::u16string::npos
                                           ? std::u16string_view(use.reference)
                                           : std::u16string_view(use.reference).substr(marker + parentMarker.size());
    std::u16string_view d = instancePath;
    // An empty path gets exactly one turn; without the `first` test it would stay empty and the
    // loop would not end. A path that is not empty but has no point after its start gets none.
    for (bool first = true; (d.empty() || pointAfterStart(d)) && (first || d.find(u'.') != std::u16string_view::npos);
         first = false) {
        // For the path "a.b." and the element "speed", the reference "_\b.speed" leaves "b.speed":
        // the first turn tries "a.b.speed", the second "b.speed" and matches. Without a marker the
        // path plays no part in the candidate.
        const std::u16string candidate = marker == std::u16string::npos
                                             ? std::u16string(elementName)
                                             : std::u16string(d) + std::u16string(elementName);
        if (candidate == wanted && ref.owner == use.ownerId) {
            return true;
        }
        d = afterFirstPoint(d);
    }
    return false;
}

} // namespace

std::int32_t ObjBox::hitTest(std::int32_t x, std::int32_t y, std::vector<std::u16string>& path,
                             const DomElement*& hitNode, platform::Rect& hitRect, std::int32_t pass,
                             std::vector<std::u16string>& users, std::vector<CodeRef>& refs, const ObjBox& root) const {
    // Lines come before the frame because they lie inside it; the other way round they could not
    // be hit.
    for (const ObjLine& line : elementLines) {
        if (inside(line.rect, x, y)) {
            putFront(path, id);
            putFront(path, line.text);
            // The caller gets the whole box's rectangle, not the line's.
            hitRect = rect;
            hitNode = node;
            findElementUses(elementNameOf(line), users, root, refs);
            return 2;
        }
    }
    for (const ObjLine& line : functionLines) {
        if (inside(line.rect, x, y)) {
            putFront(path, id);
            putFront(path, decimal(line.kind));
            putFront(path, line.text);
            hitRect = rect;
            hitNode = node;
            return 4;
        }
    }
    if (inside(rect, x, y)) {
        putFront(path, id);
        putFront(path, name);
        hitRect = rect;
        hitNode = node;
        collectBoxReferences(users, refs);
        return 1;
    }
    for (const auto* boxes : {&subBoxes, &baseBoxes}) {
        for (const auto& box : *boxes) {
            // The outputs are filled by the box that was hit; the boxes above it only add their ID
            // and name to the path.
            if (const std::int32_t hit = box->hitTest(x, y, path, hitNode, hitRect, pass, users, refs, root)) {
                putFront(path, id);
                putFront(path, name);
                return hit;
            }
        }
    }
    return 0;
}

// Keeps the same order and codes as hitTest, so both give the same answer for a point, but skips
// the path and the search for uses.
std::int32_t ObjBox::hitTestOnly(std::int32_t x, std::int32_t y, const DomElement*& hitNode,
                                 platform::Rect& hitRect) const {
    const auto hit = [&](std::int32_t code) {
        hitRect = rect;
        hitNode = node;
        return code;
    };
    for (const ObjLine& line : elementLines) {
        if (inside(line.rect, x, y)) {
            return hit(2);
        }
    }
    for (const ObjLine& line : functionLines) {
        if (inside(line.rect, x, y)) {
            return hit(4);
        }
    }
    if (inside(rect, x, y)) {
        return hit(1);
    }
    for (const auto* boxes : {&subBoxes, &baseBoxes}) {
        for (const auto& box : *boxes) {
            if (const std::int32_t code = box->hitTestOnly(x, y, hitNode, hitRect)) {
                return code;
            }
        }
    }
    return 0;
}

void ObjBox::collectBoxReferences(std::vector<std::u16string>& users, std::vector<CodeRef>& refs) const {
    refs.insert(refs.end(), codeRefs.begin(), codeRefs.end());
    for (const auto& [used, code] : elementUses) {
        // Keeps "sub.x", "_\sub.x" and "_\x", and drops a plain "x", which names the box's own
        // element.
        if (pointAfterStart(used) ||
            (used.find(u'.') == std::u16string::npos && used.find(u'\\') != std::u16string::npos)) {
            users.push_back(used);
        }
    }
}

void ObjBox::collectUses(std::vector<UseRecord>& uses, std::vector<CodeRef>& refs) const {
    for (const auto& [used, code] : elementUses) {
        // Of the use codes, 9 has the bit 8 and 5 has not, so an entry that holds only
        // elementField is skipped.
        if (used.empty() || (code & objuse::readOrWrittenBit) == 0) {
            continue;
        }
        // `use` stays valid in the loop below because that loop adds to `refs`, not to `uses`.
        UseRecord& use =
            uses.emplace_back(UseRecord{ownerOf(used), std::u16string(afterLastPoint(used)), used, id, name});
        for (const CodeRef& ref : codeRefs) {
            if (ref.name == used && ref.owner == use.ownerId) {
                refs.push_back(ref);
            }
        }
    }
    for (const auto& sub : subBoxes) {
        sub->collectUses(uses, refs);
    }
}

void ObjBox::findElementUses(std::u16string_view elementName, std::vector<std::u16string>& users, const ObjBox& root,
                             std::vector<CodeRef>& refs) const {
    const std::u16string own = getAttrText(node, u"ID");
    std::vector<UseRecord> uses;
    std::vector<CodeRef> candidates;
    // The search starts at the root, since any box of the tree may name this element through
    // parents or sub-modules.
    root.collectUses(uses, candidates);
    for (const UseRecord& use : uses) {
        const std::size_t at = use.shortName.rfind(elementName);
        // A short name that begins with the element name counts only if this box's definition owns
        // it. In "_\speed" the match stands at 2, so it counts here whatever the owner; refersTo
        // then checks the code references.
        const bool counts = at != std::u16string::npos && (at > 0 || use.ownerId == own);
        if (!counts) {
            continue;
        }
        // Added for each counted use, even when no code reference matches, so a box can appear
        // more than once.
        users.push_back(use.userId + u" : " + use.userName);
        for (const CodeRef& ref : candidates) {
            // The names are compared first because the candidates come from all uses, not just
            // this one.
            if (ref.name != use.reference || !refersTo(use, ref, elementName, instancePath)) {
                continue;
            }
            // A code block that names the element twice is listed once.
            const bool listed =
                std::any_of(refs.begin(), refs.end(), [&ref](const CodeRef& other) { return other.node == ref.node; });
            if (!listed) {
                refs.push_back(ref);
            }
        }
    }
}
