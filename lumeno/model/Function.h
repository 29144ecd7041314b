#pragma once

// The methods of a module definition and their groups: a Function is one named piece of C (or of
// the statement language) with its return type, argument list and processing type (TYP); a
// FunctionList is one function group of a definition, with its code language and the code that
// its methods share. The generators of the design compilation (the signal functions of the
// signal-flow surfaces among them) add functions of their own and write their code through the
// same operations.

#include "lumeno/codegen/UserCodeTranslator.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ErrHandler;
class Modul;
class ModulDef;
class TaskFunctionSet;

// A model error that ends the run, held back until every sequence-diagram body is built.
struct DeferredFatal {
    std::string text;
    std::string context;
};

// Splits a group's code into declarations (before it) and definitions (after it).
inline constexpr std::string_view endOfDefinitionMarker = "+E-N+D-O+F-D+E-F+I-N+E-";


// Messages 49 to 52 under `context` for braces or parentheses of the code, outside comments,
// that have no partner.
void reportCodeBalance(const std::string& code, std::string_view context);

// The TYP texts that name no task: "Local", "LOKAL", "public" and "SIGNAL" in any case.
bool isNonTaskTyp(std::string_view typ);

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
    virtual ~Function();
    Function& operator=(const Function&) = delete;

    // The copy that a derived definition takes over: texts, code, queue, kind and marks; no C
    // name, no next function, derivation depth 0.
    virtual std::unique_ptr<Function> copy() const;
    // A sequence diagram builds its body here; other functions have theirs already.
    virtual void generateIfSequenceDiagram(std::vector<DeferredFatal>&) {}
    // The lines of the task function being built that make the calls of a sequence diagram's
    // asynchronous messages, for the instances of `def`; other functions have none.
    virtual void writeDispatchLines(TaskFunctionSet&, ModulDef&) const {}

    // "TYP", "NAME", "DESC", "RET", "ARGS" (an empty pair of parentheses becomes "(void)"); other
    // names are ignored. Answers 0.
    int setAttribute(std::string_view attribute, std::string_view value);

    int16_t getKind() const { return kind_; }
    void setKind(int16_t kind) { kind_ = kind; }
    int16_t getIndent() const { return indent_; }
    void setIndent(int16_t depth) { indent_ = depth; }

    const std::string& getCode() const { return code_; }
    // Replaces the code, as a translation does.
    void setCode(std::string code) { code_ = std::move(code); }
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

    // The banner written in front of the definition: it names the module definition and shows its
    // Info text.
    void setHeaderComment(const ModulDef& def);
    // Puts the module parameter of the definition `defName` first into ARGS; nothing when ARGS has
    // it already or has no "(".
    void addModulParameter(std::string_view defName);
    // The C name under which the module tables write the function of the definition `defName`:
    // "CModul<def>_<NAME>", with "_<TYP>" when TYP names a task.
    std::string makeCName(std::string_view defName) const;

    // Along the chain from this function: the first of that NAME; the first whose TYP equals
    // `typ` (or, with `differing`, differs from it).
    Function* findByName(std::string_view functionName);
    Function* findByTyp(std::string_view wantedTyp, bool differing);

    // For this function and the following ones: a function of a definition whose single-instance
    // base has no instance of its own loses its inheritance marks (and the definition its
    // derivation mark); an inherited function that is not overridden has the bases write their
    // function pointers.
    void markOverrides(Modul& module);

    // The findings on this function alone: names, return type, arguments, braces and parentheses
    // outside comments (the balance not for state machines and activities).
    void check() const;

    Function* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<Function> next) { next_ = std::move(next); }
    std::unique_ptr<Function> takeNext() { return std::move(next_); }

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
    // The module's C descriptor carries a pointer to the function: an overridden or overriding
    // LOCAL, PUBLIC or SIGNAL function.
    bool needsFunctionPointer = false;
    // 0 for a definition's own function, one more than its source for one taken from a base.
    int16_t derivationDepth = 0;
    // Set once the function's definition was written for an instance.
    bool emitted = false;
    // Set once statement-language code was translated to C.
    bool translated = false;

