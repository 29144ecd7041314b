#pragma once

// The MODULDEF section: the module definitions of the project, each MODUL element one definition
// with its sub-module entries, element definitions, embedded display, template surfaces, function
// groups and component ports. A
// module that contains itself, directly or through others, ends the run.

#include "lumeno/import/SectionReader.h"

#include <string>
#include <string_view>

class ElementDef;
class Function;
class FunctionList;
class ModulDef;
class Surface;

class ModuldefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readModulDefs(section); }

    void readModulDefs(const XmlNode& node);
    ModulDef* readModulHeader(const XmlNode& node);
    void readModulBody(const XmlNode& node, ModulDef& def);
    // One entry, expanded into one entry per instance unless it is a module pointer.
    void readSubModul(const XmlNode& node, ModulDef& def);
    // A new element definition of `def` with the element's attributes; the readers of component
    // ports mark the ones they read.
    ElementDef* readElementDef(ModulDef& def, const XmlNode& node);
    // The same, with the element's "AssignType" taken as `assignType`, whatever it says.
    ElementDef* readElementDef(ModulDef& def, const XmlNode& node, std::u16string_view assignType);
    // A FUNCTION element: its group with LANG, its free code and its procedures.
    void readFunction(const XmlNode& node, ModulDef& def);
    void readFunctionContent(FunctionList& group, const XmlNode& node);
    // A PROC element with its code, at the end of the group.
    void readProcElement(FunctionList& group, const XmlNode& node);
    // A PROC element into a new function at the end of the group, its context the PROC's place.
    Function* readProc(FunctionList& group, const XmlNode& node);
    // The PROC's code texts, each behind the origin marker of the procedure's place.
    void readProcCode(Function& function, const XmlNode& node);
    // A CMP_PORT element: element definitions marked as the port's, and procedures in a C group of
    // its own, made at the first one.
    void readComponentPort(ModulDef& def, const XmlNode& node);
    // Leaves the surface's DID pushed for readSurfaceItems, which takes it off.
    void readSurfaceAttrs(const XmlNode& node, Surface& surface);
    // The surface's objects are read here.
    void readSurfaceItems(const XmlNode& node, ModulDef& def, Surface& surface);
};

// A code text of the model: the CDATA section's text in the code page with CR LF line ends.
std::string modelCodeText(const XmlNode& cdata);

// The kind of surface that a MODUL child of that tag makes; -1 for any other tag.
int16_t surfaceTypeOfTag(const std::string& tag);
