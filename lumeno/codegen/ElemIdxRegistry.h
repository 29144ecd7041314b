#pragma once

// The element indices of a controller export: the numbers agreed in "QLI_GLOB.IDX" (read from the
// folder above the project), the numbers given in this run, and the three index files written from
// them ("QLI_DIFF.IDX", "QLI.Def", "QLI.java"). Every map is ordered by name in byte order, and
// every file lists its names in that order.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>

class ElemIdxRegistry {
public:
    // How an index was written in "QLI_GLOB.IDX"; it is written back the same way.
    enum Notation : int8_t { decimal = 0, upperHex = 1, lowerHex = 2, placeholder = 3 };

    static constexpr const char* globalFileName = "QLI_GLOB.IDX";

    // Reads "QLI_GLOB.IDX" into the file text, only when the tool folder variable KSML_SYS is set:
    // from the folder above the project folder, else from the one two levels above. Nothing is
    // read (and nothing reported) when neither holds the file.
    void ReadElementIndizes();
    // The text parsed by parseIndexFile; the reader sets it, with CR LF appended.
    void setFileText(std::string text) { fileText_ = std::move(text); }
    const std::string& fileText() const { return fileText_; }
    // Takes the loose "name value" pairs of the file text. A value that is no number (a lone "0x",
    // a number beyond 32 bits, an index beyond the 65535 of the index tables) is reported with its
    // line and its name is not taken: it is numbered anew.
    void parseIndexFile();

    // 0 when the map is empty.
    int32_t maxFileIndex() const;
    int32_t maxUsedIndex() const;
    // From the file map, else from the new map, else -1.
    int32_t findIndex(const std::string& name) const;
    // Into the file map when the name is listed there, otherwise into the new map; always into the
    // in-use map.
    void setIndex(const std::string& name, int32_t index);
    // The index in the notation of the name: decimal, "0X"+upper, "0x"+lower or "???".
    std::string formatIndex(const std::string& name, int32_t index) const;
    // Writes the three index files into the output folder; a file that cannot be made is reported
    // as -31 with its name and the others are still written. False when one failed. A name listed
    // with "???" keeps it in "QLI_DIFF.IDX"; "QLI.Def" and "QLI.java" give its number of this run
    // in decimal, and a warning names it with its line of "QLI_GLOB.IDX".
    bool exportIndexFiles() const;

    // The module tables, newest first: select makes the named one current (made when missing).
    void selectModul(const std::string& tableName);
    // Nothing without a current table.
    void setModulIndex(const std::string& name, int32_t index);
    // From the current table when above 0, else from the newest table; -1 when there is none.
    int32_t getIndex(const std::string& name) const;

    const std::map<std::string, int32_t>& fileMap() const { return fileMap_; }
    const std::map<std::string, int32_t>& newMap() const { return newMap_; }
    const std::map<std::string, int32_t>& inUseMap() const { return inUseMap_; }

private:
    struct ModulIndexTable {
        std::string name;
        std::map<std::string, int32_t> indices;
    };

    void takePair(std::string_view name, std::string_view value, std::size_t valueStart);
    // The line of the file text that holds the byte at `at`, counted from 1. Counted on from the
    // place asked before, so that a reading front to back costs one pass over the text.
    long lineOf(std::size_t at);

    std::string fileText_;
    struct LineCursor {
        std::size_t at = 0;
        long line = 1;
    };
    LineCursor lineCursor_;
    std::map<std::string, int32_t> fileMap_;
    std::map<std::string, Notation> notations_;
    // The line of each name listed with "???", for the word on what its number became.
    std::map<std::string, long> placeholderLines_;
    std::map<std::string, int32_t> newMap_;
    std::map<std::string, int32_t> inUseMap_;
    std::list<ModulIndexTable> modulTables_;
    ModulIndexTable* currentTable_ = nullptr;
};
