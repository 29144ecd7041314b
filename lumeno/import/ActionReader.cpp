/*
 * Builds the action chain of a surface object from the child elements of its XML node. readActions
 * gets an action for each known tag from makeAction, lets readActionAttrs fill it and links it at
 * the end, while the error handler's context stack keeps the place for messages.
 */
#include "lumeno/import/ActionReader.h"

#include "lumeno/behaviour/Action.h"
#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"

std::unique_ptr<Action> readActions(ImportXml& importer, const XmlNode& node) {
    ErrHandler& handler = errHandler();
    handler.pushAttribute("DID", getDomAttr(node, "DID"));
    std::unique_ptr<Action> first;
    // Appending at the remembered end keeps long generated lists linear.
    Action* last = nullptr;
    for (const XmlNode& child : node.children()) {
        const std::string tag = child.nameNarrow();
        if (std::unique_ptr<Action> action = makeAction(tag)) {
            // The action pushes its own place while it takes its DID.
            readActionAttrs(*action, child);
            // Taken before the move empties `action`. The pointer owns nothing: `first` or the
            // preceding action does.
            Action* added = action.get();
            if (last) {
                last->setNext(std::move(action));
            } else {
                first = std::move(action);
            }
            last = added;
        } else if (tag != "COMMENT") {
            // COMMENT elements are passed over silently. The tag stays pushed just for this one
            // message.
            handler.pushContext(tag);
            importer.reportUnrecognisedTag(tag);
            handler.popContext();
        }
    }
    handler.popContext();
    return first;
}

void readActionAttrs(Action& action, const XmlNode& node) {
    for (const XmlAttribute& attribute : node.attributes()) {
        if (action.getType() == ActionACN_PROC::typeCode) {
            action.setAttributeW(attribute.nameNarrow(), attribute.value);
        } else {
            action.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
        }
    }
}
