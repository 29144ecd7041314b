#pragma once

// The SYSTEMDEF section: the project-wide settings, the version, the document title, the system's
// embedded display and the user's defines.

#include "lumeno/import/SectionReader.h"

class ModulDef;

class SystemdefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readSystemDef(section); }

    void readSystemDef(const XmlNode& node);
    int readSettings(const XmlNode& node);
    int readVersion(const XmlNode& node);
    int readDocTitle(const XmlNode& node);
    // An embedded display definition; without owner it is the system's own.
    int readEmbHmi(ModulDef* owner, const XmlNode& node);
    void readDefine(const XmlNode& node);
};
