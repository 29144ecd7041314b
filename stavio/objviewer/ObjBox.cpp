/*
 * Builds a tree of boxes from the MODUL definitions of several documents and, on request, records
 * which names their code refers to. BoxBuild indexes the definitions once and is shared by the
 * boxes of a build, together with the nesting depth and the definitions known to recurse.
 * Constructing an ObjBox reads its definition, which in turn constructs the boxes nested in it and
 * those of its base modules, so one constructor call yields a whole subtree. The scan for uses
 * comes last in each box, because finding the owner of a name searches the sub-boxes. Boxes keep
 * pointers into the documents, which must therefore outlive them.
 */
#include "stavio/objviewer/ObjBox.h"

#include "stavio/diagram/DomText.h"
#include "stavio/diagram/StavioMessageSink.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::u16string_view parentMarker = u"_\\";

// Calls `visit` for every descendant of `top` named `tag`, in document order. Walked with a list
// of its own: a model nested deeper than the stack could hold is still read.
template <typename Visit> void forEachDescendant(const DomElement& top, std::u16string_view tag, Visit&& visit) {
    // Each entry holds an element and the index of its next child. `top` itself is not tested
    // against the tag, and the walk goes on below a match, so nested matches are visited too.
    std::vector<std::pair<const DomElement*, std::size_t>> pending{{&top, 0}};
    while (!pending.empty()) {
        const DomElement* element = pending.back().first;
        const std::size_t next = pending.back().second;
        if (next == element->childCount()) {
            pending.pop_back();
            continue;
        }
        // Advanced before the child is pushed: emplace_back may move the entries, and the parent
        // must go on with its next child once this one is popped.
        ++pending.back().second;
        const DomElement& child = element->child(next);
        if (child.name() == tag) {
            visit(child);
        }
        pending.emplace_back(&child, 0);
    }
}

// The texts must match exactly; an empty or unlisted type ends up as 3.
std::int32_t lineKind(std::u16string_view assignType) {
    for (const std::u16string_view io : {u"AI", u"AO", u"DI", u"DO", u"TI"}) {
        if (assignType == io) {
            return 2;
        }
    }
    if (assignType == u"PAR" || assignType == u"SYS") {
        return 0;
    }
    return assignType == u"PROC" ? 1 : 3;
}

// "= " and the standard value of a format string ("...SV=12,..." gives "= 12"); empty without one.
std::u16string defaultTextOf(std::u16string_view format) {
    const std::size_t sv = format.find(u"SV=");
    if (sv == std::u16string_view::npos) {
        return {};
    }
    // Without a comma the value runs to the end of the text, so "SV=5" gives "= 5".
    std::u16string_view value = format.substr(sv + 3);
    const std::size_t comma = value.find(u',');
    if (comma != std::u16string_view::npos && comma > 0) {
        value = value.substr(0, comma);
    }
    return u"= " + std::u16string(value);
}

ObjLine elementLine(const DomElement& element) {
    ObjLine line;
    line.text = getAttrText(&element, u"Name") + u" : ";
    line.typeText = getAttrText(&element, u"ID");
    line.defaultText = defaultTextOf(getAttrText(&element, u"FormatString"));
    line.kind = lineKind(getAttrText(&element, u"AssignType"));
    return line;
}

// The end of the name that starts at `from`.
std::size_t nameEnd(std::u16string_view text, std::size_t from) {
    // Answers `from` itself when no name character stands there, and the text's size when the name
    // runs to the end.
    while (from < text.size() && isReferenceNameChar(text[from])) {
        ++from;
    }
    return from;
}

// Whether the definition `modulId` already stands on the nesting path that ends with `parent`.
bool onPath(const ObjBox* parent, std::u16string_view modulId) {
    // Comparing ids works during a build because the constructor sets id and parent before it
    // reads the nested definitions.
    for (const ObjBox* box = parent; box; box = box->parent) {
        if (box->id == modulId) {
            return true;
        }
    }
    return false;
}

