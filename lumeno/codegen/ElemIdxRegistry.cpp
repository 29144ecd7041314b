#include "lumeno/codegen/ElemIdxRegistry.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ElemIdxFiles.h"
#include "lumeno/codegen/ElemIdxTables.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Environment.h"
#include "platform/Files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>

namespace {

// The Java package of the target runtime's constant classes.
constexpr std::string_view javaPackageLine = "package vorlane.qli;\r\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool endsValue(char c) {
    return c == '\r' || c == '\n' || isBlank(c);
}

// The leading digits of `digits` in the base; none, or a number beyond 32 bits, is no number.
std::optional<int32_t> readNumber(std::string_view digits, int base) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || value > static_cast<uint32_t>(INT32_MAX)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

int32_t largestIndex(const std::map<std::string, int32_t>& map) {
    int32_t largest = 0;
    for (const auto& [name, index] : map) {
        largest = std::max(largest, index);
    }
    return largest;
}

} // namespace

void ElemIdxRegistry::ReadElementIndizes() {
    fileText_.clear();
    if (!platform::environmentVariable("KSML_SYS")) {
        return;
    }
    const std::filesystem::path project = FDgetProjectFolder();
    std::optional<std::string> text;
    std::filesystem::path path;
    for (const std::filesystem::path& folder : {project.parent_path(), project.parent_path().parent_path()}) {
        path = folder / globalFileName;
        if (std::filesystem::is_regular_file(path)) {
            text = platform::readFileBytes(path);
            if (text) {
                break;
            }
        }
    }
    if (!text) {
        return;
    }
    if (text->empty()) {
        FDaddToLogFile("ReadElementIndizes: couldn't read " + path.string() + " for Init\r\n");
        return;
    }
    fileText_ = std::move(*text) + "\r\n";
}

void ElemIdxRegistry::parseIndexFile() {
    const std::string_view text = fileText_;
    lineCursor_ = {};
    std::size_t at = 0;
    while (at < text.size()) {
        // A name is the whole word that begins a pair, whatever its first character: a leading
        // digit or sign must be seen, so that the word is reported rather than read from its
        // first letter on as another name.
        const std::size_t nameStart = text.find_first_not_of(" \t\r\n", at);
        if (nameStart == std::string_view::npos) {
            return;
        }
        const std::size_t nameEnd = text.find_first_of(" \t\r\n", nameStart);
        if (nameEnd == std::string_view::npos) {
            return;
        }
        // The value stands on the name's line; a line without one must not take the next line's.
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", nameEnd), text.size());
        const std::size_t valueStart = text.substr(0, lineEnd).find_first_of("?0123456789", nameEnd);
        if (valueStart == std::string_view::npos) {
            if (lineEnd >= text.size()) {
                return;
            }
            errHandler().send(ErrHandler::Severity::Warning,
                              std::string(globalFileName) + " line " + std::to_string(lineOf(nameStart)) + ": \"" +
                                  std::string(text.substr(nameStart, nameEnd - nameStart)) +
                                  "\" has no index; the line is left out",
                              std::string(globalFileName));
            at = lineEnd;
            continue;
        }
        std::size_t valueEnd = valueStart;
        while (valueEnd < text.size() && !endsValue(text[valueEnd])) {
            ++valueEnd;
        }
        if (valueEnd >= text.size()) {
            return;
        }
        takePair(text.substr(nameStart, nameEnd - nameStart), text.substr(valueStart, valueEnd - valueStart),
                 valueStart);
        at = valueEnd;
    }
}

void ElemIdxRegistry::takePair(std::string_view name, std::string_view value, std::size_t valueStart) {
    const std::string key(name);
    if (key.empty()) {
        return;
    }
    if (!isIndexFileName(key)) {
        // QLI.Def and QLI.java define every listed name: one that is no identifier breaks both.
        errHandler().send(ErrHandler::Severity::Warning,
                          std::string(globalFileName) + " line " + std::to_string(lineOf(valueStart)) + ": \"" + key +
                              "\" is no C or Java name; the line is left out",
                          std::string(globalFileName));
        return;
    }
    // A name listed twice takes its last line, as a number after a number does: "???" after a
    // number asks for a new one, and a number after "???" is agreed. Otherwise the file would be
    // written back with "???" for a name that reads back with its earlier number.
    if (value == "???") {
        notations_[key] = placeholder;
        placeholderLines_[key] = lineOf(valueStart);
        fileMap_.erase(key);
        inUseMap_.erase(key);
        return;
    }
    Notation notation = decimal;
    std::optional<int32_t> number;
    if (value.find('X') != std::string_view::npos || value.find('x') != std::string_view::npos) {
        notation = value.find('X') != std::string_view::npos ? upperHex : lowerHex;
        number = value.size() > 2 ? readNumber(value.substr(2), 16) : std::nullopt;
    } else {
        number = readNumber(value, 10);
    }
    if (!number) {
        errHandler().send(ErrHandler::Severity::Warning,
                          std::string(globalFileName) + " line " + std::to_string(lineOf(valueStart)) + ": \"" +
                              std::string(value) + "\" of " + key + " is no index (a number of at most 32 bits); " +
                              key + " is numbered anew",
                          std::string(globalFileName));
        return;
    }
    if (*number > ElemIdxTables::maxIndex) {
        // The tables hold no such index, and new elements, numbered above the largest agreed one,
        // would find no number left.
        errHandler().send(ErrHandler::Severity::Warning,
                          std::string(globalFileName) + " line " + std::to_string(lineOf(valueStart)) + ": \"" +
                              std::string(value) + "\" of " + key + " lies beyond the largest index " +
                              std::to_string(ElemIdxTables::maxIndex) + " of the index tables; " + key +
                              " is numbered anew",
                          std::string(globalFileName));
        return;
    }
    notations_[key] = notation;
    placeholderLines_.erase(key);
    fileMap_[key] = *number;
    inUseMap_[key] = *number;
}

