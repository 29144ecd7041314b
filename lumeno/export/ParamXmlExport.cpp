#include "lumeno/export/ParamXmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/RunTimeLog.h"
#include "platform/Files.h"

#include <string_view>

namespace {

// One attribute: a blank, the name, and the escaped value in quotes; nothing for an empty value.
// Control characters become character references, so that a line break in a value survives.
void appendAttribute(std::string& out, std::string_view name, std::u16string_view value) {
    if (value.empty()) {
        return;
    }
    out += ' ';
    out += name;
    out += "=\"";
    for (const char16_t c : value) {
        if (c < 0x20) {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else if (c == u'"') {
            out += "&quot;";
        } else if (c == u'&') {
            out += "&amp;";
        } else if (c == u'<') {
            out += "&lt;";
        } else if (c == u'>') {
            out += "&gt;";
        } else {
            appendTargetUtf8(c, out);
        }
    }
    out += '"';
}

// An 8-bit text of the set, read in the code page.
std::u16string wide(std::string_view text) {
    return string2wstring(text);
}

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

} // namespace

std::string parameterXmlText(const parHeader& header, const std::vector<parValue>& values) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    out += "\r\n<SDL>";
    // Attributes in the order of their names.
    out += "\r\n\t<PAR_HEADER";
    appendAttribute(out, "GERAET_ID", wide(header.deviceId));
    appendAttribute(out, "PARAM_LEN", wide(header.paramLength));
    appendAttribute(out, "PARAM_VER", wide(header.paramVersion));
    out += "/>";
    out += "\r\n\t<PARAMETERS";
    if (values.empty()) {
        out += "/>";
    } else {
        out += '>';
        for (const parValue& value : values) {
            out += "\r\n\t\t<";
            out += entryName(value.kind);
            appendAttribute(out, "Name", wide(value.path));
            // The value is a number: its code units' low bytes are its digits.
            std::string narrow;
            for (const char16_t c : value.value) {
                narrow += static_cast<char>(c & 0xFF);
            }
            appendAttribute(out, "Wert", wide(narrow));
            out += "/>";
        }
        out += "\r\n\t</PARAMETERS>";
    }
    out += "\r\n</SDL>";
    return out;
}

bool writeParameterXml(const std::filesystem::path& path, const parHeader& header,
                       const std::vector<parValue>& values) {
    if (!platform::writeFileAtomic(path, parameterXmlText(header, values))) {
        FDaddToLogFile("XML-Export: konnte File ");
        FDaddToLogFile(path.string());
        FDaddToLogFile("nicht \xF6"
                       "ffnen\r\n");
        return false;
    }
    printLaufzeit("xml-export file ge\xF6"
                  "ffnet");
    printLaufzeit("xml-export in file geschrieben");
    printLaufzeit("xml-export file geschlossen");
    return true;
}
