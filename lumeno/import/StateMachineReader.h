#pragma once

// A STATEMACHINE element of a module definition: one section of machines, each MACHINE element a
// machine with its tree of states, actions and transitions, and the IN and OUT elements of its
// INTERFACE elements, which become element definitions of the module definition. Each machine
// keeps a copy of its MACHINE element, which the diagrams draw once the document is given back.

#include "lumeno/import/XmlDocument.h"

#include <string>

class ImportXml;
class ModulDef;
class ModuldefReader;
class STMObj;
class StateMachine;
class StateMachineList;

class StateMachineReader {
public:
    // Elements nested deeper than this below a MACHINE are refused: nothing that walks a machine
    // later has to go deeper.
    static constexpr int maxNesting = 64;

    StateMachineReader(ModuldefReader& moduldef, ImportXml& importer) : moduldef_(moduldef), importer_(importer) {}

    // The section, appended to the definition's sections, with its machines.
    void read(const XmlNode& node, ModulDef& def);

    StateMachineList* readStateMachineSection(const XmlNode& node);
    void readStateMachineContent(StateMachineList& section, const XmlNode& node);
    void readMachineAttrs(StateMachine& machine, const XmlNode& node);
    void readMachineBody(StateMachine& machine, const XmlNode& node);
    // Leaves the object's DID pushed.
    void readStateObjectAttrs(STMObj& object, const XmlNode& node);
    void readStateObjectChildren(STMObj& object, const XmlNode& node, int nesting);
    // The IN, then the OUT elements below the INTERFACE element, at any depth.
    void readInterface(const XmlNode& node, ModulDef* def);

private:
    // A child of a MACHINE or of an object; `nesting` counts the levels below the MACHINE.
    void readChild(STMObj& parent, const XmlNode& child, int nesting);

    ModuldefReader& moduldef_;
    ImportXml& importer_;
    // The refusal of deep nesting was reported for the machine being read.
    bool nestingReported_ = false;
    StateMachineList* section_ = nullptr;
    ModulDef* def_ = nullptr;
};

// The kind of state-machine object that a tag makes; -1 for other tags.
int stateObjectKind(const std::string& tag);
