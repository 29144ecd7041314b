#include "lumeno/import/VisualdefReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/fields/VisBinDefs.h"

#include <memory>

namespace {

// The definition is listed first, so that it stays in the list whatever its attributes do, and
// keeps the context of its DID element for its messages.
template <typename Kind> Kind* readDefinition(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    SectionReader::pushDid(node);
    Kind* definition = visDefList().append(std::make_unique<Kind>());
    definition->origin = handler.getContextPath();
    for (const XmlAttribute& attribute : node.attributes()) {
        definition->setAttr(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    return definition;
}

} // namespace

void VisualdefReader::readVisualDefs(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    // One context element for the whole section, whatever its children are.
    handler.pushContext("VISBINICON");
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "VISBINICON") {
            readVisBinIcon(child);
        } else if (name == "VISLINE") {
            readVisLine(child);
        } else if (name == "VISROT") {
            readVisRot(child);
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else {
            reportUnrecognisedChild(name);
        }
    }
    handler.popContext();
}

VisBinDefIcon* VisualdefReader::readVisBinIcon(const XmlNode& node) {
    return readDefinition<VisBinDefIcon>(node);
}

VisDefLine* VisualdefReader::readVisLine(const XmlNode& node) {
    return readDefinition<VisDefLine>(node);
}

VisDefRot* VisualdefReader::readVisRot(const XmlNode& node) {
    return readDefinition<VisDefRot>(node);
}
