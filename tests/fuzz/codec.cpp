// The text codecs through which every reader turns file bytes into texts: Windows-1252, UTF-8 and
// UTF-16LE, each of which must give back what it was given where the format allows.

#include "FuzzTarget.h"

#include "platform/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);

    fuzz::check(platform::utf16ToWindows1252(platform::windows1252ToUtf16(bytes)) == bytes,
                "a Windows-1252 text does not survive UTF-16");
    fuzz::check(platform::utf8ToWindows1252(platform::windows1252ToUtf8(bytes)) == bytes,
                "a Windows-1252 text does not survive UTF-8");

    // Broken UTF-8 becomes U+FFFD once; after that the text goes back and forth unchanged.
    const std::u16string fromUtf8 = platform::utf8ToUtf16(bytes);
    const std::string utf8 = platform::utf16ToUtf8(fromUtf8);
    fuzz::check(platform::utf8ToUtf16(utf8) == fromUtf8, "a UTF-8 text does not survive UTF-16");

    const std::u16string fromUtf16 = platform::decodeUtf16Le(bytes);
    const bool bom = platform::startsWithUtf16LeBom(bytes);
    const std::string_view body = bytes.substr(bom ? 2 : 0, (size - (bom ? 2 : 0)) / 2 * 2);
    fuzz::check(platform::encodeUtf16Le(fromUtf16, false) == body, "a UTF-16LE text does not survive decoding");
    fuzz::check(platform::utf8ToUtf16(platform::utf16ToUtf8(fromUtf16)).size() == fromUtf16.size(),
                "UTF-16 code units got lost on the way through UTF-8");
    return 0;
}
