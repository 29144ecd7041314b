#pragma once

// Sequence diagrams: a method whose body the model gives as an ordered list of steps (conditions,
// loops, code, messages to other functions, references to other diagrams, returns). The import
// fills the diagram and its steps; at the end of the import every diagram builds its C body once,
// still in the user-code notation that the module source writer translates. An asynchronous
// message sets an event element instead of calling; the task function of the diagram's TYP
// tests that event for every instance and makes the call.

#include "lumeno/model/Function.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FunctionList;
class SeqDiagram;

// One step of a diagram; each owns the steps behind it.
class SeqdiagrObj {
public:
    enum Kind : int16_t {
        ifStep = 1,
        elseStep = 2,
        endifStep = 3,
        codeStep = 4,
        messageStep = 5,
        referenceStep = 6,
        loopStep = 7,
        endloopStep = 8,
        returnStep = 9,
    };

    explicit SeqdiagrObj(int16_t kind) : kind_(kind) {}
    // Frees the steps behind it, one after another rather than nested.
    virtual ~SeqdiagrObj();
    SeqdiagrObj& operator=(const SeqdiagrObj&) = delete;

    // A copy of the step of its own class, without the steps behind it.
    virtual std::unique_ptr<SeqdiagrObj> copy() const = 0;
    // The base takes "dt" and "DID"; unknown names are ignored.
    virtual void setAttribute(std::string_view attribute, std::string_view value);
    // The findings on this step alone; fatal ones go to `fatal`.
    virtual void check(std::vector<DeferredFatal>& fatal) const;
    // Builds the step's C text into its code.
    virtual void generateCode(std::vector<DeferredFatal>&) {}
    // Only a code step takes code text.
    virtual void addCode(std::string_view, int) {}

    int16_t getKind() const { return kind_; }
    int16_t getDid() const { return did_; }
    int16_t getDt() const { return dt_; }
    // "@@@" + context + "@@@".
    std::string sourceMarker() const;

    SeqdiagrObj* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<SeqdiagrObj> next) { next_ = std::move(next); }

    SeqDiagram* diagram = nullptr;
    std::string code;
    std::string context;

protected:
    SeqdiagrObj(const SeqdiagrObj& other);

private:
    int16_t did_ = 0;
    int16_t kind_ = 0;
    int16_t dt_ = 0;
    std::unique_ptr<SeqdiagrObj> next_;
};

class SeqIF : public SeqdiagrObj {
public:
    SeqIF() : SeqdiagrObj(ifStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqIF>(*this); }
    void setAttribute(std::string_view attribute, std::string_view value) override;
    void check(std::vector<DeferredFatal>& fatal) const override;
    void generateCode(std::vector<DeferredFatal>& fatal) override;

    std::string expr;
    int16_t dx = 0;
    int16_t dy = 0;
};

class SeqELSE : public SeqdiagrObj {
public:
    SeqELSE() : SeqdiagrObj(elseStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqELSE>(*this); }
    void generateCode(std::vector<DeferredFatal>& fatal) override;
};

class SeqENDIF : public SeqdiagrObj {
public:
    SeqENDIF() : SeqdiagrObj(endifStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqENDIF>(*this); }
    void generateCode(std::vector<DeferredFatal>& fatal) override;
};

class SeqCODE : public SeqdiagrObj {
public:
    SeqCODE() : SeqdiagrObj(codeStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqCODE>(*this); }
    void generateCode(std::vector<DeferredFatal>& fatal) override;
    // Appends the text with `indent` tabs at its start and behind every CR LF but a final one; the
    // line behind an empty line stays as it is.
    void addCode(std::string_view text, int indent) override;

    std::string codeText;
};

class SeqMESSAGE : public SeqdiagrObj {
public:
    SeqMESSAGE() : SeqdiagrObj(messageStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqMESSAGE>(*this); }
    void setAttribute(std::string_view attribute, std::string_view value) override;
    void check(std::vector<DeferredFatal>& fatal) const override;
    void generateCode(std::vector<DeferredFatal>& fatal) override;

    // 1: asynchronous.
    int16_t getMessageType() const { return type; }
    const std::string& getName() const { return name; }
    const std::string& getArgs() const { return args; }

