#pragma once

// The DEVICEDEF section: the data-type templates of the project, each element one template, the
// selection types with their numbered entries.

#include "lumeno/import/SectionReader.h"

class DBin;

class DevicedefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readDeviceDefs(section); }

    void readDeviceDefs(const XmlNode& node);
    DBin* readEBin(const XmlNode& node);
    void readEbEntries(const XmlNode& node, DBin& dbin);
    void readEbEntry(DBin& dbin, const XmlNode& node, int16_t n);
    void readENum(const XmlNode& node);
    void readEStr(const XmlNode& node);
    void readETim(const XmlNode& node);
    void readEDat(const XmlNode& node);
};

// The EB_ENTRY children of a selection type.
int32_t countEbEntries(const XmlNode& node);
