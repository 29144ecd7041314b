// The list of the files a documentation set wrote: any bytes are a list or none, a list names only
// paths inside its folder, and a set that reads it removes nothing outside the folder.

#include "FuzzTarget.h"

#include "pagora/html/WrittenFiles.h"
#include "platform/Files.h"

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::optional<std::set<std::string>> files = parseWrittenFiles(bytes);
    if (files) {
        for (const std::string& file : *files) {
            check(isListablePath(file));
        }
        check(parseWrittenFiles(formatWrittenFiles(*files)) == files);
    }

    fuzz::clearProcessFolder();
    const std::filesystem::path root = fuzz::projectFolder();
    const std::filesystem::path folder = root / "doc";
    std::filesystem::create_directories(folder / "jpg");
    fuzz::writeFile(root / "Tank1.png", "beside the folder");
    fuzz::writeFile(folder / "jpg" / "A.png", "listed or not");
    fuzz::writeFile(folder / writtenFilesListName, bytes);
    replaceWrittenFiles(folder, {}, false);
    check(platform::readFileBytes(root / "Tank1.png") == std::optional<std::string>("beside the folder"));
    // The list now names nothing.
    check(platform::readFileBytes(folder / writtenFilesListName) == formatWrittenFiles({}));
    // Only a whole list that names the picture removes it.
    check(std::filesystem::exists(folder / "jpg" / "A.png") == !(files && files->contains("jpg/A.png")));
    return 0;
}
