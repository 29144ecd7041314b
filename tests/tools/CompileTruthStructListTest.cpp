// The compiled controller program read back end to end: struct.lst tells the main program where each
// element's value lies, and the main program reads and writes the controller's bytes there. Every
// place a line names is held against the images that gcc lays out from the generated source.h and
// against the rows of project.tio; no two lines may name the same byte of one image. The
// communication tables of distrib.c must copy each element's own row of the IO tables.

#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ListLine {
    std::string type;
    int size = 0;
    std::string kind;
    std::string path;
    std::string address;
};

struct ListFile {
    int alignment = 0;
    std::vector<ListLine> lines;
};

std::vector<std::string> splitAt(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, start)) {
        parts.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

ListFile readList(const std::string& text) {
    ListFile list;
    bool head = true;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (head) {
            if (line == std::string(80, '-')) {
                head = false;
            } else if (line.ends_with(" Alignment")) {
                list.alignment = number(line.substr(0, line.find(' '))).value_or(0);
            }
            continue;
        }
        const std::vector<std::string> columns = splitAt(line, '\t');
        if (columns.size() != 8) {
            ADD_FAILURE() << "struct.lst line of " << columns.size() << " columns: " << line;
            continue;
        }
        list.lines.push_back({columns[1], number(columns[2]).value_or(-1), columns[4], columns[5], columns[7]});
    }
    return list;
}

// The place a line's address names as the main program reads it: the first number of the text
// before the databases, and for a digital value the bit behind the "/". None when no number stands
// there.
struct Place {
    int offset = 0;
    int bit = -1;
};

std::optional<Place> placeOf(const std::string& address) {
    const std::string text = address.substr(0, address.find(';'));
    const std::size_t start = text.find_first_not_of("/ \t,");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = text.find_first_of("/ \t,", start);
    const std::optional<int> offset = number(text.substr(start, end == std::string::npos ? end : end - start));
    if (!offset) {
        return std::nullopt;
    }
    Place place{*offset};
    if (end != std::string::npos && text[end] == '/') {
        place.bit = number(text.substr(end + 1, text.find(',', end) - end - 1)).value_or(-1);
    }
    return place;
}

// The C name of an element of the path "Root.<module>...<element>".
std::string cNameOf(const std::string& path) {
    std::string name = path.starts_with("Root.") ? path.substr(5) : path;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

struct ImageMember {
    std::string name;
    int offset = 0;
    int size = 0;
};

// The members of the communicated images, laid out by gcc from source.h with the target's packing
// and 32-bit long, independently of the offsets that the generator wrote into its comments.
std::map<std::string, std::vector<ImageMember>> imageMembers(const std::filesystem::path& out, int alignment) {
    const std::string sourceH = structoffsets::readAll(out / "source.h");
    std::string program = "#include \"stdafx.h\"\n#include \"include_all.h\"\n#include \"source.h\"\n"
                          "int printf(const char *, ...);\nint main(void) {\n";
    for (const structoffsets::Member& m : structoffsets::commentedMembers(sourceH)) {
        if (m.structName != "PARAM" && m.structName != "FLAG" && m.structName != "QL_PROC" &&
            m.structName != "SYSTEM") {
            continue;
        }
        program += "    printf(\"%s %s %u %u\\n\", \"" + m.structName + "\", \"" + m.member +
                   "\", (unsigned)__builtin_offsetof(" + m.structName + ", " + m.member + "), (unsigned)sizeof(((" +
                   m.structName + " *)0)->" + m.member + "));\n";
    }
    program += "    return 0;\n}\n";
    const std::filesystem::path source = out / "layout.c";
    const std::filesystem::path binary = out / "layout";
    std::ofstream(source, std::ios::binary) << program;
    const Outcome built =
        runTool("/usr/bin/gcc", {"-std=c99", "-Wall", "-Werror", "-fpack-struct=" + std::to_string(alignment),
                                 "-Dlong=int", "-DSTANDIN_IMAGES_ONLY", "-I", out.string(), "-I",
                                 std::string(FIXTURES_DIR) + "/target-runtime", source.string(), "-o",
                                 binary.string()});
    EXPECT_EQ(built.exitCode, 0) << built.err << built.out;
    const Outcome run = runTool(binary.string(), {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::vector<ImageMember>> images;
    std::istringstream in(run.out);
    std::string image;
    ImageMember member;
    while (in >> image >> member.name >> member.offset >> member.size) {
        images[image].push_back(member);
    }
    return images;
}

// One row of an IO table of project.tio: the element it belongs to and its place in MEM_IO.
struct IoRow {
    std::string element;
    int offset = -1;
    int bit = -1;
};

// The rows of each table "tab_e_<name>" of project.tio, in order.
std::map<std::string, std::vector<IoRow>> ioTables(const std::string& tio) {
    static const std::regex tableHead(R"(\btab_e_([a-z]+)\[\] = \{)");
    static const std::regex place(R"(MEM_IO \+ ([0-9]+)(, BIT\(([0-9]+)\))?)");
    static const std::regex owner(R"(// Element (\S+))");
    std::map<std::string, std::vector<IoRow>> tables;
    std::vector<IoRow>* open = nullptr;
    std::istringstream in(tio);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, tableHead)) {
            open = &tables[match[1]];
        } else if (line.starts_with("\t};") || line.starts_with("};")) {
            open = nullptr;
        } else if (open && line.starts_with("\t{") && std::regex_search(line, match, owner)) {
            IoRow row{match[1]};
            if (std::smatch at; std::regex_search(line, at, place)) {
                row.offset = std::stoi(at[1]);
                row.bit = at[3].matched ? std::stoi(at[3]) : -1;
            }
            open->push_back(row);
        }
    }
    return tables;
}

