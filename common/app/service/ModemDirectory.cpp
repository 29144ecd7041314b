/*
 * Turns the modem directory between file bytes and entries, finds and writes its file, and edits
 * the list in memory around one current index. Loading runs from modemListReadPaths through
 * readFileBytes into parseModemList; saving goes back through modemListBytes to the user's folder.
 * ModemDirectory does no file access itself, so its changes last only if its owner passes
 * entries() to saveModemList. The AT commands take a separate path, straight between ModemCommands
 * and a profile.
 */
#include "common/app/service/ModemDirectory.h"

#include "fundel/Fundel.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

#include <algorithm>

// Lines pair up purely by position, so an empty line still counts as a name or a number.
// "A\r\n12\r\nB\r\n" gives {A, 12} and {B, no number}.
std::vector<ModemEntry> parseModemList(std::string_view bytes) {
    std::vector<ModemEntry> entries;
    bool nameNext = true;
    std::size_t start = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', start)) {
        std::string_view line = bytes.substr(start, lf - start);
        start = lf + 1;
        // The CR goes before the cut, so it does not use up one of the 254 characters.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::u16string text = platform::windows1252ToUtf16(line.substr(0, modemListLineLimit));
        if (nameNext) {
            entries.push_back({text, {}});
        } else {
            entries.back().number = text;
        }
        nameNext = !nameNext;
    }
    return entries;
}

// Writes exactly two lines per entry, even for empty texts; leaving one out would shift every
// later name and number when parseModemList reads them back.
std::string modemListBytes(const std::vector<ModemEntry>& entries) {
    std::string bytes;
    for (const ModemEntry& entry : entries) {
        for (const std::u16string* text : {&entry.name, &entry.number}) {
            bytes += platform::utf16ToWindows1252(std::u16string_view(*text).substr(0, modemListLineLimit));
            bytes += "\r\n";
        }
    }
    return bytes;
}

std::filesystem::path modemListWritePath() {
    return platform::userConfigFolder() / modemListFileName;
}

std::vector<std::filesystem::path> modemListReadPaths() {
    return {modemListWritePath(),
            std::filesystem::path(platform::windows1252ToUtf8(FDgetenv("KSML_SYS"))) / modemListFileName};
}

// The first readable file wins even when it holds no entries, so an emptied list in the user's
// folder still hides the one in the tool folder.
std::vector<ModemEntry> loadModemList() {
    for (const std::filesystem::path& path : modemListReadPaths()) {
        if (const std::optional<std::string> bytes = platform::readFileBytes(path)) {
            return parseModemList(*bytes);
        }
    }
    return {};
}

bool saveModemList(const std::vector<ModemEntry>& entries) {
    const std::filesystem::path path = modemListWritePath();
    std::error_code error;
    // The result is not checked here: if the folder is missing, the write below fails and is
    // logged.
    std::filesystem::create_directories(path.parent_path(), error);
    if (!platform::writeFileAtomic(path, modemListBytes(entries))) {
        FDaddToLogFile("couldn't write file " + path.string() + "\r\n");
        return false;
    }
    return true;
}

const ModemEntry* ModemDirectory::currentEntry() const {
    return current_ >= 0 && current_ < static_cast<int>(entries_.size()) ? &entries_[current_] : nullptr;
}

// An index outside the list leaves the earlier choice in place.
void ModemDirectory::makeCurrent(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        return;
    }
    current_ = index;
    chosen_ = entries_[index];
}

void ModemDirectory::add(ModemEntry entry) {
    entries_.push_back(std::move(entry));
}

void ModemDirectory::change(ModemEntry entry) {
    if (currentEntry()) {
        entries_[current_] = std::move(entry);
        // Copied from the list, because `entry` has already been moved from.
        chosen_ = entries_[current_];
    }
}

// With three entries and index 1 current, the former third entry becomes current. After deleting
// the last entry the index lies past the end, and currentEntry() gives null until another choice.
void ModemDirectory::remove() {
    if (currentEntry()) {
        entries_.erase(entries_.begin() + current_);
    }
}

std::u16string ModemDirectory::deleteQuestion(std::u16string_view format, std::u16string_view name) {
    std::u16string text(format);
    if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) {
        // Replaced once and not searched again, so a "%s" inside the name stays as text.
        text.replace(at, 2, name);
    }
    return text.substr(0, 159);
}

// An empty text passes too.
bool isModemNumberText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::filesystem::path applicationProfilePath() {
    return platform::userConfigFolder() / "Common.ini";
}

// The initial values of ModemCommands go in as the defaults, so the default texts are kept in that
// struct alone.
ModemCommands readModemCommands(const std::filesystem::path& profile) {
    ModemCommands commands;
    commands.dial1 = platform::readProfileString(profile, u"Modem", u"Dial1", commands.dial1);
    commands.dial2 = platform::readProfileString(profile, u"Modem", u"Dial2", commands.dial2);
    commands.init = platform::readProfileString(profile, u"Modem", u"Init", commands.init);
    commands.ctrIdRequest = platform::readProfileInt(profile, "Modem", "CtrIDRequest", 0);
    return commands;
}

// The stored flag comes from the `ctrIdRequest` parameter; the member of the same name in
// `commands` is not read.
void writeModemCommands(const std::filesystem::path& profile, const ModemCommands& commands, bool ctrIdRequest) {
    std::error_code error;
    std::filesystem::create_directories(profile.parent_path(), error);
    platform::writeProfileString(profile, u"Modem", u"Dial1", commands.dial1);
    platform::writeProfileString(profile, u"Modem", u"Dial2", commands.dial2);
    platform::writeProfileString(profile, u"Modem", u"Init", commands.init);
    platform::writeProfileString(profile, u"Modem", u"CtrIDRequest", ctrIdRequest ? u"1" : u"0");
}
