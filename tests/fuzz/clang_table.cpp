// A UI text table of the tool folder or the project ("DlgTexte.txt", "menues.txt" ...): UTF-16 keys
// and texts per language, looked up in every language, with the message places of the texts
// filled as the run-time messages fill them.

#include "FuzzTarget.h"

#include "interfaces/CLang.h"
#include "lumeno/plugin/Placeholders.h"
#include "platform/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A broken table is reported in a box; here it is left at that.
    CLang::setMessageBox([](std::u16string_view) {});
    const std::filesystem::path file = fuzz::processFolder() / "DlgTexte.txt";
    fuzz::writeFile(file, fuzz::bytesOf(data, size));

    CLang table(file);
    fuzz::check(table.quitCode() == 0 || table.keys().empty(), "a refused table has keys");
    std::size_t count = 0;
    for (const TextKey& key : table.keys()) {
        fuzz::check(key.first >= 0 && static_cast<std::size_t>(key.first) <= table.texts().size(),
                    "a key's texts begin outside the table");
        fuzz::check(key.last < 0 || static_cast<std::size_t>(key.first + key.last) < table.texts().size(),
                    "a key's texts end outside the table");
        const std::string narrow = platform::utf16ToWindows1252(key.key);
        for (int32_t language = 0; language <= 4; ++language) {
            table.setLanguage(language);
            const std::u16string text = table.getText(narrow);
            const std::u16string filled = fillPlaceholders<char16_t>(text, {u"first", u"second"}, "sd");
            fuzz::keep(filled.size());
        }
        if (++count == 64) {
            break;
        }
    }
    return 0;
}
