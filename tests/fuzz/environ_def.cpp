// environ.def, whose first line names the display library's base folder: the name is the first
// line without its line end (a zero byte ends it too), never longer than the bytes read.

#include "FuzzTarget.h"

#include "pagora/html/LibraryFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::string line = environBaseLine(bytes);
    if (line.size() > bytes.size() || line.find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
        (!line.empty() && line.back() == '\r') ||
        bytes.substr(0, line.size()) != line) {
        std::abort();
    }
    return 0;
}
