#include "tools/modelgen/ModelGen.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Where the value of the attribute `name` stands in the element text: its start and length.
std::optional<std::pair<std::size_t, std::size_t>> valueOf(const std::string& element, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t start = element.find(key);
    const std::size_t valueStart = start == std::string::npos ? start : start + key.size();
    const std::size_t valueEnd = element.find('"', valueStart);
    if (valueEnd == std::string::npos) {
        return std::nullopt;
    }
    return std::pair(valueStart, valueEnd - valueStart);
}

class Writer {
public:
    std::string text;
    int nextDid = 1000;

    std::string did() { return std::to_string(nextDid++); }
};

struct ElementKind {
    const char* name;
    const char* type;
    const char* description;
};

// What a pump module of a plant holds: measured values, set points, states and counters, of the
// sample's data types.
constexpr std::array<ElementKind, 12> elementKinds{{
    {"Drehzahl", "TFlow", "Drehzahl der Pumpe in U/min"},
    {"SollDrehzahl", "TFlow", "Sollwert der Drehzahl"},
    {"Druck", "TPressure", "Druck am Ausgang in mbar"},
    {"Temperatur", "TTemp", "Temperatur der Wicklung in 0.1 °C"},
    {"Strom", "TLevel", "Motorstrom in mA"},
    {"Laufzeit", "TLevel", "Betriebsstunden"},
    {"Schaltspiele", "TLevel", "Anzahl der Einschaltungen"},
    {"Zustand", "PumpMode", "Zustand der Pumpe"},
    {"Stoerung", "PumpFaults", "Anstehende Störungen"},
    {"Freigabe", "OnOff", "Freigabe durch die Anlage"},
    {"Rampe", "TLevel", "Hochlaufzeit in ms"},
    {"Grenzwert", "TLevel", "Grenzwert der Überwachung"},
}};

// The definitions that every pump's entries name, once in the model.
void writeParts(Writer& w) {
    for (const char* part : {"Motor", "Ventil"}) {
        w.text += "    <MODUL ID=\"" + std::string(part) + "\" Type=\"0\" DID=\"" + w.did() + "\">\n";
        w.text += "      <ELEMENT Name=\"Zustand\" ID=\"TLevel\" DID=\"" + w.did() +
                  "\" Sim=\"1\" Desc=\"Zustand\" AssignType=\"PAR\" FormatString=\"SV=0\"/>\n";
        w.text += "    </MODUL>\n";
    }
}

