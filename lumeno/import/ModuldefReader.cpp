/*
 * Builds module definitions from their XML elements: the header's attributes first, then the
 * body's children, which are told apart by tag and attached to the definition. Sub-module entries,
 * elements, function groups and component ports are read here; state machines, activity charts,
 * surface items and sequence diagrams go to readers of their own. The error handler's context
 * stack is shared by them all: a method stores the path in what it builds while its own levels are
 * pushed, so pushes and pops have to balance, in places across two methods.
 */
#include "lumeno/import/ModuldefReader.h"

#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/import/ActivityReader.h"
#include "lumeno/import/DocTabReader.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SequenceDiagramReader.h"
#include "lumeno/import/StateMachineReader.h"
#include "lumeno/import/SurfaceItemReader.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/import/SystemdefReader.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int16_t freeText = -100;
constexpr int16_t fatalNameTooLong = -28;
// A surface field keeps the element's name in a buffer of this size: a longer name would be cut
// there and the field's reference would not find the element.
constexpr std::size_t longestElementName = VisElem::nameSize - 1;

// A code text of the model: CDATA in the code page with CR LF line ends (the parser leaves a bare
// line feed).
std::string codeText(const XmlNode& cdata) {
    const std::string text = cdata.textNarrow();
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // Each line feed gains a carriage return without a look at the character before it: "a",
        // line feed, "b" becomes four characters. A text that already had CR LF would end up with
        // two carriage returns.
        if (c == '\n') {
            lines += "\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

} // namespace

std::string modelCodeText(const XmlNode& cdata) {
    return codeText(cdata);
}

namespace {

int countMarkers(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find(endOfDefinitionMarker); at != std::string::npos;
         at = text.find(endOfDefinitionMarker, at + 1)) {
        ++count;
    }
    return count;
}
constexpr int16_t modulPointer = 3;

struct SurfaceTag {
    const char* tag;
    int16_t type;
};

constexpr std::array<SurfaceTag, 6> surfaceTags{{
    {"SURFACE_VIS", Surface::SURFACE_VIS},
    {"SURFACE_ICON", Surface::SURFACE_ICON},
    {"SURFACE_CTR", Surface::SURFACE_CTR},
    {"SURFACE_PRINT", Surface::SURFACE_PRINT},
    {"SIGNAL_ICON", Surface::SIGICON},
    {"SIGNAL", Surface::SIGNAL},
}};

// Signal diagrams are drawn black on white unless the model says otherwise.
constexpr int32_t white = 0xFFFFFF;
constexpr int32_t black = 0;

} // namespace

// The comparison is exact, case included. -1 stands for "not a surface", which the body walk uses
// as its test, so a type added to the table must not be negative.
int16_t surfaceTypeOfTag(const std::string& tag) {
    for (const SurfaceTag& s : surfaceTags) {
        if (tag == s.tag) {
            return s.type;
        }
    }
    return -1;
}

void ModuldefReader::readModulDefs(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "MODUL") {
            handler.pushContext(name);
            ModulDef* def = readModulHeader(child);
            // The ID can go onto the stack only now, because the header's attributes give the
            // definition its name. It is a second level above "MODUL", hence the two pops after
            // the body.
            handler.pushAttributeStr("ID", def->getName());
            def->setContext(handler.getContextPath());
            readModulBody(child, *def);
            handler.popContext();
            handler.popContext();
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else {
            reportUnrecognisedChild(name);
        }
    }
}

ModulDef* ModuldefReader::readModulHeader(const XmlNode& node) {
    // In the chain before its attributes are read, still without a name.
    ModulDef* def = newModulDef("", "");
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        def->setAttr(attribute.nameNarrow(), attribute.value);
    }
    return def;
}

