/*
 * Turns a section of state machines into model objects, in document order. Each machine first gets
 * an adjusted copy of its element, then its attributes, then its body, where readChild and
 * readStateObjectChildren call each other down the tree until the nesting limit stops them. IN and
 * OUT elements leave this tree and become element definitions of the module definition held in
 * def_, which read sets before anything else runs. The error handler's context path is shared
 * state: apart from readStateObjectAttrs, each reader pops what it pushes, so stored contexts and
 * messages name the right element.
 */
#include "lumeno/import/StateMachineReader.h"

#include "lumeno/import/DiagramXml.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/ModuldefReader.h"
#include "lumeno/import/SectionReader.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"

#include <array>
#include <memory>
#include <vector>

namespace {

struct KindTag {
    const char* tag;
    uint8_t kind;
};

// The declared size has to match the rows. A spare row would hold a null tag, and comparing a
// std::string with a null pointer is undefined; one row too many does not compile.
constexpr std::array<KindTag, 11> kindTags{{
    {"STATE", STMObj::state},
    {"UNITSTATE", STMObj::unitState},
    {"SUBMACHINE", STMObj::subMachine},
    {"ENTER", STMObj::enter},
    {"EXIT", STMObj::exit},
    {"DURING", STMObj::during},
    {"TRANSITION", STMObj::transition},
    {"ENTRYPT", STMObj::entryPoint},
    {"EXITPT", STMObj::exitPoint},
    {"CONCURREGION", STMObj::concurrentRegion},
    {"CHOICE", STMObj::choice},
}};

// Every element of that tag below `node`, at any depth, in document order.
std::vector<XmlNode> elementsBelow(const XmlNode& node, std::string_view tag) {
    std::vector<XmlNode> found;
    std::vector<XmlNode> pending;
    const std::vector<XmlNode> top = node.children();
    // Pushed in reverse because the stack is popped from its back. For children A, B the stack
    // holds B, A: A comes off first and its own children land above B, which gives document order
    // without recursion.
    pending.assign(top.rbegin(), top.rend());
    while (!pending.empty()) {
        const XmlNode n = pending.back();
        pending.pop_back();
        if (!n.isElement()) {
            continue;
        }
        if (n.nameNarrow() == tag) {
            found.push_back(n);
        }
        // A match is searched further too, so an IN inside another IN is found as well, after the
        // outer one.
        const std::vector<XmlNode> children = n.children();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

// Overwrites the attribute when the name exists, so the copy never gains a second one of that name
// from here.
void setCopiedAttribute(DiagramXmlElement& element, std::u16string_view name, std::u16string_view value) {
    for (auto& [key, existing] : element.attributes) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    element.attributes.emplace_back(name, value);
}

// The machine's copy as the import leaves the document: the interface elements say what they were
// read as, and nothing lies deeper than the import read.
void adjustCopy(DiagramXmlElement& machine) {
    // Trimmed before the walk, so the loop below visits only what stays in the copy.
    dropDeeperThan(machine, StateMachineReader::maxNesting);
    std::vector<std::pair<DiagramXmlElement*, bool>> pending{{&machine, false}};
    while (!pending.empty()) {
        // Copied out by value, because pop_back destroys the entry. The pointer stays good: the
        // tree owns the element, the stack does not.
        const auto [element, inInterface] = pending.back();
        pending.pop_back();
        if (inInterface && (element->tag == u"IN" || element->tag == u"OUT")) {
            setCopiedAttribute(*element, u"AssignType", element->tag);
        }
        for (auto& child : element->children) {
            // The flag passes down from an INTERFACE to all its descendants. In MACHINE >
            // INTERFACE > X > IN, X and IN get true, so IN receives AssignType "IN"; an IN
            // directly below MACHINE gets false and stays as it was.
            pending.emplace_back(child.get(), inInterface || element->tag == u"INTERFACE");
        }
    }
}

} // namespace

int stateObjectKind(const std::string& tag) {
    for (const KindTag& k : kindTags) {
        if (tag == k.tag) {
            return k.kind;
        }
    }
    return -1;
}

void StateMachineReader::read(const XmlNode& node, ModulDef& def) {
    // Has to come first: readStateMachineSection appends through def_ and readInterface fills it.
    def_ = &def;
    StateMachineList* section = readStateMachineSection(node);
    // readStateMachineSection has already popped its own push of this DID, so it is pushed again
    // to stand above the machines in the path.
    SectionReader::pushDid(node);
    readStateMachineContent(*section, node);
    errHandler().popContext();
}

StateMachineList* StateMachineReader::readStateMachineSection(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    auto section = std::make_unique<StateMachineList>();
    // The path is stored while the DID is still on it; after the pop it would name the enclosing
    // element only.
    section->context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        section->setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    // The definition takes ownership here, and the returned pointer is how the section is reached
    // from now on.
    section_ = def_->addStateMachineList(std::move(section));
    return section_;
}

void StateMachineReader::readStateMachineContent(StateMachineList& section, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() != "MACHINE") {
            continue;
        }
        // Appended before it is filled; the section owns the machine, and the pointer serves the
        // rest of this pass.
        StateMachine* machine = section.append(std::make_unique<StateMachine>());
        std::unique_ptr<DiagramXmlElement> copy = copyDiagramElement(child);
        if (copy) {
            // Adjusted before it is handed over, so the machine never holds the raw copy. Without
            // a copy, diagram is left alone and the machine is still read.
            adjustCopy(*copy);
            machine->diagram = std::move(copy);
        }
        handler.pushContext("MACHINE");
        readMachineAttrs(*machine, child);
        // readMachineAttrs pushes and pops the DID for itself, so the body needs its own push. The
        // two pops below undo this one and "MACHINE".
        SectionReader::pushDid(child);
        readMachineBody(*machine, child);
        handler.popContext();
        handler.popContext();
    }
}

