// The application's CANopen object dictionary, vL_OBD_APP.c and vL_OBD_APP.h, made at the end of a
// target from what the elements' object rows collected: the PDO mappings of both directions, the
// object tables by index range (or, with the directory layout, one object directory with value
// descriptors), the node table of canopenconf.txt and the SDO table.

#include "lumeno/codegen/CanOpenTables.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr uint16_t receiveBase = 0x1600;
constexpr uint16_t transmitBase = 0x1A00;
// A table that holds no more than its head is shorter than this.
constexpr std::size_t filledTable = 130;
constexpr int32_t mostPdos = 512;
constexpr std::size_t nodePiece = 99;

constexpr const char* sourceName = "vL_OBD_APP.c";
constexpr const char* headerName = "vL_OBD_APP.h";

// The target's file, or null (reported) when it cannot be made.
ExportFile* openFile(const char* name) {
    ExportFile* file = newExportFile(name);
    if (!file) {
        reportUnwrittenFile(name);
    }
    return file;
}

bool closeFile(ExportFile* file, const char* name) {
    if (file && !deleteExportFile(file)) {
        reportUnwrittenFile(name);
        return false;
    }
    return true;
}

void warn(const std::string& text) {
    errHandler().send(ErrHandler::Severity::Warning, {ErrHandler::freeText, text}, std::string_view());
}

// The eight mapping record types of the directory layout, one per number of mapped objects.
std::string mappingTypedefs() {
    std::string text;
    for (int size = 1; size <= PDO_OBJ::positions; ++size) {
        text += platform::formatC("%stypedef struct {\r\n\tUNSIGNED8\tnumOfEntries;\t/* number of entries */\r\n"
                                  "\tUNSIGNED32\tmap[%d];\t/* mapping entries */\r\n} PDO_MAPPING%d_T;\r\n",
                                  size == 1 ? "\r\n" : "", size, size);
    }
    return text;
}

// Closes a table that got rows with its end row; one that holds only its head becomes a blank.
void closeTable(std::string& table, std::string_view endRow) {
    if (table.size() >= filledTable) {
        table += endRow;
        table += "\t};\r\n";
    } else {
        table = " ";
    }
}

} // namespace

void CodeWriter::addCanOpenObject(std::string row, uint32_t index, int32_t subIndex, const CanOpenElement& element) {
    if (!curElement_) {
        return;
    }
    const SystemSettings* settings = systemSettingsIfAny();
    CanOpenElement current = element;
    current.element = curElement_;
    canOpen_.addObject(std::move(row), index, subIndex, current, settings && settings->canOpenType == 1,
                       !settings || settings->canOpenObjects != 0);
}

// --- PDO mappings ------------------------------------------------------------------------------------

int PDO_OBJ::addElement(const CanOpenElement& element, uint16_t index, uint8_t subIndex, int16_t size, int position) {
    if (position < 0 || position >= positions) {
        errHandler().sendMessage(
            platform::formatC("CANOPEN-Element(%s) : Folge-Position sollte zw. 0 bis 7 sein", element.name.c_str()),
            element.context, ErrHandler::freeText);
        return 0;
    }
    Mapping& mapping = mappings[static_cast<std::size_t>(position)];
    if (mapping.element) {
        errHandler().sendMessage(platform::formatC("CANOPEN(Elem:%s, Index:0x%X) : PDO-Eintrag existiert bereits "
                                                   "(Elem:%s)",
                                                   element.name.c_str(), index, mapping.name.c_str()),
                                 element.modulContext, ErrHandler::freeText);
        return 0;
    }
    mapping.element = element.element;
    mapping.name = element.name;
    mapping.attribute = element.attribute;
    mapping.index = index;
    mapping.subIndex = subIndex;
    mapping.size = size;
    // The object's index, subindex and length in bits, as the mapping parameter holds them.
    mapping.text = platform::formatC("0x%.4x%.2x%.2xUL", index, subIndex, (size * 8) & 0xFF);
    return 1;
}

int PDO_OBJ::countEntries() const {
    int count = 0;
    for (const Mapping& mapping : mappings) {
        count += mapping.element ? 1 : 0;
    }
    return count;
}

