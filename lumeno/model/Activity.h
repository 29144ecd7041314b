#pragma once

// Activity diagrams: a function of a module definition given as a graph of a start node, actions,
// branches and end nodes, with code nodes inside them and guarded flows between them. Each activity
// becomes one method whose body is a chain of labelled blocks joined by gotos. Every node keeps the
// element it was read from (in the activity's own copy of its part of the model file), from which
// the diagram library draws it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class Activity;
struct ActivityDocOutput;
class ActivityList;
class DomElement;
class Modul;
class ModulDef;

// One node of an activity; it owns its children and the nodes behind it.
class ActvObj {
public:
    enum Kind : uint8_t {
        activityNode = 0,
        action = 1,
        branch = 2,
        codeNode = 3,
        flow = 4,
        start = 5,
        end = 6,
    };

    ActvObj() = default;
    // Every field but the links, and a copy of the child list whose nodes have the copy as parent.
    ActvObj(const ActvObj& other);
    ActvObj& operator=(const ActvObj&) = delete;
    // Frees the children and the nodes behind it without recursing.
    virtual ~ActvObj();

    // "BkCol", "Name", "Desc", "DID", "Info", "Cond", "NewState", "Event", "x", "xe", "y", "ye".
    virtual void setAttribute(std::string_view attribute, std::string_view value);
    // Checks this node, its children and the nodes behind it.
    virtual void check() const;

    // At the end of the child list; sets the child's parent and activity. Answers it.
    ActvObj* addChild(std::unique_ptr<ActvObj> child);
    ActvObj* getFirstChild() const { return firstChild_.get(); }
    ActvObj* getNext() const { return next_.get(); }
    // The definition the activity belongs to; null when the chain ends before one.
    ModulDef* getModulDef() const;
    // The first node of the child list of that Name; null for none.
    ActvObj* findChildByName(std::string_view wanted) const;
    // Whether this node, a node below it or a node behind it (and below those) is a flow to `target`.
    bool isFlowTarget(std::string_view target) const;
    // "@@@" + context + "@@@".
    std::string sourceMarker() const;
    // The documentation table of this node and of each node behind it: an action, branch or start
    // node lists its own code and flow children.
    void writeDocRows(ActivityDocOutput& out) const;

    int16_t did = 0;
    std::string name;
    std::string desc;
    std::string info;
    std::string code;
    int32_t backgroundColour = 0;
    uint8_t kind = 0;
    int32_t x = 0;
    int32_t xe = 0;
    int32_t y = 0;
    int32_t ye = 0;
    std::string newState;
    std::string event;
    std::string cond;
    uint8_t remanent = 0;
    // The element the node was read from, in its activity's copy of the model file.
    const DomElement* domNode = nullptr;
    ActvObj* parent = nullptr;
    Activity* activity = nullptr;
    std::string context;

protected:
    // The findings on this node alone.
    virtual void checkNode() const;

private:
    friend class Activity;
    std::unique_ptr<ActvObj> firstChild_;
    ActvObj* lastChild_ = nullptr;
    std::unique_ptr<ActvObj> next_;
};

class Activity : public ActvObj {
public:
    Activity() = default;
    // TYP, the texts, Remanent, the element and the link name, and a copy of every top-level node;
    // no section, no next activity.
    Activity(const Activity& other);
    ~Activity() override;

    // "TYP", "Name", "Desc", "DID", "Info", "Remanent".
    void setAttribute(std::string_view attribute, std::string_view value) override;
    // This activity with its nodes, then the activities behind it.
    void check() const override;

    // This activity at depth 0, then its nodes depth first, children before the nodes behind them.
    void walkNodes(const std::function<void(const ActvObj&, int depth)>& visit) const;

    // The function of this activity and of every one behind it, in the first C group of `def`.
    void createFunction(ModulDef& def);
    // The picture and icon surfaces of this activity and of the activities behind it in the debug
    // module `debug` of `real`, named by `counter`, which moves on by one per activity. Defined
    // with the debug view, which holds the surface objects.
    void createSurface(Modul& real, Modul& debug, std::string& counter);
    // The documentation of this activity and of the activities behind it: name, picture,
    // description and node tables. Nothing while the writer has no picture to draw into.
    void writeDoc(ActivityDocOutput& out) const;
    // The file name of the activity's documentation picture (see pictureFileName).
    std::string pictureName() const;

    Activity* getNextActivity() const { return nextActivity_.get(); }
    void setNextActivity(std::unique_ptr<Activity> next) { nextActivity_ = std::move(next); }

    std::string typ;
    ActivityList* section = nullptr;
    std::string linkName;
    bool inherited = false;
    int16_t derivationDepth = 0;
    // The activity's own copy of its part of the model file, shared with its copies.
    std::shared_ptr<const DomElement> document;

protected:
    void checkNode() const override;

private:
    // The function of this activity alone.
    void createOwnFunction(ModulDef& def);
    std::unique_ptr<Activity> nextActivity_;
};

// The body text of one activity: the code of its nodes, each block behind its label, joined by
// gotos. An action's, branch's or start node's "else" flow becomes its exit.
class ActivityCode {
public:
    // Appends the code of `node` and of what it leads to.
    void generateNodeCode(const ActvObj& node, std::string& out);

private:
    std::string prefix(const ActvObj& node) const;
    void appendExit(const ActvObj& node, std::string& out) const;
    void appendFlow(const ActvObj& flow, const std::string& prefix, std::string& out);

    std::unordered_map<const ActvObj*, std::string> exits_;
};

// Whether the guard makes a flow the "else" flow of its node: the word itself, in brackets too.
bool isElseGuard(std::string_view cond);

// A diagram's name as a file name: every character but letters, digits, "_" and "-" replaced by
// "_", so that a picture named after a model's diagram stays in the folder it is written to.
std::string pictureFileName(std::string_view name);

// The characters a node name may not hold, in the code page.
extern const std::string_view forbiddenNodeNameChars;
