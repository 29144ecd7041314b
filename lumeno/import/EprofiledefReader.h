#pragma once

// The EPROFILEDEF section and the EGROUPS and EPROFILES sections, which may also stand at the
// root: the energy groups and the energy profiles of the model, each kept by its name. The
// profiles find their groups after the whole model is read.

#include "lumeno/import/SectionReader.h"

#include <string>

class EprofiledefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    // The walker hands over any of the three section elements.
    void read(const XmlNode& section) override;

    void readEProfileDef(const XmlNode& node);
    void readEGroups(const XmlNode& node);
    void readEProfiles(const XmlNode& node);
    void readEGroup(const XmlNode& node);
    void readEProfile(const XmlNode& node);

private:
    using EntryReader = void (EprofiledefReader::*)(const XmlNode&);
    // The children of EGROUPS or EPROFILES: the entries of `entryTag`, DEBUG elements and
    // comments.
    void readEntries(const XmlNode& node, const std::string& entryTag, EntryReader readEntry);
    // Pushes the node name of a child that no reader knows and has it reported.
    void passUnrecognised(const XmlNode& child);
};
