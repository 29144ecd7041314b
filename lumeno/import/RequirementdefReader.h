#pragma once

// The REQUIREMENTDEF section: the use-case diagrams with their use cases, scenarios and references
// to sub-diagrams, kept on the model's roots for the use-case listing.

#include "lumeno/import/SectionReader.h"

struct UseCase;
struct UseCaseDiagram;

class RequirementdefReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    void read(const XmlNode& section) override;

private:
    void readDiagram(const XmlNode& node, UseCaseDiagram& diagram);
    void readScenarios(const XmlNode& node, UseCase& useCase);
};
