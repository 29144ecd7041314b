// The agreed element indices of a project, "QLI_GLOB.IDX" in the folder above it: a loose text of
// "name value" pairs that people edit by hand.

#include "FuzzTarget.h"

#include "lumeno/codegen/ElemIdxState.h"
#include "support/ScopedVariable.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const ScopedVariable toolFolder("KSML_SYS", "/tool");
    const std::string_view bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(fuzz::projectFolder().parent_path() / "QLI_GLOB.IDX", bytes);

    ElemIdxRegistry& registry = elemIdxState().registry;
    registry.ReadElementIndizes();
    fuzz::check(registry.fileText() == (bytes.empty() ? std::string() : std::string(bytes) + "\r\n"),
                "the file's text is not what was read");
    registry.parseIndexFile();
    for (const auto& [name, index] : registry.fileMap()) {
        fuzz::check(!name.empty() && name.find_first_of(" \t") == std::string::npos, "a name with a blank");
        fuzz::check(bytes.find(name) != std::string_view::npos, "a name that the file does not hold");
        fuzz::check(index >= 0 && index <= registry.maxFileIndex(), "an index beyond the largest");
        // What is written back reads as the same number.
        ElemIdxRegistry again;
        again.setFileText(name + "\t" + registry.formatIndex(name, index) + "\r\n");
        again.parseIndexFile();
        fuzz::check(again.findIndex(name) == index, "a written index that reads back otherwise");
    }
    return 0;
}
