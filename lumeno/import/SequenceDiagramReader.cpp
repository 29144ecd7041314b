/*
 * Builds a SeqDiagram and its steps from one XML element. readElement is the entry: it has
 * readSequenceDiagram create the diagram in the group, then hands it to readSequenceSteps, which
 * makes a step object for each recognised child and fills it through readStepAttrs and
 * readStepCode. The error handler's context stack is shared by all of them: the paths stored in
 * the diagram, its steps and the event elements are whatever is pushed at that moment, so pushes
 * and pops must stay balanced.
 */
#include "lumeno/import/SequenceDiagramReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/import/ModuldefReader.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SeqDiagram.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "platform/Codec.h"

#include <memory>

void SequenceDiagramReader::readElement(FunctionList& group, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    handler.pushContext("SEQUENCEDIAGRAM");
    SeqDiagram* diagram = readSequenceDiagram(group, node);
    // Set before the steps are read, because readSequenceSteps reaches the module definition
    // through this pointer; while it is null, no event element is made.
    diagram->owningGroup = &group;
    // readSequenceDiagram has already popped its own DID, so it is pushed anew for the steps,
    // followed by the name. The three pops below match tag, DID and name.
    pushDid(node);
    handler.pushAttributeStr("NAME", diagram->name);
    readSequenceSteps(*diagram, node);
    handler.popContext();
    handler.popContext();
    handler.popContext();
}

SeqDiagram* SequenceDiagramReader::readSequenceDiagram(FunctionList& group, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    pushDid(node);
    auto* diagram = static_cast<SeqDiagram*>(group.addFunction(std::make_unique<SeqDiagram>()));
    diagram->context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        diagram->setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
    return diagram;
}

void SequenceDiagramReader::readSequenceSteps(SeqDiagram& diagram, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "#cdata-section") {
            markFunctionCode(handler, diagram);
            // An assignment, so with several CDATA sections the last one becomes the diagram's own
            // code.
            diagram.ownCode = modelCodeText(child);
            continue;
        }
        std::unique_ptr<SeqdiagrObj> made = makeSequenceStep(name);
        if (!made) {
            reportUnrecognisedChild(name);
            continue;
        }
        SeqdiagrObj* step = diagram.addStep(std::move(made));
        handler.pushContext(name);
        // Must come before the message type is asked for below, so that the answer reflects the
        // element's attributes.
        readStepAttrs(*step, child);
        if (step->getKind() == SeqdiagrObj::codeStep) {
            readStepCode(*step, child);
        } else if (step->getKind() == SeqdiagrObj::messageStep) {
            auto& message = static_cast<SeqMESSAGE&>(*step);
            ModulDef* owner = diagram.owningGroup ? diagram.owningGroup->owner : nullptr;
            if (message.getMessageType() == 1 && owner) {
                // A diagram named Start whose getNumber gives 3 yields the event name Start_3,
                // which the message and its element then share.
                message.eventName = diagram.name + "_" + std::to_string(diagram.getNumber());
                addAsyncMessageElement(message.eventName, *owner);
            }
        }
        handler.popContext();
    }
}

void SequenceDiagramReader::readStepAttrs(SeqdiagrObj& step, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    if (step.getKind() == SeqdiagrObj::codeStep) {
        for (const XmlNode& child : node.children()) {
            if (child.nameNarrow() == "#cdata-section") {
                step.code = modelCodeText(child);
            }
        }
    }
    pushDid(node);
    // Taken while the DID is still pushed. It is popped at the end of this method, so the paths in
    // readStepCode are formed without it.
    step.context = handler.getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        step.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    handler.popContext();
}

void SequenceDiagramReader::readStepCode(SeqdiagrObj& step, const XmlNode& node) {
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() != "#cdata-section") {
            continue;
        }
        const std::string text = modelCodeText(child);
        const std::string place = errHandler().getContextPath();
        // The path stands between two markers ahead of its text, and this is repeated for each
        // CDATA section, so the order of the four calls matters.
        step.addCode("@@@", 0);
        step.addCode(place, 0);
        step.addCode("@@@", 0);
        step.addCode(text, 2);
    }
}

void SequenceDiagramReader::addAsyncMessageElement(const std::string& name, ModulDef& def) {
    ElementDef* element = def.newElementDef();
    element->setSigned(0);
    element->setByteSize(1);
    element->setAttrText("ID", "DEin");
    element->setAttrText("Name", name);
    element->setAttrText("Desc", name);
    // The documentation shows the element's information in its own language.
    element->setAttrText("Info",
                         platform::utf16ToWindows1252(documentationDialogText(
                             "SeqEventInfo", u"Hilfsvariable fuer die Steuerung der asynchronen Messages (Aufrufe)")));
    element->setAttrText("AssignType", "INEVT");
    element->setAttrText("AssignString", "CTR");
    element->setAttrText("CF", "1");
    element->contextPath = errHandler().getContextPath();
}