void PDO_OBJ::writeMapping(std::string& mappingText, std::string& directoryRow, int mappingNumber,
                           int rowNumber) const {
    const bool transmit = direction == 2;
    const int count = countEntries();
    const std::string name = platform::formatC(transmit ? "tp%d" : "rp%d", mappingNumber);
    std::string descriptors =
        platform::formatC("\r\nVALUE_DESC_T CO_CONST \t%s_map_desc[%d] = {", name.c_str(), count + 1) +
        "\r\n\t{ 0, CO_TYPEDESC_UNSIGNED8, CO_READ_PERM | CO_NUM_VAL }, ";
    std::string entries;
    std::string attribute;
    for (const Mapping& mapping : mappings) {
        if (!mapping.element) {
            continue;
        }
        // An object without access attributes takes those of the one before it.
        if (!mapping.attribute.empty()) {
            attribute = mapping.attribute;
        }
        descriptors += "\r\n\t{ 0,CO_TYPEDESC_UNSIGNED32 , " + attribute + " }, ";
        entries += (entries.empty() ? "" : ", ") + mapping.text;
    }
    descriptors += "\r\n};\r\n";
    // The entries are the record's array member: they stand in braces of their own.
    mappingText = platform::formatC("\r\nPDO_MAPPING%d_T       %s_map = { %d, { %s } };\r\n", count, name.c_str(),
                                    count, entries.c_str()) +
                  descriptors;
    directoryRow =
        platform::formatC("\r\n\t{ (unsigned char QL_MRAM*)&%s_map, (VALUE_DESC_T *)%s_map_desc, 0x%x, %d},",
                          name.c_str(), name.c_str(), (transmit ? transmitBase : receiveBase) + rowNumber, count + 1);
}

// --- canopenconf.txt -----------------------------------------------------------------------------------

CanOpenNodes readCanOpenNodes(std::string_view fileText) {
    // Read as a text file: a CR before a line feed is no character of the line.
    std::string text;
    text.reserve(fileText.size());
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        if (fileText[i] != '\r' || i + 1 >= fileText.size() || fileText[i + 1] != '\n') {
            text += fileText[i];
        }
    }
    CanOpenNodes nodes;
    int32_t line = 0;
    for (std::size_t start = 0; start < text.size();) {
        ++line;
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        const std::string_view whole = std::string_view(text).substr(start, end - start);
        // The line is taken 99 characters at a time, its line feed counted with them; each piece
        // with a "," is a node.
        for (std::size_t at = 0; at < whole.size(); at += nodePiece) {
            const std::string_view piece = whole.substr(at, nodePiece);
            if (const std::size_t comma = piece.find(','); comma != std::string_view::npos) {
                ++nodes.count;
                nodes.ids += piece.substr(0, comma + 1);
            }
        }
        const std::string_view content = whole.substr(0, feed == std::string::npos ? whole.size() : whole.size() - 1);
        if (content.size() > nodePiece) {
            nodes.longLines.push_back(line);
        } else if (content.find(',') == std::string_view::npos &&
                   content.find_first_not_of(" \t") != std::string_view::npos) {
            nodes.linesWithoutNode.push_back(line);
        }
        start = end;
    }
    return nodes;
}

namespace {

// The node table of canopenconf.txt, as the output or the project folder holds it; none without the
// file. Lines whose nodes the table cannot take as written are reported.
std::optional<CanOpenNodes> readNodeFile(bool report) {
    const std::optional<std::string> text = readCanOpenConfFile(report);
    if (!text) {
        return std::nullopt;
    }
    CanOpenNodes nodes = readCanOpenNodes(*text);
    if (report) {
        for (const int32_t line : nodes.longLines) {
            errHandler().sendMessage(
                platform::formatC("canopenconf.txt line %d: longer than 99 characters; the node table takes "
                                  "each further 99 as a line of its own",
                                  static_cast<int>(line)),
                "canopenconf.txt", ErrHandler::freeText);
        }
        for (const int32_t line : nodes.linesWithoutNode) {
            errHandler().sendMessage(platform::formatC("canopenconf.txt line %d: no \",\" after the node id; the "
                                                       "line is not in the node table",
                                                       static_cast<int>(line)),
                                     "canopenconf.txt", ErrHandler::freeText);
        }
    }
    return nodes;
}

} // namespace

