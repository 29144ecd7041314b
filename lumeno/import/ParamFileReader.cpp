#include "lumeno/import/ParamFileReader.h"

#include "fundel/Fundel.h"
#include "lumeno/import/XmlDocument.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "platform/Codec.h"
#include "platform/Files.h"

namespace {

constexpr int32_t fatalRuntimeMessage = 10028;

// The names of a parameter set are element paths as struct.lst writes them, from the root module
// ("Root.Pump.Level"); such a name stays as it is. A name whose first part names a module
// ("Pump.Level", "Motor.Speed") is made absolute with that module's full path, so that it names the
// same element; any other name stays as written.
std::string absoluteName(std::string name) {
    Modul* root = runModel().root.get();
    const std::size_t dot = name.find('.');
    if (!root || dot == std::string::npos || name.starts_with("Root.")) {
        return name;
    }
    int16_t inIndependent = 0;
    Modul* modul = root->findModulByName(std::string_view(name).substr(0, dot), &inIndependent);
    if (!modul) {
        return name;
    }
    return platform::utf16ToWindows1252(modul->getFullName(5)) + name.substr(dot);
}

void readHeader(const XmlNode& node, parHeader& header) {
    for (const XmlAttribute& attribute : node.attributes()) {
        const std::string name = attribute.nameNarrow();
        if (name == "PARAM_LEN") {
            header.paramLength = platform::utf16ToWindows1252(attribute.value);
        } else if (name == "GERAET_ID") {
            header.deviceId = platform::utf16ToWindows1252(attribute.value);
        } else if (name == "PARAM_VER") {
            header.paramVersion = platform::utf16ToWindows1252(attribute.value);
        }
    }
}

// Each entry element is a record of its own, of its own tag's kind. An entry without Wert is
// dropped: merging it into the next one would lose its name and could hand the next value a
// system kind that is not its own.
void readEntries(const XmlNode& node, std::string_view where, std::vector<parValue>& values) {
    for (const XmlNode& entry : node.children()) {
        if (!entry.isElement()) {
            continue;
        }
        // The kind that the export wrote as the entry's tag; an ELEMENT keeps the new entry's.
        const std::string tag = entry.nameNarrow();
        parValue value;
        if (tag == "SYS_ELEM") {
            value.kind = parValue::systemKind;
        } else if (tag == "PROC_ELEM") {
            value.kind = parValue::processKind;
        }
        bool named = false;
        bool valued = false;
        for (const XmlAttribute& attribute : entry.attributes()) {
            const std::string name = attribute.nameNarrow();
            if (name == "Name") {
                value.path = absoluteName(platform::utf16ToWindows1252(attribute.value));
                named = true;
            } else if (name == "Wert") {
                value.value = attribute.value;
                valued = true;
            }
        }
        if (named && valued) {
            values.push_back(std::move(value));
        } else if (named) {
            FDaddToLogFile(std::string(where) + ": " + value.path + " has no Wert and is left out\r\n");
        }
    }
}

} // namespace

ParamFileResult readParamText(std::string_view text, std::string_view where, parHeader& header,
                              std::vector<parValue>& values) {
    XmlParser parser;
    const XmlParser::Result parsed = parser.parse(text, where);
    if (parsed.fatalError || !parsed.root) {
        const std::string message = parsed.fatalError ? parsed.fatalError->describe() : std::string(where);
        errHandler().send(ErrHandler::Severity::Log, "An error occured during xml parsing: " + message + "\r\n");
        // A set cut short must not pass for a whole one: the operator is told and nothing is taken.
        showRuntimeMessageText(fatalRuntimeMessage, message);
        return ParamFileResult::Broken;
    }
    printLaufzeit("Parameters importieren");
    std::vector<parValue> read;
    for (const XmlNode& child : parsed.root.children()) {
        if (child.isElement()) {
            readHeader(child, header);
            readEntries(child, where, read);
        }
    }
    values.insert(values.end(), read.begin(), read.end());
    return ParamFileResult::Read;
}

ParamFileResult readParamFile(const std::filesystem::path& file, parHeader& header, std::vector<parValue>& values) {
    const platform::FileContent content = platform::readWholeFile(file);
    if (!content.error.empty()) {
        // A file that is there but is a named pipe, a device or unreadable is named as what it is.
        const bool absent = platform::saysFileIsMissing(content.error);
        errHandler().send(ErrHandler::Severity::Log,
                          "Datei \"" + file.string() + "\" " +
                              (absent ? std::string("nicht gefunden!") : "kann nicht gelesen werden: " + content.error) +
                              "\r\n");
        return ParamFileResult::NotFound;
    }
    return readParamText(content.bytes, file.string(), header, values);
}
