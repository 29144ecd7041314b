#pragma once

// An energy profile: how much energy an element consumes, as a template of an equation in which
// "$act" stands for the element and "$arg[n]" for the n-th argument given where an element
// definition names the profile. Each profile belongs to an energy group, found by name once the
// whole model is read.

#include <string>
#include <string_view>

class ElementInfo;

class EProfile {
public:
    // `context` is where the profile stands in the model; reports about it point there.
    explicit EProfile(std::string context) : context_(std::move(context)) {}

    // "Desc", "Info", "Behavior" and "EGroup"; any other name is ignored.
    void setAttr(std::string_view name, std::u16string value);

    // Looks the group up among the run's energy groups; a group that is not there is reported
    // (message 229) and leaves the profile without one.
    void resolveEGroup();
    // Null until the group is resolved, and when it could not be.
    const ElementInfo* getEGroupRef() const { return group_; }
    std::string getEGroupName() const;

    const std::string& getContext() const { return context_; }
    const std::u16string& getDesc() const { return desc_; }
    const std::u16string& getInfo() const { return info_; }
    const std::u16string& getBehavior() const { return behavior_; }

private:
    std::string context_;
    std::u16string desc_;
    std::u16string info_;
    std::u16string behavior_;
    std::u16string egroup_;
    const ElementInfo* group_ = nullptr;
};

// The profile's template for one element: "$act" becomes `act`, "$arg[n]" the n-th of the
// arguments (separated by commas, blanks or "$"). A bad argument reference is reported
// (messages 226, 227 under `callContext`) and left out; any other "$" is an unknown variable
// (message 225), which makes the whole expansion empty.
std::string expandProfileText(const EProfile& profile, std::string_view act, std::string_view arguments,
                              std::string_view callContext);