void writeModule(Writer& w, int unit, const std::string& id) {
    w.text += "    <MODUL ID=\"" + id + "\" Info=\"Pumpe " + std::to_string(unit) +
              " mit Drehzahlregelung\" Type=\"0\" DID=\"" + w.did() + "\">\n";
    for (int round = 0; round < 5; ++round) {
        for (const ElementKind& kind : elementKinds) {
            const std::string name = std::string(kind.name) + (round == 0 ? "" : std::to_string(round));
            w.text += "      <ELEMENT Name=\"" + name + "\" ID=\"" + kind.type + "\" DID=\"" + w.did() +
                      "\" Sim=\"1\" Cali=\"" + std::to_string(round) + "\" Desc=\"" + kind.description +
                      "\" AssignType=\"PAR\" FormatString=\"SV=0\" RtDyn=\"0\"/>\n";
        }
    }
    // The drives of every pump hang on the drive controller, the valves on the valve controller: the
    // controllers' node numbers are their ids.
    w.text += "      <SUBMODUL Name=\"Motor\" ID=\"Motor\" CtrID=\"1\" SmType=\"0\" DID=\"" + w.did() +
              "\" Info=\"Antrieb\"/>\n";
    w.text += "      <SUBMODUL Name=\"Ventil[2]\" ID=\"Ventil\" CtrID=\"2\" SmType=\"0\" DID=\"" + w.did() +
              "\" Info=\"Absperrventile\"/>\n";
    // The supervision runs in a method of the pump, over its own elements, as a plant's code does.
    w.text += "      <FUNCTION LANG=\"C\" DID=\"" + w.did() + "\"><![CDATA[#define PUMP_FAULT 2\r\n]]>\n";
    w.text += "        <PROC NAME=\"Supervise\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\" DID=\"" + w.did() +
              "\"><![CDATA[{\r\n";
    for (int line = 0; line < 24; ++line) {
        w.text += "\tif ($Drehzahl" + std::string(line % 3 ? std::to_string(line % 3) : "") +
                  " > $SollDrehzahl + 50) {\r\n\t\t$Stoerung |= 0x" + std::to_string(line % 8 + 1) +
                  ";\r\n\t\t$Zustand = PUMP_FAULT;\r\n\t}\r\n";
    }
    w.text += "}]]></PROC>\n      </FUNCTION>\n";
    w.text += "      <SURFACE_VIS Nr=\"1\" Desc=\"" + id +
              "\" BKCOL=\"E0E0E0\" FGCOL=\"000000\" PosX=\"10\" "
              "PosY=\"-10\" SizeX=\"400\" SizeY=\"-300\" DID=\"" +
              w.did() + "\">\n";
    for (int item = 0; item < 12; ++item) {
        const ElementKind& kind = elementKinds[item];
        const std::string y = std::to_string(20 + 22 * item);
        w.text += "        <TEXT PosX=\"10\" PosY=\"" + y + "\" Text=\"" + kind.name + "\" DID=\"" + w.did() + "\"/>\n";
        w.text += "        <ELEM xpos=\"160\" ypos=\"" + y + "\" Name=\"" + kind.name +
                  "\" Darstellungsart=\"VNText8\" Option=\"SV=120,20\" DID=\"" + w.did() + "\"/>\n";
    }
    w.text += "      </SURFACE_VIS>\n";
    w.text += "    </MODUL>\n";
}

void writeTexts(Writer& w, int unit) {
    // The store's form: the languages, then one record per text with its longest length.
    w.text += "    <![CDATA[ID: GR, UK;\r\n";
    for (const ElementKind& kind : elementKinds) {
        w.text += "T_" + std::string(kind.name) + "_" + std::to_string(unit) + ": 80, \"" + kind.description +
                  "\", \"" + kind.name + " of pump " + std::to_string(unit) + "\";\r\n";
    }
    w.text += "]]>\n";
}

// The definition name of a pump: its own, or shared with every `namesRepeatAfter`-th pump.
std::string pumpDefinition(int unit, int namesRepeatAfter) {
    return "Pumpe" + std::to_string(namesRepeatAfter > 0 ? unit % namesRepeatAfter : unit);
}

} // namespace

