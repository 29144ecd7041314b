// The templates of generated texts ("statmach.txt", "java.txt"): the file read and its sections filled.

#include "FuzzTarget.h"

#include "lumeno/codegen/MakeConstTxt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::string_view bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(fuzz::projectFolder() / "statmach.txt", bytes);

    const MakeConstTxt made("statmach.txt");
    const bool taken = size > 0 && size < MakeConstTxt::maxTemplateLength;
    fuzz::check(made.isLoaded() == taken, "the template was taken or refused against its size");
    fuzz::check(!taken || made.templateText() == bytes, "the template is not the file's text");
    // Sections end before the next "#", so with arguments free of it no filled text holds one.
    for (const int number : {0, 1, 2, 5, 12, 37, 999}) {
        const std::string text = made.section(number, " a,b , $1,,\"q\"");
        fuzz::check(text.find('#') == std::string::npos, "a filled section runs past the next marker");
        fuzz::check(taken || text.empty(), "a refused template gives a section");
    }
    return 0;
}
