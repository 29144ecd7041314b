// The SYSTEMDEF section of a model document: the project's title, defines, view settings, version,
// embedded display and the root's name, as the model file's settings give them.

#include "lumeno/xmlexport/ModelXmlExport.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"

#include <xercesc/dom/DOMElement.hpp>

#include <string>

ModelXmlExport::Node ModelXmlExport::addSystemDef(Node parent) {
    Node section = xml_.appendElement(parent, "SYSTEMDEF");
    addDocTitle(section);
    addDefines(section);
    addSettings(section);
    addVersion(section);
    addEmbHmi(section);
    addNameRoot(section);
    return section;
}

ModelXmlExport::Node ModelXmlExport::addDocTitle(Node parent) {
    Node node = xml_.appendElement(parent, "DOCTITLE");
    XmlExport::setAttribute(node, "TITLE", systemSettings().title);
    return node;
}

ModelXmlExport::Node ModelXmlExport::addDefines(Node parent) {
    for (const Define& define : defineList()) {
        Node node = xml_.appendElement(parent, "DEFINE");
        XmlExport::setAttribute(node, "Name", define.name);
        XmlExport::setAttribute(node, "Data", define.data);
    }
    return parent;
}

ModelXmlExport::Node ModelXmlExport::addSettings(Node parent) {
    const SystemSettings& settings = systemSettings();
    Node node = xml_.appendElement(parent, "SETTINGS");
    XmlExport::setAttribute(node, "ES", std::to_string(settings.editOption));
    XmlExport::setAttribute(node, "PR", std::to_string(settings.prSetting));
    XmlExport::setAttribute(node, "WK", std::to_string(settings.viewOption));
    XmlExport::setAttribute(node, "XA", std::to_string(settings.xaSetting));
    XmlExport::setAttribute(node, "ZX", std::to_string(settings.initialZoom));
    return node;
}

ModelXmlExport::Node ModelXmlExport::addVersion(Node parent) {
    Node node = xml_.appendElement(parent, "VERSION");
    XmlExport::setAttribute(node, "VERSION", systemSettings().versionText);
    return node;
}

ModelXmlExport::Node ModelXmlExport::addEmbHmi(Node parent) {
    const std::list<EmbDisplay>& displays = embDisplayList();
    if (displays.empty()) {
        return nullptr;
    }
    // The definition entered last, which the model's other display lookups take too.
    const EmbDisplay& display = displays.front();
    Node node = xml_.appendElement(parent, "EMB_HMI");
    // The model file holds these as 16-bit numbers.
    const auto set = [node](std::string_view name, int32_t value) {
        XmlExport::setAttribute(node, name, std::to_string(static_cast<int16_t>(value)));
    };
    set("BH", display.bh);
    set("CX", display.cx);
    set("CY", display.cy);
    set("NX", display.nx);
    set("NY", display.ny);
    set("SX", display.sx);
    set("SY", display.sy);
    return node;
}

ModelXmlExport::Node ModelXmlExport::addNameRoot(Node parent) {
    Node node = xml_.appendElement(parent, "NAMEROOT");
    if (const Modul* root = runModel().root.get()) {
        // As the model file holds it: a reader translates it again.
        XmlExport::setAttribute(node, "NAME", std::u16string_view(root->getRawInfo()));
    }
    return node;
}