// --- The two files -------------------------------------------------------------------------------------

bool CanOpenTables::writeFiles(bool directoryLayout) {
    // Device-specific, manufacturer-specific and general device objects; with the directory layout
    // the first is the object directory and the others stay unused.
    std::array<std::string, 3> tables;
    if (!directoryLayout) {
        tables = {"\r\n/* CanOpen-DeviceSpecificObj*/\r\nt_general_od  QL_CONST\tQL_MIO\tUSR_as_DeviceSpecificObj[] = "
                  "{\r\n",
                  "\r\n/* CanOpen-ManufacturerSpecificObj*/\r\nt_general_od  QL_CONST\tQL_MIO\t"
                  "USR_as_ManufacturerSpecificObj[] = {\r\n",
                  "\r\n/* CanOpen-GeneralDeviceObj*/\r\nt_general_od  QL_CONST\tQL_MIO\tUSR_as_GeneralDeviceObj[] = "
                  "{\r\n"};
    }
    std::string& directory = tables[0];

    ExportFile* source = nullptr;
    ExportFile* header = nullptr;
    bool written = true;
    if (!sdoRanges.empty() || !receive_.empty() || !transmit_.empty()) {
        source = openFile(sourceName);
        header = openFile(headerName);
        written = source && header;
        writeFileBanner(source);
        FDaddToFile(source, "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n#include \"vL_OBD_APP.h\"\r\n");
        writeFileBanner(header);
        FDaddToFile(header, "#ifndef _vL_OBD_APP_\r\n#define _vL_OBD_APP_\r\n\r\n");
    }

    if (directoryLayout) {
        descriptors.insert(0, mappingTypedefs());
    }
    if (!descriptors.empty()) {
        FDaddToFile(source, descriptors);
    }

    // The mapping parameters of both directions. The mapping records are numbered across both.
    struct Direction {
        const std::list<PDO_OBJ>& pdos;
        uint16_t base;
        const char* head;
        const char* parameters;
        const char* sizeName;
        const char* what;
    };
    const Direction directions[] = {
        {receive_, receiveBase,
         "\r\n/* definition of mappingparameter of RxPDOs*/\r\nt_map_para  QL_CONST\tQL_MIO\t"
         "USR_as_RxPDOMappingObj[PDO_k_RXPDODIR_SIZE+1] = {\r\n",
         "\r\n\t#include \"rpdo_pars.c\"", "PDO_k_RXPDODIR_SIZE", "RxPDO's"},
        {transmit_, transmitBase,
         "\r\n/* definition of mappingparameter of TxPDOs*/\r\nt_map_para  QL_CONST\tQL_MIO\t"
         "USR_as_TxPDOMappingObj[PDO_k_TXPDODIR_SIZE+1] = {\r\n",
         "\r\n\t#include \"tpdo_pars.c\"", "PDO_k_TXPDODIR_SIZE", "TxPDO's"},
    };
    std::array<std::string, 2> mappingTables;
    int32_t mappingNumber = 0;
    int32_t directoryRows = 0;
    for (std::size_t d = 0; d < 2; ++d) {
        const Direction& direction = directions[d];
        std::string& table = mappingTables[d];
        table = direction.head;
        int32_t row = 0;
        if (directoryLayout && !direction.pdos.empty()) {
            directory += direction.parameters;
        }
        for (const PDO_OBJ& pdo : direction.pdos) {
            // Numbers without a PDO keep their rows, empty.
            while (row + 1 < pdo.pdoNumber) {
                table += platform::formatC("\r\n\t{0x%.4x,0,{0,0,0,0,0,0,0,0},NULL},", direction.base + row);
                ++row;
            }
            if (directoryLayout) {
                // The record's directory row names the mapping object of the PDO's own row.
                std::string mapping;
                std::string directoryRow;
                pdo.writeMapping(mapping, directoryRow, mappingNumber, row);
                ++mappingNumber;
                if (source) {
                    FDaddToFile(source, mapping);
                    directory += directoryRow;
                    ++directoryRows;
                }
            }
            const auto& m = pdo.mappings;
            table += platform::formatC("\r\n\t{0x%x,%d,{%s,%s,%s,%s,%s,%s,%s,%s},NULL},", direction.base + row,
                                       pdo.countEntries(), m[0].text.c_str(), m[1].text.c_str(), m[2].text.c_str(),
                                       m[3].text.c_str(), m[4].text.c_str(), m[5].text.c_str(), m[6].text.c_str(),
                                       m[7].text.c_str());
            ++row;
        }
        if (row > 0) {
            if (row > mostPdos) {
                warn(platform::formatC("%s is %d (possible values: 1 to 512 )", direction.sizeName,
                                       static_cast<int>(row)));
            }
            FDaddToFile(header,
                        platform::formatC("#define %s      %d /* number of %s. possible values: 1 to 512 */\r\n",
                                          direction.sizeName, static_cast<int>(row), direction.what));
        }
    }

    // The objects, by index range; with the directory layout all into the directory.
    for (const CO_OBJ_DIR& object : objects_) {
        if (directoryLayout) {
            directory += object.row;
        } else if (object.index >= 0x6000 && object.index <= 0x9FFF) {
            tables[0] += object.row;
        } else if (object.index >= 0x2000 && object.index <= 0x5FFF) {
            tables[1] += object.row;
        } else if (object.index >= 0x1000 && object.index <= 0x11FF) {
            tables[2] += object.row;
        }
    }
    if (directoryLayout) {
        FDaddToFile(header, platform::formatC("#define NUM_OBJ_DIR_ELEMS      %d \r\n",
                                              static_cast<int>(directoryRows + static_cast<int32_t>(objects_.size()))));
        FDaddToFile(source,
                    "\r\nOBJDIR_T objDir[] = {\r\n\t#include \"feste_objekte.c\"\r\n" + directory + "\r\n};\r\n");
    } else {
        for (std::string& table : tables) {
            closeTable(table, "\r\n\t{0xffff,0xff,0,0,0,NULL,NULL,NULL}\r\n");
            FDaddToFile(source, table);
        }
    }
    for (std::string& table : mappingTables) {
        closeTable(table, "\r\n\t{0xffff,0xff,{0,0,0,0,0,0,0,0},NULL}\r\n");
        if (!directoryLayout) {
            FDaddToFile(source, table);
        }
    }

    // The nodes: each line's text up to its first ",".
    if (const std::optional<CanOpenNodes> nodes = readNodeFile(source != nullptr)) {
        FDaddToFile(source,
                    platform::formatC("\r\nunsigned char tabNodeID[%d] = { \r\n\t", static_cast<int>(nodes->count)) +
                        nodes->ids + "\r\n\t };");
        FDaddToFile(header, platform::formatC("\r\n#define NUMOFNODES      %d \r\n", static_cast<int>(nodes->count)));
    }

    if (!sdoRanges.empty()) {
        FDaddToFile(source,
                    "\r\n\r\ntypedef struct\r\n{\r\n\tunsigned short \tindex;\r\n\tunsigned char \tsubindex;\r\n"
                    "\tunsigned char \tattr;\r\n\tunsigned char \tdata_type;\r\n\tunsigned char \tlaenge;\r\n"
                    "\tunsigned long \tstdval;\r\n\tunsigned long \tmin;\r\n\tunsigned long \tmax;\r\n"
                    "\tunsigned char* \tvalue;\r\n\tunsigned short \tpage;\r\n}E_CO_OBJ;"
                    "\r\n\r\nE_CO_OBJ\tQL_CONST\tQL_MIO\ttab_SDO[] =\r\n{" +
                        sdoRanges + "\r\n};");
    }
    FDaddToFile(header, platform::formatC("\r\n#define NUMSDO      %d \r\n", static_cast<int>(sdoCount)));
    written = closeFile(source, sourceName) && written;
    FDaddToFile(header, "\r\n#endif // _vL_OBD_APP_\r\n");
    written = closeFile(header, headerName) && written;
    return written;
}
