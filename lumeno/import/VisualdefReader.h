#pragma once

// The VISUALDEF section: the project's own display definitions (a picture per value, a picture
// moved along a line, a turning picture). Each joins the run's list of display definitions after
// the built-in ones, before its attributes are applied.

#include "lumeno/import/SectionReader.h"

class VisBinDefIcon;
class VisDefLine;
class VisDefRot;

class VisualdefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readVisualDefs(section); }

    void readVisualDefs(const XmlNode& node);
    VisBinDefIcon* readVisBinIcon(const XmlNode& node);
    VisDefLine* readVisLine(const XmlNode& node);
    VisDefRot* readVisRot(const XmlNode& node);
};
