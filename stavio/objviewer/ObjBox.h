#pragma once

// One box of the object viewer: a module definition read from the model's MODUL element with its
// element, procedure and state-machine lines, the boxes of its sub-modules and base modules, and
// what its code uses of which module. Drawing and the hit tests fill and read the rectangles.

#include "interfaces/DomElement.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Dc;
}
class StavioMessageSink;

// One text line of a box.
struct ObjLine {
    std::u16string text;
    std::u16string typeText;
    std::u16string defaultText;
    platform::Rect rect{};
    // Element lines by their assign type: 0 parameter or system, 1 procedure, 2 input or output,
    // 3 any other; procedure lines 1, state-machine lines 2. Chooses the text colour.
    std::int32_t kind = 0;
};

// A "$" reference found in a module's code.
struct CodeRef {
    std::int32_t followsOperator = 0;
    std::int32_t lineNumber = 0;
    std::u16string name;
    // "Function", "Proc: <NAME>", "Machine: <Name>", "Enter", "During", "Exit" or "Trans".
    std::u16string label;
    // The definition ID of the box that owns the referenced element.
    std::u16string owner;
    const DomElement* node = nullptr;
};

// One element name that a box uses, as a search of the tree collects it.
struct UseRecord {
    std::u16string ownerId;
    std::u16string shortName;
    std::u16string reference;
    std::u16string userId;
    std::u16string userName;
};

// Use codes of ObjBox::elementUses: only the written-or-read bit is ever asked.
namespace objuse {
constexpr std::int32_t elementField = 5;
constexpr std::int32_t readOrWritten = 9;
constexpr std::int32_t readOrWrittenBit = 8;
} // namespace objuse

// A viewer's tree is read at its first drawing; this is what that reading shares across its boxes.
struct BoxBuild {
    BoxBuild(const std::vector<const DomElement*>& documents, bool scanUses, StavioMessageSink& messages);

    // The MODUL elements of each document, in document order, with their IDs; a document whose
    // entry has no first child has none.
    std::vector<std::vector<std::pair<std::u16string, const DomElement*>>> moduls;
    bool scanUses;
    StavioMessageSink& messages;
    // How many box constructions are nested now; every way out of one lowers it again.
    std::int32_t buildDepth = 0;
    // The definitions that stood more than once on a nesting path that overflowed: a further box of
    // one of them nested under a box of the same definition is not read, so a module that contains
    // itself more than once ends after one overflow rather than growing without end.
    std::set<std::u16string> recursive;
};

class ObjBox {
public:
    // Nested box constructions beyond this depth stay empty.
    static constexpr std::int32_t maxBuildDepth = 120;

    // Reads `modul` and, through `build`, the boxes of its sub-modules and base modules. A box
    // nested too deep, or repeating a definition whose recursion overflowed, stays empty: no
    // texts, no lines, no node and no parent.
    ObjBox(BoxBuild& build, ObjBox* parent, const DomElement* modul, std::u16string name,
           std::u16string_view instancePath);
    ObjBox(const ObjBox&) = delete;
    ObjBox& operator=(const ObjBox&) = delete;

    // The definition ID of the box that owns the element a reference names: "_\" hands the rest to
    // the parent, "<sub-module>." to that sub-box, anything else is the box's own.
    std::u16string ownerOf(std::u16string_view name) const;

    // Width of the box as the last drawing stored it.
    std::int32_t width() const { return rect.right - rect.left; }
    std::int32_t height() const { return rect.bottom - rect.top; }

    // Drawings (ObjBoxDrawing.cpp): each draws the box and what hangs from it at (x, y) and answers
    // the size of what it drew; the last two raise `extent` to the rightmost and lowest points.
    platform::Size drawObject(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth);
    platform::Size drawComposition(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth,
                                   platform::Size& extent);
    platform::Size drawInheritance(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth,
                                   platform::Size& extent);

    // Hit tests (ObjBoxHits.cpp): 0 nothing, 1 the box, 2 an element line, 4 a function line.
    std::int32_t hitTest(std::int32_t x, std::int32_t y, std::vector<std::u16string>& path, const DomElement*& hitNode,
                         platform::Rect& hitRect, std::int32_t pass, std::vector<std::u16string>& users,
                         std::vector<CodeRef>& refs, const ObjBox& root) const;
    std::int32_t hitTestOnly(std::int32_t x, std::int32_t y, const DomElement*& hitNode, platform::Rect& hitRect) const;
    // The uses of this box and its sub-boxes (not the base boxes), with the code references of each.
    void collectUses(std::vector<UseRecord>& uses, std::vector<CodeRef>& refs) const;
    // Who uses the element `elementName` of this box, and the code that refers to it.
    void findElementUses(std::u16string_view elementName, std::vector<std::u16string>& users, const ObjBox& root,
                         std::vector<CodeRef>& refs) const;
    // The box's code references, and the names it uses of other modules.
    void collectBoxReferences(std::vector<std::u16string>& users, std::vector<CodeRef>& refs) const;

    platform::Rect rect{};
    std::u16string id;
    std::u16string name;
    std::u16string instancePath;
    std::int32_t smType = 0;
    const DomElement* node = nullptr;
    const ObjBox* parent = nullptr;
    std::vector<ObjLine> elementLines;
    std::vector<std::unique_ptr<ObjBox>> subBoxes;
    std::vector<ObjLine> functionLines;
    std::vector<std::unique_ptr<ObjBox>> baseBoxes;
    // Ordered by code units, as the lists built from it are.
    std::map<std::u16string, std::int32_t> elementUses;
    std::vector<CodeRef> codeRefs;

private:
    void read(BoxBuild& build, const DomElement& modul, std::u16string_view givenPath);
    void scanUses(const DomElement& modul);
    void scanCode(std::u16string_view label, const DomElement& codeNode);
    void scanCondition(std::u16string_view text);
};

// Characters of a referenced name after its "$": ASCII letters and digits, ".", "_" and "\".
bool isReferenceNameChar(char16_t c);
// 1 when the last character before `position` that is not a blank, tab or line end, looking back no
// further than `from`, is one of "=!-*/+<>"; else 0.
std::int32_t followsOperator(std::u16string_view text, std::size_t position, std::size_t from = 0);
