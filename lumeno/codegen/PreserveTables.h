#pragma once

// The preserve tables of a controller target: which parameters, system data and process data the
// controller keeps over a restart, each by its element index and a size code. The code writer
// collects the entries while it allocates the elements' data; the system export writes one C file
// per table into the project folder.

#include <cstdint>
#include <map>
#include <string>

class PreserveTables {
public:
    enum Table { parameters, system, process, tableCount };

    void addPar(std::string entry) { add(parameters, std::move(entry)); }
    void addSys(std::string entry) { add(system, std::move(entry)); }
    void addProc(std::string entry) { add(process, std::move(entry)); }

    // The entries of a table by their number, in the order added.
    const std::map<int32_t, std::string>& entries(Table table) const { return tables_[table]; }

    static const char* fileName(Table table);
    // A file's text after its banner.
    std::string fileText(Table table) const;
    // Writes the three files, each with its banner, into the project folder. A file that cannot be
    // written is reported (-31 with its name) and the others are still written; false then.
    bool writeFiles() const;

private:
    void add(Table table, std::string entry);

    std::map<int32_t, std::string> tables_[tableCount];
};
