// The connection library's 8-bit text table "cclSerial.txt": keys and their texts per language,
// looked up in every language.

#include "FuzzTarget.h"

#include "serilo/ConnTextTable.h"

namespace {

// The keys of the table as its reader takes them: lines whose first non-blank character is a colon.
std::vector<std::string> keysOf(std::string_view bytes) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start < bytes.size() && keys.size() < 64) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos && line[first] == ':') {
            line = line.substr(first + 1);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
                line.remove_suffix(1);
            }
            keys.emplace_back(line);
        }
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);
    const std::filesystem::path file = fuzz::processFolder() / "cclSerial.txt";
    fuzz::writeFile(file, bytes);

    ConnTextTable table(file);
    std::vector<std::string> keys = keysOf(bytes);
    keys.emplace_back("Title");
    keys.emplace_back(std::string(200, 'K'));
    for (int language = -1; language <= 4; ++language) {
        table.setLanguage(language);
        for (const std::string& key : keys) {
            fuzz::check(table.getText(key).size() < 160, "a text longer than the caller's buffer");
        }
    }
    return 0;
}
