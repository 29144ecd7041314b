#pragma once

// The settings table of the model file: entries that override, for one module instance, what the
// module definitions give for all instances. An element entry addresses one element by its module
// path and replaces its texts, format, ComType, assign string and Sim equation; a module entry
// addresses one module and sets its texts, SmType, controller id, PTL text and output folder. The
// import appends the entries in file order; once the module tree exists the table applies itself.

#include "lumeno/elements/Assign.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Assign;
class Element;
class Modul;

class ModPath {
public:
    ModPath() = default;
    // Frees the entries after this one as well, one after another.
    virtual ~ModPath();
    ModPath(const ModPath&) = delete;
    ModPath& operator=(const ModPath&) = delete;

    // Unknown names are ignored; answers 0.
    virtual int setAttr(std::string_view attribute, std::u16string_view value);
    // Applies this entry and every following one to the tree below `root`; each entry applies
    // alone, whatever the others found.
    void apply(Modul* root);
    // Checks the text references of the descriptions and informations of this and the following
    // entries.
    void checkTexts() const;
    // The entry named `text`, from this one on: its assign string replaces `text`, and it keeps
    // `modul` and `assign` as its own. -1 when `text` is empty or no entry has the name.
    virtual int findAssign(std::string& text, Modul* modul, Assign* assign);

    // Path of the addressed module instance from "Root", comma separated; an element entry ends
    // with the element name.
    std::string name;
    std::u16string description;
    std::u16string information;
    // Where the entry stands in the model file; every report of the entry points there.
    std::string contextPath;
    // The module the entry resolved to.
    Modul* modul = nullptr;
    std::unique_ptr<ModPath> next;

protected:
    // Name, Desc and Info, which both kinds of entries take; false for other attributes.
    bool setCommonAttr(std::string_view attribute, std::u16string_view value);
    virtual void applyEntry(Modul* /*root*/) {}
    // The module that the comma-separated `parts` name below `root`; null when one is missing.
    static Modul* findModul(Modul* root, std::string_view parts);
};

class ITableElem : public ModPath {
public:
    int setAttr(std::string_view attribute, std::u16string_view value) override;
    int findAssign(std::string& text, Modul* modul, Assign* assign) override;

    std::string assignString;
    std::string sim;
    std::string comType;
    std::u16string formatString;
    // The assign of the addressed element; not owned.
    Assign* assign = nullptr;
    // Which of CF, AssignString and Sim the entry carries: only those change the element, so that
    // an entry written for a new description keeps the element's communication as it was.
    bool hasComType = false;
    bool hasAssignString = false;
    bool hasSim = false;

private:
    void applyEntry(Modul* root) override;
    void applyComType(Element& element) const;
    // Gives the element's assign the CANopen object that the entry's assign string names, or
    // refuses it for an assign kind that has none.
    void applyCanOpen(Element& element) const;
};

class ITableSM : public ModPath {
public:
    int setAttr(std::string_view attribute, std::u16string_view value) override;

    std::string ctrId;
    std::string ctrDir;
    // -1 when not given.
    int32_t smType = -1;
    std::string ptl;

private:
    void applyEntry(Modul* root) override;
};

// The run's settings table.
struct SettingsTable : AssignPathTable {
    std::unique_ptr<ModPath> first;

    // The last entry; null while the table is empty.
    ModPath* last() const;
    // Links `entry` after `end` (the last entry; null for an empty table) and answers it: the new
    // end.
    ModPath* append(ModPath* end, std::unique_ptr<ModPath> entry);
    // Applies every entry to the tree below `root`.
    void apply(Modul* root);

    std::optional<std::string> findAssign(const std::string& name, Modul* modul, Assign* assign) override;
};

// Lets the path references of assign strings ("$PATH_") look their names up in `table`, which
// must live as long as the run's assigns.
void connectSettingsTable(SettingsTable& table);
