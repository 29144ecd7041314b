// Names from the model and the settings with environment references ("%KSML_SYS%\tools\x.exe"),
// expanded as the picture conversion and the code generators expand them.

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    std::string result;
    const int solved = FDSolveEnvironment(result, text);
    if (text.find('%') == std::string_view::npos) {
        fuzz::check(solved == 1 && result == text, "a text without references was changed");
    }
    return 0;
}
