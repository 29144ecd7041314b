// The format string of an element (FormatString), parsed into the element's fields; its range
// texts never grow beyond their cut. The input is the string in UTF-8, as the model file would
// carry it.

#include "FuzzTarget.h"

#include "lumeno/elements/ElemFormat.h"
#include "platform/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    ElemFormat format;
    format.parseFormatString(platform::utf8ToUtf16(fuzz::bytesOf(data, size)), "fuzz");
    for (const std::string* text :
         {&format.getIsText(), &format.getLvText(), &format.getHvText(), &format.getLaText(), &format.getHaText()}) {
        fuzz::check(text->size() <= ElemFormat::maxRangeTextLength, "a range text is longer than its cut");
    }
    fuzz::keep(format.getSvText().size() + format.getEiText().size());
    return 0;
}
