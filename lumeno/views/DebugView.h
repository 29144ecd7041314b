#pragma once

// Every module instance gets a second, hidden module: its debug view. Its surface "0" lists the
// module's communicated elements in columns by their role (globals, inputs and outputs, diagrams,
// parameters), each with its name and live value; further surfaces show the module's diagrams and
// its energy values. The debug module is not part of the tree; its module keeps it, and a module
// that the factory builds gets it only when it is first asked for (Modul::getDebugView).

#include "lumeno/model/ElementGroup.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Element;
class Modul;
class Surface;

// What the module's state machines and activities add to the debug module: their diagram
// picture and icon surfaces, named by a counter that starts at "1" and that each hook moves on
// past the surfaces it added. Unset, the debug module shows no diagrams.
struct DebugViewHooks {
    std::function<void(Modul& modul, Modul& debug, std::string& counter)> addStateMachineSurfaces;
    std::function<void(Modul& modul, Modul& debug, std::string& counter)> addActivitySurfaces;
};

// One column of surface "0": its labels in their order, each with the elements filed under it.
class DebugViewGroup {
public:
    DebugViewGroup(std::string name, std::vector<std::string> labelOrder);

    void add(const std::string& label, Element* element, int tag);
    int count() const { return count_; }
    const std::string& getName() const { return name_; }
    // The column at the running position: its frame, its name, the captions and the elements.
    void layout(Surface& surface, int16_t& x, int16_t& y, Modul& debug) const;

private:
    std::string name_;
    std::vector<std::string> labelOrder_;
    std::map<std::string, ElementGroup> labels_;
    int count_ = 0;
};

// The module's communicated elements sorted into the columns "Globals", "IO", "Charts", "Param".
class DebugViewTree {
public:
    explicit DebugViewTree(Modul& modul);

    // Files one element; the group's and the label's entries are made on first use (the label with
    // the tag of that first call).
    void add(const std::string& group, const std::string& label, Element* element, int tag);
    // The objects of surface "0": the columns with elements, 260 units apart.
    void layout(Surface& surface, Modul& debug) const;
    const DebugViewGroup* group(const std::string& name) const;

private:
    std::map<std::string, DebugViewGroup> groups_;
};

// Makes the module's debug view and links it to the module; nothing for a null module.
void buildDebugView(Modul* modul, const DebugViewHooks& hooks = {});

// The module's energy debug surface "Energy_Debug" + its instance name: per energy group a column
// of the module's overall and summed consumption, each sub-module's sum and each own energy
// element's consumption. Without objects for a virtual module definition.
std::unique_ptr<Surface> buildEnergyDebugSurface(Modul& modul);
