#include "lumeno/codegen/MakeConstTxt.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"

#include <cstdio>
#include <vector>

MakeConstTxt::MakeConstTxt(const char* fileName) {
    // Only read: a template in a read-only project must open all the same.
    FILE* file = FDgetFile(fileName, "rb", 0);
    if (!file) {
        errHandler().send(ErrHandler::Severity::Log,
                          "MakeConstTxt: couldn't open " + std::string(fileName) + " for Init\r\n");
        errHandler().report(fileName, 54);
        return;
    }
    // One read of at most the limit must reach the end of the file.
    std::vector<char> buffer(maxTemplateLength);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    const bool whole = got > 0 && got < maxTemplateLength && !std::ferror(file) && std::feof(file);
    std::fclose(file);
    if (!whole) {
        errHandler().send(ErrHandler::Severity::Log,
                          "MakeConstTxt: couldn't read " + std::string(fileName) + " for Init\r\n");
        errHandler().report(fileName, 54);
        return;
    }
    template_.assign(buffer.data(), got);
}
