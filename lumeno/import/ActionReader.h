#pragma once

// The action lists of the surface objects that carry actions: every child element of the
// object's element whose tag names an action class becomes an action of the chain, in document
// order, with the element's attributes.

#include "lumeno/import/XmlDocument.h"

#include <memory>

class Action;
class ImportXml;

// The chain of the element's action children; null when it has none. Unknown tags are reported as
// unrecognised and make no action.
std::unique_ptr<Action> readActions(ImportXml& importer, const XmlNode& node);
// Hands the element's attributes to the action in the order the node lists them: as UTF-16 texts
// to the class that keeps wide texts, narrowed to the local code page to every other.
void readActionAttrs(Action& action, const XmlNode& node);