// Whether the row named `rowName` in project.tio is the row of the element of C name `cName`: a
// row of the root's element carries the root's name in front.
bool ownsRow(const std::string& rowName, const std::string& cName) {
    return rowName == cName || rowName == "Root_" + cName;
}

// The image a line's kind names: the communicated structs of source.h, or the IO table of an input
// or output.
const std::map<std::string, std::string> structOfKind{
    {"PAR", "PARAM"}, {"_SYSTEM", "SYSTEM"}, {"FLAG", "FLAG"}, {"PROCESS", "QL_PROC"}};
const std::map<std::string, std::string> tableOfKind{{"DI", "di"}, {"DO", "do"}, {"AI", "ai"},
                                                     {"AO", "ao"}, {"CNT", "cnt"}, {"TI", "tim"}};

struct Checked {
    // The lines whose place was held against an image.
    std::set<std::string> placed;
};

// Every line with a place lies inside its own member (or on its own IO row) and on bytes no other
// line names in the same image.
Checked checkPlaces(const std::filesystem::path& out, const ListFile& list) {
    Checked checked;
    const std::map<std::string, std::vector<ImageMember>> images = imageMembers(out, list.alignment);
    const std::map<std::string, std::vector<IoRow>> tables = ioTables(structoffsets::readAll(out / "project.tio"));
    // Image and byte (a digital value: byte × 8 + bit) to the path that names it first.
    std::map<std::pair<std::string, int>, std::string> owners;
    auto claim = [&](const std::string& image, int unit, const ListLine& line) {
        const auto [it, fresh] = owners.emplace(std::make_pair(image, unit), line.path);
        EXPECT_TRUE(fresh) << line.path << " and " << it->second << " share byte " << unit << " of " << image;
    };
    for (const ListLine& line : list.lines) {
        const std::optional<Place> place = placeOf(line.address);
        if (!place) {
            continue;
        }
        SCOPED_TRACE(line.path + " at " + line.address);
        const std::string cName = cNameOf(line.path);
        if (const auto image = structOfKind.find(line.kind); image != structOfKind.end()) {
            const auto members = images.find(image->second);
            if (members == images.end()) {
                ADD_FAILURE() << "no " << image->second << " in source.h";
                continue;
            }
            const ImageMember* holder = nullptr;
            for (const ImageMember& member : members->second) {
                if (member.offset <= place->offset && place->offset < member.offset + member.size) {
                    holder = &member;
                }
            }
            if (!holder) {
                ADD_FAILURE() << "no member of " << image->second << " at " << place->offset;
                continue;
            }
            EXPECT_EQ(holder->name, cName) << "the line names the bytes of " << holder->name;
            EXPECT_LE(place->offset + line.size, holder->offset + holder->size) << "runs past " << holder->name;
            for (int byte = place->offset; byte < place->offset + line.size; ++byte) {
                claim(image->second, byte, line);
            }
            checked.placed.insert(line.path);
        } else if (const auto table = tableOfKind.find(line.kind); table != tableOfKind.end()) {
            const auto rows = tables.find(table->second);
            if (rows == tables.end()) {
                ADD_FAILURE() << "no tab_e_" << table->second << " in project.tio";
                continue;
            }
            const auto row = std::find_if(rows->second.begin(), rows->second.end(),
                                          [&](const IoRow& r) { return ownsRow(r.element, cName); });
            if (row == rows->second.end()) {
                ADD_FAILURE() << "no row of tab_e_" << table->second << " for " << cName;
                continue;
            }
            EXPECT_EQ(row->offset, place->offset);
            EXPECT_EQ(row->bit, place->bit);
            if (place->bit >= 0) {
                claim("MEM_IO", place->offset * 8 + place->bit, line);
            } else {
                for (int byte = place->offset; byte < place->offset + line.size; ++byte) {
                    claim("MEM_IO", byte * 8, line);
                }
            }
            checked.placed.insert(line.path);
        }
    }
    return checked;
}

