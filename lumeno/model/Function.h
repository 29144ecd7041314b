#pragma once

// The methods of a module definition and their groups: a Function is one named piece of C with
// its return type, argument list and processing type (TYP); a FunctionList is one function group
// of a definition, with its code language. The generators of the design compilation (the signal
// functions of the signal-flow surfaces among them) add functions of their own and write their
// code through the same operations.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class Function {
public:
    // What made a function.
    enum Kind : int16_t {
        stateMachine = 1,
        signalFunction = 2,
        cFunction = 3,
        localStateMachine = 4,
        sequenceDiagram = 5,
        activity = 6,
    };

    Function() = default;
    // Frees the functions after it, one after another rather than nested.
    ~Function();
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    int16_t getKind() const { return kind_; }
    void setKind(int16_t kind) { kind_ = kind; }
    int16_t getIndent() const { return indent_; }
    void setIndent(int16_t depth) { indent_ = depth; }

    const std::string& getCode() const { return code_; }
    // Appends the text as it is.
    void appendCodeRaw(std::string_view text) { code_ += text; }
    // Appends with line ends made CR LF and every line indented by the indent depth.
    void appendCodeIndented(std::string_view text);
    void appendCode(std::string_view text) { appendCodeIndented(text); }
    // The code, a CR LF put at its start first (for good) when it does not begin with CR.
    const std::string& getCodeWithLeadingNewline();

    // Queues a code text for the inlined signal icons, taken in the order queued.
    void addLocalVariable(std::string text) { queued_.push_back(std::move(text)); }
    std::size_t queuedCount() const { return queued_.size(); }
    // When this is a "SIGNAL" function with a queued text: a banner with `title` and
    // `description`, the origin marker of `context` and the next queued text, rewritten to one
    // line of statements, into `target`.
    void addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                           std::string_view context);

    Function* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<Function> next) { next_ = std::move(next); }

    std::string name;
    std::string ret;
    std::string args;
    std::string desc;
    std::string typ = "PERM";
    std::string headerComment;
    // The error-handler context path where the function was made.
    std::string context;
    // The C name that generated calls use, and the marks that the resolution of the definitions'
    // methods gives: copied from a base definition, and overriding one of a base's.
    std::string cName;
    bool inherited = false;
    bool overriding = false;

private:
    int16_t indent_ = 0;
    int16_t kind_ = 0;
    std::string code_;
    std::deque<std::string> queued_;
    std::unique_ptr<Function> next_;
};

class FunctionList {
public:
    FunctionList() = default;
    // Frees its functions and the groups after it, one after another rather than nested.
    ~FunctionList();
    FunctionList(const FunctionList&) = delete;
    FunctionList& operator=(const FunctionList&) = delete;

    // At the end of the group's functions; answers it.
    Function* addFunction(std::unique_ptr<Function> function);
    Function* getFirstFunction() const { return functions_.get(); }

    // Hands the texts to the group's first function, which writes the next code text queued for an
    // inlined signal icon into `target`.
    void addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                           std::string_view context);

    // From this group on: the first whose LANG is "C"; a group without LANG (message 23) or with
    // another LANG (message 24) on the way is reported.
    FunctionList* findCGroup();

    FunctionList* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<FunctionList> next) { next_ = std::move(next); }

    std::string lang;
    // The error-handler context path of the group's model section.
    std::string context;

private:
    std::unique_ptr<Function> functions_;
    std::unique_ptr<FunctionList> next_;
};
