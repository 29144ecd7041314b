// Settings files in the profile format ("config.ini", "cclSerial.ini" ...), 8-bit or UTF-16: every
// section and key read back, and a write of one key, which must leave every other value as it was
// and read back as written.

#include "FuzzTarget.h"

#include "platform/ProfileFile.h"

#include <map>
#include <utility>

namespace {

constexpr std::size_t maxNames = 64;
constexpr std::u16string_view missing = u"\x01missing\x01";

using Values = std::map<std::pair<std::u16string, std::u16string>, std::u16string>;

bool isFuzzSection(std::u16string_view name) {
    if (name.size() != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? static_cast<char16_t>(name[i] + 0x20) : name[i];
        if (c != u"fuzz"[i]) {
            return false;
        }
    }
    return true;
}

// Keys whose value is also read straight from the file, each a reading of the whole file: a few,
// spread over the file, so that an input runs in well under a millisecond.
constexpr std::size_t keysReadAlone = 8;

// The value of each key of each section, as the first of a name that repeats answers it: through
// the index a run keeps, which reads the file once, and for a few keys also straight from the file,
// which must answer the same.
Values readAll(const std::filesystem::path& file) {
    Values values;
    platform::ProfileFileCache cache;
    std::vector<std::u16string> sections = platform::readProfileSectionNames(file);
    sections.resize(std::min(sections.size(), maxNames));
    std::size_t readAlone = 0;
    for (const std::u16string& section : sections) {
        if (isFuzzSection(section)) {
            continue;
        }
        std::vector<std::u16string> keys = platform::readProfileKeys(file, section);
        keys.resize(std::min(keys.size(), maxNames));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::u16string value = cache.read(file, section, keys[k], missing);
            if ((k == 0 || k + 1 == keys.size()) && readAlone < keysReadAlone) {
                ++readAlone;
                fuzz::check(platform::readProfileString(file, section, keys[k], missing) == value,
                            "the index answers otherwise");
            }
            values[{section, keys[k]}] = value;
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::processFolder() / "settings.ini";
    fuzz::writeFile(file, fuzz::bytesOf(data, size));

    const Values before = readAll(file);
    platform::ProfileFileCache cache;
    fuzz::check(cache.read(file, u"Fuzz", u"Key", missing) ==
                    platform::readProfileString(file, u"Fuzz", u"Key", missing),
                "the index answers otherwise for a key that may be missing");
    platform::readProfileString(file, std::string_view("General"), "Port", "1");
    platform::readProfileInt(file, "General", "Port", -1);
    const std::vector<std::u16string> sectionsBefore = platform::readProfileSectionNames(file);

    fuzz::check(platform::writeProfileString(file, u"Fuzz", u"Key", u"written value"), "a write failed");
    fuzz::check(platform::readProfileString(file, u"Fuzz", u"Key", missing) == u"written value",
                "a written value does not read back");
    fuzz::check(readAll(file) == before, "a write changed another value");

    bool hadFuzzSection = false;
    for (const std::u16string& name : sectionsBefore) {
        hadFuzzSection = hadFuzzSection || isFuzzSection(name);
    }
    if (!hadFuzzSection) {
        platform::writeProfileString(file, u"Fuzz", u"Key", std::nullopt);
        fuzz::check(platform::readProfileString(file, u"Fuzz", u"Key", missing) == missing,
                    "a removed key still reads");
        platform::writeProfileString(file, u"Fuzz", std::nullopt, std::nullopt);
        fuzz::check(platform::readProfileSectionNames(file) == sectionsBefore,
                    "adding and removing a section changed the others");
        fuzz::check(readAll(file) == before, "adding and removing a section changed a value");
    }
    return 0;
}
