/*
 * Writes the tree of module instances to instances.xml and runs that as a step of the controller
 * export. The step checks the setting, then exportModelXml fills a document and saves it. Filling
 * starts at the run's root module and goes down through sub-modules, surfaces and elements, with
 * the surface objects handed to addVisObj. The current surface type is kept in the shared
 * XmlExport while this happens. Failures come back as a nonzero result, which the step reports and
 * turns into false.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/AssignKeywords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"

#include <xercesc/dom/DOMElement.hpp>

#include <array>
#include <cstdio>
#include <string>

namespace {

// The assign types whose definition keeps the ComType in its assign string and the written assign
// string beside it.
bool keepsComType(int16_t assignType) {
    // A plain search through the listed numbers: 16 is found and answers true, 2 runs through to
    // the end and answers false.
    for (const int16_t type : {1, 16, 17, 18, 19, 20, 22, 31}) {
        if (assignType == type) {
            return true;
        }
    }
    return false;
}

} // namespace

ModelXmlExport::Node ModelXmlExport::fillInstances() {
    return addModulInstances(xml_.root(), runModel().root.get());
}

ModelXmlExport::Node ModelXmlExport::addModulInstances(Node parent, Modul* root) {
    Node instances = xml_.appendElement(parent, "MODULINSTANCES");
    // Without a root module the section is still written, but empty.
    if (root) {
        addModul(root, instances);
    }
    return instances;
}

ModelXmlExport::Node ModelXmlExport::addModul(Modul* modul, Node parent) {
    Node first = nullptr;
    // Siblings in a loop: a long list of modules must not nest the calls.
    for (; modul; modul = modul->getNext()) {
        Node node = xml_.appendElement(parent, "MODUL");
        first = first ? first : node;
        XmlExport::setAttribute(node, "ID", modul->getDisplayName());
        XmlExport::setAttribute(node, "Desc", std::u16string_view(modul->getDesc()));
        XmlExport::setAttribute(node, "Info", std::u16string_view(modul->getInfo()));
        // The call for the first child also writes that child's siblings, so the depth of calls
        // follows the nesting of the modules and not their number.
        if (Modul* child = modul->getFirstChild()) {
            addModul(child, node);
        }
        if (Surface* surface = modul->getFirstSurface()) {
            addSurface(surface, node);
        }
        if (Element* element = modul->getFirstElement()) {
            addElement(element, node);
        }
    }
    return first;
}

ModelXmlExport::Node ModelXmlExport::addElement(Element* element, Node parent) {
    Node first = nullptr;
    for (; element; element = element->getNext()) {
        Node node = xml_.appendElement(parent, "ELEMENT");
        first = first ? first : node;
        XmlExport::setAttribute(node, "Desc", std::u16string_view(element->getRawDesc()));
        XmlExport::setAttribute(node, "Info", std::u16string_view(element->getRawInfo()));
        XmlExport::setAttribute(node, "Name", element->getDisplayName());
        // An element without a definition gets no assign, simulation or format attributes, not
        // even empty ones.
        if (const ElementDef* def = element->getDefinition()) {
            setDefinitionAttributes(node, *def);
        }
        setElementIndex(node, element);
        element->writeXmlAttrs(&xml_, node);
    }
    return first;
}

void ModelXmlExport::setDefinitionAttributes(Node node, const ElementDef& def) {
    XmlExport::setAttribute(node, "AssignType", getAssignTypeName(def.assignType));
    // The same field lands under different names: for the listed types assignString becomes CF and
    // the written form becomes AssignString, for the others assignString itself is AssignString. A
    // reader therefore needs AssignType to know what AssignString holds.
    if (keepsComType(def.assignType)) {
        XmlExport::setAttribute(node, "CF", def.assignString);
        XmlExport::setAttribute(node, "AssignString", def.writtenAssignString);
    } else {
        XmlExport::setAttribute(node, "AssignString", def.assignString);
    }
    XmlExport::setAttribute(node, "Sim", def.sim);
    XmlExport::setAttribute(node, "FormatString", std::u16string_view(def.formatString));
}

void ModelXmlExport::setElementIndex(Node node, const Element* element) {
    // Callers may pass a null element, as a field that is bound to none does. The attribute is
    // then left out, as it is for an index below 1.
    if (!element || element->getElIdx() < 1) {
        return;
    }
    char text[16];
    // An index of 10 is written as "a" and 255 as "ff", without prefix or leading zeros. Eight
    // digits and the terminator fit well into the buffer.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(element->getElIdx()));
    XmlExport::setAttribute(node, "ElIdx", std::string_view(text));
}

ModelXmlExport::Node ModelXmlExport::addSurface(Surface* surface, Node parent) {
    Node first = nullptr;
    for (; surface; surface = surface->getNext()) {
        Node node = xml_.appendElement(parent, surface->getTypeName());
        first = first ? first : node;
        // Must be set before addVisObj, so that whatever consults the export document while the
        // objects are written finds the type of their own surface. It is not reset after the loop.
        xml_.currentSurfaceType = surface->getType();
        XmlExport::setAttribute(node, "Desc", std::u16string_view(surface->getDescription()));
        XmlExport::setAttribute(node, "Nr", surface->getName());
        addDocTab(*surface, node);
        if (VisObj* object = surface->getFirstVisObj()) {
            addVisObj(object, node);
        }
    }
    return first;
}

void ModelXmlExport::addDocTab(Surface& surface, Node parent) {
    // The table's texts live in the simulation library, which the controller export does not load:
    // without its entry points there is nothing to write.
    const SimDllEntries& sim = simEntries();
    if (surface.getType() != Surface::SURFACE_CTR || surface.docTableHandle == 0 || !sim.SIM_GetDtElements ||
        !sim.SIM_GetDtLine) {
        return;
    }
    Node table = xml_.appendElement(parent, "DOCTAB");
    // Room beyond what the library promises, and the end forced, whatever it writes.
    std::array<char, 1024> text{};
    // The handle is stored as an integer and widened to pointer size before the cast. The library
    // is told of 1023 bytes, which leaves the last one of the buffer for the terminator.
    sim.SIM_GetDtElements(reinterpret_cast<void*>(static_cast<intptr_t>(surface.docTableHandle)), text.data(),
                          static_cast<int32_t>(text.size() - 1));
    text.back() = '\0';
    XmlExport::setAttribute(table, "elems", std::string_view(text.data()));
}

int exportModelXml() {
    XmlExport xml;
    const std::filesystem::path path = FDgetOutputFolder() / "instances.xml";
    // If the document is not ready, filling is skipped, but writeFile is still called and its
    // result decides what the caller learns.
    if (xml.ready()) {
        ModelXmlExport(xml).fillInstances();
    }
    printLaufzeit("create xml-export");
    const int written = xml.writeFile(path);
    printLaufzeit("save xml-export");
    return written;
}

bool runModelXmlExport() {
    if (systemSettings().xmlExport == 0) {
        printLaufzeit("xml-export war nicht aktiviert");
        // An export that is switched off counts as success, so the caller goes on without the
        // file.
        return true;
    }
    if (exportModelXml() != 0) {
        // The controller export must not end as if the file were there.
        reportFatalError(-31, (FDgetOutputFolder() / "instances.xml").string(), "XML-Export", false);
        return false;
    }
    printLaufzeit("xml-export durchgelaufen");
    return true;
}