// Each copy of distrib.c that reads or writes a row of an IO table reads or writes the row of the
// element whose member it copies. Adds the copies checked to `count`.
void checkDistribRows(const std::filesystem::path& out, int& count) {
    const std::map<std::string, std::vector<IoRow>> tables = ioTables(structoffsets::readAll(out / "project.tio"));
    static const std::regex rowUse(R"(&tab_e_([a-z]+)\[(-?[0-9]+)\])");
    static const std::regex member(R"(comtab->com_([A-Za-z0-9_]+))");
    std::istringstream in(structoffsets::readAll(out / "distrib.c"));
    for (std::string line; std::getline(in, line);) {
        std::smatch use;
        if (!std::regex_search(line, use, rowUse)) {
            continue;
        }
        SCOPED_TRACE(line);
        ++count;
        std::smatch copied;
        ASSERT_TRUE(std::regex_search(line, copied, member));
        const auto rows = tables.find(use[1]);
        ASSERT_NE(rows, tables.end());
        const int index = std::stoi(use[2]);
        ASSERT_GE(index, 0);
        ASSERT_LT(static_cast<std::size_t>(index), rows->second.size());
        const std::string& owner = rows->second[static_cast<std::size_t>(index)].element;
        EXPECT_TRUE(ownsRow(owner, copied[1].str())) << owner;
    }
}

// The list that the compilation wrote: beside the target files, or where the program reads it,
// in the project.
ListFile compiledList(const std::filesystem::path& project, const std::filesystem::path& out) {
    const std::filesystem::path beside = out / "struct.lst";
    return readList(structoffsets::readAll(std::filesystem::exists(beside) ? beside : project / "struct.lst"));
}

TEST(CompileTruth, TheSamplesStructListNamesEachElementsOwnBytes) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ListFile list = compiledList(sample.path(), out.path());
    ASSERT_GT(list.alignment, 0);
    const Checked checked = checkPlaces(out.path(), list);
    // The root's and the pumps' parameters, flags and inputs have their places; the independent
    // doser's values lie in its global structure, the reserve's behind a module pointer, and an
    // input that is not on the controller has no row: none of them may name an image's bytes.
    for (const char* path : {"Root.level", "Root.Pump.Label", "Root.Pump2.Mode", "Root.Pump.Cycle_2",
                             "Root.Station.Door", "Root.Station.Inflow", "Root.coLevel"}) {
        EXPECT_TRUE(checked.placed.contains(path)) << path;
    }
    for (const char* path : {"Root.Doser.Mode", "Root.Doser.Note", "Root.Doser.Motor.Speed", "Root.Doser.Stat_Run",
                             "Root.Doser.Motor.Temp", "Root.Reserve.Stock"}) {
        EXPECT_FALSE(checked.placed.contains(path)) << path;
    }
    int copies = 0;
    checkDistribRows(out.path(), copies);
    // The input without a row is not copied from another element's row.
    EXPECT_EQ(out.read("distrib.c").find("com_coStart = di_test("), std::string::npos);
}

// A plant whose inputs and outputs go by communication letter and burst group: every copy reads and
// writes its element's own row.
TEST(CompileTruth, TheDistributionCopiesEachElementsOwnRow) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/com-distribution/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int copies = 0;
    checkDistribRows(out.path(), copies);
    // The input, the output read and written, and the analog input, in three groups.
    EXPECT_EQ(copies, 6);
    checkPlaces(out.path(), compiledList(project.path(), out.path()));
}

TEST(CompileTruth, TheGrownModelsStructListNamesEachElementsOwnBytes) {
    const TempFolder grown;
    const std::filesystem::path project = grown / "project";
    const TempFolder out;
    const Outcome run = compileGrownModel(project, out.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ListFile list = compiledList(project, out.path());
    ASSERT_GT(list.alignment, 0);
    const Checked checked = checkPlaces(out.path(), list);
    EXPECT_GT(checked.placed.size(), 100u);
    int copies = 0;
    checkDistribRows(out.path(), copies);
}

} // namespace
