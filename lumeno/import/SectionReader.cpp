/*
 * Helpers shared by the section readers, working on the system settings and the error handler's
 * context stack.
 */
#include "lumeno/import/SectionReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"

void SectionReader::applyAttributesAsSettings(const XmlNode& node) {
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        applySystemDef(systemSettings(), attribute.nameNarrow(), attribute.valueNarrow());
    }
}

void SectionReader::reportUnrecognisedChild(const std::string& name) {
    ErrHandler& handler = errHandler();
    // The tag is on the path only during the report.
    handler.pushContext(name);
    importer_.reportUnrecognisedTag(name);
    handler.popContext();
}

void SectionReader::pushDid(const XmlNode& node) {
    // Whoever calls this must pop the context again.
    errHandler().pushAttributeStr("DID", getDomAttr(node, "DID"));
}
