#pragma once

// The modem directory and the modem's AT commands without their dialogs. The directory is the file
// MdmList.txt: Latin-1 lines ended by CR LF, each entry a name line and a number line. The program
// writes it into the user's folder and reads it from there, else from the tool folder. The AT
// commands live in the program's own profile, section "Modem".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* modemListFileName = "MdmList.txt";
// The longest name or number a line of the file holds.
inline constexpr std::size_t modemListLineLimit = 254;

struct ModemEntry {
    std::u16string name;
    std::u16string number;
    friend bool operator==(const ModemEntry&, const ModemEntry&) = default;
};

// The entries of the file's bytes: a line ends at LF, a CR before it is dropped, a last line
// without LF is left out; a name line without a number line after it gives an entry without
// number. A longer line is cut to the limit.
std::vector<ModemEntry> parseModemList(std::string_view bytes);
// The file's bytes: each text narrowed to its low bytes, cut to the limit, ended by CR LF.
std::string modemListBytes(const std::vector<ModemEntry>& entries);

// Where the program writes the file, and the places it reads it from in their order.
std::filesystem::path modemListWritePath();
std::vector<std::filesystem::path> modemListReadPaths();
// The entries of the first file that can be read; none when there is none.
std::vector<ModemEntry> loadModemList();
// False, with a log line, when the file could not be written.
bool saveModemList(const std::vector<ModemEntry>& entries);

// What the directory dialog does with its list.
class ModemDirectory {
public:
    explicit ModemDirectory(std::vector<ModemEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<ModemEntry>& entries() const { return entries_; }
    // -1 while none was chosen.
    int current() const { return current_; }
    const ModemEntry* currentEntry() const;
    // An item about to change becomes current.
    void makeCurrent(int index);
    void add(ModemEntry entry);
    // Both change the current entry; nothing without one. The current index stays after a delete.
    void change(ModemEntry entry);
    void remove();
    // The question before deleting: `format` with its first "%s" replaced by the name (the
    // result cut to 159 characters). Nothing else in the format is read.
    static std::u16string deleteQuestion(std::u16string_view format, std::u16string_view name);

private:
    std::vector<ModemEntry> entries_;
    int current_ = -1;
    // What was chosen, kept when the entry goes.
    ModemEntry chosen_;
};

// Digits only, as the entry dialog's number field takes them.
bool isModemNumberText(std::u16string_view text);

// The modem's AT commands, as the settings dialog shows and stores them.
struct ModemCommands {
    std::u16string dial1 = u"ATXD";
    std::u16string dial2;
    std::u16string init = u"AT &D0 S0=0 V1";
    // Stored and edited; the connection does not consult it.
    int ctrIdRequest = 0;
};

// The program's own profile: "Common.ini" in the user's folder.
std::filesystem::path applicationProfilePath();
ModemCommands readModemCommands(const std::filesystem::path& profile);
// Writes Dial1, Dial2, Init and CtrIDRequest ("1" or "0").
void writeModemCommands(const std::filesystem::path& profile, const ModemCommands& commands, bool ctrIdRequest);
