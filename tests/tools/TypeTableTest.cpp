// One table of the element types at their extremes (lowest, highest, -1 where the type holds it, 0
// and no value), driven through each way a value travels between the controller and the program:
// the value stands in the controller's image as the controller's own C type writes it, the path
// reads it, and it comes back the same; no value stays no value. Each type and value is an element
// of its own, so that one controller and one session per path carry the whole table at once.

#include "fundel/Fundel.h"
#include "support/ProgramRun.h"
#include "support/SimulationLibrary.h"
#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/SimulationSessions.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/ProjectImage.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

static_assert(std::endian::native == std::endian::little, "the images are written in the host's order");

// The C type the controller keeps the element's value in.
enum class CType { u8, s8, s16, u16, s32, u32, f32, f64 };

struct TypeRow {
    const char* name;     // the stem of the row's element names
    const char* typeWord; // struct.lst
    int size;
    CType cType;
    int forcedType; // the model's FTYPE; 0 none
    int decimals;   // an integer counts steps of 10^-decimals
    double lowest;  // the lowest and highest value; the type's extreme beyond is its no-value marker
    double highest;
    bool holdsMinusOne;
};

// Largest first, so that each element lies at a place of its own size's alignment.
const std::vector<TypeRow>& typeRows() {
    static const std::vector<TypeRow> rows{
        {"Dbl", "DOUBLE", 8, CType::f64, 7, 0, -DBL_MAX, DBL_MAX, true},
        {"Flt", "FLOAT", 4, CType::f32, 6, 0, -FLT_MAX, FLT_MAX, true},
        // An unforced FLOAT line holds the controller's integer, its scale the one decimal.
        // Its lowest steps, 0x80000001 and 0x80000000, are the controller's and the type's no value.
        {"Scl", "FLOAT", 4, CType::s32, 0, 1, -214748364.6, 214748364.7, true},
        // The model's signed 4-byte element is listed as the controller's integer by its
        // compilation: -2147483647 steps are no number of it, on any path.
        {"Lng", "LONG", 4, CType::s32, 0, 0, -2147483646.0, 2147483647.0, true},
        {"ULng", "ULONG", 4, CType::u32, 0, 0, 0.0, 4294967294.0, false},
        {"Sht", "SHORT", 2, CType::s16, 0, 0, -32767.0, 32767.0, true},
        {"USht", "USHORT", 2, CType::u16, 0, 0, 0.0, 65534.0, false},
        {"Chr", "CHAR", 1, CType::s8, 0, 0, -127.0, 127.0, true},
        {"Byt", "BYTE", 1, CType::u8, 0, 0, 0.0, 254.0, false},
    };
    return rows;
}

// One value of a row; no value where `value` is empty.
struct TableCell {
    const TypeRow* row;
    std::string element;
    std::optional<double> value;
    int id = 0;
    std::size_t offset = 0;
    // No value held as the controller's own marker of its integer, 0x80000001, not the type's.
    bool controllerMarker = false;
};

std::vector<TableCell> tableCells() {
    std::vector<TableCell> cells;
    std::size_t offset = 8; // behind the parameter image's head
    for (const TypeRow& row : typeRows()) {
        std::vector<std::pair<std::string, std::optional<double>>> values{
            {"Lowest", row.lowest}, {"Highest", row.highest}, {"Zero", 0.0}, {"None", std::nullopt}};
        if (row.holdsMinusOne) {
            values.push_back({"MinusOne", -1.0});
        }
        for (const auto& [suffix, value] : values) {
            cells.push_back({&row, std::string(row.name) + suffix, value, static_cast<int>(cells.size()) + 1, offset});
            offset += static_cast<std::size_t>(row.size);
        }
        if (row.typeWord == std::string("FLOAT") && row.forcedType == 0) {
            cells.push_back({&row, std::string(row.name) + "ControllerNone", std::nullopt,
                             static_cast<int>(cells.size()) + 1, offset, true});
            offset += static_cast<std::size_t>(row.size);
        }
    }
    return cells;
}

