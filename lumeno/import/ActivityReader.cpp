/*
 * Reads the activity charts of a module definition into an activity list, its activities and their
 * tree of nodes. Two trees are walked side by side: the XML node supplies names, attributes and
 * code, and the matching element of a private copy supplies the address that each node keeps.
 * readElement makes the section, readActivityContent the copy and the activity, and readNode and
 * readNodeChildren call each other down to maxNesting. The error handler's context stack follows
 * the descent, so pushes and pops must stay balanced on every path.
 */
#include "lumeno/import/ActivityReader.h"

#include "interfaces/DomElement.h"
#include "lumeno/import/DiagramXml.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The node kind of a tag among `allowed`; none for another tag.
std::optional<uint8_t> nodeKind(const std::string& tag, std::initializer_list<const char*> allowed) {
    // A tag needs both a place in `allowed` and an entry in this table. FLOW directly below an
    // ACTIVITY yields nothing, although the table has it, because readActivityBody does not allow
    // it there.
    static constexpr std::pair<const char*, uint8_t> kinds[] = {
        {"ACTION", ActvObj::action}, {"BRANCH", ActvObj::branch}, {"CODE", ActvObj::codeNode},
        {"FLOW", ActvObj::flow},     {"START", ActvObj::start},   {"END", ActvObj::end},
    };
    for (const char* name : allowed) {
        if (tag != name) {
            continue;
        }
        for (const auto& [kindTag, kind] : kinds) {
            if (tag == kindTag) {
                return kind;
            }
        }
    }
    return std::nullopt;
}

// Each child of `node` with its name and, for an element, its copy among the children of `copy`
// (the copy holds the element children in the same order).
template <typename Read> void forEachChild(const XmlNode& node, const DomElement& copy, Read read) {
    // Counts elements only, so that a CDATA section does not shift the pairing. For the children
    // CDATA, ACTION, BRANCH the copies are null, child 0 and child 1. An element beyond the end of
    // the copy also gets null, which the callers have to check.
    std::size_t elementIndex = 0;
    for (const XmlNode& child : node.children()) {
        const DomElement* childCopy =
            child.isElement() && elementIndex < copy.childCount() ? &copy.child(elementIndex) : nullptr;
        elementIndex += child.isElement() ? 1 : 0;
        read(child, child.nameNarrow(), childCopy);
    }
}

} // namespace

void ActivityReader::readElement(const XmlNode& node, ModulDef& def) {
    ErrHandler& handler = errHandler();
    handler.pushContext("ACTIVITYCHARTS");
    ActivityList* section = readActivitySection(node, def);
    // readActivitySection has already popped the DID it pushed, so it is pushed again for the
    // content. The two pops below take off the DID and the tag.
    pushDid(node);
    readActivityContent(*section, node);
    handler.popContext();
    handler.popContext();
}

ActivityList* ActivityReader::readActivitySection(const XmlNode& node, ModulDef& def) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    auto made = std::make_unique<ActivityList>();
    // The path is stored while the DID is still pushed, so that later messages can name this very
    // section.
    made->context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        made->setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    return def.addActivityList(std::move(made));
}

void ActivityReader::readActivityContent(ActivityList& section, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        // Other children are skipped here without a report, unlike those inside an activity.
        if (child.nameNarrow() != "ACTIVITY") {
            continue;
        }
        Activity* activity = section.append(std::make_unique<Activity>());
        // The copy is made while the document is there; the nodes point into it. What the reading
        // refuses is not drawn either.
        std::unique_ptr<DiagramXmlElement> made = copyDiagramElement(child);
        // The copy is trimmed before any node takes an address in it; cutting it later would leave
        // nodes pointing at freed elements.
        dropDeeperThan(*made, maxNesting);
        std::shared_ptr<const DomElement> copy = std::move(made);
        // The activity shares ownership of the copy, while domNode here and in the nodes is a
        // plain pointer into it. The document must therefore live as long as they are used.
        activity->document = copy;
        activity->domNode = copy.get();
        // Each activity may report its excessive nesting once.
        nestingReported_ = false;
        handler.pushContext("ACTIVITY");
        readActivityAttrs(*activity, child);
        pushDid(child);
        readActivityBody(*activity, child, *copy);
        handler.popContext();
        handler.popContext();
    }
}

