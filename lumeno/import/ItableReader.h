#pragma once

// The ITABLE section: the settings table of the module instances. INSTANCE elements become element
// entries, SMINSTANCE elements module entries, appended to the run's table in document order,
// after those of earlier ITABLE sections.

#include "lumeno/import/SectionReader.h"

#include <memory>

class ModPath;
struct SettingsTable;

class ItableReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override { readITable(section); }

    void readITable(const XmlNode& node);
    // Read one entry and append it after `*end`, the table's last entry (null while it is empty),
    // which then becomes the new entry; answer 0.
    int readInstance(SettingsTable& table, ModPath** end, const XmlNode& node);
    int readSmInstance(SettingsTable& table, ModPath** end, const XmlNode& node);

private:
    int readEntry(SettingsTable& table, ModPath** end, const XmlNode& node, std::unique_ptr<ModPath> entry);
};