std::string exactText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The value in digits without an exponent, which a format string does not take: a whole number
// (the float's and the double's extremes are) in all its digits.
std::string plainText(double value) {
    if (value != std::trunc(value)) {
        return exactText(value);
    }
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The model of the table's elements: their devices (types and ranges) and the elements, held as
// parameters or as flags. Where `standardValues`, each element's standard value is its cell's value
// and it is marked for the CSV export; otherwise each starts at 0.
struct TableModel {
    std::string devices;
    std::string elements;
};
TableModel tableModel(const std::vector<TableCell>& cells, bool flags, bool standardValues) {
    std::ostringstream devices;
    std::ostringstream elements;
    for (const TableCell& cell : cells) {
        const TypeRow& row = *cell.row;
        devices << "    <ENUM DID=\"" << 81000 + cell.id << "\" ID=\"T" << cell.element << "\"";
        if (row.forcedType != 0) {
            devices << " FTYPE=\"" << row.forcedType << "\"";
        } else if (standardValues) {
            // The compilation asks the field's width of a type it derives from the range.
            devices << " Digits=\"12\"";
        }
        const std::string low = exactText(row.lowest);
        const std::string high = exactText(row.highest);
        devices << " Dez=\"" << row.decimals << "\" Low=\"" << low << "\" High=\"" << high << "\" Alarm1=\"" << low
                << " " << high << "\" Alarm2=\"" << low << " " << high << "\" Default=\"0\"/>\n";
        const std::string standard = !standardValues ? "0" : cell.value ? plainText(*cell.value) : "NOVALUE";
        elements << "      <ELEMENT DID=\"" << 82000 + cell.id << "\" Name=\"" << cell.element << "\" ID=\"T"
                 << cell.element << "\" AssignType=\"" << (flags ? "FLAG" : "PAR") << "\""
                 << (standardValues ? " CF=\"X1\"" : "") << " FormatString=\"SV=" << standard << "\" Desc=\""
                 << cell.element << "\"/>\n";
    }
    return {devices.str(), elements.str()};
}

// A project of the table's elements as parameters: the model's types and ranges, and the
// struct.lst that places them.
void writeTableProject(const TempFolder& project, const std::vector<TableCell>& cells, bool flags = false) {
    const TableModel model = tableModel(cells, flags, false);
    std::ostringstream list;
    std::size_t length = 8;
    for (const TableCell& cell : cells) {
        const TypeRow& row = *cell.row;
        char line[160];
        std::snprintf(line, sizeof line, "%06d\t%s\t%d\t%s\t%s\t%s\t1.0000\t%zu%s\n", cell.id, row.typeWord, row.size,
                      flags ? "M0" : "P0", flags ? "FLAG" : "PAR", cell.element.c_str(), cell.offset,
                      row.decimals == 1 ? ",0.1" : "");
        list << line;
        length = cell.offset + static_cast<std::size_t>(row.size);
    }
    length = (length + 3) / 4 * 4;
    project.write("modul.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MODEL TITLE=\"Types\">\n  <SYSTEMDEF>\n"
                  "    <SETTINGS DID=\"1\" TITLE=\"Types\" Acq=\"AR=100, SR=1000, ET=5000, BR=38400,"
                  " PU=4\" Ctr=\"MF=0, FP=1\"/>\n  </SYSTEMDEF>\n  <DEVICEDEF>\n" +
                      model.devices +
                      "  </DEVICEDEF>\n  <MODULDEF>\n    <MODUL DID=\"20\" ID=\"System\" Info=\"Types\">\n" +
                      model.elements + "    </MODUL>\n  </MODULDEF>\n</MODEL>\n");
    project.write("struct.lst",
                  "/* struct.lst of the type table */\n32 IOLen\n" +
                      (flags ? std::to_string(length) + " FlagLen\n8" : "32 FlagLen\n" + std::to_string(length)) +
                      " ParamLen\n0 ProcLen\n1 CtrID\n0 Param_align_corr\n0 Proc_align_corr\n"
                      "4 Alignment\n"
                      "----------------------------------------------------------------------\n" +
                      list.str());
}

template <typename T> void place(ctrsim::Bytes& image, std::size_t at, T value) {
    std::memcpy(image.data() + at, &value, sizeof value);
}

// The integer's steps, or its no-value marker: the lowest of a signed type, the highest of an
// unsigned one.
template <typename T> T stepsOrMarker(bool none, double steps) {
    return none ? (std::is_signed_v<T> ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max())
                : static_cast<T>(steps);
}

// Stores the cell's value as the controller's C type holds it: an integer in steps, no value as
// the type's marker (the float and the double: 2^63), or as the controller's where the cell says.
void storeCell(ctrsim::Bytes& image, const TableCell& cell) {
    const TypeRow& row = *cell.row;
    const bool none = !cell.value;
    const double steps = none ? 0.0 : std::round(*cell.value * std::pow(10.0, row.decimals));
    const double floating = none ? 9223372036854775808.0 : *cell.value;
    if (cell.controllerMarker) {
        return place(image, cell.offset, static_cast<int32_t>(0x80000001U));
    }
    switch (row.cType) {
    case CType::u8:
        return place(image, cell.offset, stepsOrMarker<uint8_t>(none, steps));
    case CType::s8:
        return place(image, cell.offset, stepsOrMarker<int8_t>(none, steps));
    case CType::s16:
        return place(image, cell.offset, stepsOrMarker<int16_t>(none, steps));
    case CType::u16:
        return place(image, cell.offset, stepsOrMarker<uint16_t>(none, steps));
    case CType::s32:
        return place(image, cell.offset, stepsOrMarker<int32_t>(none, steps));
    case CType::u32:
        return place(image, cell.offset, stepsOrMarker<uint32_t>(none, steps));
    case CType::f32:
        return place(image, cell.offset, static_cast<float>(floating));
    case CType::f64:
        return place(image, cell.offset, floating);
    }
}

// Whether the text a path gave is the cell's value: "novalue" for no value; a float's value as
// the float it is.
bool sameValue(const TableCell& cell, const std::string& text) {
    if (!cell.value) {
        return text == "novalue";
    }
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
        return false;
    }
    if (cell.row->cType == CType::f32) {
        return static_cast<float>(read) == static_cast<float>(*cell.value);
    }
    return read == *cell.value;
}