std::optional<std::string> generateModel(std::string_view sample, int scale, int namesRepeatAfter) {
    const std::size_t systemdefEnd = sample.find("</SYSTEMDEF>");
    const std::size_t rootEnd = sample.rfind("</");
    if (systemdefEnd == std::string_view::npos || rootEnd == std::string_view::npos || rootEnd < systemdefEnd) {
        return std::nullopt;
    }
    Writer w;
    w.text.reserve(sample.size() + static_cast<std::size_t>(scale) * 24000);
    // The sample's DEFINE elements, each repeated under a name of its own.
    std::string defines;
    const std::size_t systemdefStart = sample.find("<SYSTEMDEF");
    for (std::size_t at = sample.find("<DEFINE ", systemdefStart); at != std::string_view::npos && at < systemdefEnd;
         at = sample.find("<DEFINE ", at + 1)) {
        const std::size_t end = sample.find("/>", at);
        const std::string element(sample.substr(at, end + 2 - at));
        for (int unit = 1; unit < scale; ++unit) {
            std::string copy = element;
            if (const auto name = valueOf(copy, "Name")) {
                copy.insert(name->first + name->second, "_" + std::to_string(unit));
            }
            if (const auto did = valueOf(copy, "DID")) {
                copy.replace(did->first, did->second, w.did());
            }
            defines += "    " + copy + "\n";
        }
    }
    const std::size_t systemdefEndLine = sample.rfind('\n', systemdefEnd) + 1;
    w.text.append(sample.substr(0, systemdefEndLine));
    w.text += defines;
    w.text += "  </SYSTEMDEF>\n  <TEXTDEF Type=\"Pumpen\" DID=\"" + w.did() + "\">\n";
    for (int unit = 0; unit < scale; ++unit) {
        writeTexts(w, unit);
    }
    w.text += "  </TEXTDEF>\n  <MODULDEF>\n";
    writeParts(w);
    for (int unit = 0; unit < scale; ++unit) {
        writeModule(w, unit, pumpDefinition(unit, namesRepeatAfter));
    }
    w.text += "  </MODULDEF>\n  <ITABLE>\n";
    for (int unit = 0; unit < scale; ++unit) {
        w.text += "    <INSTANCE DID=\"" + w.did() + "\" Name=\"Pumpe" + std::to_string(unit) +
                  ",SollDrehzahl\" Desc=\"Sollwert der Pumpe " + std::to_string(unit) + "\"/>\n";
    }
    w.text += "  </ITABLE>\n";
    const std::size_t afterSystemdef = systemdefEnd + std::string_view("</SYSTEMDEF>").size();
    std::string_view rest = sample.substr(afterSystemdef);
    const std::size_t lineEnd = rest.find('\n');
    w.text.append(lineEnd == std::string_view::npos ? rest : rest.substr(lineEnd + 1));
    // The root module holds every generated pump, as a real plant's does: their definitions are
    // used, and stay in the model after the import.
    const std::size_t root = w.text.find("<MODUL ID=\"System\"");
    if (root != std::string::npos) {
        std::string entries;
        for (int unit = 0; unit < scale; ++unit) {
            entries += "      <SUBMODUL Name=\"Pumpe" + std::to_string(unit) + "\" ID=\"" +
                       pumpDefinition(unit, namesRepeatAfter) + "\" SmType=\"0\" DID=\"" + w.did() + "\"/>\n";
        }
        w.text.insert(w.text.find('\n', root) + 1, entries);
    }
    // The sample's energy group would sum over every pump of the root in one formula, longer than
    // a formula may be: the grown model keeps no energy profiles.
    if (const std::size_t start = w.text.find("  <EPROFILEDEF>"); start != std::string::npos) {
        const std::string endTag = "</EPROFILEDEF>\n";
        const std::size_t end = w.text.find(endTag, start);
        if (end != std::string::npos) {
            w.text.erase(start, end + endTag.size() - start);
        }
    }
    for (std::size_t at = w.text.find(" EProfile=\""); at != std::string::npos; at = w.text.find(" EProfile=\"", at)) {
        const std::size_t close = w.text.find('"', at + 11);
        w.text.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
    }
    return std::move(w.text);
}

std::filesystem::path sampleProjectFolder() {
    return MODELGEN_SAMPLE_DIR;
}

std::optional<std::uintmax_t> writeModelProject(const std::filesystem::path& folder, int scale,
                                                const std::filesystem::path& sample, int namesRepeatAfter) {
    std::ifstream in(sample / "modul.xml", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> model = generateModel(text, scale, namesRepeatAfter);
    if (!model || !writeProject(folder, *model, sample)) {
        return std::nullopt;
    }
    return model->size();
}

bool writeProject(const std::filesystem::path& folder, const std::string& model, const std::filesystem::path& sample) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(sample, error)) {
        // The sample's folders (its bitmaps) come along: the model names what they hold.
        if (entry.path().filename() != "modul.xml") {
            fs::copy(entry.path(), folder / entry.path().filename(),
                     fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
        }
    }
    std::ofstream file(folder / "modul.xml", std::ios::binary | std::ios::trunc);
    file << model;
    return !error && file.flush();
}

