#pragma once

// The import of the model file: reads "modul.xml" (plain or enciphered), parses it and walks its
// sections in a fixed order of passes, so that every section finds what it depends on: settings
// first, data types before the module definitions that use them.

#include "lumeno/codegen/MakeConstTxt.h"
#include "lumeno/import/SourceName.h"
#include "lumeno/import/XmlDocument.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ModulDef;

class ImportXml {
public:
    ImportXml();
    ~ImportXml();
    ImportXml(const ImportXml&) = delete;
    ImportXml& operator=(const ImportXml&) = delete;

    // The readers hand stray text nodes here under the name "PCDATA"; the importer keeps nothing.
    virtual int setAttribute(std::string name, std::string value);
    virtual std::string getAttribute(std::string name);

    // Reads, parses and walks the model file. -1 when there is no such file; -2 when it cannot be
    // read, holds no model (empty, in an encoding that is not read, not to be deciphered) or does
    // not parse, `failure()` then holding the message and nothing of it being walked; otherwise 0.
    // The file is held once while it is parsed, and no longer.
    int readFile(const char* fileName);
    // Why the last read built nothing; names the file and, for a parse error, line and column.
    const std::optional<std::string>& failure() const { return failure_; }
    // Whether the import found no definition "System" and said so.
    bool missingSystemReported() const { return missingSystemReported_; }

    // --- The walk ------------------------------------------------------------------------------

    void importSections(const XmlNode& root);
    // After the walk: every energy profile, in ascending order of names, finds its group.
    void resolveEnergyProfiles();
    // The module definitions that "System" does not reach, through entries or base lists, go.
    // Without "System" nothing goes, and the steps that start from it are left out, said once.
    // Ends the run when a definition reached from "System" inherits from itself.
    void checkSystemBases();
    void pruneDefinitions();
    // The bases are merged into the definitions derived from them; then every sub-module entry
    // finds its definition, and definitions of the same name are reported.
    void mergeDefinitions();
    // What the model set is checked as a whole.
    void checkModel();
    // The last of the steps after the walk: the instances of every definition are counted.
    void countInstances();

    // One section met by a pass, and whether a reader of its content exists yet.
    struct SectionVisit {
        int pass = 0;
        std::string tag;
        bool read = false;
    };
    // Every section in the order the passes met it.
    const std::vector<SectionVisit>& sectionVisits() const { return sectionVisits_; }

    // --- Reader conventions --------------------------------------------------------------------

    int readDebug(const XmlNode& node);
    void setSourceFile(std::string name);
    void reportUnrecognisedTag(std::string tag);

    // --- Importer state ------------------------------------------------------------------------

    // The template of the state machines' generated texts, "statmach.txt" of the project.
    const MakeConstTxt& stateMachineTemplate() const { return *stateMachineTemplate_; }

    // Set while a controller surface is read; the surface readers hand it to the setters.
    uint8_t controllerSurface = 0;
    // The "File" of the last root-level DEBUG element before the TEXTDEF being read.
    std::string sourceFileName;

private:
    ModulDef* systemDefinition() const;

    std::unique_ptr<MakeConstTxt> stateMachineTemplate_;
    std::optional<std::string> failure_;
    std::vector<SectionVisit> sectionVisits_;
    // Where the module definitions were read: a definition missing from them is reported there.
    std::string modulDefPlace_;
    bool missingSystemReported_ = false;
};

// What a run keeps of its model file: the parser whose documents the model keeps handles on, the
// importer that read it, and the interned names of the model's source files (a context path
// points at one of them). The importer goes before the parser.
struct ModelImport {
    std::unique_ptr<XmlParser> parser;
    std::unique_ptr<ImportXml> importer;
    // Newest first.
    std::unique_ptr<SourceName> sourceNames;
};
// The current run's.
ModelImport& modelImport();

// Reads "modul.xml" into the model with a new importer, which stays until closeModelXml. Answers
// the importer's failure message, if the model file could not be read into a model.
std::optional<std::string> importModelXml();
void closeModelXml();
// The importer that importModelXml made; null before and after.
ImportXml* modelImporter();

// The parser whose documents the model keeps handles on; made on first use, kept until
// closeModelXml.
XmlParser& modelParser();

// The text of a DOM string as UTF-16 code units, unchanged.
std::u16string domStringToWide(const XmlNode& textNode);
std::string getDomAttr(const XmlNode& node, const std::string& name);
XmlNode getChildByName(const XmlNode& parent, const std::string& name, short index);
// C library rules, in place.
void strToUpper(std::string& text);
