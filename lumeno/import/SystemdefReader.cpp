/*
 * Sorts the children of one section by element name and turns their attributes into system
 * settings, embedded displays and defines. Each element reader follows the same path: a text node
 * becomes the importer's PCDATA attribute and ends the call, otherwise pushDid opens a context,
 * the attributes are applied and popContext closes it. The context path taken in between is stored
 * with what was read, so a new return path must keep pushes and pops paired.
 */
#include "lumeno/import/SystemdefReader.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"

void SystemdefReader::readSystemDef(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
        // These four get their element name as a context around the reader's own; DOCTITLE and
        // DEBUG are read directly in the caller's context.
        if (name == "SETTINGS" || name == "VERSION" || name == "EMB_HMI" || name == "DEFINE") {
            handler.pushContext(name);
            if (name == "SETTINGS") {
                readSettings(child);
            } else if (name == "VERSION") {
                readVersion(child);
            } else if (name == "EMB_HMI") {
                readEmbHmi(nullptr, child);
            } else {
                readDefine(child);
            }
            handler.popContext();
        } else if (name == "DOCTITLE") {
            readDocTitle(child);
        } else if (name == "DEBUG") {
            importer().readDebug(child);
        } else if (name != "COMMENT") {
            reportUnrecognisedChild(name);
        }
    }
}

int SystemdefReader::readSettings(const XmlNode& node) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    ErrHandler& handler = errHandler();
    SystemSettings& settings = systemSettings();
    pushDid(node);
    const std::string context = handler.getContextPath();
    // Overwritten by each SETTINGS and VERSION element, so it holds the path of the one read last.
    settings.defineContext = context;
    // The first SETTINGS fixes the default context. A later one with a different path is reported,
    // yet its attributes are still applied.
    if (settings.settingsContext.empty()) {
        settings.settingsContext = context;
        handler.setDefaultContext(context);
    } else if (settings.settingsContext != context) {
        handler.report("Systemdef-settings", 106);
    }
    applyAttributesAsSettings(node);
    handler.popContext();
    return 0;
}

int SystemdefReader::readVersion(const XmlNode& node) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    systemSettings().defineContext = errHandler().getContextPath();
    applyAttributesAsSettings(node);
    errHandler().popContext();
    return 0;
}

int SystemdefReader::readDocTitle(const XmlNode& node) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    applyAttributesAsSettings(node);
    errHandler().popContext();
    return 0;
}

int SystemdefReader::readEmbHmi(ModulDef* owner, const XmlNode& node) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    EmbDisplay display;
    display.setOwner(owner);
    display.context = errHandler().getContextPath();
    // Registered before its attributes are read: they must go to the returned reference, as the
    // local object has been moved from.
    EmbDisplay& registered = registerEmbDisplay(std::move(display));
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        registered.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    errHandler().popContext();
    return 0;
}

void SystemdefReader::readDefine(const XmlNode& node) {
    if (node.isText()) {
        importer().setAttribute("PCDATA", node.textNarrow());
        return;
    }
    pushDid(node);
    Define define;
    define.context = errHandler().getContextPath();
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        define.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    // Set after the attributes, so it holds whatever they contained.
    define.optionHeader = true;
    addDefine(std::move(define));
    errHandler().popContext();
}
