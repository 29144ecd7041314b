// The template of the generated state-machine texts, "statmach.txt" of the project.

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
    return 0;
}