void ActivityReader::readActivityAttrs(Activity& activity, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    activity.context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        activity.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
}

void ActivityReader::readActivityBody(Activity& activity, const XmlNode& node, const DomElement& copy) {
    forEachChild(node, copy, [&](const XmlNode& child, const std::string& name, const DomElement* childCopy) {
        if (name == "#cdata-section") {
            // Assigned, not appended: of several CDATA sections the last one stays.
            activity.code = child.textNarrow();
            return;
        }
        const std::optional<uint8_t> kind = nodeKind(name, {"ACTION", "BRANCH", "END", "START"});
        if (!kind || !childCopy) {
            reportUnrecognisedChild(name);
            return;
        }
        // The activity's own nodes lie at level 1, from which readNodeChildren counts on.
        activity.addChild(readNode(*kind, name, child, *childCopy, &activity, 1));
    });
}

std::unique_ptr<ActvObj> ActivityReader::readNode(uint8_t kind, const std::string& tag, const XmlNode& node,
                                                  const DomElement& copy, Activity* activity, int nesting) {
    ErrHandler& handler = errHandler();
    auto made = std::make_unique<ActvObj>();
    made->kind = kind;
    made->domNode = &copy;
    // The children know their activity while they are read.
    made->activity = activity;
    // Set before the attributes are read, so an attribute that sets the name can still replace it.
    // `@Start` is set after them and replaces whatever they gave.
    if (kind == ActvObj::end) {
        made->name = "End";
    }
    handler.pushContext(tag);
    readNodeAttrs(*made, node);
    readNodeChildren(*made, node, copy, nesting);
    // Takes off the DID that readNodeAttrs left pushed, so that it also covered the children; the
    // pop further down takes off the tag.
    handler.popContext();
    if (kind == ActvObj::start) {
        made->name = "@Start";
    }
    handler.popContext();
    return made;
}

void ActivityReader::readNodeAttrs(ActvObj& object, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    const std::vector<XmlNode> children = node.children();
    // Only a CDATA section that comes first counts as the node's code. readNodeChildren passes
    // over any CDATA section without a report.
    if (!children.empty() && children.front().nameNarrow() == "#cdata-section") {
        object.code = children.front().textNarrow();
    }
    pushDid(node);
    object.context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        object.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
}

void ActivityReader::readNodeChildren(ActvObj& object, const XmlNode& node, const DomElement& copy, int nesting) {
    forEachChild(node, copy, [&](const XmlNode& child, const std::string& name, const DomElement* childCopy) {
        if (name == "#cdata-section") {
            return;
        }
        const std::optional<uint8_t> kind = nodeKind(name, {"FLOW", "CODE"});
        // The copy holds nothing below the deepest level read.
        if (kind && nesting >= maxNesting) {
            // A node at level 63 still gets its children, at level 64; a child of a node at level
            // 64 ends up here. This has to come before the test for a missing copy, or a known tag
            // that was cut from the copy would be reported as unrecognised.
            reportTooDeep(name, child);
            return;
        }
        if (!kind || !childCopy) {
            reportUnrecognisedChild(name);
            return;
        }
        object.addChild(readNode(*kind, name, child, *childCopy, object.activity, nesting + 1));
    });
}

void ActivityReader::reportTooDeep(const std::string& tag, const XmlNode& node) {
    if (nestingReported_) {
        return;
    }
    // Once per activity: the levels below are not read at all.
    nestingReported_ = true;
    ErrHandler& handler = errHandler();
    handler.pushContext(tag);
    pushDid(node);
    handler.report("ACTIVITY: nesting deeper than " + std::to_string(maxNesting) + " levels not read",
                   ErrHandler::freeText);
    handler.popContext();
    handler.popContext();
}
