#pragma once

// The documentation tables of a controller surface (DOCTAB items with DT_ENTRY lines). They are
// not kept in the model: each line goes at once to the project's simulation library, which holds
// the tables; the surface keeps the handle that the library gave for its first line and the place
// of the table in the model file.

#include "lumeno/import/XmlDocument.h"

#include <array>
#include <cstdint>
#include <string>

class ImportXml;
class ModulDef;
class Surface;

// One DT_ENTRY as the simulation library receives it.
struct DocTabLine {
    std::u16string heading;
    uint16_t htmlNumber = 0;
    uint16_t pageNumber = 64536; // -1000: no page given
    std::array<int16_t, 10> numbers{};
};

// Reads a DT_ENTRY's attributes; the heading is translated into the visualisation language.
DocTabLine readDocTabLine(const XmlNode& entry);

// Reads every DOCTAB item among the surface element's children, in the documentation modes only;
// a table on any surface but a controller surface is reported and its lines dropped.
void readDocTables(ImportXml& importer, const XmlNode& surfaceNode, const ModulDef& definition, Surface& surface);