// Marks the definitions that repeat on the path that overflowed, the one that overflowed included.
void noteRecursion(BoxBuild& build, const ObjBox* parent, const std::u16string& overflowingId) {
    // The overflowing definition has no box on the path yet, so it starts with a count of 1. On a
    // path R, A, B, A, B with A overflowing, A counts 3 and B 2, and both are marked; R counts 1
    // and is not. The views point into the boxes' ids, which outlive this map.
    std::map<std::u16string_view, int> seen{{overflowingId, 1}};
    for (const ObjBox* box = parent; box; box = box->parent) {
        ++seen[box->id];
    }
    for (const auto& [id, count] : seen) {
        if (count > 1) {
            build.recursive.emplace(id);
        }
    }
}

// Lowers the nesting count however a box construction ends.
class NestedBuild {
public:
    // Raised only for boxes that are really read, as the constructor returns before this for the
    // others. Copying is ruled out because a copy would lower the count a second time.
    explicit NestedBuild(BoxBuild& build) : build_(build) { ++build_.buildDepth; }
    ~NestedBuild() { --build_.buildDepth; }
    NestedBuild(const NestedBuild&) = delete;
    NestedBuild& operator=(const NestedBuild&) = delete;

private:
    BoxBuild& build_;
};

} // namespace

// Points, underscores and backslashes belong to a name, so a dotted path and the marker for the
// parent box stay in one piece.
bool isReferenceNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' ||
           c == u'\\';
}

std::int32_t followsOperator(std::u16string_view text, std::size_t position, std::size_t from) {
    static constexpr std::u16string_view operators = u"=!-*/+<>";
    // Looks back from just before `position` and skips blanks and line breaks; the first other
    // character decides. For the $ in "x = $A" the answer is 1, in "f, $A" it is 0. Nothing before
    // `from` is looked at.
    for (std::size_t at = std::min(position, text.size()); at > from; --at) {
        const char16_t c = text[at - 1];
        if (operators.find(c) != std::u16string_view::npos) {
            return 1;
        }
        if (c != u'\n' && c != u'\r' && c != u'\t' && c != u' ') {
            return 0;
        }
    }
    return 0;
}

BoxBuild::BoxBuild(const std::vector<const DomElement*>& documents, bool scanUses, StavioMessageSink& messages)
    : scanUses(scanUses), messages(messages) {
    for (const DomElement* document : documents) {
        // Added before the test, so each document has its entry, an empty one if it is null or has
        // no children.
        auto& found = moduls.emplace_back();
        if (!document || document->childCount() == 0) {
            continue;
        }
        forEachDescendant(document->child(0), u"MODUL", [&found](const DomElement& modul) {
            found.emplace_back(getAttrText(&modul, u"ID"), &modul);
        });
    }
}

ObjBox::ObjBox(BoxBuild& build, ObjBox* parentBox, const DomElement* modul, std::u16string boxName,
               std::u16string_view givenPath) {
    // A box left early here or below keeps its default members: no node, parent, id or name.
    if (!modul) {
        return;
    }
    const std::u16string modulId = getAttrText(modul, u"ID");
    // Tested before the depth: once a definition is known to recurse, its next repetition on a
    // path is cut at once and without a message, instead of being built down to the limit again.
    if (build.recursive.count(modulId) != 0 && onPath(parentBox, modulId)) {
        return; // the overflow of this recursion was reported once
    }
    if (build.buildDepth > maxBuildDepth) {
        // A module that contains itself, directly or through others: the box stays empty, and the
        // boxes above it and beside it are read on.
        build.messages.show(u"Rekursion:\n" + std::u16string(givenPath));
        noteRecursion(build, parentBox, modulId);
        return;
    }
    const NestedBuild nested(build);
    // All four are set before read, because the boxes built there look up the path through `this`
    // and extend its instance path.
    node = modul;
    parent = parentBox;
    id = modulId;
    name = std::move(boxName);
    read(build, *modul, givenPath);
}

