#include "tools/modelgen/ModelGen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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

namespace {

constexpr std::string_view leafValue =
    R"(<ELEMENT DID="64001" Name="Value" ID="TCounter" AssignType="PAR" FormatString="SV=0" Desc="Wert"/>)";

std::string leafDefinition(const std::string& body) {
    return "    <MODUL ID=\"GrowLeaf\" Info=\"Blatt\">\n      " + std::string(leafValue) + "\n" + body +
           "    </MODUL>\n";
}

// The methods "<name>0", "<name>1" ... of one C function group, each `method(i)` the code of one.
template <typename MethodCode>
std::string methodsBody(const std::string& name, long methods, MethodCode method) {
    std::string body = "      <FUNCTION DID=\"64002\" LANG=\"C\"><![CDATA[/* Arbeit */]]>\n";
    for (long i = 0; i < methods; ++i) {
        body += "        <PROC DID=\"" + std::to_string(64100 + i % 1000) + "\" NAME=\"" + name + std::to_string(i) +
                "\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{" + method(i) + "\r\n}]]></PROC>\n";
    }
    return body + "      </FUNCTION>\n";
}

// The most code a grown method holds: the import takes no text of more than 1 MB.
constexpr long methodBytes = 256 * 1024;

std::string userCodeBody(long bytes) {
    constexpr std::string_view line = "\r\n\tif ($Value > 0) $Value = $Value - 1;";
    return methodsBody("Work", (bytes + methodBytes - 1) / methodBytes, [bytes, line](long method) {
        const long size = std::min(methodBytes, bytes - method * methodBytes);
        std::string lines;
        while (static_cast<long>(lines.size()) < size) {
            lines += line;
        }
        return lines;
    });
}

// The most table lines a grown method holds.
constexpr long methodLines = 24000;

// Tables whose lines end in ",": none of them ends a statement.
std::string tableBody(long lines) {
    return methodsBody("Table", (lines + methodLines - 1) / methodLines, [lines](long method) {
        const long count = std::min(methodLines, lines - method * methodLines);
        std::string code = "\r\n\tstatic const short table[] = {";
        for (long i = 0; i < count; ++i) {
            code += "\r\n\t" + std::to_string(i % 1000) + ",";
        }
        return code + "\r\n\t};\r\n\t$Value = table[" + std::to_string(count - 1) + "];";
    });
}

// Block comments of many lines, one a method, in front of a statement.
std::string commentBody(long bytes) {
    return methodsBody("Note", (bytes + methodBytes - 1) / methodBytes, [bytes](long method) {
        const long size = std::min(methodBytes, bytes - method * methodBytes);
        std::string code = "\r\n\t/*";
        for (long line = 0; static_cast<long>(code.size()) < size; ++line) {
            code += "\r\n\t * Hinweis " + std::to_string(line) + ": $Value wird unten gesetzt";
        }
        return code + "\r\n\t */\r\n\t$Value = 0;";
    });
}

// A statement-language IF in an IF, `depth` deep, without indentation, so that the code grows
// with the depth alone.
std::string nestedIfBody(long depth) {
    std::string code;
    for (long i = 0; i < depth; ++i) {
        code += "IF $Value > " + std::to_string(i % 100) + " THEN\r\n";
    }
    code += "$Value := $Value - 1;\r\n";
    for (long i = 0; i < depth; ++i) {
        code += "END_IF;\r\n";
    }
    return "      <FUNCTION DID=\"64002\" LANG=\"ST\"><![CDATA[VAR\r\n\tdeepLevel : INT := 0;\r\nEND_VAR]]>\n"
           "        <PROC DID=\"64100\" NAME=\"Deep\" RET=\"void\" ARGS=\"(void)\"><![CDATA[" +
           code + "]]></PROC>\n      </FUNCTION>\n";
}

std::string sequenceBody(long steps) {
    std::string body = "      <FUNCTION DID=\"64002\" LANG=\"C\"><![CDATA[/* Schritte */]]>\n"
                       "        <SEQUENCEDIAGRAM DID=\"64003\" Name=\"Steps\" Type=\"PERM\" Desc=\"Schritte\">\n";
    for (long i = 0; i < steps; ++i) {
        body += "          <SEQ_CODE DID=\"" + std::to_string(10000 + i % 20000) +
                "\" dt=\"10\"><![CDATA[$Value = $Value + 1;]]></SEQ_CODE>\n";
    }
    return body + "        </SEQUENCEDIAGRAM>\n      </FUNCTION>\n";
}

std::string chainBody(long machines) {
    std::string body = "      <STATEMACHINE DID=\"64002\">\n";
    for (long i = 0; i < machines; ++i) {
        const std::string n = std::to_string(i);
        body += "        <MACHINE DID=\"64003\" Name=\"Chain" + n +
                "\" TYP=\"PERM\" Desc=\"Kette\">\n"
                "          <STATE DID=\"64004\" Name=\"A\" Type=\"1\" Desc=\"an\">\n"
                "            <TRANSITION DID=\"64005\" Cond=\"$Value &gt; 0\" NewState=\"B\"/>\n"
                "          </STATE>\n"
                "          <STATE DID=\"64006\" Name=\"B\" Desc=\"aus\">\n"
                "            <TRANSITION DID=\"64007\" Cond=\"$Value == 0\" NewState=\"A\"/>\n"
                "          </STATE>\n";
        if (i + 1 < machines) {
            body +=
                "          <SUBMACHINE DID=\"64008\" Name=\"Sub\" SubName=\"Chain" + std::to_string(i + 1) + "\"/>\n";
        }
        body += "        </MACHINE>\n";
    }
    return body + "      </STATEMACHINE>\n";
}

// Chain0 refers to Chain1 as "In" and enters it through its entry point E (a transition into
// "In.E"); every further machine is such a sub-machine itself, with the entry point E and the exit
// point X of its own, and refers to the next the same way.
std::string entryChainBody(long machines) {
    std::string body = "      <STATEMACHINE DID=\"64002\">\n";
    for (long i = 0; i < machines; ++i) {
        // Each machine's objects have places of their own in the model, so that each message names
        // its own.
        const auto did = [i](int object) { return std::to_string(100000 + i * 20 + object); };
        const bool last = i + 1 == machines;
        body += "        <MACHINE DID=\"" + did(3) + "\" Name=\"Chain" + std::to_string(i) +
                "\" TYP=\"PERM\" Desc=\"Kette\">\n";
        if (i > 0) {
            body += "          <ENTRYPT DID=\"" + did(10) +
                    "\" Name=\"E\">\n"
                    "            <TRANSITION DID=\"" +
                    did(11) +
                    "\" Cond=\"1\" NewState=\"A\"/>\n"
                    "          </ENTRYPT>\n";
        }
        // A sub-machine starts where its entry point leads, not in an initial state of its own.
        body += std::string("          <STATE DID=\"" + did(4) + "\" Name=\"A\"") + (i == 0 ? " Type=\"1\"" : "") +
                " Desc=\"an\">\n"
                "            <TRANSITION DID=\"" +
                did(5) +
                "\" Cond=\"$Value &gt; 0\" NewState=\"B\"/>\n"
                "          </STATE>\n"
                "          <STATE DID=\"" +
                did(6) + "\" Name=\"B\" Desc=\"aus\">\n";
        body += std::string("            <TRANSITION DID=\"" + did(7) + "\" Cond=\"$Value == 0\" NewState=\"") +
                (last ? "A" : "In.E") + "\"/>\n";
        body += "          </STATE>\n";
        if (!last) {
            body += "          <SUBMACHINE DID=\"" + did(8) + "\" Name=\"In\" SubName=\"Chain" + std::to_string(i + 1) +
                    "\">\n"
                    "            <ENTRYPT DID=\"" +
                    did(13) +
                    "\" Name=\"E\"/>\n"
                    "            <EXITPT DID=\"" +
                    did(14) +
                    "\" Name=\"X\">\n"
                    "              <TRANSITION DID=\"" +
                    did(15) +
                    "\" Cond=\"1\" NewState=\"A\"/>\n"
                    "            </EXITPT>\n"
                    "          </SUBMACHINE>\n";
        }
        if (i > 0) {
            body += "          <EXITPT DID=\"" + did(16) + "\" Name=\"X\"/>\n";
        }
        body += "        </MACHINE>\n";
    }
    return body + "      </STATEMACHINE>\n";
}

} // namespace

