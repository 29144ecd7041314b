#pragma once

// The TEXTDEF section: the language texts of one part of the model, each CDATA block one text
// table of the model's language text store.

#include "lumeno/import/SectionReader.h"

class TextdefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readTextDef(section); }

    void readTextDef(const XmlNode& node);
};
