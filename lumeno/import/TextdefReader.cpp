#include "lumeno/import/TextdefReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/RunTimeLog.h"

namespace {

// The section's DEBUG element stands before it, with only whitespace between.
XmlNode precedingNonText(const XmlNode& node) {
    XmlNode sibling = node.previousSibling();
    while (sibling && sibling.isText()) {
        sibling = sibling.previousSibling();
    }
    return sibling;
}

} // namespace

void TextdefReader::readTextDef(const XmlNode& node) {
    if (const XmlNode debug = precedingNonText(node)) {
        importer().readDebug(debug);
    }
    const std::string type = getDomAttr(node, "Type");
    const std::string did = getDomAttr(node, "DID");
    // A named block is placed by its name, so it needs no debug id of its own.
    if (!type.empty()) {
        errHandler().pushAttributeStr("Type", type);
    } else {
        pushDid(node);
    }
    for (const XmlNode& child : node.children()) {
        if (child.nameNarrow() != "#cdata-section") {
            continue;
        }
        printLaufzeit("textdef string geholt");
        std::u16string text = domStringToWide(child);
        printLaufzeit(did);
        // The store reads a block's last record up to its closing brace.
        text += u'}';
        text = replaceCharCodes(text);
        if (LanguageTexts* store = languageTexts()) {
            store->importTextDefinitions(text, type, importer().sourceFileName);
        }
        printLaufzeit("textdef string reingeladen");
    }
    errHandler().popContext();
}