std::optional<std::string> addRefreshSurface(std::string_view sample, int viewWidth, int viewHeight, int objects) {
    std::string text(sample);
    const std::size_t rootEnd = text.find("</MODUL>");
    if (rootEnd == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t lineStart = text.rfind('\n', rootEnd) + 1;
    Writer w;
    w.nextDid = 70000;
    std::string elements;
    const auto element = [&](const std::string& name, const char* description) {
        elements += "      <ELEMENT DID=\"" + w.did() + "\" Name=\"" + name +
                    "\" ID=\"TLevel\" AssignType=\"LOCAL\" FormatString=\"SV=25\" Desc=\"" + description + "\"/>\n";
    };
    // The objects fill a grid over the upper part; the chart with its scales takes the lower part.
    constexpr int cellWidth = 64;
    constexpr int cellHeight = 38;
    const int columns = std::max(viewWidth / cellWidth, 1);
    std::string items;
    int fields = 0;
    for (int i = 0; i < objects; ++i) {
        const int x = i % columns * cellWidth + 8;
        const int y = -(i / columns * cellHeight + 24);
        const std::string at = "xpos=\"" + std::to_string(x) + "\" ypos=\"" + std::to_string(y) + "\"";
        const std::string pos = "PosX=\"" + std::to_string(x) + "\" PosY=\"" + std::to_string(y) + "\"";
        const std::string did = "DID=\"" + w.did() + "\" ";
        switch (i % 8) {
        case 0:
        case 1: {
            const std::string name = "field" + std::to_string(fields++);
            element(name, "Messwert");
            items += "        <ELEM " + did + "Name=\"" + name + "\" " + at +
                     (i % 8 == 0 ? " Darstellungsart=\"VNText1\"/>\n"
                                 : " Darstellungsart=\"VNBar1\" Option=\"SV=50,12 DI=H\" Color=\"LBLUE\" "
                                   "ColorBk=\"WHITE\"/>\n");
            break;
        }
        case 2:
            items += "        <ELEM " + did + "Name=\"pump\" Darstellungsart=\"PumpLamp\" " + at + "/>\n";
            break;
        case 3:
            items += "        <LINE StaX=\"" + std::to_string(x) + "\" StaY=\"" + std::to_string(y) + "\" EndX=\"" +
                     std::to_string(x + 48) + "\" EndY=\"" + std::to_string(y - 20) +
                     "\" PenSize=\"3\" Color=\"GREEN\"/>\n";
            break;
        case 4:
            items += "        <CIRC CenX=\"" + std::to_string(x + 16) + "\" CenY=\"" + std::to_string(y - 12) +
                     "\" RadX=\"12\" RadY=\"12\" PenSize=\"1\" FillMode=\"1\" Color=\"LBLUE\"/>\n";
            break;
        case 5:
            items +=
                "        <RECT " + pos + " SizeX=\"40\" SizeY=\"24\" PenSize=\"1\" FillMode=\"1\" Color=\"LRED\"/>\n";
            break;
        case 6:
            items += "        <TEXT " + did + pos + " Text=\"Pumpe " + std::to_string(i) +
                     "\" FontSize=\"12\" Color=\"BLACK\" ColorBk=\"NON\"/>\n";
            break;
        default:
            items += "        <IPIC " + did + "ID=\"" + (i % 16 == 7 ? "Blau" : "Schema") + "\" XPos=\"" +
                     std::to_string(x) + "\" YPos=\"" + std::to_string(y) + "\"/>\n";
            break;
        }
    }
    std::string trendList;
    for (int c = 0; c < 10; ++c) {
        const std::string name = "trend" + std::to_string(c);
        element(name, "Verlauf");
        trendList += (c == 0 ? "" : ",") + name;
    }
    const int chartWidth = viewWidth - 200;
    const int chartHeight = viewHeight * 3 / 10;
    items += "        <MNUM DID=\"" + w.did() + "\" ElemList=\"" + trendList +
             "\" Darstellungsart=\"VMNHisto1\" xpos=\"100\" ypos=\"" + std::to_string(-(viewHeight - 80)) +
             "\" Option=\"SV=" + std::to_string(chartWidth) + "," + std::to_string(chartHeight) + "\"/>\n";
    text.insert(lineStart, elements + "      <SURFACE_VIS DID=\"" + w.did() + "\" Nr=\"" + refreshSurfaceName +
                               "\" SizeX=\"" + std::to_string(viewWidth) + "\" SizeY=\"" + std::to_string(-viewHeight) +
                               "\" BKCOL=\"D4D0C8\">\n" + items + "      </SURFACE_VIS>\n");
    return text;
}
