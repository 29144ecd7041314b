#pragma once

// The actions that open a module's window and move between surfaces: OPEN, CLOSE, GOTOPAGE,
// GOTOSURFACE, CALLSURFACE and RETURN. Apart from CLOSE they act only on the controller: the PC
// resolves and checks what they name and writes their records; the controller's display run-time
// carries them out.

#include "lumeno/behaviour/ActionKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Element;

// Opens a controller surface of a module: the module named by a path, optionally with an instance
// index ("Pump[2]", "Pump[$Sel]", "Ptr[IDX]"), and the surface by its name.
class ActionOpen : public ActionKind<ActionOpen> {
public:
    static constexpr int16_t typeCode = 3;
    static constexpr std::string_view contextWord = "OPEN";

    Modul* getOpenModul() override;
    Surface* getTargetSurface() override;
    // Marks the element that gives the instance index as used.
    void flagElemRefs(Modul* modul) override;
    // "ID" (the module reference), "SurfaceNr", "DID".
    void setAttribute(std::string_view name, std::string_view value) override;
    // The module-table entry of the module and the record; nothing when the module or the element
    // that gives a module pointer's index is missing.
    void writeTargetData(CodeWriter* writer) override;
    // Resolves the module and its surface for the instance `modul`, and checks the index.
    void check(Modul* modul) override;

    const std::string& getModulRef() const { return fields_.modulRef; }
    const std::string& getSurfaceNr() const { return fields_.surfaceNr; }
    // The reference of a module under a module pointer: the pointer's access number x 4096 plus
    // the instance index; -1 until known and while an element gives the index.
    int16_t getPtrIndex() const { return fields_.ptrIndex; }
    // The element that gives a module pointer's instance index.
    Element* getIndexElem() const { return fields_.indexElem; }

private:
    struct Fields {
        Modul* openModul = nullptr;
        Surface* targetSurface = nullptr;
        std::string modulRef;
        std::string surfaceNr;
        int16_t ptrIndex = -1;
        Element* indexElem = nullptr;
    };
    // The module reference of the record; false when the action writes none.
    bool modulReference(CodeWriter* writer, int16_t& reference);
    void checkIndex(Modul* modul);

    Fields fields_;
};

// Closes the window in which the surface that holds the chain is shown.
class ActionClose : public ActionKind<ActionClose> {
public:
    static constexpr int16_t typeCode = 4;
    static constexpr std::string_view contextWord = "CLOSE";

    void writeTargetData(CodeWriter* writer) override;
    // Without a module the chain ends here.
    void execute(Modul* modul) override;
};

// Changes the controller's page, giving elements values on the way.
class ActionGotoPage : public ActionKind<ActionGotoPage> {
public:
    static constexpr int16_t typeCode = 14;
    static constexpr std::string_view contextWord = "GOTOPAGE";
    // The pairs that the record has room for.
    static constexpr std::size_t recordPairs = 5;

    // "PageNr", "Elem_Val" (pairs "name,value," that each attribute adds to), "DID".
    void setAttribute(std::string_view name, std::string_view value) override;
    void writeTargetData(CodeWriter* writer) override;

    int32_t getPageNr() const { return fields_.pageNr; }
    // A name may lack its value: the list of values can be one shorter.
    const std::vector<std::string>& getElemNames() const { return fields_.elemNames; }
    const std::vector<int16_t>& getElemValues() const { return fields_.elemValues; }

private:
    struct Fields {
        std::vector<std::string> elemNames;
        std::vector<int16_t> elemValues;
        int32_t pageNr = 0;
    };
    void addPairs(std::string_view list);

    Fields fields_;
};

// What GOTOSURFACE and CALLSURFACE share: the name of a controller surface of the chain's module,
// the surface it resolves to and the record that carries its number.
template <class Self> class CtrSurfaceJump : public ActionKind<Self> {
public:
    Surface* getTargetSurface() override;
    // "SurfaceNr" as written, "DID".
    void setAttribute(std::string_view name, std::string_view value) override;
    void writeTargetData(CodeWriter* writer) override;
    // Resolves the surface in `modul`, when given; reports blanks around the name, an empty name
    // and a surface that does not exist.
    void check(Modul* modul) override;

    const std::string& getSurfaceNr() const { return surfaceNr_; }

private:
    Surface* targetSurface_ = nullptr;
    std::string surfaceNr_;
};

// Shows another controller surface of the module in place of the current one.
class ActionGotoSurface : public CtrSurfaceJump<ActionGotoSurface> {
public:
    static constexpr int16_t typeCode = 15;
    static constexpr std::string_view contextWord = "GOTOSUR";
};

// Calls another controller surface of the module, to which RETURN comes back from.
class ActionCallSurface : public CtrSurfaceJump<ActionCallSurface> {
public:
    static constexpr int16_t typeCode = 18;
    static constexpr std::string_view contextWord = "CALLSURFACE";

    // The surface name when it is a plain number that the global action keys reach (from 5000
    // on); else the rest of the chain's answer.
    std::string getCallSurfaceText() override;
};

extern template class CtrSurfaceJump<ActionGotoSurface>;
extern template class CtrSurfaceJump<ActionCallSurface>;

// Goes back to the surface that called the current one.
class ActionReturn : public ActionKind<ActionReturn> {
public:
    static constexpr int16_t typeCode = 19;
    static constexpr std::string_view contextWord = "RETURN";

    void writeTargetData(CodeWriter* writer) override;
};