    std::string name;
    int16_t type = 0;
    std::string args;
    // The event element that an asynchronous message sets; empty for others.
    std::string eventName;
};

class SeqREFERENCE : public SeqdiagrObj {
public:
    SeqREFERENCE() : SeqdiagrObj(referenceStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqREFERENCE>(*this); }
    void setAttribute(std::string_view attribute, std::string_view value) override;
    void check(std::vector<DeferredFatal>& fatal) const override;
    void generateCode(std::vector<DeferredFatal>& fatal) override;

    // The function named: from the diagram's group, or for "entry.name" among the functions of
    // that sub-module entry's definition; null without a diagram or when nothing is found.
    Function* findReferenced() const;

    std::string name;
    int16_t dx = 0;
    int16_t dy = 0;
};

class SeqLOOP : public SeqdiagrObj {
public:
    SeqLOOP() : SeqdiagrObj(loopStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqLOOP>(*this); }
    void setAttribute(std::string_view attribute, std::string_view value) override;
    void generateCode(std::vector<DeferredFatal>& fatal) override;

    std::string expr;
};

class SeqENDLOOP : public SeqdiagrObj {
public:
    SeqENDLOOP() : SeqdiagrObj(endloopStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqENDLOOP>(*this); }
    void generateCode(std::vector<DeferredFatal>& fatal) override;
};

class SeqRETURN : public SeqdiagrObj {
public:
    SeqRETURN() : SeqdiagrObj(returnStep) {}
    std::unique_ptr<SeqdiagrObj> copy() const override { return std::make_unique<SeqRETURN>(*this); }
    void setAttribute(std::string_view attribute, std::string_view value) override;
    void generateCode(std::vector<DeferredFatal>& fatal) override;

    std::string ret;
};

// The step of the class that the tag names ("SEQ_IF" … "SEQ_RETURN"); null for another tag.
std::unique_ptr<SeqdiagrObj> makeSequenceStep(std::string_view tag);
// The tag of a step kind; "" for none.
std::string_view sequenceStepTag(int16_t kind);

class SeqDiagram : public Function {
public:
    SeqDiagram();
    ~SeqDiagram() override = default;

    // The diagram a derived definition takes over: the steps copied, its owning group kept (its
    // references resolve among the base's functions), the message count 0 and the body unbuilt.
    std::unique_ptr<Function> copy() const override;
    void generateIfSequenceDiagram(std::vector<DeferredFatal>& fatal) override { generateCode(fatal); }
    void writeDispatchLines(TaskFunctionSet& tasks, ModulDef& def) const override;

    // "Type" (the TYP), "Args", "Ret", "Name", "Desc", "DID", "X1", "X2", "Y1", "Y2". Answers 0.
    int setAttribute(std::string_view attribute, std::string_view value);

    // Sets the step's diagram, counts a message and puts the step at the end of the chain.
    SeqdiagrObj* addStep(std::unique_ptr<SeqdiagrObj> step);
    SeqdiagrObj* getFirstStep() const { return steps_.get(); }

    // Builds the body once. A reference to a diagram whose body is being built is reported, not
    // expanded.
    void generateCode(std::vector<DeferredFatal>& fatal);
    bool isBuilt() const { return state_ == BuildState::built; }
    bool isBeingBuilt() const { return state_ == BuildState::building; }
    // Whether a reference step of this diagram names `name`.
    bool refersTo(std::string_view name) const;

    // The number of message steps added so far.
    int16_t getNumber() const { return messageCount_; }

    int16_t x1 = 0;
    int16_t x2 = 0;
    int16_t y1 = 0;
    int16_t y2 = 0;
    int16_t did = 0;
    FunctionList* owningGroup = nullptr;
    std::string ownCode;

private:
    enum class BuildState { unbuilt, building, built };

    SeqDiagram(const SeqDiagram& other);

    int16_t messageCount_ = 0;
    BuildState state_ = BuildState::unbuilt;
    std::unique_ptr<SeqdiagrObj> steps_;
    SeqdiagrObj* lastStep_ = nullptr;
};

// The placeholder body that a diagram has until its body is built.
inline constexpr std::string_view sequencePlaceholder = "{/*PLATZHALTER*/;}";
