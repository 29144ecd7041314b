#pragma once

// A compiled project's struct.lst held against the program that gcc builds from its generated
// sources as this host compiles them: every line's address must be a place (or none), lie inside
// the image its kind names, name the bytes of its own member there (or its own row of project.tio's
// IO tables), and share no byte with another line. The images' sizes must be the lengths the list's
// head gives. Failures are reported through GoogleTest where they are found.

#include "support/StructOffsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace structlistcheck {

struct ListLine {
    std::string type;
    int size = 0;
    std::string kind;
    std::string path;
    std::string address;
};

struct ListFile {
    int alignment = 0;
    // The head's lengths of the first target, by key ("ParamLen", "FlagLen", "ProcLen", "IOLen").
    std::map<std::string, int> lengths;
    std::vector<ListLine> lines;
};

inline std::vector<std::string> splitAt(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, start)) {
        parts.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

inline std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

inline ListFile readList(const std::string& text) {
    ListFile list;
    bool head = true;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (head) {
            const std::size_t blank = line.find(' ');
            if (line == std::string(80, '-')) {
                head = false;
            } else if (blank != std::string::npos && number(line.substr(0, blank))) {
                const std::string key = line.substr(blank + 1);
                const int value = *number(line.substr(0, blank));
                if (key == "Alignment") {
                    list.alignment = value;
                } else {
                    list.lengths.emplace(key, value);
                }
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

// The list that a compilation into `out` wrote: beside the target files, or where the program
// reads it, in the project.
inline ListFile compiledList(const std::filesystem::path& project, const std::filesystem::path& out) {
    const std::filesystem::path beside = out / "struct.lst";
    return readList(structoffsets::readAll(std::filesystem::exists(beside) ? beside : project / "struct.lst"));
}

// An address as the list may write it: an offset, a bit behind "/", a scale behind ",", the
// databases behind ";". `bit` is -1 without one.
struct Place {
    int offset = 0;
    int bit = -1;
};

// The place of an address; none for an address without one (empty, or only databases).
// `written` is false for a text that is neither.
inline std::optional<Place> placeOf(const std::string& address, bool& written) {
    static const std::regex form(R"(^(?:([0-9]+)(?:/([0-9]+))?(?:,[0-9]+(?:\.[0-9]+)?)?)?(?:;(?:B[1-9])*)?$)");
    std::smatch match;
    written = std::regex_match(address, match, form);
    if (!written || !match[1].matched) {
        return std::nullopt;
    }
    return Place{std::stoi(match[1]), match[2].matched ? std::stoi(match[2]) : -1};
}

// The C name of an element of the path "Root.<module>...<element>".
inline std::string cNameOf(const std::string& path) {
    std::string name = path.starts_with("Root.") ? path.substr(5) : path;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

struct ImageMember {
    std::string name;
    int offset = 0;
    int size = 0;
};

struct Layout {
    // The members of each communicated image, and its size, as gcc lays them out.
    std::map<std::string, std::vector<ImageMember>> members;
    std::map<std::string, int> sizes;
};

// The communicated images as gcc lays them out from the generated source.h with nothing on its
// command line that changes a type or the packing: what a simulation built on this host gets.
inline Layout compiledLayout(const std::filesystem::path& out) {
    const std::string sourceH = structoffsets::readAll(out / "source.h");
    const std::vector<std::string> images{"PARAM", "FLAG", "QL_PROC", "SYSTEM"};
    std::string program = "#include \"stdafx.h\"\n#include \"include_all.h\"\n#include \"source.h\"\n"
                          "int printf(const char *, ...);\nint main(void) {\n";
    for (const std::string& image : images) {
        program += "    printf(\"size " + image + " %u\\n\", (unsigned)sizeof(" + image + "));\n";
    }
    for (const structoffsets::Member& m : structoffsets::commentedMembers(sourceH)) {
        if (std::find(images.begin(), images.end(), m.structName) == images.end()) {
            continue;
        }
        program += "    printf(\"member " + m.structName + " %s %u %u\\n\", \"" + m.member +
                   "\", (unsigned)__builtin_offsetof(" + m.structName + ", " + m.member + "), (unsigned)sizeof(((" +
                   m.structName + " *)0)->" + m.member + "));\n";
    }
    program += "    return 0;\n}\n";
    const std::filesystem::path source = out / "layout.c";
    const std::filesystem::path binary = out / "layout";
    const std::filesystem::path log = out / "layout.log";
    std::ofstream(source, std::ios::binary) << program;
    const std::string build = "gcc -std=c99 -Wall -Werror -DSTANDIN_IMAGES_ONLY -I '" + out.string() + "' -I '" +
                              std::string(FIXTURES_DIR) + "/target-runtime' '" + source.string() + "' -o '" +
                              binary.string() + "' > '" + log.string() + "' 2>&1";
    Layout layout;
    if (std::system(build.c_str()) != 0) {
        ADD_FAILURE() << "gcc lays out no images:\n" << structoffsets::readAll(log);
        return layout;
    }
    if (std::system(("'" + binary.string() + "' > '" + log.string() + "' 2>&1").c_str()) != 0) {
        ADD_FAILURE() << structoffsets::readAll(log);
        return layout;
    }
    std::istringstream in(structoffsets::readAll(log));
    for (std::string what; in >> what;) {
        std::string image;
        in >> image;
        if (what == "size") {
            in >> layout.sizes[image];
        } else {
            ImageMember member;
            in >> member.name >> member.offset >> member.size;
            layout.members[image].push_back(member);
        }
    }
    return layout;
}

// One row of an IO table of project.tio: the element it belongs to and its place in MEM_IO.
struct IoRow {
    std::string element;
    int offset = -1;
    int bit = -1;
};

// The rows of each table "tab_e_<name>" of project.tio, in order.
inline std::map<std::string, std::vector<IoRow>> ioTables(const std::string& tio) {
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
inline bool ownsRow(const std::string& rowName, const std::string& cName) {
    return rowName == cName || rowName == "Root_" + cName;
}

struct Image {
    const char* structName;
    // The head's key of its length; empty for an image the head gives none.
    const char* lengthKey;
};

// The image a line's kind names: the communicated structs of source.h, or the IO table of an input
// or output.
inline const std::map<std::string, Image>& imageOfKind() {
    static const std::map<std::string, Image> images{{"PAR", {"PARAM", "ParamLen"}},
                                                     {"_SYSTEM", {"SYSTEM", ""}},
                                                     {"FLAG", {"FLAG", "FlagLen"}},
                                                     {"PROCESS", {"QL_PROC", "ProcLen"}}};
    return images;
}

inline const std::map<std::string, std::string>& tableOfKind() {
    static const std::map<std::string, std::string> tables{{"DI", "di"}, {"DO", "do"},   {"AI", "ai"},
                                                           {"AO", "ao"}, {"CNT", "cnt"}, {"TI", "tim"}};
    return tables;
}

struct Checked {
    // The lines whose place was held against an image.
    std::set<std::string> placed;
    // The lines listed without a place.
    std::set<std::string> unplaced;
};

// Every line of the list: a place lies inside the image of its kind, within the head's length, on
// its own member (or its own IO row) and on bytes no other line names in the same image; a line of
// an image's kind without a place has no address at all. The images are as large as the head says.
inline Checked checkPlaces(const std::filesystem::path& out, const ListFile& list) {
    Checked checked;
    const Layout layout = compiledLayout(out);
    for (const auto& [kind, image] : imageOfKind()) {
        const auto length = list.lengths.find(image.lengthKey);
        const auto size = layout.sizes.find(image.structName);
        if (*image.lengthKey != '\0' && image.structName != std::string("FLAG") && length != list.lengths.end() &&
            size != layout.sizes.end()) {
            EXPECT_EQ(size->second, length->second) << "sizeof(" << image.structName << ") against " << image.lengthKey;
        }
    }
    const std::map<std::string, std::vector<IoRow>> tables = ioTables(structoffsets::readAll(out / "project.tio"));
    // Image and byte (a digital value: byte × 8 + bit) to the path that names it first.
    std::map<std::pair<std::string, int>, std::string> owners;
    auto claim = [&](const std::string& image, int unit, const ListLine& line) {
        const auto [it, fresh] = owners.emplace(std::make_pair(image, unit), line.path);
        EXPECT_TRUE(fresh) << line.path << " and " << it->second << " share byte " << unit << " of " << image;
    };
    for (const ListLine& line : list.lines) {
        SCOPED_TRACE(line.path + " (" + line.kind + ") at \"" + line.address + "\"");
        bool written = false;
        const std::optional<Place> place = placeOf(line.address, written);
        const auto image = imageOfKind().find(line.kind);
        const auto table = tableOfKind().find(line.kind);
        if (!place) {
            // Only an input or output that is not on the controller, or a kind that names no image
            // (an event, an evaluation), keeps the model's text.
            EXPECT_TRUE(written || image == imageOfKind().end()) << "an address that is no place";
            checked.unplaced.insert(line.path);
            continue;
        }
        const std::string cName = cNameOf(line.path);
        if (image != imageOfKind().end()) {
            const char* structName = image->second.structName;
            const auto members = layout.members.find(structName);
            if (members == layout.members.end()) {
                ADD_FAILURE() << "no " << structName << " in source.h";
                continue;
            }
            if (const auto length = list.lengths.find(image->second.lengthKey); length != list.lengths.end()) {
                EXPECT_LE(place->offset + line.size, length->second) << "past " << image->second.lengthKey;
            }
            const ImageMember* holder = nullptr;
            for (const ImageMember& member : members->second) {
                if (member.offset <= place->offset && place->offset < member.offset + member.size) {
                    holder = &member;
                }
            }
            if (!holder) {
                ADD_FAILURE() << "no member of " << structName << " at " << place->offset;
                continue;
            }
            EXPECT_EQ(holder->name, cName) << "the line names the bytes of " << holder->name;
            EXPECT_LE(place->offset + line.size, holder->offset + holder->size) << "runs past " << holder->name;
            for (int byte = place->offset; byte < place->offset + line.size; ++byte) {
                claim(structName, byte, line);
            }
            checked.placed.insert(line.path);
        } else if (table != tableOfKind().end()) {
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
            if (const auto length = list.lengths.find("IOLen"); length != list.lengths.end()) {
                EXPECT_LE(place->offset + (place->bit >= 0 ? 1 : line.size), length->second) << "past IOLen";
            }
            if (place->bit >= 0) {
                claim("MEM_IO", place->offset * 8 + place->bit, line);
            } else {
                for (int byte = place->offset; byte < place->offset + line.size; ++byte) {
                    claim("MEM_IO", byte * 8, line);
                }
            }
            checked.placed.insert(line.path);
        } else {
            ADD_FAILURE() << "a place in no image";
        }
    }
    return checked;
}

// Each copy of distrib.c that reads or writes a row of an IO table reads or writes the row of the
// element whose member it copies. Adds the copies checked to `count`.
inline void checkDistribRows(const std::filesystem::path& out, int& count) {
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

} // namespace structlistcheck
