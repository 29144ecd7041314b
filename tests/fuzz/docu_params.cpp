// The documentation parameters file docupars.js as the HTML documentation export reads and rewrites
// it: any bytes give whole code units with the eighteen variables first, and script strings survive
// their escaping.

#include "FuzzTarget.h"

#include "lumeno/docexport/DocuParams.h"
#include "platform/Codec.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    // The first bytes up to a zero give the title, so the model values vary too.
    const std::size_t split = std::min(bytes.find('\0'), bytes.size());
    const DocuParamValues values{u"Plant", u"1.0",
                                 platform::windows1252ToUtf16(bytes.substr(0, std::min<std::size_t>(split, 64)))};
    const std::string once = rewriteDocuParams(bytes, values);
    fuzz::check(once.size() % 2 == 0, "docupars.js holds half a code unit");
    const std::string head = platform::encodeUtf16Le(u"var kztext = \"", false);
    fuzz::check(once.compare(0, head.size(), head) == 0, "docupars.js does not start with its first variable");

    const std::u16string text = platform::decodeUtf16Le(bytes);
    fuzz::check(unescapeScriptString(escapeScriptString(text)) == text, "a script string does not survive escaping");
    return 0;
}
