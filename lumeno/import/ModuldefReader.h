#pragma once

// The MODULDEF section: the module definitions of the project, each MODUL element one definition
// with its sub-module entries, element definitions, embedded display and template surfaces. A
// module that contains itself, directly or through others, ends the run.

#include "lumeno/import/SectionReader.h"

#include <string>

class ElementDef;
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
    // Leaves the surface's DID pushed for readSurfaceItems, which takes it off.
    void readSurfaceAttrs(const XmlNode& node, Surface& surface);
    // The surface's objects are read here.
    void readSurfaceItems(const XmlNode& node, ModulDef& def, Surface& surface);
};

// The kind of surface that a MODUL child of that tag makes; -1 for any other tag.
int16_t surfaceTypeOfTag(const std::string& tag);
