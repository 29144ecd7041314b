#pragma once

// The C functions that a built shared library exports: the defined global and weak functions of its
// dynamic symbol table whose names are not mangled C++ names. Read from the file itself, so that a
// test can hold a table of every export against what the library really offers.

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

inline std::set<std::string> exportedCFunctions(const std::filesystem::path& library) {
    std::ifstream in(library, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto read = [&bytes, &library](auto& into, std::size_t offset) {
        if (offset > bytes.size() || bytes.size() - offset < sizeof into) {
            throw std::runtime_error(library.string() + ": cut short at byte " + std::to_string(offset));
        }
        std::memcpy(&into, bytes.data() + offset, sizeof into);
    };
    Elf64_Ehdr header{};
    read(header, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(library.string() + ": not a 64-bit ELF file");
    }
    const auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        read(s, header.e_shoff + index * header.e_shentsize);
        return s;
    };
    std::set<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize == 0) {
            continue;
        }
        const Elf64_Shdr strings = section(symbols.sh_link);
        if (strings.sh_offset > bytes.size() || bytes.size() - strings.sh_offset < strings.sh_size) {
            throw std::runtime_error(library.string() + ": the names of the dynamic symbols lie beyond its end");
        }
        for (std::size_t n = 0; n < symbols.sh_size / symbols.sh_entsize; ++n) {
            Elf64_Sym symbol{};
            read(symbol, symbols.sh_offset + n * symbols.sh_entsize);
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
                (binding != STB_GLOBAL && binding != STB_WEAK) || symbol.st_name >= strings.sh_size) {
                continue;
            }
            const char* first = bytes.data() + strings.sh_offset + symbol.st_name;
            const std::string name(first, strnlen(first, strings.sh_size - symbol.st_name));
            if (name.rfind("_Z", 0) != 0) {
                names.insert(name);
            }
        }
    }
    return names;
}
