#pragma once

// The HTML documentation of a project: the module page of every documented definition, the
// element tables of the whole tree, the state-machine and signal pictures, written through a
// DocPageWriter in a fixed order.

#include <cstdint>
#include <string>
#include <string_view>

class DiagramDocDrawer;
class DocPageWriter;
class Modul;
class ModulDef;

// What the sections of one export share.
struct DocExportContext {
    DocPageWriter& writer;
    // Null: the export draws no state-machine or activity diagrams.
    DiagramDocDrawer* diagrams = nullptr;
};

// The whole export; 0 when every page was written, -1 when a module page could not be opened or
// the writer reports files that failed. The writer is always ended.
int16_t generateDocumentation(DocPageWriter& writer, DiagramDocDrawer* diagrams);
// The run's export through the display library's writer and the diagram library, with the
// documentation folders made first where that writer opens its pages; the hook that the plug-in's
// start calls.
int runHtmlDocumentation();

// The module pages of every definition that is not virtual and has an instance; -1 at the first
// page that fails.
int16_t writeModulePages(DocExportContext& context);
int16_t writeModulePage(ModulDef& def, DocExportContext& context);

// The file of a definition's module page: "Modul_<name>.htm" with every character of the name
// other than letters, digits, "_" and "-" made "_" (reported once per name).
std::string modulePageFile(std::string_view definition);

// --- Sections of the pages ---------------------------------------------------------------------

// The table of the elements of one assign type; the number of rows written.
int16_t writeElementTable(DocPageWriter& writer, Modul& modul, int16_t assignType, bool newPageHeading,
                          bool oncePerDefinition, bool ownPage);
void writePublicFunctions(ModulDef& def, DocPageWriter& writer);
void writeSubModuleLinks(Modul& modul, DocPageWriter& writer);
void writeMethodsSection(ModulDef& def, DocPageWriter& writer);
// The pictures of the module's signal surfaces, numbered on from the run's counter.
void writeSignalPictures(Modul& modul, DocPageWriter& writer);
void writeStateMachineSection(ModulDef& def, DocExportContext& context);

// --- The state machines of a definition --------------------------------------------------------

void writeStateMachineDoc(const ModulDef& def, DocPageWriter& writer, DiagramDocDrawer& diagrams);
// A node's CDATA code as a preformatted HTML block, markup escaped, tabs as four blanks; empty
// without code.
std::string getCodeHtml(std::u16string_view code);

// For this definition and every following one.
void clearDocMarks(ModulDef* first);
