/*
 * Reads the DOCTAB tables of a surface and passes each DT_ENTRY as one line to the simulation
 * library, if that library offers AddDokTabLine. Export mode and element name are filtered first,
 * then the surface type is checked, and only then are the entries' attributes turned into plain
 * values. The surface keeps the table's context path and the first non-zero handle.
 */
#include "lumeno/import/DocTabReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SectionReader.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/surface/Surface.h"
#include "platform/Numbers.h"

#include <string_view>

namespace {

constexpr int16_t freeTextCode = -100;

// Leading blanks, a sign and the digits up to the first other character; cut to 16 bits.
uint16_t unsignedNumber(std::u16string_view text) {
    // The cut wraps: -1 becomes 65535, and 70000 becomes 4464.
    return static_cast<uint16_t>(platform::atoiC(text));
}

// Up to ten numbers; empty fields between, before or after commas give none.
std::array<int16_t, 10> lineNumbers(std::u16string_view text) {
    // The text 5,,12, gives 5 and 12 followed by eight zeros; an eleventh number is not read.
    std::array<int16_t, 10> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size() && count < numbers.size()) {
        std::size_t comma = text.find(u',', start);
        if (comma == std::u16string_view::npos) {
            comma = text.size();
        }
        if (comma > start) {
            numbers[count++] = static_cast<int16_t>(platform::atoiC(text.substr(start, comma - start)));
        }
        start = comma + 1;
    }
    return numbers;
}

void passLine(const ModulDef& definition, Surface& surface, const DocTabLine& line, const std::string& elements) {
    const SimDllEntries& sim = simEntries();
    if (!sim.AddDokTabLine) {
        return;
    }
    const std::string name = definition.getName();
    // The surface's name is handed over as a number. The line's pointers are good only for this
    // call, as the caller passes a temporary.
    const int32_t handle =
        sim.AddDokTabLine(name.c_str(), platform::atoiC(std::string_view(surface.getName())), line.pageNumber,
                          line.htmlNumber, line.heading.c_str(), line.numbers.data(), elements.c_str());
    // The first non-zero answer marks the surface as one with a table.
    if (surface.docTableHandle == 0) {
        surface.docTableHandle = handle;
    }
}

void readDocTab(ImportXml& importer, const XmlNode& node, const ModulDef& definition, Surface& surface) {
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    // The path is taken while the DID is on it. The pop comes before the type check, so the early
    // return leaves the context balanced.
    surface.tableContext = handler.getContextPath();
    const std::string elements = node.attributeNarrow("elems");
    handler.popContext();
    if (surface.getType() != Surface::SURFACE_CTR) {
        handler.sendMessage("DOCTAB: only in SURFACE_CTRs supported", surface.tableContext, freeTextCode);
        return;
    }
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "DT_ENTRY") {
            passLine(definition, surface, readDocTabLine(child), elements);
        } else {
            // The unknown tag is reported below DOCTAB with its own name; the table's DID is no
            // longer on the path.
            handler.pushContext(name);
            importer.reportUnrecognisedTag(name);
            handler.popContext();
        }
    }
}

} // namespace

DocTabLine readDocTabLine(const XmlNode& entry) {
    // Absent attributes leave the defaults of DocTabLine, and unknown ones are ignored without a
    // message.
    DocTabLine line;
    for (const XmlAttribute& attribute : entry.attributes()) {
        if (attribute.name == u"heading") {
            line.heading = attribute.value;
            LanguageTexts* texts = languageTexts();
            LanguageSettings* settings = languageSettings();
            if (texts && settings) {
                // The language is set before translating. Without texts or settings the heading
                // stays as the document gives it.
                texts->setLanguage(settings->getVisLanguage());
                texts->translate(line.heading);
            }
        } else if (attribute.name == u"htmlnr") {
            line.htmlNumber = unsignedNumber(attribute.value);
        } else if (attribute.name == u"pagenr") {
            line.pageNumber = unsignedNumber(attribute.value);
        } else if (attribute.name == u"line") {
            line.numbers = lineNumbers(attribute.value);
        }
    }
    return line;
}

void readDocTables(ImportXml& importer, const XmlNode& surfaceNode, const ModulDef& definition, Surface& surface) {
    if (!hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML)) {
        return;
    }
    // A surface may have several DOCTABs: they share the one handle, while tableContext ends up
    // with the path of the last.
    for (const XmlNode& child : surfaceNode.children()) {
        if (child.nameNarrow() == "DOCTAB") {
            errHandler().pushContext("DOCTAB");
            readDocTab(importer, child, definition, surface);
            errHandler().popContext();
        }
    }
}
