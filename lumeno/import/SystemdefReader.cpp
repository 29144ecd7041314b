// The SYSTEMDEF section: the project-wide settings, the version, the document title, the system's
// embedded display and the user's defines.

#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"

void ImportXml::readSystemDef(const XmlNode& node) {
    ErrHandler& handler = errHandler();
    for (const XmlNode& child : node.children()) {
        const std::string name = child.nameNarrow();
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
            readDebug(child);
        } else if (name != "COMMENT") {
            handler.pushContext(name);
            reportUnrecognisedTag(name);
            handler.popContext();
        }
    }
}

int ImportXml::readSettings(const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    ErrHandler& handler = errHandler();
    SystemSettings& settings = systemSettings();
    pushDid(node);
    const std::string context = handler.getContextPath();
    settings.defineContext = context;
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

int ImportXml::readVersion(const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    systemSettings().defineContext = errHandler().getContextPath();
    applyAttributesAsSettings(node);
    errHandler().popContext();
    return 0;
}

int ImportXml::readDocTitle(const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    applyAttributesAsSettings(node);
    errHandler().popContext();
    return 0;
}

int ImportXml::readEmbHmi(ModulDef* owner, const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return 0;
    }
    pushDid(node);
    EmbDisplay display;
    display.setOwner(owner);
    display.context = errHandler().getContextPath();
    EmbDisplay& registered = registerEmbDisplay(std::move(display));
    for (const XmlAttribute& attribute : node.attributes()) {
        registered.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    errHandler().popContext();
    return 0;
}

void ImportXml::readDefine(const XmlNode& node) {
    if (node.isText()) {
        setAttribute("PCDATA", node.textNarrow());
        return;
    }
    pushDid(node);
    Define define;
    define.context = errHandler().getContextPath();
    for (const XmlAttribute& attribute : node.attributes()) {
        define.setAttribute(attribute.nameNarrow(), attribute.valueNarrow());
    }
    define.mark = true;
    addDefine(std::move(define));
    errHandler().popContext();
}