long ElemIdxRegistry::lineOf(std::size_t at) {
    // The reading goes forward: each call counts only the lines since the one before.
    if (at < lineCursor_.at) {
        lineCursor_ = {};
    }
    lineCursor_.line += std::count(fileText_.begin() + static_cast<long>(lineCursor_.at),
                                   fileText_.begin() + static_cast<long>(at), '\n');
    lineCursor_.at = at;
    return lineCursor_.line;
}

int32_t ElemIdxRegistry::maxFileIndex() const {
    return largestIndex(fileMap_);
}

int32_t ElemIdxRegistry::maxUsedIndex() const {
    return largestIndex(inUseMap_);
}

int32_t ElemIdxRegistry::findIndex(const std::string& name) const {
    if (const auto listed = fileMap_.find(name); listed != fileMap_.end()) {
        return listed->second;
    }
    if (const auto given = newMap_.find(name); given != newMap_.end()) {
        return given->second;
    }
    return -1;
}

void ElemIdxRegistry::setIndex(const std::string& name, int32_t index) {
    if (const auto listed = fileMap_.find(name); listed != fileMap_.end()) {
        listed->second = index;
    } else {
        newMap_[name] = index;
    }
    inUseMap_[name] = index;
}

std::string ElemIdxRegistry::formatIndex(const std::string& name, int32_t index) const {
    const auto notation = notations_.find(name);
    char text[16];
    switch (notation == notations_.end() ? decimal : notation->second) {
    case upperHex:
        std::snprintf(text, sizeof text, "0X%X", static_cast<unsigned>(index));
        return text;
    case lowerHex:
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(index));
        return text;
    case placeholder:
        return "???";
    case decimal:
        break;
    }
    return std::to_string(index);
}

bool ElemIdxRegistry::exportIndexFiles() const {
    std::string diff;
    for (const auto& [name, index] : newMap_) {
        if (index > 0) {
            diff += name + "\t" + formatIndex(name, index) + "\r\n";
        }
    }
    const std::string maxIndex = std::to_string(maxUsedIndex());
    std::string def = writeBanner();
    std::string java = std::string(javaPackageLine) + "\r\n\tpublic class Qli {\r\n";
    for (const auto& [name, index] : inUseMap_) {
        if (index > 0) {
            // "???" asks for a new number each run; the header and the class must still compile,
            // so they define the number this run gave, and the user is told which one it is.
            const auto notation = notations_.find(name);
            const bool asked = notation != notations_.end() && notation->second == placeholder;
            const std::string formatted = asked ? std::to_string(index) : formatIndex(name, index);
            if (asked) {
                errHandler().send(ErrHandler::Severity::Warning,
                                  std::string(globalFileName) + " line " + std::to_string(placeholderLines_.at(name)) +
                                      ": " + name +
                                      " has no agreed index (\"???\"); QLI.Def and QLI.java define the number " +
                                      formatted + " it received in this run",
                                  std::string(globalFileName));
            }
            def += "#define\tQLI_" + name + "\t" + formatted + "\r\n";
            java += "\tpublic static final int\t" + name + "\t=\t" + formatted + ";\r\n";
        }
    }
    def += "#define\tQLI_MAX_IDX\t" + maxIndex + "\r\n";
    java += "\tpublic static final int\tQLI_MAX_IDX\t=\t" + maxIndex + ";\r\n\t}\r\n";
    bool written = writeIndexTableFile("QLI_DIFF.IDX", diff);
    written = writeIndexTableFile("QLI.Def", def) && written;
    // A Java class the target cannot find fails as surely as a missing header.
    written = writeIndexTableFile("QLI.java", java) && written;
    return written;
}

void ElemIdxRegistry::selectModul(const std::string& tableName) {
    const auto found = std::find_if(modulTables_.begin(), modulTables_.end(),
                                    [&](const ModulIndexTable& table) { return table.name == tableName; });
    if (found != modulTables_.end()) {
        currentTable_ = &*found;
        return;
    }
    modulTables_.push_front(ModulIndexTable{tableName, {}});
    currentTable_ = &modulTables_.front();
}

void ElemIdxRegistry::setModulIndex(const std::string& name, int32_t index) {
    if (currentTable_) {
        currentTable_->indices[name] = index;
    }
}

int32_t ElemIdxRegistry::getIndex(const std::string& name) const {
    if (currentTable_) {
        if (const auto found = currentTable_->indices.find(name);
            found != currentTable_->indices.end() && found->second > 0) {
            return found->second;
        }
    }
    if (modulTables_.empty()) {
        return -1;
    }
    const auto& head = modulTables_.front().indices;
    const auto found = head.find(name);
    return found == head.end() ? -1 : found->second;
}
