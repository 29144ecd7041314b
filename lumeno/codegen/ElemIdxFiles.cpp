/*
 * Makes an export file in one go by chaining the open and close helpers around a single append,
 * and tests names for plain ASCII identifiers.
 */
#include "lumeno/codegen/ElemIdxFiles.h"

#include "fundel/Fundel.h"
#include "lumeno/run/FatalError.h"

#include <algorithm>

ExportFile* openIndexTableFile(const char* name) {
    ExportFile* file = newExportFile(name);
    if (!file) {
        reportUnwrittenFile(name);
    }
    return file;
}

bool closeIndexTableFile(ExportFile* file, const char* name) {
    // A failure can still surface at this last step, so callers need the answer.
    if (!deleteExportFile(file)) {
        reportUnwrittenFile(name);
        return false;
    }
    return true;
}

bool writeIndexTableFile(const char* name, std::string_view text) {
    ExportFile* file = openIndexTableFile(name);
    if (!file) {
        return false;
    }
    FDaddToFile(file, text);
    return closeIndexTableFile(file, name);
}

bool isIndexFileName(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    // The empty test comes first because front() on an empty view is undefined.
    return !name.empty() && letter(name.front()) &&
           std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}
