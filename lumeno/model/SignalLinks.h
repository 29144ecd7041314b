#pragma once

// The distributed-signal lines of a module's functions: the element references of their code that
// point into other modules, grouped by that module as "nach" blocks (the code assigns the element)
// and "von" blocks (the code reads it).

#include <memory>
#include <string>
#include <string_view>

class Function;
class FunctionList;
class Modul;

// One other module's lines of one function; owns the records after it.
class SignalLink {
public:
    SignalLink(std::string module, std::string toText, std::string fromText);
    ~SignalLink();
    SignalLink(const SignalLink&) = delete;
    SignalLink& operator=(const SignalLink&) = delete;

    // Appends to the record of that module (compared exactly), or adds one at the chain's end.
    void add(std::string_view module, std::string_view toText, std::string_view fromText);
    // For this record and the following ones: the header line, then its collected lines.
    void writeNach(std::string& out) const;
    void writeVon(std::string& out) const;

private:
    std::string module_;
    std::string toText_;
    std::string fromText_;
    std::unique_ptr<SignalLink> next_;
};

// The lines of one function's code `code`, `depth` tabs in, for the module instance `modul`.
std::string signalLinesOfCode(std::string_view code, int depth, std::string_view modul);
// The lines of `first` and the functions after it in its group.
void writeSignalLinks(const Function& first, std::string& out, int depth, std::string_view modul);
// The lines of the group's functions; nothing for a group without functions.
void writeSignalLinks(const FunctionList& group, std::string& out, int depth, std::string_view modul);

// The module and its sub-modules in tree order for verteilte.txt: "Anfang <name>", the signal lines
// of the module's first function group, the sub-modules one tab further in, "Ende <name>".
void writeBeginEndTree(const Modul& modul, std::string& out, int depth);
