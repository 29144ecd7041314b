/*
 * Builds a parameter set as an XML document and either returns its bytes or writes them to a file,
 * and prepares the request for the dialog that asks for that file. Both outputs share
 * fillParameters and the same encoding, so they hold the same content.
 */
#include "lumeno/export/ParamXmlExport.h"

#include "lumeno/export/XmlExport.h"
#include "lumeno/run/ModelTexts.h"
#include "platform/Paths.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// A kind that is neither process nor system falls back to ELEMENT, so no value is left out for its
// kind.
const char* entryName(int16_t kind) {
    switch (kind) {
    case parValue::processKind:
        return "PROC_ELEM";
    case parValue::systemKind:
        return "SYS_ELEM";
    default:
        return "ELEMENT";
    }
}

// The set as a document: PAR_HEADER with the header's texts, PARAMETERS with one entry per value.
void fillParameters(XmlExport& xml, const parHeader& header, const std::vector<parValue>& values) {
    // Appending needs an existing document, so both callers test ready() before they come here.
    XERCES_CPP_NAMESPACE::DOMElement* head = xml.appendElement(xml.root(), "PAR_HEADER");
    XmlExport::setAttribute(head, "PARAM_LEN", string2wstring(header.paramLength));
    XmlExport::setAttribute(head, "GERAET_ID", string2wstring(header.deviceId));
    XmlExport::setAttribute(head, "PARAM_VER", string2wstring(header.paramVersion));
    XERCES_CPP_NAMESPACE::DOMElement* parameters = xml.appendElement(xml.root(), "PARAMETERS");
    // Entries keep the order of the vector, and a path that occurs twice gives two entries.
    for (const parValue& value : values) {
        XERCES_CPP_NAMESPACE::DOMElement* entry = xml.appendElement(parameters, entryName(value.kind));
        XmlExport::setAttribute(entry, "Name", string2wstring(value.path));
        // The value whole: a text value may hold any character, and the reader takes it back so.
        XmlExport::setAttribute(entry, "Wert", std::u16string_view(value.value));
    }
}

} // namespace

std::string parameterXmlText(const parHeader& header, const std::vector<parValue>& values) {
    XmlExport xml;
    // An empty text means that no document could be made; a set without values still gives the
    // header and an empty PARAMETERS.
    if (!xml.ready()) {
        return {};
    }
    fillParameters(xml, header, values);
    return serialiseXml(*xml.document(), XmlEncoding::Utf8).bytes;
}

bool writeParameterXml(const std::filesystem::path& path, const parHeader& header,
                       const std::vector<parValue>& values) {
    XmlExport xml;
    // There is no early return for an export that is not ready: writeFile logs the failure and
    // answers -1 when it has no document, which becomes false here.
    if (xml.ready()) {
        fillParameters(xml, header, values);
    }
    return xml.writeFile(path, XmlEncoding::Utf8) == 0;
}

SaveFileRequest parameterFileRequest(std::u16string title, std::string_view pathSetting,
                                     std::string_view parFileSetting, const std::filesystem::path& projectFolder) {
    SaveFileRequest request;
    request.title = std::move(title);
    // "*" lists every file, a name without a point too, which is what "*.*" promises.
    request.filters = {{u"Parameter (*.xml)", "*.xml"}, {u"All (*.*)", "*"}};
    const platform::ResolvedPath folder = platform::resolveIn(projectFolder, pathSetting, false);
    std::error_code error;
    // The overload with an error code answers false for a folder that cannot be examined, where
    // the other would throw; the project folder then takes its place.
    request.folder =
        !folder.path.empty() && std::filesystem::is_directory(folder.path, error) ? folder.path : projectFolder;
    // Only the last part of the setting is proposed, so "sets/pump.xml" gives "pump.xml"; its
    // folder is ignored in favour of the one chosen above.
    request.fileName = platform::toOsPath(parFileSetting).filename();
    return request;
}
