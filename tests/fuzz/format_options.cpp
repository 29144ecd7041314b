// The display options of an element field or a chart (the Option attribute), parsed into the
// format fields; clamped fields stay inside their ranges whatever the text, and parsing a text
// twice adds nothing new. The input is the option text as the model file carries it.

#include "FuzzTarget.h"

#include "lumeno/fields/VisFormat.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::string text(fuzz::bytesOf(data, size));
    VisFormat format;
    format.setDefaults();
    format.parse(text, "fuzz");
    fuzz::check(format.valueAxisX >= -14 && format.valueAxisX <= 1569, "YS outside its range");
    fuzz::check(format.rowOffset >= 0 && format.rowOffset <= 32000, "BO outside its range");
    fuzz::check(format.rightAligned == 0 || format.rightAligned == 1, "the JH flag is neither 0 nor 1");
    VisFormat again;
    again.copyFrom(format);
    again.parse(text, "fuzz");
    fuzz::check(again == format, "a second parse of the same text changed the fields");
    return 0;
}
