#include "lumeno/codegen/PreserveTables.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/FatalError.h"

namespace {

constexpr const char* arrayNames[PreserveTables::tableCount] = {"QL_TabPreservePar", "QL_TabPreserveSys",
                                                                "QL_TabPreserveProc"};
// The controller's build reads its entries line by line: eight to a line.
constexpr int entriesPerLine = 8;

} // namespace

void PreserveTables::add(Table table, std::string entry) {
    std::map<int32_t, std::string>& entries = tables_[table];
    const auto number = static_cast<int32_t>(entries.size());
    entries.emplace(number, std::move(entry));
}

const char* PreserveTables::fileName(Table table) {
    static constexpr const char* names[tableCount] = {"preservePar.c", "preserveSys.c", "preserveProc.c"};
    return names[table];
}

std::string PreserveTables::fileText(Table table) const {
    std::string text = "\r\n/*\r\nQLIndex << 2 + sizeCode\r\nsizeCode:\t00\tchar/unsigned char\r\n"
                       "\t\t01\tshort/unsigned short\r\n\t\t10\tString - next value size of string\r\n"
                       "\t\t11\tlong/unsigned long\r\n*/\r\nconst unsigned short ";
    text += arrayNames[table];
    text += "[] = {\r\n";
    int count = 0;
    for (const auto& [number, entry] : tables_[table]) {
        text += entry;
        text += ", ";
        if (++count % entriesPerLine == 0) {
            text += "\r\n";
        }
    }
    text += "0x00 };";
    return text;
}

bool PreserveTables::writeFiles() const {
    bool written = true;
    for (int t = 0; t < tableCount; ++t) {
        const auto table = static_cast<Table>(t);
        // Whole or not at all, beside the target's other files: the controller's build must not
        // take half a table, nor one of another compilation.
        if (!FDwriteOutputFile(fileName(table), writeBanner() + fileText(table))) {
            reportUnwrittenFile(fileName(table));
            written = false;
        }
    }
    return written;
}