void ObjBox::read(BoxBuild& build, const DomElement& modul, std::u16string_view givenPath) {
    // The path ends with a point so that a nested name can follow directly: "Main." and "Pump"
    // give "Main.Pump.". An unnamed box without a given path keeps an empty one, with no leading
    // point.
    instancePath = std::u16string(givenPath) + name;
    if (!instancePath.empty()) {
        instancePath += u'.';
    }
    forEachDescendant(modul, u"ELEMENT",
                      [this](const DomElement& element) { elementLines.push_back(elementLine(element)); });
    forEachDescendant(modul, u"SUBMODUL", [&](const DomElement& sub) {
        if (getAttrText(&sub, u"Hide") == u"1") {
            return;
        }
        const std::u16string subName = getAttrText(&sub, u"Name");
        const std::u16string subId = getAttrText(&sub, u"ID");
        const std::int32_t subSmType = getAttrNumber(&sub, u"SmType");
        // Every definition with this ID gives a box of its own, in whichever document it stands;
        // an ID that is found nowhere gives none.
        for (const auto& document : build.moduls) {
            for (const auto& [modulId, match] : document) {
                if (modulId == subId) {
                    // The whole subtree is built before the box is added. The nested boxes hold
                    // plain pointers to their parent, and the heap allocation keeps those valid
                    // when the list grows.
                    auto box = std::make_unique<ObjBox>(build, this, match, subName, instancePath);
                    box->smType = subSmType;
                    subBoxes.push_back(std::move(box));
                }
            }
        }
    });
    const std::u16string bases = getAttrText(&modul, u"BASEMODULES");
    if (!bases.empty()) {
        for (const auto& document : build.moduls) {
            // Unlike sub-modules, a base takes just the first match in each document. The
            // attribute's whole text is compared as one ID.
            const auto match = std::find_if(document.begin(), document.end(),
                                            [&bases](const auto& entry) { return entry.first == bases; });
            if (match != document.end()) {
                auto box = std::make_unique<ObjBox>(build, this, match->second, u"Inheritance", instancePath);
                // Also names the base when the constructor left the box empty, as on recursion.
                box->id = bases;
                baseBoxes.push_back(std::move(box));
            }
        }
    }
    forEachDescendant(modul, u"FUNCTION", [this](const DomElement& function) {
        forEachDescendant(function, u"PROC", [this](const DomElement& proc) {
            functionLines.push_back(ObjLine{getAttrText(&proc, u"NAME") + u"()", {}, {}, {}, 1});
        });
    });
    forEachDescendant(modul, u"STATEMACHINE", [this](const DomElement& machines) {
        forEachDescendant(machines, u"MACHINE", [this](const DomElement& machine) {
            functionLines.push_back(ObjLine{getAttrText(&machine, u"Name"), {}, {}, {}, 2});
        });
    });
    // Has to follow the sub-modules: ownerOf searches subBoxes, and a dotted name would otherwise
    // be credited to this box.
    if (build.scanUses) {
        scanUses(modul);
    }
}

void ObjBox::scanUses(const DomElement& modul) {
    // Fields go first because later entries overwrite earlier ones: a name found here and again in
    // an edit or in code ends as readOrWritten.
    forEachDescendant(modul, u"ELEM", [this](const DomElement& field) {
        std::u16string fieldName = getAttrText(&field, u"Name");
        const std::size_t arrow = fieldName.find(u"->");
        if (arrow != std::u16string::npos) {
            // Keeps the part before the arrow, so "Level->Max" is recorded as "Level".
            fieldName.resize(arrow);
        }
        elementUses[fieldName] = objuse::elementField;
    });
    forEachDescendant(modul, u"EDIT", [this](const DomElement& edit) {
        elementUses[getAttrText(&edit, u"Name")] = objuse::readOrWritten;
    });
    for (const std::u16string_view tag : {u"SET", u"RES", u"PUT", u"INV", u"INC", u"DEC", u"AEDIT"}) {
        forEachDescendant(modul, tag, [this](const DomElement& action) {
            elementUses[getAttrText(&action, u"ID")] = objuse::readOrWritten;
        });
    }
    forEachDescendant(modul, u"FUNCTION", [this](const DomElement& code) { scanCode(u"Function", code); });
    forEachDescendant(modul, u"PROC",
                      [this](const DomElement& code) { scanCode(u"Proc: " + getAttrText(&code, u"NAME"), code); });
    forEachDescendant(modul, u"MACHINE",
                      [this](const DomElement& code) { scanCode(u"Machine: " + getAttrText(&code, u"Name"), code); });
    for (const auto& section :
         {std::pair{u"ENTER", u"Enter"}, std::pair{u"DURING", u"During"}, std::pair{u"EXIT", u"Exit"}}) {
        const char16_t* label = section.second;
        forEachDescendant(modul, section.first, [this, label](const DomElement& code) { scanCode(label, code); });
    }
    forEachDescendant(modul, u"TRANSITION", [this](const DomElement& transition) {
        scanCode(u"Trans", transition);
        // The condition is an attribute and not part of the code text, so it needs a scan of its
        // own.
        const std::u16string condition = getAttrText(&transition, u"Cond");
        if (!condition.empty()) {
            scanCondition(condition);
        }
    });
}