void ModuldefReader::readModulBody(const XmlNode& node, ModulDef& def) {
    ErrHandler& handler = errHandler();
    SystemSettings& settings = systemSettings();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "SUBMODUL") {
            handler.pushContext(name);
            readSubModul(child, def);
            handler.popContext();
        } else if (name == "ELEMENT") {
            handler.pushContext(name);
            readElementDef(def, child);
            handler.popContext();
        } else if (name == "EMB_HMI") {
            handler.pushContext(name);
            SystemdefReader(importer()).readEmbHmi(&def, child);
            handler.popContext();
        } else if (const int16_t type = surfaceTypeOfTag(name); type >= 0) {
            // Without an embedded display the controller's pages have nothing to show on.
            if (type == Surface::SURFACE_CTR && settings.embHmiRequired == 0) {
                // Leaves before anything is pushed or created, so the context stack and the
                // definition stay as they were.
                continue;
            }
            // Set anew for each surface that is read, before its attributes and items, and not
            // cleared afterwards: it keeps the value of the last surface until the next one.
            importer().controllerSurface = type == Surface::SURFACE_CTR ? 1 : 0;
            handler.pushContext(name);
            Surface* surface = def.newSurface(type);
            if (type == Surface::SIGICON || type == Surface::SIGNAL) {
                surface->backgroundColour = white;
                surface->foregroundColour = black;
            }
            // These two calls belong together: the first leaves the surface's DID on the stack and
            // the second takes it off. With only one of them, the pop below would remove the wrong
            // level.
            readSurfaceAttrs(child, *surface);
            readSurfaceItems(child, def, *surface);
            handler.popContext();
        } else if (name == "FUNCTION") {
            handler.pushContext(name);
            readFunction(child, def);
            handler.popContext();
        } else if (name == "CMP_PORT") {
            handler.pushContext(name);
            // The DID stays pushed while the whole port is read, so its elements and procedures
            // have it in their paths. This is why two pops follow.
            pushDid(child);
            readComponentPort(def, child);
            handler.popContext();
            handler.popContext();
        } else if (name == "STATEMACHINE") {
            handler.pushContext(name);
            StateMachineReader(*this, importer()).read(child, def);
            handler.popContext();
        } else if (name == "ACTIVITYCHARTS") {
            ActivityReader(importer()).readElement(child, def);
        } else if (name == "COMMENT") {
            // A comment is the modeller's note; nothing of it reaches the model.
        } else {
            reportUnrecognisedChild(name);
        }
    }
}

// Adds the entry, checks it for a cycle and expands an array into single entries. If A contains B
// and is read first, B is not yet known and A passes; when B's entry for A is read, A is found
// with B among its sub-modules, and the fatal error is reported. The name of `def` has to be set
// by then, so the header is read before the body.
void ModuldefReader::readSubModul(const XmlNode& node, ModulDef& def) {
    ErrHandler& handler = errHandler();
    SubModulDef* entry = def.newSubModulEntry();
    pushDid(node);
    entry->setContext(handler.getContextPath());
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        entry->setAttr(attribute.nameNarrow(), attribute.value);
    }
    handler.popContext();

    // Only definitions read so far are searched: a cycle through a later one is found when the
    // entry that closes it is read.
    const ModulDef* contained = findModulDef(entry->getId());
    if (contained && contained->getFirstSubModul() && contained->getFirstSubModul()->findByDefinitionName(def.getName())) {
        reportFatalError(freeText, "recursiv modul (" + entry->getId() + " <--> " + def.getName() + ")",
                         entry->getContext(), true);
        return;
    }

    // An entry of this type stays single, whatever its array size.
    if (entry->getSmType() == modulPointer) {
        return;
    }
    // The entry itself is the first instance and keeps its name and array size; the copies take
    // the rest. With the name "Axis" and size 3, j = 1 gives "Axis2" with index 1 and j = 2 gives
    // "Axis3" with index 2. Names count from 1, indices from 0. A size of 1 or less adds nothing.
    const int16_t size = entry->getArraySize();
    for (int16_t j = 1; j < size; ++j) {
        auto copy = std::make_unique<SubModulDef>(*entry);
        // Must follow the copying, which brings along the original's name; index and array size
        // are replaced for the same reason.
        copy->setAttr("Name", string2wstring(entry->getName() + std::to_string(j + 1)));
        copy->setInstanceIndex(j);
        copy->setArraySize(1);
        def.appendSubModul(std::move(copy));
    }
}

ElementDef* ModuldefReader::readElementDef(ModulDef& def, const XmlNode& node) {
    return readElementDef(def, node, {});
}

// A non-empty `assignType` overrides the element's own attribute or supplies a missing one; an
// empty one leaves the attributes as the file has them. The search below relies on the attribute
// views being sorted by name.
ElementDef* ModuldefReader::readElementDef(ModulDef& def, const XmlNode& node, std::u16string_view assignType) {
    ErrHandler& handler = errHandler();
    ElementDef* element = def.newElementDef();
    pushDid(node);
    element->contextPath = handler.getContextPath();
    std::vector<XmlAttributeView> attributes = node.attributeViews();
    if (!assignType.empty()) {
        // In its place among the names sorted, as if the element had said so.
        constexpr std::u16string_view key = u"AssignType";
        const auto at = std::lower_bound(attributes.begin(), attributes.end(), key,
                                         [](const XmlAttributeView& a, std::u16string_view k) { return a.name < k; });
        // The search answers the first name not less than the key, which may be a different
        // attribute or the end. Only an equal name is overwritten; otherwise the new attribute
        // goes in at that position and the order is kept.
        if (at != attributes.end() && at->name == key) {
            at->value = assignType;
        } else {
            attributes.insert(at, XmlAttributeView{key, assignType});
        }
    }
    for (const XmlAttributeView& attribute : attributes) {
        element->setAttr(attribute.nameNarrow(), attribute.value);
    }
    // Can be checked only after the attributes are set, since one of them brings the name. The DID
    // is still pushed here, but the report uses the path stored in the element.
    if (element->name.size() > longestElementName) {
        reportFatalError(fatalNameTooLong, element->name, element->contextPath, false);
    }
    handler.popContext();
    return element;
}

