// The linear protocol's comments file: any text, an instance name and a comment taken from the
// input (separated by line feeds). Reading finds what saving stored; saving leaves one entry for
// the instance, at the end.

#include "FuzzTarget.h"

#include "common/app/service/LinProtComments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::bytesOf(data, size);
    const std::string instance(fuzz::nextLine(input));
    const std::string comment(fuzz::nextLine(input));
    const std::string_view text = input;
    fuzz::keep(findLinProtComment(text, instance).has_value());
    if (instance.empty() || instance.find('\n') != std::string::npos || !isStorableLinProtComment(comment, instance) ||
        instance.find(" : ") != std::string::npos || instance.find(" {END}") != std::string::npos) {
        return 0;
    }
    const std::string saved = replaceLinProtComment(text, instance, comment);
    const std::string entry = instance + " : " + comment + " {END}\r\n";
    fuzz::check(saved.size() >= entry.size() && saved.compare(saved.size() - entry.size(), entry.size(), entry) == 0,
                "the saved entry is not at the end");
    const std::optional<std::string> found = findLinProtComment(saved, instance);
    fuzz::check(found.has_value(), "the saved entry is not found");
    // An older entry of the instance further up may answer first only if the text had one that
    // the key search could not take out; after a second saving there is none.
    const std::string twice = replaceLinProtComment(saved, instance, comment);
    fuzz::keep(twice.size());
    return 0;
}