// The values of `--read`, by element name.
std::map<std::string, std::string> readValues(const std::string& out) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines(out)) {
        std::istringstream fields(line);
        std::string id, name, value;
        if (std::getline(fields, id, '\t') && std::getline(fields, name, '\t') && std::getline(fields, value)) {
            values[name] = value;
        }
    }
    return values;
}

// The text `--read` gives of a cell, on the serial link and of the simulation: its steps for an
// integer.
bool sameSerialRead(const TableCell& cell, const std::string& text) {
    if (!cell.value || cell.row->decimals == 0) {
        return sameValue(cell, text);
    }
    TableCell steps = cell;
    steps.value = std::round(*cell.value * std::pow(10.0, cell.row->decimals));
    return sameValue(steps, text);
}

// The serial controller of the table's project, its parameter image holding every cell.
ctrsim::SerialControllerState controllerHolding(const TempFolder& project, const std::vector<TableCell>& cells) {
    ctrsim::SerialControllerState state;
    {
        const FundelRun fundel;
        std::string error;
        std::vector<std::string> warnings;
        const std::optional<ctrsim::ProjectImage> image = ctrsim::ProjectImage::load(project.path(), error, warnings);
        EXPECT_TRUE(image) << error;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        if (!image) {
            return state;
        }
        state = image->state(0, 1);
    }
    for (const TableCell& cell : cells) {
        EXPECT_LE(cell.offset + static_cast<std::size_t>(cell.row->size), state.parameters.size()) << cell.element;
        storeCell(state.parameters, cell);
    }
    return state;
}

// The bytes of each cell in `image` are those of `table`.
void expectCellsAsIn(const ctrsim::Bytes& image, const ctrsim::Bytes& table, const std::vector<TableCell>& cells) {
    ASSERT_EQ(image.size(), table.size());
    for (const TableCell& cell : cells) {
        const auto first = static_cast<std::ptrdiff_t>(cell.offset);
        EXPECT_EQ(ctrsim::Bytes(image.begin() + first, image.begin() + first + cell.row->size),
                  ctrsim::Bytes(table.begin() + first, table.begin() + first + cell.row->size))
            << cell.element;
    }
}

// The number ncdump prints of a cell's last record: what the controller holds (an integer's steps,
// no value its type's marker, also where the controller held its own) as the recording keeps it. A recording keeps an unsigned integer in
// the signed netCDF type of its size (a ULONG as NC_INT, a USHORT as NC_SHORT, a BYTE as
// NC_BYTE), and ncdump prints those bits signed: 4294967294 as -2, the BYTE marker 255 as -1.
double recordedNumber(const TableCell& cell) {
    const TypeRow& row = *cell.row;
    const bool none = !cell.value;
    const double steps = none ? 0.0 : std::round(*cell.value * std::pow(10.0, row.decimals));
    switch (row.cType) {
    case CType::u8:
    case CType::s8:
        return static_cast<int8_t>(row.cType == CType::u8 ? stepsOrMarker<uint8_t>(none, steps)
                                                          : stepsOrMarker<int8_t>(none, steps));
    case CType::u16:
    case CType::s16:
        return static_cast<int16_t>(row.cType == CType::u16 ? stepsOrMarker<uint16_t>(none, steps)
                                                            : stepsOrMarker<int16_t>(none, steps));
    case CType::u32:
    case CType::s32:
        return static_cast<int32_t>(row.cType == CType::u32 ? stepsOrMarker<uint32_t>(none, steps)
                                                            : stepsOrMarker<int32_t>(none, steps));
    case CType::f32:
    case CType::f64:
        break;
    }
    return none ? 9223372036854775808.0 : *cell.value;
}

