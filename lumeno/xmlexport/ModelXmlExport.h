#pragma once

// The model written into an export document in the vocabulary of the model file: the module
// instances with their surfaces, surface objects, actions and elements (instances.xml of the
// controller export), and the definition sections that a whole model document holds. Each writer
// appends the element it makes as the last child of the parent it is given; the writers that take
// the first record of a chain write the rest of the chain under the same parent.

#include "lumeno/export/XmlExport.h"

#include <cstdint>
#include <filesystem>
#include <string>

class Action;
class Element;
class ElementDef;
class Modul;
class ModulDef;
class Surface;
class VisObj;

class ModelXmlExport {
public:
    explicit ModelXmlExport(XmlExport& xml) : xml_(xml) {}

    using Node = XERCES_CPP_NAMESPACE::DOMElement*;

    // --- Module instances --------------------------------------------------------------------

    // MODULINSTANCES under the root, holding the tree from the run's root module.
    Node fillInstances();
    Node addModulInstances(Node parent, Modul* root);
    // The module with its sub-modules, surfaces and elements, then its following siblings.
    Node addModul(Modul* modul, Node parent);
    Node addElement(Element* element, Node parent);
    Node addSurface(Surface* surface, Node parent);

    // --- Surface objects and actions ---------------------------------------------------------

    // The objects of a chain; menus and folders take the objects that belong to them.
    void addVisObj(VisObj* first, Node parent);
    void writeActions(Action* first, Node parent);
    // A stored coordinate as the controller's surfaces give positions: halved, "r" for a relative
    // one, and the display's second half marked in the XML export mode.
    std::string formatPosition(int16_t value) const;

    // --- Definitions -------------------------------------------------------------------------

    // MODULDEF with one MODUL per module definition of the run: its sub-module entries, element
    // definitions, template surfaces and function groups.
    Node addModulDefs(Node parent);
    Node addModulDef(ModulDef* first, Node parent);
    // DEVICEDEF with one ENUM, EBIN, ESTR, ETIM or EDAT per data-type template of the run.
    Node addDeviceDefs(Node parent);
    // PICTDEF with one PICT per picture definition of the run, holding its objects.
    Node addPictDefs(Node parent);
    // VISUALDEF with one VISBINICON per picture-list display definition of the run; the other
    // kinds of definition are not written.
    Node addVisualDefs(Node parent);
    // TEXTDEF holding the texts of every language text section of the run, one record a line.
    Node addTextDef(Node parent);

    // SYSTEMDEF: DOCTITLE, the defines, SETTINGS, VERSION, EMB_HMI (when the model has an embedded
    // display) and NAMEROOT.
    Node addSystemDef(Node parent);
    Node addDocTitle(Node parent);
    // One DEFINE per define of the run, newest first; answers the parent.
    Node addDefines(Node parent);
    Node addSettings(Node parent);
    Node addVersion(Node parent);
    // Null when the model has no embedded display.
    Node addEmbHmi(Node parent);
    Node addNameRoot(Node parent);

private:
    Node addMenu(VisObj* begin, Node parent);
    Node addFolder(VisObj* folder, Node parent);
    // The menu's entries, element fields, texts and conditions from `item` up to the menu's end.
    void addMenuItems(VisObj* item, Node menu);
    Node addObject(VisObj* object, Node parent);
    Node addEdit(VisObj* object, Node parent);
    Node addAMenu(VisObj* object, Node parent);
    Node addCondition(VisObj* object, Node parent);
    Node addCard(VisObj* object, Node parent);
    void addDocTab(Surface& surface, Node parent);

    // The attributes that an element and its definition share: texts, assign and format.
    static void setDefinitionAttributes(Node node, const ElementDef& def);
    // "ElIdx" for an element index of 1 or more: the index in lower-case hexadecimal.
    static void setElementIndex(Node node, const Element* element);

    XmlExport& xml_;
};

// Writes instances.xml of the run's module tree into the project folder: 0 written, -1 not (the
// log tells why).
int exportModelXml();
// The step of the controller export: with the XML export switched on, exportModelXml, reporting a
// file not written as an export error naming it. False when the export failed.
bool runModelXmlExport();