std::optional<GrowthShape> growthShapeNamed(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, GrowthShape>, 9> shapes{{
        {"instances", GrowthShape::instances},
        {"user-code", GrowthShape::userCode},
        {"sequence-steps", GrowthShape::sequenceSteps},
        {"tree-depth", GrowthShape::treeDepth},
        {"submachine-chain", GrowthShape::submachineChain},
        {"submachine-entry-chain", GrowthShape::submachineEntryChain},
        {"table-lines", GrowthShape::tableLines},
        {"comment-blocks", GrowthShape::commentBlocks},
        {"nested-ifs", GrowthShape::nestedIfs},
    }};
    for (const auto& [shapeName, shape] : shapes) {
        if (shapeName == name) {
            return shape;
        }
    }
    return std::nullopt;
}

std::optional<std::string> generateGrownShape(std::string_view sample, GrowthShape shape, long n) {
    std::string model(sample);
    const std::size_t root = model.find("<MODUL ID=\"System\"");
    const std::size_t rootBody = root == std::string::npos ? root : model.find('>', root);
    if (rootBody == std::string::npos || model.find("</MODULDEF>") == std::string::npos) {
        return std::nullopt;
    }
    std::string entry = "Grow";
    std::string definitions;
    switch (shape) {
    case GrowthShape::instances:
        entry = "Many[" + std::to_string(n) + "]";
        definitions = leafDefinition("");
        break;
    case GrowthShape::userCode:
        definitions = leafDefinition(userCodeBody(n));
        break;
    case GrowthShape::sequenceSteps:
        definitions = leafDefinition(sequenceBody(n));
        break;
    case GrowthShape::submachineChain:
        definitions = leafDefinition(chainBody(n));
        break;
    case GrowthShape::submachineEntryChain:
        definitions = leafDefinition(entryChainBody(n));
        break;
    case GrowthShape::tableLines:
        definitions = leafDefinition(tableBody(n));
        break;
    case GrowthShape::commentBlocks:
        definitions = leafDefinition(commentBody(n));
        break;
    case GrowthShape::nestedIfs:
        definitions = leafDefinition(nestedIfBody(n));
        break;
    case GrowthShape::treeDepth:
        for (long level = 1; level <= n; ++level) {
            definitions += "    <MODUL ID=\"GrowLevel" + std::to_string(level) + "\" Info=\"Ebene\">\n      " +
                           std::string(leafValue) + "\n";
            if (level < n) {
                definitions += "      <SUBMODUL DID=\"64010\" Name=\"d\" ID=\"GrowLevel" + std::to_string(level + 1) +
                               "\" SmType=\"0\" Desc=\"Ebene\"/>\n";
            }
            definitions += "    </MODUL>\n";
        }
        break;
    }
    const std::string id = shape == GrowthShape::treeDepth ? "GrowLevel1" : "GrowLeaf";
    model.insert(model.find("</MODULDEF>"), definitions + "  ");
    model.insert(rootBody + 1, "\n      <SUBMODUL DID=\"64000\" Name=\"" + entry + "\" ID=\"" + id +
                                   "\" SmType=\"0\" Desc=\"Zuwachs\"/>");
    return model;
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

namespace {

// A data type of the all-forms model: its name and its DEVICEDEF entry after the name.
struct DataType {
    const char* name;
    const char* entry;
};

// Every size and sign the images hold: numbers by forced type (1, 2 and 4 bytes signed and
// unsigned, float, double) and by range, selections of one entry out of several, multiselections
// of 1, 2 and 4 bytes and signed selections, strings, times and dates.
constexpr std::array<DataType, 18> allFormsTypes{{
    {"TS8", "ENUM ID=\"TS8\" FTYPE=\"0\" Digits=\"4\" Dez=\"0\" Low=\"-100\" High=\"100\""},
    {"TU8", "ENUM ID=\"TU8\" FTYPE=\"1\" Digits=\"3\" Dez=\"0\" Low=\"0\" High=\"200\""},
    {"TS16", "ENUM ID=\"TS16\" FTYPE=\"2\" Digits=\"6\" Dez=\"0\" Low=\"-30000\" High=\"30000\""},
    {"TU16", "ENUM ID=\"TU16\" FTYPE=\"3\" Digits=\"5\" Dez=\"1\" Low=\"0\" High=\"6000\""},
    {"TS32", "ENUM ID=\"TS32\" FTYPE=\"4\" Digits=\"9\" Dez=\"0\" Low=\"-1000000\" High=\"1000000\""},
    {"TU32", "ENUM ID=\"TU32\" FTYPE=\"5\" Digits=\"9\" Dez=\"0\" Low=\"0\" High=\"1000000\""},
    {"TF32", "ENUM ID=\"TF32\" FTYPE=\"6\" Digits=\"7\" Dez=\"2\" Low=\"-1000\" High=\"1000\""},
    {"TF64", "ENUM ID=\"TF64\" FTYPE=\"7\" Digits=\"9\" Dez=\"3\" Low=\"-100000\" High=\"100000\""},
    {"TRange", "ENUM ID=\"TRange\" Digits=\"5\" Dez=\"2\" Low=\"0\" High=\"20\""},
    {"TSel", "EBIN ID=\"TSel\" NumSel=\"3\""},
    {"TSelS8", "EBIN ID=\"TSelS8\" FTYPE=\"0\" NumSel=\"2\""},
    {"TSelS16", "EBIN ID=\"TSelS16\" FTYPE=\"2\" NumSel=\"2\""},
    {"TSelS32", "EBIN ID=\"TSelS32\" FTYPE=\"4\" NumSel=\"2\""},
    {"TMulti8", "EBIN ID=\"TMulti8\" NumSel=\"-4\""},
    {"TMulti16", "EBIN ID=\"TMulti16\" NumSel=\"-12\""},
    {"TMulti32", "EBIN ID=\"TMulti32\" NumSel=\"-20\""},
    {"TText", "ESTR ID=\"TText\" MaxChar=\"11\""},
    {"TTime", "ETIM ID=\"TTime\" Type=\"1\""},
}};

// An assign type with the data type its elements take, the texts of its forms (the model's own
// text, and the text on the controller, whose channel number is counted up where "#" stands) and
// the forms the compilation takes for it, by the names of assignTextForms below. The inputs and
// outputs of the IO tables take no communication number, the flag-like kinds need one beside
// their text; CANopen entries go with a communication number on parameters, flags, process and
// system values alone. An equation (EVA) is a formula of the model, a key (KEY) names its key.
// The compilation refuses every semaphore, mailbox and RTOS event, and more than one
// real-time-clock time.
struct AssignForms {
    const char* keyword;
    const char* type;
    const char* modelText;
    const char* controllerText;
    const char* forms;
};

constexpr std::array<AssignForms, 28> allAssignTypes{{
    {"LOCAL", "TS16", "LOCAL_TEXT", "CTR", "none cf text textcf ctr ctrcf"},
    {"PAR", "TS16", "PAR_TEXT", "CTR", "none cf text textcf ctr ctrcf canopencf"},
    {"EVT", "TS16", "EVT_TEXT", "CTR", "none cf text textcf ctr ctrcf"},
    {"EVA", "TS16", "PAR_none * 2", "CTR", "none cf text textcf"},
    {"SIM", "TS16", "SIM_TEXT", "CTR", "none cf text textcf ctr ctrcf"},
    {"PNT", "TS16", "PNT_TEXT", "CTR", "none cf text textcf ctr ctrcf"},
    {"DI", "TSel", "DI_TEXT", "CTR1,#,NINV,0,0,0,0", "none text ctr"},
    {"DO", "TSel", "DO_TEXT", "CTR2,0,#,NINV,0,0,0", "none text ctr"},
    {"AI", "TS16", "AI_TEXT", "CTR#,0,1,2,10.5,20", "none text ctr"},
    {"AO", "TS16", "AO_TEXT", "CTR#,0,0,1,0,100", "none text ctr"},
    {"CNT", "TS16", "CNT_TEXT", "CTR#,0,1,1,0,1000,0,r", "none text ctr"},
    {"MSG", "TS16", "MSG_TEXT", "CTR", "none cf text textcf ctr ctrcf"},
    {"FLAG", "TS16", "FLAG_TEXT", "CTR", "textcf ctrcf canopencf"},
    {"SYS", "TS16", "SYS_TEXT", "CTR", "none cf text textcf ctr ctrcf canopencf"},
    {"IN", "TS16", "IN_TEXT", "CTR", "textcf ctrcf canopencf"},
    {"OUT", "TS16", "OUT_TEXT", "CTR", "textcf ctrcf canopencf"},
    {"IO", "TS16", "IO_TEXT", "CTR", "none cf text textcf ctr ctrcf canopencf"},
    {"TI", "TS16", "TI_TEXT", "CTR#,0,UP,0.5", "none text ctr"},
    {"STAT", "TSel", "STAT_TEXT", "CTR", "textcf ctrcf"},
    {"KEY", "TS16", "F9", "CTR", "cf text textcf ctrcf"},
    {"PROC", "TS16", "PROC_TEXT", "CTR", "none cf text textcf ctr ctrcf canopencf"},
    {"CONST", "TS16", "CONST_TEXT", "CTR", "none text ctr"},
    {"SEMA", "TS16", "SEMA_TEXT", "CTR", ""},
    {"MAILBOX", "TS16", "MAILBOX_TEXT", "CTR", ""},
    {"EVENT", "TMulti8", "EVENT_TEXT", "CTR", ""},
    {"INEVT", "TSel", "INEVT_TEXT", "CTR", "textcf ctrcf"},
    {"OUTEVT", "TSel", "OUTEVT_TEXT", "CTR", "textcf ctrcf"},
    {"RTC", "TTime", "RTC_TIME", "CTR", "textcf"},
}};

// The forms of an assign text: its name in the element's name, the text ("model", "ctr",
// "canopen" or none) and whether CF gives the communication number.
struct AssignTextForm {
    const char* suffix;
    const char* text;
    bool cfNumber;
};

constexpr std::array<AssignTextForm, 7> assignTextForms{{
    {"none", "", false},
    {"cf", "", true},
    {"text", "model", false},
    {"textcf", "model", true},
    {"ctr", "ctr", false},
    {"ctrcf", "ctr", true},
    {"canopencf", "canopen", true},
}};

// Whether the space-separated list `forms` names `form`.
bool takesForm(std::string_view forms, std::string_view form) {
    for (std::size_t start = 0; start < forms.size();) {
        const std::size_t end = std::min(forms.find(' ', start), forms.size());
        if (forms.substr(start, end - start) == form) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Array start values of every element kind in each form the kind reads (the scale mark "\u00A7",
// written in UTF-8 as the model file is, gives a value in display units): a list of C numbers as it stands, lists that
// mix scaled, hexadecimal, binary, selection-name and no-value entries, and one value that fills
// the array.
struct ArrayStart {
    const char* type;
    const char* value;
};

constexpr std::array<ArrayStart, 19> arrayStarts{{
    {"TS8", "{-1, \u00A72, 0x7F}"},
    {"TU8", "5"},
    {"TS16", "{NOVALUE, 0b11, -30000}"},
    {"TU16", "{\u00A71.5, 0x10, NOVALUE}"},
    {"TS32", "{-1000000, 0x10, 0b101}"},
    {"TU32", "NOVALUE"},
    {"TF32", "{0.5, -1e2, 3}"},
    {"TF64", "{2.5, 0x10, NOVALUE}"},
    {"TRange", "{1, \u00A70.5, \u00A720}"},
    {"TSel", "{SEL0, SEL2, 1}"},
    {"TSelS8", "{SEL1, NOVALUE, 0}"},
    {"TSelS16", "0b1"},
    {"TSelS32", "{0x1, SEL0, NOVALUE}"},
    {"TMulti8", "{SEL0|SEL3, 0b1010, NOVALUE}"},
    {"TMulti16", "{SEL11, 0x800, SEL0|SEL1}"},
    {"TMulti32", "{SEL19|SEL0, 0, 0xFFFFF}"},
    {"TTime", "{06:00:00, 14:00:00, 22:00:00}"},
    {"TTime", "12:30:00"},
    {"TDate", "{01.01.2024, 29.02.2024, NOVALUE}"},
}};

// A standard value that every data type of the model takes.
std::string standardValue(std::string_view type) {
    return type == "TTime" ? "00:00:00" : type == "TDate" ? "01.01.2024" : type == "TText" ? "-" : "0";
}

// A description that holds what a text of the model may hold and the generated C must keep in its
// comments: the euro sign and every other character of Windows-1252's bytes 0x80 to 0x9F (five of
// them unassigned there, taken as the control characters they stand for), what ends or opens a C
// comment, a trigraph and a backslash that would continue a line, a line break, the marks of the
// compilation and a reference and value token that are no code (as XML attribute text).
constexpr std::string_view markedDescription =
    "5 \u20AC je Liter, \u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D"
    "\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178"
    " */ /* ?\?/ @@@ #if $Nothing \u00A71 C:\\&#13;&#10;// Label \u20ACFormsDef\\";

class AllFormsWriter {
public:
    explicit AllFormsWriter(AllFormsVariant variant) : variant_(variant) {}

    std::string model() {
        const bool hmi = variant_ == AllFormsVariant::embeddedHmi;
        text_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MODEL SYSLANG=\"1\" TAB=\"4\">\n  <SYSTEMDEF>\n";
        text_ += "    <SETTINGS DID=\"" + did() +
                 "\" TITLE=\"Alle Zuordnungen\" BKCOL=\"E0E0E0\" FGCOL=\"000000\" "
                 "Acq=\"AR=500, SR=1000, ET=5000, TG=200, CG=1000, BG=20, BR=38400, CS=1, CD=Serilo.dll, IR=100, "
                 "PR=10, ST=100, DR=250, PU=2\" Ctr=\"MF=0, NM=long, BA=2, NS=0, NL=8, UC=0, ST=1, BF=5, BT=1, WL=1, "
                 "OPS=4, BMA=F, FP=1, LC=GR+UK, " +
                 std::string(hmi ? "EH=1, FVS=1" : "EH=0") +
                 // The split sources without the embedded HMI, the element-index files with it.
                 std::string(hmi ? "" : ", SSB=1, SMC=40") + "\" Desk=\"BB=1, MT=Alle, NE=7, TT=1, RI=1, DE=0, TV=1" +
                 std::string(hmi ? ", EI=0" : "") + "\"/>\n";
        text_ += "    <VERSION DID=\"" + did() + "\" VERSION=\"1.0\"/>\n";
        text_ += "    <DOCTITLE DID=\"" + did() + "\" TITLE=\"Alle Zuordnungen\"/>\n";
        if (hmi) {
            text_ +=
                "    <EMB_HMI DID=\"" + did() +
                "\" SX=\"128\" SY=\"64\" NX=\"21\" NY=\"8\" CX=\"6\" CY=\"8\" Zoom=\"1\" FontAssigns=\"A=Mono\"/>\n";
        }
        text_ += "  </SYSTEMDEF>\n  <TEXTDEF DID=\"" + did() +
                 "\" Type=\"System\">\n    <![CDATA[ID: GR, UK;\r\nSYS_OK: 20, \"In Ordnung\", \"All right\";\r\n]]>\n"
                 "  </TEXTDEF>\n";
        writeTypes();
        text_ += "  <MODULDEF>\n";
        writeRoot();
        writeFormsDefinition();
        writeTargetDefinition();
        writePointedDefinitions();
        text_ += "  </MODULDEF>\n</MODEL>\n";
        return std::move(text_);
    }

private:
    AllFormsVariant variant_;
    std::string text_;
    int nextDid_ = 100;
    int nextChannel_ = 1;
    int nextCanOpenIndex_ = 0x2000;

    std::string did() { return std::to_string(nextDid_++); }

    static std::string valueText(std::string_view entry, std::string_view name) {
        const std::string key = " " + std::string(name) + "=\"";
        const std::size_t start = entry.find(key) + key.size();
        return std::string(entry.substr(start, entry.find('"', start) - start));
    }

    void writeTypes() {
        text_ += "  <DEVICEDEF>\n";
        for (const DataType& type : allFormsTypes) {
            std::string entry = "    <" + std::string(type.entry) + " DID=\"" + did() + "\"";
            const std::string_view kind(type.entry);
            if (kind.starts_with("ENUM")) {
                // The alarm and chart ranges span the type's range.
                const std::string low = valueText(kind, "Low");
                const std::string high = valueText(kind, "High");
                text_ += entry + " Alarm1=\"" + low + " " + high + "\" Alarm2=\"" + low + " " + high + "\"/>\n";
                continue;
            }
            if (!kind.starts_with("EBIN")) {
                text_ += entry + "/>\n";
                continue;
            }
            // A selection type lists as many entries as its NumSel counts.
            const std::size_t at = kind.find("NumSel=\"") + 8;
            const int count = std::abs(std::stoi(std::string(kind.substr(at))));
            text_ += entry + ">\n";
            for (int n = 0; n < count; ++n) {
                text_ += "      <EB_ENTRY SelTxt=\"S" + std::to_string(n) + "\" DescTxt=\"Auswahl " +
                         std::to_string(n) + "\" Define=\"SEL" + std::to_string(n) + "\"/>\n";
            }
            text_ += "    </EBIN>\n";
        }
        // The type of the event elements that asynchronous messages add.
        text_ += "    <ENUM DID=\"" + did() +
                 "\" ID=\"DEin\" Digits=\"1\" Dez=\"0\" Low=\"0\" High=\"1\" Alarm1=\"0 1\" Alarm2=\"0 1\"/>\n"
                 "    <EDAT DID=\"" +
                 did() + "\" ID=\"TDate\" Type=\"1\"/>\n  </DEVICEDEF>\n";
    }

    void element(const std::string& name, const std::string& type, const std::string& keyword,
                 const std::string& assignText, bool cfNumber, const std::string& extra = {},
                 const std::string& value = {}) {
        text_ += "      <ELEMENT DID=\"" + did() + "\" Name=\"" + name + "\" ID=\"" + type + "\" AssignType=\"" +
                 keyword + "\"";
        if (!assignText.empty()) {
            text_ += " AssignString=\"" + assignText + "\"";
        }
        if (cfNumber) {
            text_ += " CF=\"1\"";
        }
        text_ += extra + " FormatString=\"SV=" + (value.empty() ? standardValue(type) : value) + "\" Desc=\"" + name +
                 "\"/>\n";
    }

    std::string controllerText(const char* pattern) {
        std::string text = pattern;
        if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
            text.replace(hash, 1, std::to_string(nextChannel_++));
        }
        return text;
    }

    std::string canOpenText() {
        char index[16];
        std::snprintf(index, sizeof index, "0x%04X", nextCanOpenIndex_++);
        return std::string("CANOPEN:") + index + ",1,CO_READ_PERM";
    }

    void writeFormsDefinition() {
        text_ += "    <MODUL ID=\"FormsDef\" Info=\"Jede Zuordnung in jeder Form, " + std::string(markedDescription) +
                 "\">\n";
        for (const AssignForms& assign : allAssignTypes) {
            for (const AssignTextForm& form : assignTextForms) {
                if (!takesForm(assign.forms, form.suffix)) {
                    continue;
                }
                const std::string_view kind = form.text;
                const std::string text = kind == "model"     ? std::string(assign.modelText)
                                         : kind == "ctr"     ? controllerText(assign.controllerText)
                                         : kind == "canopen" ? canOpenText()
                                                             : std::string();
                element(std::string(assign.keyword) + "_" + form.suffix, assign.type, assign.keyword, text,
                        form.cfNumber);
            }
        }
        // The real-time clock's date beside its time.
        element("RTC_date", "TDate", "RTC", "RTC_DATE", true);
        // Every data type in each image the main program reads, single and as arrays; the system
        // values, flags and process values on the controller, so that the list gives their places.
        for (const char* keyword : {"PAR", "SYS", "PROC", "FLAG"}) {
            const bool onController = std::string_view(keyword) != "PAR";
            const std::string text = onController ? "CTR" : "";
            for (const DataType& type : allFormsTypes) {
                element(std::string(keyword) + "_" + type.name, type.name, keyword, text, onController);
            }
            element(std::string(keyword) + "_TDate", "TDate", keyword, text, onController);
            for (const char* type : {"TU8", "TS16", "TF64"}) {
                element(std::string(keyword) + "_array_" + type, type, keyword, text, onController, " Array=\"3\"",
                        "{1, 2, 3}");
            }
            for (std::size_t n = 0; n < arrayStarts.size(); ++n) {
                element(std::string(keyword) + "_start" + std::to_string(n) + "_" + arrayStarts[n].type,
                        arrayStarts[n].type, keyword, text, onController, " Array=\"3\"", arrayStarts[n].value);
            }
        }
        writeMethods();
        writeDescribedBehaviour();
        text_ += "    </MODUL>\n";
    }

    // A state machine and an activity whose every description is the marked one: their comments
    // in module.c must leave the code around them as it is.
    void writeDescribedBehaviour() {
        const std::string desc = " Desc=\"" + std::string(markedDescription) + "\"";
        text_ += "      <STATEMACHINE DID=\"" + did() + "\">\n        <MACHINE DID=\"" + did() +
                 "\" Name=\"Watch\" TYP=\"" + methodTask() + "\"" + desc + ">\n          <STATE DID=\"" + did() +
                 "\" Name=\"Low\" Type=\"1\"" + desc + ">\n            <TRANSITION DID=\"" + did() +
                 "\" Cond=\"$PAR_TS16 &gt; 0\" NewState=\"High\"" + desc +
                 "/>\n          </STATE>\n          <STATE DID=\"" + did() + "\" Name=\"High\"" + desc +
                 ">\n            <TRANSITION DID=\"" + did() + "\" Cond=\"$PAR_TS16 == 0\" NewState=\"Low\"" + desc +
                 "/>\n          </STATE>\n        </MACHINE>\n      </STATEMACHINE>\n";
        text_ += "      <ACTIVITYCHARTS DID=\"" + did() + "\">\n        <ACTIVITY DID=\"" + did() +
                 "\" Name=\"Settle\" TYP=\"" + methodTask() + "\"" + desc + ">\n          <START DID=\"" + did() +
                 "\" x=\"20\" y=\"10\" xe=\"40\" ye=\"30\"><FLOW DID=\"" + did() +
                 "\" NewState=\"Settle\"/></START>\n          <ACTION DID=\"" + did() + "\" Name=\"Settle\"" + desc +
                 " x=\"10\" y=\"50\" xe=\"90\" ye=\"80\">\n            <CODE DID=\"" + did() +
                 "\"><![CDATA[$PAR_TS8 = 1]]></CODE><FLOW DID=\"" + did() +
                 "\" NewState=\"End\"/></ACTION>\n          <END DID=\"" + did() +
                 "\" x=\"40\" y=\"100\" xe=\"60\" ye=\"120\"/>\n        </ACTIVITY>\n      </ACTIVITYCHARTS>\n";
    }

    // The task of the methods: PERM with the embedded HMI, PARAMUPD in the plain variant, which
    // has no PERM task at all.
    const char* methodTask() const { return variant_ == AllFormsVariant::embeddedHmi ? "PERM" : "PARAMUPD"; }

    // A method that reaches the values through the run-time's calls (the inputs, outputs,
    // counters and timers through their table rows, the communication events, the SDO of a
    // CANopen entry, the no-value words of each size and kind; "\xC2\xA7" is the value token's
    // sign in UTF-8), and a sequence diagram whose
    // asynchronous message puts an event that the diagram answers in the same task.
    void writeMethods() {
        text_ += "      <FUNCTION DID=\"" + did() + "\" LANG=\"C\"><![CDATA[static short formsRounds;]]>\n";
        text_ += "        <PROC DID=\"" + did() + "\" NAME=\"Exercise\" TYP=\"" + methodTask() +
                 "\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\r\n"
                 "\tshort v = $DI_ctr;\r\n"
                 "\t$DO_ctr = v;\r\n"
                 "\tv = $AI_ctr;\r\n"
                 "\t$AO_ctr = v;\r\n"
                 "\t$CNT_ctr = v;\r\n"
                 "\t$TI_ctr = v;\r\n"
                 "\tif ($INEVT_textcf<GET>)\r\n"
                 "\t\t$OUTEVT_textcf<PUT,1>;\r\n"
                 "\tif ($INEVT_ctrcf<TEST>)\r\n"
                 "\t\tformsRounds++;\r\n"
                 "\tv = $@PAR_canopencf;\r\n"
                 "\t$PAR_TS8 = \xC2\xA7NOVALUE;\r\n"
                 "\t$PAR_TS16 = \xC2\xA7NOVALUE;\r\n"
                 "\t$PAR_TS32 = \xC2\xA7NOVALUE;\r\n"
                 "\t$PAR_TSel = \xC2\xA7NOVALUE;\r\n"
                 "\t$PAR_TTime = \xC2\xA7NOVALUE;\r\n"
                 "\t$PAR_TDate = \xC2\xA7NOVALUE;\r\n"
                 "\tformsRounds += v;\r\n"
                 "}]]></PROC>\n";
        text_ += "        <PROC DID=\"" + did() +
                 "\" NAME=\"Stop\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\r\n"
                 "\tformsRounds = 0;\r\n}]]></PROC>\n";
        text_ += "        <SEQUENCEDIAGRAM DID=\"" + did() + "\" Name=\"Cycle\" Type=\"" + methodTask() +
                 "\" Desc=\"Ein Zyklus\" X1=\"0\" X2=\"320\" Y1=\"0\" Y2=\"240\">\n"
                 "          <SEQ_MESSAGE DID=\"" +
                 did() +
                 "\" dt=\"10\" Name=\"Stop\" Type=\"1\" Args=\"(void)\"/>\n"
                 "        </SEQUENCEDIAGRAM>\n      </FUNCTION>\n";
    }

    void writeRoot() {
        text_ += "    <MODUL ID=\"System\" Info=\"Alle Zuordnungen\">\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Forms\" ID=\"FormsDef\" SmType=\"0\"/>\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Unit1\" ID=\"TargetDef\" SmType=\"1\" CtrID=\"2\"/>\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Unit2\" ID=\"TargetDef\" SmType=\"2\" CtrID=\"3\"/>\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Slot[2]\" ID=\"PointedDef\" SmType=\"3\"/>\n";
        element("rootLevel", "TS16", "PAR", "", false);
        if (variant_ == AllFormsVariant::embeddedHmi) {
            // The embedded display's first surface, with an element field that takes pool slots.
            text_ +=
                "      <SURFACE_CTR DID=\"" + did() + "\" Nr=\"0\">\n        <TEXT DID=\"" + did() +
                "\" PosX=\"0\" PosY=\"0\" Text=\"Alle\" FontSize=\"8\" Color=\"BLACK\" ColorBk=\"NON\"/>\n"
                "        <ELEM DID=\"" +
                did() +
                "\" Name=\"rootLevel\" Darstellungsart=\"VNText8\" xpos=\"0\" ypos=\"-8\"/>\n      </SURFACE_CTR>\n";
        }
        text_ += "    </MODUL>\n";
    }

    void writeTargetDefinition() {
        text_ += "    <MODUL ID=\"TargetDef\" Info=\"Eigene Steuerung\">\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Part\" ID=\"PartDef\" SmType=\"0\"/>\n";
        element("unitPar", "TS32", "PAR", "", false);
        element("unitProc", "TF32", "PROC", "", true);
        text_ += "    </MODUL>\n";
    }

    void writePointedDefinitions() {
        text_ += "    <MODUL ID=\"PointedDef\" Info=\"Hinter einem Modulzeiger\">\n";
        text_ += "      <SUBMODUL DID=\"" + did() + "\" Name=\"Part\" ID=\"PartDef\" SmType=\"0\"/>\n";
        element("slotPar", "TU16", "PAR", "", false);
        text_ += "    </MODUL>\n";
        text_ += "    <MODUL ID=\"PartDef\" Info=\"Teil\">\n";
        element("partPar", "TS8", "PAR", "", false);
        element("partProc", "TU32", "PROC", "", true);
        text_ += "    </MODUL>\n";
    }
};

} // namespace

std::string generateAllFormsModel(AllFormsVariant variant) {
    return AllFormsWriter(variant).model();
}

bool writeAllFormsProject(const std::filesystem::path& folder, AllFormsVariant variant,
                          const std::filesystem::path& sample) {
    return writeProject(folder, generateAllFormsModel(variant), sample);
}