void StateMachineReader::readMachineAttrs(StateMachine& machine, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    machine.context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        machine.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
}

void StateMachineReader::readMachineBody(StateMachine& machine, const XmlNode& node) {
    // Starts afresh for each machine, so one refusal does not silence the next machine's.
    nestingReported_ = false;
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() == "#cdata-section") {
            // With several CDATA sections directly below the machine, the last one wins.
            machine.code = child.textNarrow();
        } else {
            readChild(machine, child, 1);
        }
    }
}

void StateMachineReader::readChild(STMObj& parent, const XmlNode& child, int nesting) {
    ErrHandler& handler = errHandler();
    const std::string name = child.nameNarrow();
    // Compared with 0 rather than tested for truth, as -1 is the value for tags that make no
    // object.
    if (const int kind = stateObjectKind(name); kind >= 0) {
        handler.pushContext(name);
        // Children of the machine have level 1, so an object at level 64 is still read while its
        // object children arrive with 65 and are refused. This also bounds the recursion.
        if (nesting > maxNesting) {
            // Once per machine: the levels below are not read at all.
            if (!nestingReported_) {
                nestingReported_ = true;
                SectionReader::pushDid(child);
                handler.report("STATEMACHINE: nesting deeper than " + std::to_string(maxNesting) + " levels not read",
                               ErrHandler::freeText);
                handler.popContext();
            }
            handler.popContext();
            return;
        }
        auto object = std::make_unique<STMObj>();
        object->kind = static_cast<uint8_t>(kind);
        readStateObjectAttrs(*object, child);
        readStateObjectChildren(*object, child, nesting);
        // Removes the DID that readStateObjectAttrs left pushed for the children; the second pop
        // removes the tag name.
        handler.popContext();
        // The object joins its parent only after its whole subtree has been read.
        parent.addChild(std::move(object));
        handler.popContext();
    } else if (name == "INTERFACE") {
        handler.pushContext(name);
        readInterface(child, def_);
        handler.popContext();
    } else {
        handler.pushContext(name);
        importer_.reportUnrecognisedTag(name);
        handler.popContext();
    }
}

void StateMachineReader::readStateObjectAttrs(STMObj& object, const XmlNode& node) {
    const std::vector<XmlNode> children = node.children();
    // Only a CDATA section that is the very first child becomes the code; readStateObjectChildren
    // skips CDATA wherever it stands.
    if (!children.empty() && children.front().nameNarrow() == "#cdata-section") {
        object.code = children.front().textNarrow();
    }
    SectionReader::pushDid(node);
    object.context = errHandler().getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        object.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
}

void StateMachineReader::readStateObjectChildren(STMObj& object, const XmlNode& node, int nesting) {
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() != "#cdata-section") {
            readChild(object, child, nesting + 1);
        }
    }
}

void StateMachineReader::readInterface(const XmlNode& node, ModulDef* def) {
    if (!def) {
        return;
    }
    ErrHandler& handler = errHandler();
    // Two full passes, so every IN is defined before the first OUT, whatever their order in the
    // document.
    for (const char* tag : {"IN", "OUT"}) {
        const std::vector<XmlNode> elements = elementsBelow(node, tag);
        // Comparing with a string_view compares the characters; two const char pointers would
        // compare addresses.
        const std::u16string assignType = tag == std::string_view("IN") ? u"IN" : u"OUT";
        handler.pushContext(tag);
        for (const XmlNode& element : elements) {
            // A null result means there is no definition to check, and the loop goes on with the
            // next element.
            if (ElementDef* read = moduldef_.readElementDef(*def, element, assignType)) {
                read->check();
            }
        }
        handler.popContext();
    }
}
