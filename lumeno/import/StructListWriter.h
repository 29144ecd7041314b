#pragma once

// The memory-layout list "struct.lst" in the project folder: the main program learns from it where
// each exchanged element lies in the controller's images. It is written from the module tree after
// a target's export, with the head records that the targets' final steps collected.

#include <string>

class Element;
class Modul;
class StructLstTargets;

class StructListWriter {
public:
    // The targets' records, and the mark of the line of dashes, belong to the compilation.
    explicit StructListWriter(StructLstTargets& targets) : targets_(targets) {}

    // Writes struct.lst into the project folder for the tree below `root`. When the file cannot be
    // written the export ends with -31 naming it, and no part of a new list is left; false then.
    bool write(Modul* root);
    // The list's bytes for the tree below `root`; the type checks report as the writing does.
    std::string listText(Modul* root);

private:
    void writeModul(Modul* modul, const std::string& prefix, std::string& out);
    void writeElement(Modul& modul, Element& element, const std::string& prefix, std::string& out);

    StructLstTargets& targets_;
    Modul* root_ = nullptr;
};
