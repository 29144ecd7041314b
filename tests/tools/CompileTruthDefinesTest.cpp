// The compiled sample's sizes, counts and defines read back against the rows they describe: the IO
// image against every place project.tio's IO tables give in the IO memory, the analog, counter,
// timer and gamma counts against their tables' rows, the global action keys against AKeyGlobal_tab.
// gcc's preprocessor reads the defines as the controller's build sees them in each file.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TextLines.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string runtime = std::string(FIXTURES_DIR) + "/target-runtime";

// The sample compiled by lumeno-dump into a folder of its own.
struct CompiledSample {
    CompiledSample() {
        copySample(project);
        // The list read back is the one this compilation wrote, not the sample's own.
        std::filesystem::remove(project / "struct.lst");
        run = runDump(project.path(), {"--compile", out.path().string()});
    }
    TempFolder project;
    TempFolder out;
    Outcome run;

    // struct.lst, which the compilation may leave in the project rather than beside the sources.
    std::string structList() const {
        return std::filesystem::exists(out / "struct.lst") ? out.read("struct.lst") : project.read("struct.lst");
    }
};

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The rows of the array `name` in a generated file: the lines that open a brace between the
// array's head and its end, without the row an empty table gets (nothing but zeros, commas and
// NULLs).
std::vector<std::string> rowsOf(const std::string& text, const std::string& name) {
    static const std::regex placeholder(R"(\{(\s*(0|NULL)\s*,?)*\},?)");
    std::vector<std::string> rows;
    bool inside = false;
    for (const std::string& line : linesWithoutCr(text)) {
        const std::string row = trimmed(line);
        if (!inside) {
            inside = line.find(" " + name + "[] = {") != std::string::npos ||
                     line.find("\t" + name + "[] = {") != std::string::npos;
            continue;
        }
        if (row.starts_with("}")) {
            break;
        }
        if (row.starts_with("{") && !std::regex_match(row, placeholder)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The IO tables of project.tio with the bytes each of their values takes in the IO memory.
struct IoTable {
    const char* name;
    int valueBytes;
};
const IoTable ioTables[] = {{"tab_e_dip", 1}, {"tab_e_di", 1}, {"tab_e_ai", 2},  {"tab_e_ao", 2},
                            {"tab_e_dop", 1}, {"tab_e_do", 1}, {"tab_e_cnt", 4}, {"tab_e_tim", 4}};

// The first byte after the last value that a row of project.tio places in the IO memory.
int ioRowsEnd(const std::string& tio) {
    static const std::regex place(R"(MEM_IO \+ (\d+)\b)");
    int end = 0;
    for (const IoTable& table : ioTables) {
        for (const std::string& row : rowsOf(tio, table.name)) {
            std::smatch found;
            if (std::regex_search(row, found, place)) {
                end = std::max(end, std::stoi(found[1]) + table.valueBytes);
            }
        }
    }
    return end;
}

// The macros that gcc knows at the end of the file, by name, as the controller's build sees them.
std::map<std::string, std::string> macrosOf(const std::filesystem::path& folder, const std::string& file) {
    const Outcome gcc = runTool("/usr/bin/gcc", {"-E", "-dM", "-x", "c", "-std=c99", "-I", folder.string(), "-I",
                                                 runtime, (folder / file).string()});
    EXPECT_EQ(gcc.exitCode, 0) << file << "\n" << gcc.err;
    std::map<std::string, std::string> macros;
    for (const std::string& line : linesWithoutCr(gcc.out)) {
        if (!line.starts_with("#define ")) {
            continue;
        }
        const std::string rest = line.substr(8);
        const std::size_t nameEnd = rest.find_first_of(" (");
        macros[rest.substr(0, nameEnd)] = nameEnd == std::string::npos ? "" : trimmed(rest.substr(nameEnd));
    }
    return macros;
}

// The number a macro stands for; none when it is not defined or not a plain number.
std::optional<long> numberOf(const std::map<std::string, std::string>& macros, const std::string& name) {
    const auto found = macros.find(name);
    if (found == macros.end() || found->second.empty()) {
        return std::nullopt;
    }
    std::size_t used = 0;
    try {
        const long value = std::stol(found->second, &used, 0);
        return used == found->second.size() ? std::optional<long>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The values of the head records of struct.lst named `field` ("32 IOLen"), one per target in the
// list's order.
std::vector<std::string> headValues(const std::string& list, const std::string& field) {
    std::vector<std::string> values;
    for (const std::string& line : linesWithoutCr(list)) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos && blank > 0 && line.substr(blank + 1) == field) {
            values.push_back(line.substr(0, blank));
        }
    }
    return values;
}

// The same as numbers; a value that is not one fails the test.
std::vector<long> headNumbers(const std::string& list, const std::string& field) {
    std::vector<long> numbers;
    for (const std::string& value : headValues(list, field)) {
        const bool digits =
            std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        EXPECT_TRUE(digits) << field << " " << value;
        numbers.push_back(digits ? std::stol(value) : -1);
    }
    return numbers;
}

// The IO bytes that struct.lst's IO element lines name: a digital element's "byte/bit", an analog
// one's "offset,scale", each with the bytes of its value (a line that names its place otherwise
// has none to check).
int listedIoEnd(const std::string& list) {
    static const std::map<std::string, int> valueBytes{{"DI", 1}, {"DO", 1},  {"AI", 2},
                                                       {"AO", 2}, {"CNT", 4}, {"TI", 4}};
    static const std::regex place(R"((\d+)[/,].*)");
    int end = 0;
    for (const std::string& line : linesWithoutCr(list)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() < 8) {
            continue;
        }
        const auto kind = valueBytes.find(fields[4]);
        std::smatch found;
        if (kind != valueBytes.end() && std::regex_match(fields.back(), found, place)) {
            end = std::max(end, std::stoi(found[1]) + kind->second);
        }
    }
    return end;
}

// NUM_IO_BYTES, MEM_IO_LEN and every target's IOLen in struct.lst are the one IO image, and it
// holds every value that a row of the IO tables or a line of struct.lst places in it: the main
// program refuses a controller's IO status longer than IOLen, and the controller's image is
// MEM_IO_LEN long.
TEST(CompileTruth, TheIoImageHoldsEveryPlaceTheRowsGive) {
    const CompiledSample sample;
    ASSERT_EQ(sample.run.exitCode, 0) << sample.run.err;
    const std::string tio = sample.out.read("project.tio");
    const int rowsEnd = ioRowsEnd(tio);
    // The sample has inputs, outputs, counters and timers: the image is not empty.
    ASSERT_GT(rowsEnd, 0) << tio;

    const auto sourceMacros = macrosOf(sample.out.path(), "source.c");
    const std::optional<long> ioBytes = numberOf(sourceMacros, "NUM_IO_BYTES");
    const std::optional<long> ioLength = numberOf(macrosOf(sample.out.path(), "project.tio"), "MEM_IO_LEN");
    ASSERT_TRUE(ioBytes) << sample.out.read("source.h");
    ASSERT_TRUE(ioLength) << sample.out.read("project.io");
    EXPECT_GE(*ioBytes, rowsEnd);
    EXPECT_EQ(*ioLength, *ioBytes);
    EXPECT_EQ(numberOf(sourceMacros, "MEM_IO_LEN"), ioLength);

    const std::string list = sample.structList();
    const std::vector<long> ioLens = headNumbers(list, "IOLen");
    ASSERT_FALSE(ioLens.empty()) << list;
    for (const long ioLen : ioLens) {
        EXPECT_EQ(ioLen, *ioBytes) << list;
    }
    const int listed = listedIoEnd(list);
    EXPECT_GT(listed, 0) << list;
    EXPECT_LE(listed, *ioBytes) << list;
}

// The analog, counter and timer lengths and counts are those of their tables' rows, whatever the
// table's placeholder row: AIP_LEN two bytes per analog input and two more, AOP_LEN the same per
// analog output, CNTP_LEN four bytes per counter and four more.
TEST(CompileTruth, TheIoLengthsAndCountsAreThoseOfTheirTablesRows) {
    const CompiledSample sample;
    ASSERT_EQ(sample.run.exitCode, 0) << sample.run.err;
    const std::string tio = sample.out.read("project.tio");
    const auto macros = macrosOf(sample.out.path(), "project.tio");
    auto rows = [&](const char* table) { return static_cast<long>(rowsOf(tio, table).size()); };
    for (const char* table : {"tab_e_ai", "tab_e_ao", "tab_e_cnt", "tab_e_tim", "tab_e_di", "tab_e_do"}) {
        EXPECT_GT(rows(table), 0) << table << " has no rows in the sample:\n" << tio;
    }
    struct Expected {
        const char* define;
        long value;
    };
    const Expected expected[] = {
        {"AIP_LEN", 2 * rows("tab_e_ai") + 2},   {"AOP_LEN", 2 * rows("tab_e_ao") + 2},
        {"CNTP_LEN", 4 * rows("tab_e_cnt") + 4}, {"QL_NumEai", rows("tab_e_ai")},
        {"QL_NumEao", rows("tab_e_ao")},         {"QL_NumEcnt", rows("tab_e_cnt")},
        {"QL_NumEdi", rows("tab_e_di")},         {"QL_NumEdo", rows("tab_e_do")},
        {"QL_NumEdip", rows("tab_e_dip")},       {"QL_NumEdop", rows("tab_e_dop")},
        {"NUMTIM", rows("tab_e_tim")},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(numberOf(macros, e.define), std::optional<long>(e.value)) << e.define;
    }
}

// The values addressed by name: project.tio's channels "QL_GAMMA + i" need QL_GAMMA from the
// compilation (not from the run-time's headers) and an index below QL_GAMMA_COUNT, the rows of
// tab_e_gamma. NUM_AKEYGLOBAL counts AKeyGlobal_tab's rows in source.c. project.tio compiles.
TEST(CompileTruth, TheGammaAndGlobalKeyDefinesAreThoseOfTheirRows) {
    const CompiledSample sample;
    ASSERT_EQ(sample.run.exitCode, 0) << sample.run.err;
    const std::string tio = sample.out.read("project.tio");
    const auto tioMacros = macrosOf(sample.out.path(), "project.tio");

    const long gammaRows = static_cast<long>(rowsOf(tio, "tab_e_gamma").size());
    ASSERT_GT(gammaRows, 0) << tio;
    EXPECT_TRUE(tioMacros.contains("QL_GAMMA")) << sample.out.read("qlnum.h");
    EXPECT_NE(sample.out.read("qlnum.h").find("#define QL_GAMMA\t"), std::string::npos) << sample.out.read("qlnum.h");
    EXPECT_EQ(numberOf(tioMacros, "QL_GAMMA_COUNT"), std::optional<long>(gammaRows));
    static const std::regex channel(R"(QL_GAMMA \+ (\d+))");
    int uses = 0;
    for (auto at = std::sregex_iterator(tio.begin(), tio.end(), channel); at != std::sregex_iterator(); ++at) {
        EXPECT_LT(std::stol((*at)[1]), gammaRows) << at->str();
        ++uses;
    }
    EXPECT_GT(uses, 0) << tio;

    const std::string source = sample.out.read("source.c");
    const long keyRows = static_cast<long>(rowsOf(source, "AKeyGlobal_tab").size());
    EXPECT_GT(keyRows, 0) << source;
    EXPECT_EQ(numberOf(macrosOf(sample.out.path(), "source.c"), "NUM_AKEYGLOBAL"), std::optional<long>(keyRows));

    const Outcome gcc =
        runTool("/usr/bin/gcc",
                {"-x", "c", "-c", "-std=c99", "-Wall", "-Werror", "-I", sample.out.path().string(), "-I", runtime,
                 (sample.out / "project.tio").string(), "-o", (sample.project / "project.tio.o").string()});
    EXPECT_EQ(gcc.exitCode, 0) << gcc.err << gcc.out;
}

// The edit buffer of the controller's display holds the selection texts of the element that an
// AEDIT edits, each as wide as the input mask and ended by a zero; a number has no texts.
TEST(CompileTruth, TheEditBufferHoldsTheSelectionTextsOfTheEditedElement) {
    struct Case {
        const char* element;
        long size;
    };
    // "Aus", "Ein": 2 x (3 + 1); "Aus", "Hand", "Auto": 3 x (4 + 1).
    for (const Case& c : {Case{"mode", 0}, Case{"pump", 8}, Case{"Pump[1].Mode", 15}}) {
        SCOPED_TRACE(c.element);
        const TempFolder project;
        copySample(project);
        editModel(project, "<AEDIT DID=\"11203\" ID=\"mode\"/>",
                  std::string("<AEDIT DID=\"11203\" ID=\"") + c.element + "\"/>");
        const TempFolder out;
        const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err << ::testing::PrintToString(run.toolLines);
        EXPECT_EQ(numberOf(macrosOf(out.path(), "project.io"), "MAXLEN_EDIT_EBIN_SEL"), std::optional<long>(c.size));
    }
}

// The sample with two targets, the root and the independent doser on controller 2, compiled as the
// modelling tool starts the compilation; each target's copy batch keeps its files in turn0, turn1.
struct TwoTargetProject {
    TwoTargetProject() {
        copySample(project);
        std::filesystem::remove(project / "struct.lst");
        std::string model = project.read("modul.xml");
        const std::size_t targets = model.find("NE=1,");
        EXPECT_NE(targets, std::string::npos);
        project.write("modul.xml", model.replace(targets, 5, "NE=3,"));
        project.write("copy_verz.sh", "#!/bin/sh\nn=$(ls -d turn* 2>/dev/null | wc -l); mkdir turn$n; "
                                      "cp *.c *.h *.tio *.io turn$n/\n");
        run = runTool(std::string(TEST_BIN_DIR) + "/common", {"/EXPCTR", "/NO_BREAK", "/P=" + project.path().string()});
        list = project.read("struct.lst");
    }
    const TempFolder runtimeFolder;
    const ScopedVariable display{"DISPLAY", nullptr};
    const ScopedVariable wayland{"WAYLAND_DISPLAY", nullptr};
    const ScopedVariable xdg{"XDG_RUNTIME_DIR", runtimeFolder.path().c_str()};
    const ScopedVariable toolFolder{"KSML_SYS", nullptr};
    TempFolder project;
    Outcome run;
    std::string list;
};

// Each target's files and its head record in struct.lst describe the rows of that target, not
// those of the target exported before it.
TEST(CompileTruth, EachTargetsSizesAndCountsAreThoseOfItsOwnRows) {
    const TwoTargetProject compiled;
    ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err << compiled.run.out;
    const TempFolder& project = compiled.project;
    const std::string& list = compiled.list;
    const std::vector<std::string> ids = headValues(list, "CtrID");
    const std::vector<long> ioLens = headNumbers(list, "IOLen");
    ASSERT_EQ(ids.size(), 2u) << list;
    ASSERT_EQ(ioLens.size(), ids.size()) << list;
    std::set<long> imageSizes;
    for (const char* turn : {"turn0", "turn1"}) {
        SCOPED_TRACE(turn);
        const std::filesystem::path folder = project / turn;
        ASSERT_TRUE(std::filesystem::exists(folder / "project.tio"));
        const std::string tio = project.read(std::string(turn) + "/project.tio");
        const auto macros = macrosOf(folder, "project.tio");
        const std::optional<long> ioBytes = numberOf(macros, "NUM_IO_BYTES");
        ASSERT_TRUE(ioBytes);
        imageSizes.insert(*ioBytes);
        EXPECT_GE(*ioBytes, ioRowsEnd(tio));
        EXPECT_EQ(numberOf(macros, "MEM_IO_LEN"), ioBytes);
        const auto id = std::find(ids.begin(), ids.end(), macros.contains("CTRID") ? macros.at("CTRID") : "");
        ASSERT_NE(id, ids.end()) << list;
        EXPECT_EQ(ioLens[static_cast<std::size_t>(id - ids.begin())], *ioBytes) << list;

        auto rows = [&](const char* table) { return static_cast<long>(rowsOf(tio, table).size()); };
        EXPECT_EQ(numberOf(macros, "AIP_LEN"), std::optional<long>(2 * rows("tab_e_ai") + 2));
        EXPECT_EQ(numberOf(macros, "AOP_LEN"), std::optional<long>(2 * rows("tab_e_ao") + 2));
        EXPECT_EQ(numberOf(macros, "CNTP_LEN"), std::optional<long>(4 * rows("tab_e_cnt") + 4));
        // A target without gamma elements may see the QL_GAMMA of one before it, never its count.
        if (rows("tab_e_gamma") > 0 || macros.contains("QL_GAMMA_COUNT")) {
            EXPECT_EQ(numberOf(macros, "QL_GAMMA_COUNT"), std::optional<long>(rows("tab_e_gamma")));
        }
    }
    // The root's IO and the doser's differ: one size for both would be one target's in the other's
    // files.
    EXPECT_EQ(imageSizes.size(), 2u);
}

// The place that struct.lst's line of the element gives in the IO image ("20,0.1"); -1 without one.
int listedIoPlace(const std::string& list, const std::string& path) {
    static const std::regex place(R"((\d+)[/,].*)");
    for (const std::string& line : linesWithoutCr(list)) {
        const std::size_t tab = line.rfind('\t');
        std::smatch found;
        const std::string last = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (line.find("\t" + path + "\t") != std::string::npos && std::regex_match(last, found, place)) {
            return std::stoi(found[1]);
        }
    }
    return -1;
}

// The compiled project operated live through the connection library: each controller answers with
// its IO image of NUM_IO_BYTES and the flag, parameter and process shares that struct.lst gives
// it. The main program refuses a status longer than the controller's IOLen; here both controllers
// come online and the root's gamma input is read at its place in the IO image.
TEST(CompileTruth, TheCompiledTwoControllerProjectRunsLive) {
    const TwoTargetProject compiled;
    ASSERT_EQ(compiled.run.exitCode, 0) << compiled.run.err << compiled.run.out;
    const std::string& list = compiled.list;
    const std::vector<std::string> ids = headValues(list, "CtrID");
    const std::vector<long> flagLens = headNumbers(list, "FlagLen");
    const std::vector<long> paramLens = headNumbers(list, "ParamLen");
    const std::vector<long> procLens = headNumbers(list, "ProcLen");
    ASSERT_EQ(ids.size(), 2u) << list;
    ASSERT_TRUE(flagLens.size() == ids.size() && paramLens.size() == ids.size() && procLens.size() == ids.size())
        << list;
    const int inflow = listedIoPlace(list, "Root.Station.Inflow");
    ASSERT_GE(inflow, 0) << list;

    // A share with its own head: length, device id, version.
    auto withHead = [](long length) {
        ctrsim::Bytes block(static_cast<std::size_t>(length), 0);
        block[0] = static_cast<uint8_t>(length & 0xFF);
        block[1] = static_cast<uint8_t>(length >> 8);
        block[2] = 7;
        block[4] = 3;
        return block;
    };
    ctrsim::LibraryBusState state;
    for (const char* turn : {"turn0", "turn1"}) {
        SCOPED_TRACE(turn);
        const auto macros = macrosOf(compiled.project / turn, "source.c");
        const std::optional<long> ioBytes = numberOf(macros, "NUM_IO_BYTES");
        const auto id = std::find(ids.begin(), ids.end(), macros.contains("CTRID") ? macros.at("CTRID") : "");
        ASSERT_TRUE(ioBytes);
        ASSERT_NE(id, ids.end()) << list;
        const auto k = static_cast<std::size_t>(id - ids.begin());
        ctrsim::BusController controller;
        controller.address = static_cast<uint8_t>(std::stoi(*id));
        controller.status = ctrsim::Bytes(static_cast<std::size_t>(*ioBytes), 0);
        if (k == 0) {
            ASSERT_LE(inflow + 2, *ioBytes);
            controller.status[static_cast<std::size_t>(inflow)] = 215;
        }
        controller.flags = ctrsim::Bytes(static_cast<std::size_t>(flagLens[k]), 0);
        controller.params = withHead(paramLens[k]);
        controller.system = ctrsim::Bytes(16, 0);
        controller.process = withHead(procLens[k]);
        controller.version = {controller.address, 0, 7, 0, 3, 0, 1, 0, 2, 0, 3, 0};
        state.controllers.push_back(controller);
    }
    ctrsim::LibraryBus bus(std::move(state));
    ctrsim::Controller controller(bus.handler());
    controller.setAliveHandler(bus.aliveHandler());
    const TempFolder config;
    config.write("vorlane/cclSerial.ini",
                 "[General]\r\nPort=1\r\nDelayPerByte=50\r\n[Devices]\r\nCOM1=" + controller.devicePath() + "\r\n");
    const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().c_str());
    const Outcome session =
        runTool(std::string(TEST_BIN_DIR) + "/ctr-session",
                {"--project", compiled.project.path().string(), "--library", "--read", "--seconds", "2"});
    EXPECT_EQ(session.exitCode, 0) << session.err;
    EXPECT_NE(session.out.find("\tRoot.Station.Inflow\t215\n"), std::string::npos) << session.out << session.err;
    EXPECT_TRUE(session.out.ends_with("online 1\n")) << session.out << session.err;
}

} // namespace
