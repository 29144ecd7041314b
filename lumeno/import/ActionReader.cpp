#include "lumeno/import/ActionReader.h"

#include "lumeno/behaviour/Action.h"

// (being written)
std::unique_ptr<Action> readActions(ImportXml&, const XmlNode&) {
    return nullptr;
}
