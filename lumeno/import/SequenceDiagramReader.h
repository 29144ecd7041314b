#pragma once

// The SEQUENCEDIAGRAM elements of a FUNCTION section: each one a sequence diagram among the
// group's methods, with its own code and its chain of steps. Every asynchronous message gets an
// event element of its own in the module definition, which the diagram's body sets.

#include "lumeno/import/SectionReader.h"

#include <string>

class FunctionList;
class ModulDef;
class SeqDiagram;
class SeqdiagrObj;

class SequenceDiagramReader : public SectionReader {
public:
    using SectionReader::SectionReader;

    // Only as a part of a FUNCTION section.
    void read(const XmlNode&) override {}

    // The whole element: the diagram in `group`, then its steps under the diagram's DID and NAME.
    void readElement(FunctionList& group, const XmlNode& node);
    // A new diagram at the end of the group's functions, with the element's attributes.
    SeqDiagram* readSequenceDiagram(FunctionList& group, const XmlNode& node);
    void readSequenceSteps(SeqDiagram& diagram, const XmlNode& node);
    // The attributes of a step element, under its DID.
    void readStepAttrs(SeqdiagrObj& step, const XmlNode& node);
    // The CDATA sections of a SEQ_CODE element, each behind the origin marker of its place.
    void readStepCode(SeqdiagrObj& step, const XmlNode& node);
    // The event element through which the body of a diagram triggers an asynchronous call.
    void addAsyncMessageElement(const std::string& name, ModulDef& def);
};