// Returns with the DID still pushed, unlike the other readers of attributes here. The caller has
// to go on with readSurfaceItems.
void ModuldefReader::readSurfaceAttrs(const XmlNode& node, Surface& surface) {
    pushDid(node);
    surface.setContext(errHandler().getContextPath());
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        surface.setAttr(attribute.nameNarrow(), attribute.value);
    }
}

void ModuldefReader::readSurfaceItems(const XmlNode& node, ModulDef& def, Surface& surface) {
    // Under the surface's DID, which the item walk takes off at its end.
    readDocTables(importer(), node, def, surface);
    SurfaceItemReader(importer(), surface).readItems(node);
}

void ModuldefReader::readFunction(const XmlNode& node, ModulDef& def) {
    ErrHandler& handler = errHandler();
    FunctionList* group = def.addFunctionList(std::make_unique<FunctionList>());
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        group->setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    // Pushed after the attributes and held while the content is read, so the group's path and
    // those of its procedures and code blocks include the DID.
    pushDid(node);
    group->context = handler.getContextPath();
    readFunctionContent(*group, node);
    handler.popContext();
}

void ModuldefReader::readFunctionContent(FunctionList& group, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "#cdata-section") {
            const std::string text = codeText(child);
            // Only the first marker splits the code; what follows a second one would go to the
            // definitions unnoticed.
            if (countMarkers(text) > 1) {
                handler.report(std::string(endOfDefinitionMarker) + " not allowed", ErrHandler::freeText);
            }
            // Comes before the code is added, and again for each CDATA section, as one group may
            // collect several of them. A text with too many markers is reported but still added.
            markCodeBlock(handler, group);
            group.addCode(text);
            // Ends the section with a line break, so that the next section's code cannot continue
            // its last line.
            group.addCode("\r\n");
        } else if (name == "PROC") {
            readProcElement(group, child);
        } else if (name == "SEQUENCEDIAGRAM") {
            SequenceDiagramReader(importer()).readElement(group, child);
        } else {
            reportUnrecognisedChild(name);
        }
    }
}

// Reads a procedure in two steps. readProc pushes and pops the DID itself, so the path stored in
// the function has no name; then the DID is pushed again together with the name, which is known by
// now, for the code. The three pops take off NAME, DID and "PROC".
void ModuldefReader::readProcElement(FunctionList& group, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    handler.pushContext("PROC");
    Function* function = readProc(group, node);
    // The code's origin names the procedure as well as its place.
    pushDid(node);
    handler.pushAttributeStr("NAME", function->name);
    readProcCode(*function, node);
    handler.popContext();
    handler.popContext();
    handler.popContext();
}

Function* ModuldefReader::readProc(FunctionList& group, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    auto made = std::make_unique<Function>();
    made->setKind(Function::cFunction);
    // The group takes ownership here, before context and attributes are filled in; from now on the
    // function is reached through the answered pointer.
    Function* function = group.addFunction(std::move(made));
    function->context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        function->setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    return function;
}

// Children other than CDATA are passed over without a report. Several sections are appended in
// document order, each marked with its origin first.
void ModuldefReader::readProcCode(Function& function, const XmlNode& node) {
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() == "#cdata-section") {
            markFunctionCode(errHandler(), function);
            function.appendCodeIndented(codeText(child));
        }
    }
}

// Elements of a port become elements of the definition itself, marked as belonging to procedures.
// All procedures of one port share a single function group, made when the first is met; a port
// without procedures adds none. The group has no element of its own in the file, so its language
// is set here and its path is the port's.
void ModuldefReader::readComponentPort(ModulDef& def, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    FunctionList* group = nullptr;
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "ELEMENT") {
            handler.pushContext(name);
            readElementDef(def, child)->markAsProcElement();
            handler.popContext();
        } else if (name == "PROC") {
            if (!group) {
                auto made = std::make_unique<FunctionList>();
                made->owner = &def;
                made->setAttribute("LANG", "C");
                made->context = handler.getContextPath();
                // The group is marked and filled in while it is still owned here; the move below
                // hands it to the definition.
                markCodeBlock(handler, *made);
                group = def.addFunctionList(std::move(made));
            }
            readProcElement(*group, child);
        } else {
            reportUnrecognisedChild(name);
        }
    }
}
