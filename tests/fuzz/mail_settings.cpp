// mailsettings.txt as the event notifier reads it: any bytes, deciphered under the built-in key;
// the first byte decides whether the bytes are first enciphered as a plain settings text, so that
// the reader also meets well-formed files with odd fields.

#include "FuzzTarget.h"

#include "common/app/service/NotifierSettings.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view bytes = fuzz::bytesOf(data + 1, size - 1);
    std::string file(bytes);
    if (data[0] & 1) {
        NotifierSettings plain;
        takeMailSettingsText(bytes, plain);
        file = encipherMailSettings(plain, defaultMailSettingsKey);
        if (file.empty()) {
            fuzz::check(mailSettingsText(plain).find('\0') != std::string::npos, "a text without a zero byte refused");
            return 0;
        }
        const std::optional<std::string> back = decipherMailSettings(file, defaultMailSettingsKey);
        fuzz::check(back.has_value(), "a written file does not read back");
        NotifierSettings again;
        takeMailSettingsText(*back, again);
        fuzz::check(again == plain, "fields changed on the way through");
    }
    const std::optional<std::string> text = decipherMailSettings(file, defaultMailSettingsKey);
    fuzz::check(!text || file.size() % 8 == 0, "a file of no whole blocks was read");
    NotifierSettings settings;
    if (text) {
        fuzz::check(text->find('\0') == std::string::npos, "the text runs past its padding");
        takeMailSettingsText(*text, settings);
    }
    fuzz::keep(settings.server.size() + settings.parameter.size() + settings.anyReport());
    return 0;
}