void ObjBox::scanCode(std::u16string_view label, const DomElement& codeNode) {
    const std::u16string_view code = codeNode.cdataText();
    std::size_t from = 0;
    std::int32_t line = 0;
    for (std::size_t dollar = code.find(u'$'); dollar != std::u16string_view::npos; dollar = code.find(u'$', from)) {
        // Counts only the breaks since the last name. A name cannot contain a line break, so none
        // is missed, and the total stays right without starting over for each reference.
        line += static_cast<std::int32_t>(std::count(code.begin() + from, code.begin() + dollar, u'\n'));
        const std::int32_t afterOperator = followsOperator(code, dollar, from);
        const std::size_t end = nameEnd(code, dollar + 1);
        const std::u16string referenced(code.substr(dollar + 1, end - dollar - 1));
        // A name followed by a parenthesis calls a function.
        if (!referenced.empty() && (end == code.size() || code[end] != u'(')) {
            elementUses[referenced] = objuse::readOrWritten;
            codeRefs.push_back(
                CodeRef{afterOperator, line + 1, referenced, std::u16string(label), ownerOf(referenced), &codeNode});
        }
        // Calls and empty names are passed over as well, and the next look back ends here.
        from = end;
    }
}

void ObjBox::scanCondition(std::u16string_view text) {
    for (std::size_t dollar = text.find(u'$'); dollar != std::u16string_view::npos;) {
        const std::size_t end = nameEnd(text, dollar + 1);
        // A condition adds to the used names only; no CodeRef is made, so there is no line or
        // owner for it.
        elementUses[std::u16string(text.substr(dollar + 1, end - dollar - 1))] = objuse::readOrWritten;
        dollar = text.find(u'$', end);
    }
}

std::u16string ObjBox::ownerOf(std::u16string_view reference) const {
    // A loop rather than a call per step: a long name of parent markers and points must not run
    // the stack out.
    const ObjBox* box = this;
    while (true) {
        const std::size_t marker = reference.find(parentMarker);
        // The marker counts wherever it stands, and what precedes it is dropped. On a box without
        // a parent it is not followed, and the rest is treated like any other name.
        if (marker != std::u16string_view::npos && box->parent) {
            reference = reference.substr(marker + parentMarker.size());
            box = box->parent;
            continue;
        }
        // From a box whose parent has a sub-box Pump, the reference _\Pump.Speed first climbs to
        // the parent, then enters Pump with "Speed" left, and the answer is Pump's ID. Each step
        // shortens the reference, so the loop ends.
        const std::size_t point = reference.find(u'.');
        if (point != std::u16string_view::npos && point > 0) {
            const std::u16string_view head = reference.substr(0, point);
            const auto sub = std::find_if(box->subBoxes.begin(), box->subBoxes.end(),
                                          [head](const auto& candidate) { return candidate->name == head; });
            if (sub != box->subBoxes.end()) {
                reference = reference.substr(point + 1);
                box = sub->get();
                continue;
            }
        }
        // Reached when no step applies: a head that names no sub-box leaves the reference with the
        // current box.
        return box->id;
    }
}
