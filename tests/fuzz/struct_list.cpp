// The memory-layout list "struct.lst" of the project, which the main program and the plug-in read
// to decode the controller's images.

#include "FuzzTarget.h"

#include "interfaces/struct_list.h"

// The input becomes the project's struct.lst and goes through the real file reader, which fills
// the header and the entry list. Problems reported on the way are only counted: a bad list is
// allowed, but what is kept from it must lie in range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    fuzz::writeFile(fuzz::projectFolder() / "struct.lst", fuzz::bytesOf(data, size));

    int problems = 0;
    struct_header header;
    const struct_list list("struct.lst", &header,
                           [&problems](const std::string&, const std::string&, int16_t, int16_t) { ++problems; });
    fuzz::check(list.found(), "the list was not found");
    for (const struct_entry& entry : list.entries()) {
        fuzz::check(entry.id >= 0 && entry.id <= maxElementId, "an element id out of range");
        // Type and kind must be positions in their name tables, so the table's size itself is
        // already one too many.
        fuzz::check(entry.type >= 0 && static_cast<std::size_t>(entry.type) < structTypeNames.size(),
                    "an unknown type");
        fuzz::check(entry.kind >= 0 && static_cast<std::size_t>(entry.kind) < structKindNames.size(),
                    "an unknown kind");
        fuzz::check(entry.area >= 0 && entry.area <= 3, "an unknown area");
        fuzz::check(entry.size >= 0, "a negative size");
    }
    // With two targets this asks for -1, 0, 1 and 2, so each getter also meets an index just below
    // and just past the counted ones.
    for (int target = -1; target <= header.targetCount(); ++target) {
        header.ioLen(target);
        header.flagLen(target);
        header.paramLen(target);
        header.procLen(target);
        header.ctrId(target);
        header.paramAlignCorr(target);
        header.procAlignCorr(target);
    }
    fuzz::check(header.alignment() > 0, "an alignment that is not positive");
    return 0;
}