// The sample grown by the table's elements at its root, each standing at its cell's value as its
// standard value and marked for the CSV export; empty when grown, else the text not found.
std::string addTableToSample(const std::filesystem::path& project, const std::vector<TableCell>& cells) {
    std::string model = structoffsets::readAll(project / "modul.xml");
    const TableModel table = tableModel(cells, false, true);
    for (const auto& [at, text] : {std::pair<std::string, const std::string&>{"  <DEVICEDEF>\n", table.devices},
                                   {"    <MODUL ID=\"System\" Info=\"Pumpenstation\">\n", table.elements}}) {
        const std::size_t found = model.find(at);
        if (found == std::string::npos) {
            return at;
        }
        model.insert(found + at.size(), text);
    }
    std::ofstream(project / "modul.xml", std::ios::binary | std::ios::trunc) << model;
    return {};
}

// The fields of the CSV export's last line, by the names of its first line.
std::map<std::string, std::string> lastCsvRecord(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, ',');) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    std::map<std::string, std::string> record;
    if (rows.size() < 3) {
        return record;
    }
    for (std::size_t n = 0; n < rows.front().size() && n < rows.back().size(); ++n) {
        record[rows.front()[n]] = rows.back()[n];
    }
    return record;
}

} // namespace

// The serial link: the simulated controller holds the table, `ctr-session --read` reads every
// cell as it is; then the image is cleared of the values (the no-value markers stay), the session
// fetches it, writes every value with `--write` and sends the whole set back, and the controller's
// image is the table's again, byte for byte, the markers sent as they were fetched.
TEST(TypeTable, EveryTypeAtItsExtremesTravelsTheSerialLinkBothWays) {
    const std::vector<TableCell> cells = tableCells();
    const TempFolder project;
    writeTableProject(project, cells);
    ctrsim::SerialControllerState state;
    ASSERT_NO_FATAL_FAILURE(state = controllerHolding(project, cells));
    const ctrsim::Bytes table = state.parameters;
    ctrsim::SerialController model(std::move(state));
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const std::vector<std::string> base{"--project", project.path().string(), "--device",      controller.devicePath(),
                                        "--seconds", onlineSeconds,           "--fetch-params"};

    std::vector<std::string> read = base;
    read.push_back("--read");
    const Outcome fetched = runTool(sessionProgram, read);
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err;
    std::map<std::string, std::string> values = readValues(fetched.out);
    for (const TableCell& cell : cells) {
        EXPECT_TRUE(sameSerialRead(cell, values[cell.element]))
            << cell.element << " read as " << values[cell.element] << " in\n"
            << fetched.out;
    }

    model.change([&](ctrsim::SerialControllerState& s) {
        for (const TableCell& cell : cells) {
            if (cell.value) {
                std::memset(s.parameters.data() + cell.offset, 0, static_cast<std::size_t>(cell.row->size));
            }
        }
    });
    std::vector<std::string> write = base;
    for (const TableCell& cell : cells) {
        if (cell.value) {
            write.insert(write.end(), {"--write", std::to_string(cell.id) + "=" + exactText(*cell.value)});
        }
    }
    write.push_back("--send-params");
    const Outcome sent = runTool(sessionProgram, write);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    expectCellsAsIn(model.state().parameters, table, cells);
}

// The parameter file: the controller's set saved with `--save-params` and loaded into another
// controller, whose image held zeros, is sent there as it was: the same image, byte for byte.
TEST(TypeTable, EveryTypeAtItsExtremesComesBackThroughTheParameterFile) {
    const std::vector<TableCell> cells = tableCells();
    const TempFolder project;
    writeTableProject(project, cells);
    ctrsim::SerialControllerState state;
    ASSERT_NO_FATAL_FAILURE(state = controllerHolding(project, cells));
    const ctrsim::Bytes table = state.parameters;
    ctrsim::SerialControllerState empty = state;
    std::fill(empty.parameters.begin() + 8, empty.parameters.end(), uint8_t{0});
    const std::filesystem::path file = project / "set.xml";
    {
        ctrsim::SerialController model(std::move(state));
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        const Outcome saved =
            runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                     "--seconds", onlineSeconds, "--fetch-params", "--save-params", file.string()});
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
    }
    const Outcome wellFormed = runTool("/usr/bin/xmllint", {"--noout", file.string()});
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.err;
    ctrsim::SerialController other(std::move(empty));
    ctrsim::Controller controller(other.handler(), ctrsim::Framing::Serial);
    const Outcome loaded =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(), "--seconds",
                                 onlineSeconds, "--fetch-params", "--load-params", file.string(), "--send-params"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err << project.read("set.xml");
    expectCellsAsIn(other.state().parameters, table, cells);
}

