/*
 * Walks the children of a settings-table section and turns its instance elements into entries at
 * the table's tail. The tail is fetched once per section and passed down by address, so that an
 * appended entry becomes the predecessor of the next. The error handler's context stack names the
 * place being read, and what is pushed here is popped again before the next child.
 */
#include "lumeno/import/ItableReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/ITable.h"
#include "lumeno/plugin/ErrHandler.h"

void ItableReader::readITable(const XmlNode& node) {
    SettingsTable& table = *runModel().settingsTable;
    // Path references of assign strings are looked up in the table while the tree is built.
    connectSettingsTable(table);
    ModPath* end = table.last();
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        if (name == "INSTANCE") {
            handler.pushContext(name);
            readInstance(table, &end, child);
            handler.popContext();
        } else if (name == "SMINSTANCE") {
            handler.pushContext(name);
            readSmInstance(table, &end, child);
            handler.popContext();
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else if (name != "COMMENT") {
            reportUnrecognisedChild(name);
        }
    }
}

int ItableReader::readInstance(SettingsTable& table, ModPath** end, const XmlNode& node) {
    return readEntry(table, end, node, std::make_unique<ITableElem>());
}

int ItableReader::readSmInstance(SettingsTable& table, ModPath** end, const XmlNode& node) {
    return readEntry(table, end, node, std::make_unique<ITableSM>());
}

// The callers differ only in the type of entry they make. For a text node `*end` stays as it was
// and the entry is dropped with its pointer.
int ItableReader::readEntry(SettingsTable& table, ModPath** end, const XmlNode& node, std::unique_ptr<ModPath> entry) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    ModPath* added = table.append(*end, std::move(entry));
    *end = added;
    pushDid(node);
    // Stored while the element's DID is on the stack; the pop at the end takes it off.
    added->contextPath = errHandler().getContextPath();
    for (const XmlAttribute& attribute : node.attributes()) {
        added->setAttr(attribute.nameNarrow(), attribute.value);
    }
    errHandler().popContext();
    return 0;
}
