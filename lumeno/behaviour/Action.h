#pragma once

// One step that a surface object performs when it is operated, entered, left or run: the chain of
// actions that the model lists under an action icon, key, menu entry, enter/exit object, condition
// or permanent list. The same chain is executed on the PC, checked with the model, written as
// linked records for the controller and asked which elements it uses. Each action owns the rest of
// its chain.
//
// Operations that do the action's own work pass the call on afterwards (flagElemRefs, execute,
// check, setSurface), so a chain runs from its first action to its last; the writers pass it on
// first (writeTargetData, registerElemRefs), so the last action is written first and each record
// links to its successor's. Queries answer from the first action that has an answer.

#include "lumeno/surface/TargetRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CodeWriter;
class Modul;
class Surface;

class Action {
public:
    Action() = default;
    // Frees the rest of the chain too, one action after another rather than nested.
    virtual ~Action();
    Action& operator=(const Action&) = delete;

    // --- The operations of every class, in the order of their slots ------------------------------

    virtual int16_t getType() const;
    // A copy of this action and of the rest of the chain; the base makes none.
    virtual std::unique_ptr<Action> clone() const;
    virtual Modul* getOpenModul();
    virtual Surface* getTargetSurface();
    virtual std::string getEditElemName(Modul* modul);
    virtual void flagElemRefs(Modul* modul);
    // Values as the model holds them, UTF-16 (the procedure call's attributes).
    virtual void setAttributeW(std::string_view name, std::u16string_view value);
    // Takes "DID"; the classes take their own attributes too.
    virtual void setAttribute(std::string_view name, std::string_view value);
    virtual void writeTargetData(CodeWriter* writer);
    virtual void registerElemRefs(CodeWriter* writer);
    virtual void execute(Modul* modul);
    virtual void check(Modul* modul);
    // The largest edit buffer of the chain.
    virtual int16_t getEditBufferSize(Modul* modul);
    virtual std::string getCallSurfaceText();
    // Keeps the surface that holds the chain; an action that only the controller performs reports
    // itself on any other kind of surface. Nothing for a null surface.
    void setSurface(Surface* surface);

    // --- The base's own -----------------------------------------------------------------------------

    Action* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<Action> next) { next_ = std::move(next); }
    // At the end of the chain.
    void append(std::unique_ptr<Action> action);

    const std::string& getDid() const { return did_; }
    const std::string& getContext() const { return context_; }
    Surface* getSurface() const { return surface_; }
    // Whether the class may stand on a surface that is not the controller's.
    static bool allowedOffController(int16_t type);

protected:
    // Takes the DID and the context path of the action's model place: the context word, then the
    // DID element, pushed for the moment.
    void takeDid(std::string_view contextWord, std::string_view value);
    // What every class's clone copies of the base, and the clone of the rest of the chain. The
    // classes' clones are their member-wise copies, which copy the base through it.
    Action(const Action& other);
    void copyBaseInto(Action& copy) const;
    // A zero-filled record of the class's sizes with the frame every action record starts with: the
    // reference of the successor's record as the writer hands it out (16 or 32 bits by the run's
    // link width) and the type code. Taking the reference is what links the chain, so a class that
    // writes no record must not call this.
    TargetRecord beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize) const;
    // The same bytes go to the controller's and the documentation's binary data.
    static void writeRecord(CodeWriter* writer, const TargetRecord& record);

private:
    std::unique_ptr<Action> next_;
    std::string did_;
    std::string context_;
    Surface* surface_ = nullptr;
};