// The recorder: the controller holds the table as flags, ctr-session records them over the serial
// link, and ncdump (a reader not ours, at full precision) reads every cell's last record as the
// controller holds it; no value is its type's marker.
TEST(TypeTable, EveryTypeAtItsExtremesIsRecordedAsTheControllerHoldsIt) {
    const std::vector<TableCell> cells = tableCells();
    const TempFolder project;
    writeTableProject(project, cells, true);
    ctrsim::SerialControllerState state;
    ASSERT_NO_FATAL_FAILURE(state = controllerHolding(project, {}));
    for (const TableCell& cell : cells) {
        TableCell flag = cell;
        flag.offset += state.ioLength;
        ASSERT_LE(flag.offset + static_cast<std::size_t>(cell.row->size), state.status.size());
        storeCell(state.status, flag);
    }
    ctrsim::SerialController model(std::move(state));
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                     controller.devicePath(), "--record-dir", folder.string(),
                                                     "--store", "200", "--acq", "100", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::string variables;
    for (const TableCell& cell : cells) {
        variables += (variables.empty() ? "g" : ",g") + std::to_string(cell.id);
    }
    const Outcome dumped =
        runTool("/usr/bin/ncdump", {"-p", "9,17", "-v", variables, (folder / "temporary_m.nc").string()});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    for (const TableCell& cell : cells) {
        const std::vector<std::string> values = ncdumpValues(dumped.out, "g" + std::to_string(cell.id));
        ASSERT_FALSE(values.empty()) << cell.element << "\n" << dumped.out;
        // ncdump prints "_" for a number that is its netCDF type's default fill value (NC_INT
        // -2147483647, NC_SHORT -32767, NC_BYTE -127): the recording holds the number, which
        // the file format keeps without a fill value of its own.
        const double expected = recordedNumber(cell);
        if (values.back() == "_") {
            EXPECT_TRUE(expected == -2147483647.0 || expected == -32767.0 || expected == -127.0) << cell.element;
            continue;
        }
        const double recorded = std::strtod(values.back().c_str(), nullptr);
        if (cell.row->cType == CType::f32) {
            EXPECT_EQ(static_cast<float>(recorded), static_cast<float>(expected)) << cell.element;
        } else {
            EXPECT_EQ(recorded, expected) << cell.element << " " << values.back();
        }
    }
}

// The simulation link: a model whose elements stand at the table's values as their standard
// values, compiled and built into a simulation library; one session reads every cell with
// `--read` and records it, and the CSV export of the recording writes each value as it is, no
// value as an empty field.
TEST(TypeTable, EveryTypeAtItsExtremesComesBackFromTheSimulationAndItsCsvExport) {
    const std::vector<TableCell> cells = tableCells();
    const TempFolder folder;
    const std::filesystem::path project = folder / "project";
    std::filesystem::create_directory(project);
    copySampleProject(project);
    ASSERT_EQ(addTableToSample(project, cells), "");
    const TempFolder out;
    ASSERT_EQ(buildSimulationLibrary(project, out.path()), "");
    // The record panel's session does not take --read: the values are read in a session of their own.
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.string(), "--sim", "--seconds", onlineSeconds, "--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::map<std::string, std::string> read = valuesRead(outcome.out);
    for (const TableCell& cell : cells) {
        EXPECT_TRUE(sameSerialRead(cell, read["Root." + cell.element]))
            << cell.element << " read as " << read["Root." + cell.element];
    }
    const TempFolder saved;
    const RecordedExport exported = exportRecordedSimulation(project, saved.path());
    ASSERT_EQ(exported.outcome.exitCode, 0) << exported.outcome.err;
    ASSERT_EQ(exported.files.size(), 1U);
    const std::string text = structoffsets::readAll(exported.files.front());
    std::map<std::string, std::string> record = lastCsvRecord(text);
    for (const TableCell& cell : cells) {
        ASSERT_TRUE(record.count(cell.element)) << cell.element << " in\n" << text;
        const std::string field = record[cell.element];
        EXPECT_TRUE(cell.value ? sameValue(cell, field) : field.empty()) << cell.element << " written as " << field;
    }
}
