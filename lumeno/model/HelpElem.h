#pragma once

// An element reference that could not be bound while the module tree was still growing. The links
// of a run form one chain, held by the run-time system object, and are bound once the tree is
// complete.

#include <cstdint>
#include <memory>
#include <string>

class Element;
class Modul;

class HelpElem {
public:
    // `slot` is filled when the link binds; null checks the reference only.
    HelpElem(Modul* modul, Element** slot, std::string context, int16_t flags, std::string reference);
    // Frees the links after this one, one after another rather than nested.
    ~HelpElem();
    HelpElem(const HelpElem&) = delete;
    HelpElem& operator=(const HelpElem&) = delete;

    // Binds the reference in the complete tree. Answers 0 when it bound or names a value that the
    // host supplies (left unbound); otherwise the run ends through a fatal error and the answer
    // is -1.
    int resolve();

    const std::string& getReference() const { return reference_; }
    Element** getSlot() const { return slot_; }
    Modul* getModul() const { return modul_; }
    const std::string& getContext() const { return context_; }
    int16_t getFlags() const { return flags_; }

    HelpElem* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<HelpElem> next) { next_ = std::move(next); }
    std::unique_ptr<HelpElem> takeNext() { return std::move(next_); }

private:
    // The element that the reference names, or null; reports the references that name no element
    // in a module that exists.
    Element* find() const;

    std::string reference_;
    Element** slot_;
    Modul* modul_;
    std::string context_;
    int16_t flags_;
    std::unique_ptr<HelpElem> next_;
};
