#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/run/Colours.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

ModelXmlExport::Node ModelXmlExport::addModulDefs(Node parent) {
    Node section = xml_.appendElement(parent, "MODULDEF");
    addModulDef(modulDefList(), section);
    return section;
}

ModelXmlExport::Node ModelXmlExport::addModulDef(ModulDef* def, Node parent) {
    Node first = nullptr;
    for (; def; def = def->getNext()) {
        Node node = xml_.appendElement(parent, "MODUL");
        first = first ? first : node;
        XmlExport::setAttribute(node, "ID", def->getName());
        XmlExport::setAttribute(node, "Info", std::u16string_view(def->getInfo()));
        for (const SubModulDef* entry = def->getFirstSubModul(); entry; entry = entry->getNext()) {
            Node sub = xml_.appendElement(node, "SUBMODUL");
            XmlExport::setAttribute(sub, "Info", std::u16string_view(entry->getInfo()));
            XmlExport::setAttribute(sub, "ID", entry->getId());
            XmlExport::setAttribute(sub, "Name", entry->getName());
        }
        for (const ElementDef* element = def->getFirstElementDef(); element; element = element->next.get()) {
            Node row = xml_.appendElement(node, "ELEMENT");
            XmlExport::setAttribute(row, "Desc", std::u16string_view(element->desc));
            XmlExport::setAttribute(row, "Info", std::u16string_view(element->info));
            setDefinitionAttributes(row, *element);
            XmlExport::setAttribute(row, "ID", element->deviceName);
            XmlExport::setAttribute(row, "Name", element->name);
        }
        if (Surface* surface = def->getFirstSurface()) {
            addSurface(surface, node);
        }
        for (const FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
            Node function = xml_.appendElement(node, "FUNCTION");
            XmlExport::setAttribute(function, "LANG", group->lang);
            xml_.appendCData(function, platform::windows1252ToUtf16(group->getCode()));
            for (const Function* proc = group->getFirstFunction(); proc; proc = proc->getNext()) {
                Node row = xml_.appendElement(function, "PROC");
                XmlExport::setAttribute(row, "DESC", proc->desc);
                XmlExport::setAttribute(row, "RET", proc->ret);
                XmlExport::setAttribute(row, "NAME", proc->name);
                XmlExport::setAttribute(row, "ARGS", proc->args);
                XmlExport::setAttribute(row, "TYP", proc->typ);
                // The code starts on a line of its own, as the model file gives it.
                const std::string& code = proc->getCode();
                xml_.appendCData(row, platform::windows1252ToUtf16(code.starts_with('\r') ? code : "\r\n" + code));
            }
        }
    }
    return first;
}

ModelXmlExport::Node ModelXmlExport::addPictDefs(Node parent) {
    Node section = xml_.appendElement(parent, "PICTDEF");
    const RunModel& model = runModel();
    for (VisPict* picture = model.pictures ? model.pictures->head() : nullptr; picture;
         picture = picture->getNextPict()) {
        Node node = xml_.appendElement(section, "PICT");
        XmlExport::setAttribute(node, "ID", picture->getName());
        XmlExport::setAttribute(node, "OffX", std::to_string(picture->getPosition().x));
        XmlExport::setAttribute(node, "OffY", std::to_string(picture->getPosition().y));
        XmlExport::setAttribute(node, "BkColor", rgbToColorName(picture->getBkColour()));
        if (VisObj* objects = picture->getChain()) {
            addVisObj(objects, node);
        }
    }
    return section;
}