protected:
    // Copies what copy() promises; for the classes derived from it.
    Function(const Function& other);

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
    // The group that a derived definition makes for a language it lacks: LANG, context and the
    // code-taken mark of `source`, a code of one blank, no functions, no owner.
    explicit FunctionList(const FunctionList& source);
    // Frees its functions and the groups after it, one after another rather than nested.
    ~FunctionList();
    FunctionList& operator=(const FunctionList&) = delete;

    // Only "LANG" is kept. Answers 0.
    int setAttribute(std::string_view attribute, std::string_view value);

    // Splits off, at the first end-of-definition marker, the declarations (the text before the
    // marker) and appends the rest, with CR LF line ends, to the group's code. The comment mark
    // that the marker stands behind ("//", or "/*" closed by "*/" behind it) goes with the marker;
    // a marker behind anything else takes nothing of its line with it, and is reported as a
    // warning at `place` (none: the current context path) with its line in the text.
    void addCode(std::string_view text, std::optional<std::string_view> place = std::nullopt);
    const std::string& getCode() const { return code_; }
    void setCode(std::string code) { code_ = std::move(code); }
    const std::string& getDeclarations() const { return declarations_; }

    // At the end of the group's functions; answers it.
    Function* addFunction(std::unique_ptr<Function> function);
    Function* getFirstFunction() const { return functions_.get(); }
    // Takes the function out of the group's chain and hands it over; null when it is not there.
    std::unique_ptr<Function> unlink(const Function* function);

    // The first function of that NAME in this group, then in the following ones; null for none.
    Function* findFunction(std::string_view name) const;
    // The same walk with Function::findByTyp.
    Function* findFunctionByTyp(std::string_view typ, bool differing) const;
    // The function just before the one of that NAME in this group; null when that one is first or
    // absent.
    Function* findByName(std::string_view name) const;
    // From this group on: the first of that LANG; null for none.
    FunctionList* findByLang(std::string_view language);
    // The functions of that kind in this group and the following ones.
    int32_t countFunctions(int16_t kind) const;

    // From this group on: the first whose LANG is "C"; a group without LANG (message 23) or with
    // another LANG (message 24) on the way is reported.
    FunctionList* findCGroup();

    // The declarations of this group and the following ones, in order, appended to `file`.
    void writeDeclarations(std::string& file) const;

    // --- Inheritance -------------------------------------------------------------------------

    // Merges the functions of the base group into this group: an own function of the same NAME
    // overrides (and moves to the end), the others are copied to the end.
    void resolveFunctions(const FunctionList& base, ModulDef& baseDef);
    // For this group and the following ones: takes over the code of the groups of the module's
    // single-instance base definitions not yet taken, then marks the overrides.
    void addBaseDefinitionCode(Modul& module);

    // --- Checks ------------------------------------------------------------------------------

    // The checks that end the model import, for this group and the following ones: LANG, code,
    // the statement language translated to C, names used twice, each function's own check.
    void translateST();
    // For this group and the following ones: a function named like an element of the module
    // (152), or taking the definition's name as an argument (153).
    void checkNameConflicts(Modul& module) const;

    // --- Calls, task names, documentation ----------------------------------------------------

    // The call lines of the functions of the task being built, for every instance of `def`.
    void writeCallCode(TaskFunctionSet& tasks, ModulDef& def) const;
    // Every TYP of every function of this group and the following ones.
    void collectTyps(TaskFunctionSet& tasks) const;
    // Hands the texts to the group's first function, which writes the next code text queued for an
    // inlined signal icon into `target`.
    void addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                           std::string_view context);
    // The rows of the public-function table for the functions whose TYP is `typ`, `label` naming
    // the module, into the documentation's element table.
    void writeHtmlTable(std::string_view typ, std::string_view label) const;
    // The code blocks of the model's methods (kind 3) into the documentation's element table.
    void writeHtmlCode() const;

    // --- Walks -------------------------------------------------------------------------------

    // The elements that the functions' code names with "$" get their use flags in `module`.
    void registerCodeUses(Modul& module) const;
    void generateSequenceDiagrams(std::vector<DeferredFatal>& fatal);
    void clearMarks();
    // Whether every function of this group and the following ones was written.
    bool allMarked() const;

    FunctionList* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<FunctionList> next) { next_ = std::move(next); }

    std::string lang;
    // The error-handler context path of the group's model section.
    std::string context;
    // The definition the group belongs to; null for a group made on its own.
    ModulDef* owner = nullptr;
    // The derivation depth of the owning definition, set when base methods are merged in.
    int16_t derivationLevel = 0;
    // A derived definition's group took the group's code over; it goes out with that group.
    bool codeTaken = false;
    // The group's code went into the current export's module.c; every export writes it once.
    bool codeWritten = false;

private:
    std::string code_;
    std::string declarations_;
    std::unique_ptr<Function> functions_;
    std::unique_ptr<FunctionList> next_;
};

// Every LF of the text followed by a tab: a code text indented into a generated body.
std::string tabAfterLineFeeds(std::string_view text);

// The origin marker of the handler's current context path ("@@@" + path + "@@@"), at the end of
// the function's code, or of the group's code through FunctionList::addCode.
void markFunctionCode(const ErrHandler& handler, Function& function);
void markCodeBlock(const ErrHandler& handler, FunctionList& group);
