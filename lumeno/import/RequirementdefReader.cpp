/*
 * Reads the use-case diagrams of the section into the model roots. read adds one diagram per
 * USECASEDIAGRAM and sets its attributes, then readDiagram adds the use cases and sub-diagram
 * references, and readScenarios fills each use case. Tags that a level does not know are reported
 * and skipped, and the reading goes on with the next child.
 */
#include "lumeno/import/RequirementdefReader.h"

#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/UseCases.h"
#include "lumeno/plugin/ErrHandler.h"

namespace {

// Pushes the element's DID as context and hands every attribute to the record.
template <typename Record> void readAttributes(const XmlNode& node, Record& record) {
    SectionReader::pushDid(node);
    for (const XmlAttribute& attribute : node.attributes()) {
        record.setAttr(attribute.name, attribute.value);
    }
    errHandler().popContext();
}

} // namespace

void RequirementdefReader::read(const XmlNode& section) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : section.children()) {
        const std::string name = child.nameNarrow();
        if (name != "USECASEDIAGRAM") {
            reportUnrecognisedChild(name);
            continue;
        }
        // The diagram is added before it is read, and the reference is used only until the next
        // one is added.
        UseCaseDiagram& diagram = modelRoots().useCaseDiagrams.emplace_back();
        handler.pushContext(name);
        pushDid(child);
        // The path holds both the tag and the DID at this point. The DID is popped before the
        // children are read, so a use case's path runs through USECASEDIAGRAM without the
        // diagram's DID.
        diagram.context = handler.getContextPath();
        for (const XmlAttribute& attribute : child.attributes()) {
            diagram.setAttr(attribute.name, attribute.value);
        }
        handler.popContext();
        readDiagram(child, diagram);
        handler.popContext();
    }
}

void RequirementdefReader::readDiagram(const XmlNode& node, UseCaseDiagram& diagram) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "USECASE") {
            handler.pushContext(name);
            // Built as a local and moved into the diagram once its attributes and scenarios are
            // complete.
            UseCase useCase;
            readAttributes(child, useCase);
            readScenarios(child, useCase);
            diagram.useCases.push_back(std::move(useCase));
            handler.popContext();
        } else if (name == "SUBUSECASEDIAGRAM") {
            handler.pushContext(name);
            readAttributes(child, diagram.subDiagrams.emplace_back());
            handler.popContext();
        } else {
            reportUnrecognisedChild(name);
        }
    }
}

void RequirementdefReader::readScenarios(const XmlNode& node, UseCase& useCase) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "SCENARIO") {
            handler.pushContext(name);
            // The DID is on the context stack only while the scenario's attributes are set; the
            // tag stays until the pop below.
            readAttributes(child, useCase.scenarios.emplace_back());
            handler.popContext();
        } else {
            reportUnrecognisedChild(name);
        }
    }
}
