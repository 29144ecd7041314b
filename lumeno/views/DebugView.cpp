/*
 * Builds a debug module for a module: a first surface listing its communicated elements in
 * columns, whatever surfaces the caller's hooks add, and a last one with its energy values.
 * DebugViewTree first sorts the elements into groups and labels, then its layout places each group
 * as a framed column of names and bound fields. The energy surface is built separately but shares
 * the same field, text and frame helpers. Positions start at a negative y and each row lowers it
 * further, so frame heights and positions follow from row counts.
 */
#include "lumeno/views/DebugView.h"

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The columns from left to right. A group filed under a name that is not in this list would be
// gathered but not drawn.
constexpr std::array<std::string_view, 4> groupOrder{"Globals", "IO", "Charts", "Param"};
// A frame is 250 wide and starts 10 left of x, so this spacing leaves a gap of 10: with x at 20
// the first frame covers 10 to 260 and the next begins at 270.
constexpr int16_t columnSpacing = 260;
constexpr int16_t rowHeight = 20;
constexpr int16_t startX = 20;
constexpr int16_t startY = -20;
constexpr int32_t fontSize8 = 8;
const std::string black = "BLACK";
// The value column stands this far right of the names.
constexpr int16_t valueColumn = 130;
// The cut mark counts towards this length: a name of 20 characters shows its first 15 and the
// mark.
constexpr std::size_t longestShownName = 16;
// The character that marks a cut or a repeated diagram name.
constexpr char cutMark = '\xBB';

const std::string valueFont = "VNText1";
const std::string lampDefinition = "VLampSYe";

// The order in which a group's labels are stacked. The layout walks this list, not the labels that
// were filed, so a label added to filingOf must be added here too; otherwise its elements enlarge
// the frame but get no rows. A group name not tested for here gets the IO labels.
std::vector<std::string> labelOrderOf(std::string_view group) {
    if (group == "Charts") {
        return {"SM", "Activity"};
    }
    if (group == "Globals") {
        return {"Stat:", "In:", "Out:", "IO:", "Flag:", "Rtc:", "Sema:", "Event:", "Mail:", "IEvt:", "OEvt:", "Timer:",
                "Proc:"};
    }
    if (group == "Param") {
        return {"Sys:", "Par:"};
    }
    return {"DI:", "DO:", "AI:", "AO:", "CNT:"};
}

// With tag 1 the layout writes the label beside its first row; with 0 the rows stand without it,
// as for "Stat:".
struct Filing {
    const char* group;
    const char* label;
    int tag;
};

// Where an element of the assign type goes; none for the types the debug view leaves out.
const Filing* filingOf(int16_t assignType) {
    // Static, because the caller goes on using a pointer into the table after the call has
    // returned.
    static constexpr std::array<std::pair<int16_t, Filing>, 20> table{{
        {1, {"Param", "Par:", 1}},    {6, {"IO", "DI:", 1}},         {7, {"IO", "DO:", 1}},
        {8, {"IO", "AI:", 1}},        {9, {"IO", "AO:", 1}},         {10, {"IO", "CNT:", 1}},
        {16, {"Globals", "Flag:", 1}}, {17, {"Param", "Sys:", 1}},    {18, {"Globals", "In:", 1}},
        {19, {"Globals", "Out:", 1}}, {20, {"Globals", "IO:", 1}},   {21, {"Globals", "Timer:", 1}},
        {22, {"Globals", "Stat:", 0}}, {24, {"Globals", "Proc:", 1}}, {26, {"Globals", "Sema:", 1}},
        {27, {"Globals", "Mail:", 1}}, {28, {"Globals", "Event:", 1}}, {29, {"Globals", "IEvt:", 1}},
        {30, {"Globals", "OEvt:", 1}}, {31, {"Globals", "Rtc:", 1}},
    }};
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.first == assignType; });
    return found != table.end() ? &found->second : nullptr;
}

void addText(Surface& surface, int32_t x, int32_t y, std::string_view text) {
    surface.appendVisObj(std::make_unique<VisText>(x, y, text, fontSize8, black));
}

void addFrame(Surface& surface, int32_t x, int32_t y, int32_t rows) {
    surface.appendVisObj(std::make_unique<VisRect>(x - 10, y, 250, rowHeight * rows + 20, 1, 6, black));
}

// The full path of an element of `owner`: the name it was made under, else its place in the tree
// ("Root.Station.Alarm").
std::string referenceOf(const Element& element, Modul& owner) {
    if (!element.getFullName().empty()) {
        return element.getFullName();
    }
    return owner.getFullNameNarrow(5) + "." + element.getName();
}

// A field of the display definition, bound to the element itself (of `owner`), which it names by its
// full path. A missing element leaves the field unbound, drawing nothing.
void addField(Surface& surface, Element* element, Modul& owner, std::string_view name, const std::string& definition,
              int32_t x, int32_t y, std::string_view options) {
    auto field = std::make_unique<VisElem>(name, findVisDef(definition), x, y, options);
    field->setDefinitionName(definition);
    field->setElement(element);
    if (element) {
        field->setNameText(referenceOf(*element, owner));
    }
    field->setSurface(&surface);
    surface.appendVisObj(std::move(field));
}

// The rows of one label's elements below the running position.
void layoutElements(const ElementGroup& group, Surface& surface, int16_t x, int16_t& y, Modul& debug) {
    // The elements belong to the module being debugged, so their paths are built from the outer
    // module. The debug module must therefore have one.
    Modul& owner = *debug.getOuter();
    std::string lastLink;
    std::size_t firstShownLength = 0;
    for (int n = 0; n < group.size(); ++n) {
        Element* element = group.at(n);
        y = static_cast<int16_t>(y - rowHeight);
        const std::string link = element->getAuxName();
        const std::string& name = element->getName();
        if (!link.empty()) {
            const std::size_t underscore = name.find('_');
            std::string shown = underscore == std::string::npos ? name : name.substr(underscore + 1);
            // For example, "SM_Pump" shows "Pump" and keeps the length 4; "SM_Pump_Step" with the
            // same link becomes "Pump_Step" and loses its first 5 characters, leaving the mark and
            // "Step". This needs the elements of one diagram to follow each other: another link in
            // between starts a new heading with its own icon.
            if (!lastLink.empty() && link == lastLink) {
                // The diagram's name is shown once; its further elements show what follows it.
                shown = cutMark + shown.substr(std::min(shown.size(), firstShownLength + 1));
            } else {
                lastLink = link;
                firstShownLength = shown.size();
                auto icon = std::make_unique<VisIcon>(debug.getName(), platform::Point{x + 218, y + 15}, 100, 0,
                                                      platform::Point{0, 0}, Surface::SURFACE_ICON, link);
                // A plain pointer back to the module that holds this surface. It stays valid when
                // buildDebugView hands the module over, since moving the unique_ptr does not move
                // the object.
                icon->modul = &debug;
                surface.appendVisObj(std::move(icon));
            }
            if (shown.size() > longestShownName) {
                shown = shown.substr(0, longestShownName - 1) + cutMark;
            }
            addText(surface, x, y + 14, shown);
            addField(surface, element, owner, name, valueFont, x + valueColumn, y, "MD=1 NC=10");
            continue;
        }
        const int16_t assignType = element->getAssignType();
        // Elements with two selections get a lamp with the value 20 to its right, provided the
        // lamp's definition exists. The types filed as "IEvt:" and "OEvt:" show the value alone.
        // PD changes from -100 to -120 to balance the shift: 130 - 100 and 150 - 120 both give 30.
        if (element->getNumSel() == 2 && findVisDef(lampDefinition) && assignType != 29 && assignType != 30) {
            addField(surface, element, owner, name, lampDefinition, x + valueColumn, y + 7, "MD=4");
            addField(surface, element, owner, name, valueFont, x + valueColumn + 20, y, "MD=7 PD=-120,0 NC=10 DL=15 SN=1");
        } else {
            addField(surface, element, owner, name, valueFont, x + valueColumn, y, "MD=7 PD=-100,0 NC=13 DL=15 SN=1");
        }
    }
}

} // namespace

// --- The columns -----------------------------------------------------------------------------------

DebugViewGroup::DebugViewGroup(std::string name, std::vector<std::string> labelOrder)
    : name_(std::move(name)), labelOrder_(std::move(labelOrder)) {}

void DebugViewGroup::add(const std::string& label, Element* element, int tag) {
    // The first element of a label creates its entry and settles the tag; a tag passed with later
    // elements has no effect.
    labels_.try_emplace(label, platform::windows1252ToUtf16(label), tag).first->second.add(element);
    ++count_;
}

void DebugViewGroup::layout(Surface& surface, int16_t& x, int16_t& y, Modul& debug) const {
    // Must come before the rows, which lower y. With y at -20 and three elements the frame starts
    // at -90 and is 80 high, so it reaches up to -10 around rows at -40, -60 and -80.
    addFrame(surface, x, y - rowHeight * count_ - 10, count_);
    addText(surface, x, y + 17, name_);
    for (const std::string& label : labelOrder_) {
        const auto found = labels_.find(label);
        if (found == labels_.end()) {
            continue;
        }
        if (found->second.getTag() == 1) {
            // Each row lowers y before it draws, so this is the text line of the label's first
            // row: from y = -20, both -20 - 6 and -40 + 14 give -26.
            addText(surface, x, y - 6, label);
        }
        layoutElements(found->second, surface, x, y, debug);
    }
}

DebugViewTree::DebugViewTree(Modul& modul) {
    for (Element* element = modul.getFirstElement(); element; element = element->getNext()) {
        const Assign* assign = element->getAssign();
        if (!assign || !assign->isCommunicated()) {
            continue;
        }
        // The order of the tests decides the place, and an element is filed once at most: one with
        // a state text goes to the charts or is dropped, whatever its assign type says.
        if (!element->getIsText().empty()) {
            // The previous state of a state machine is no state of its own.
            if (element->getName().find("OldStat") == std::string::npos) {
                add("Charts", "SM", element, 0);
            }
            continue;
        }
        const ElementDef* definition = element->getDefinition();
        if (definition && definition->energyGenerated == 2) {
            add("Charts", "Activity", element, 0);
            continue;
        }
        if (const Filing* filing = filingOf(assign->getType())) {
            add(filing->group, filing->label, element, filing->tag);
        }
    }
}

void DebugViewTree::add(const std::string& group, const std::string& label, Element* element, int tag) {
    // A group comes into being with its first element, so group() returns null for one that
    // received none.
    groups_.try_emplace(group, group, labelOrderOf(group)).first->second.add(label, element, tag);
}

const DebugViewGroup* DebugViewTree::group(const std::string& name) const {
    const auto found = groups_.find(name);
    return found != groups_.end() ? &found->second : nullptr;
}

void DebugViewTree::layout(Surface& surface, Modul& debug) const {
    int16_t x = startX;
    for (const std::string_view name : groupOrder) {
        // x moves on only after a drawn column, so an empty group leaves no gap: with just IO and
        // Param filled, they stand at 20 and 280.
        const DebugViewGroup* column = group(std::string(name));
        if (!column || column->count() == 0) {
            continue;
        }
        int16_t y = startY;
        column->layout(surface, x, y, debug);
        x = static_cast<int16_t>(x + columnSpacing);
    }
}

// --- The debug module ----------------------------------------------------------------------------

void buildDebugView(Modul* modul, const DebugViewHooks& hooks) {
    if (!modul) {
        return;
    }
    // Gathered before the hooks run, so elements they might add to the module do not appear in the
    // columns.
    const DebugViewTree tree(*modul);
    auto debug = std::make_unique<Modul>("Debug" + modul->getName(), modul);
    debug->setDesc(platform::windows1252ToUtf16(modul->getName()));
    debug->setInfo(u"Module View");
    debug->isDebugView = 1;
    // Appended ahead of the hooks' surfaces so that it comes first, though its columns are filled
    // in only after they have run.
    auto main = std::make_unique<Surface>(Surface::SURFACE_VIS);
    main->setAttr("Nr", u"0");
    Surface& first = *debug->appendSurface(std::move(main));
    // The activities' surfaces go on numbering where the state machines' stopped.
    std::string counter = "1";
    if (hooks.addStateMachineSurfaces) {
        hooks.addStateMachineSurfaces(*modul, *debug, counter);
    }
    if (hooks.addActivitySurfaces) {
        hooks.addActivitySurfaces(*modul, *debug, counter);
    }
    tree.layout(first, *debug);
    debug->appendSurface(buildEnergyDebugSurface(*modul));
    // Handed over last, so the module does not refer to a half-built view. It takes the place of
    // the debug view set before.
    modul->debugView = std::move(debug);
}

std::unique_ptr<Surface> buildEnergyDebugSurface(Modul& modul) {
    auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
    surface->setAttr("Nr", platform::windows1252ToUtf16("Energy_Debug" + modul.getName()));
    // A module without a definition counts as not virtual.
    const auto isVirtual = [](const Modul& m) { return m.getDefinition() && m.getDefinition()->getVirtualFlag() != 0; };
    if (isVirtual(modul)) {
        // A virtual module still gets its numbered surface, but with nothing on it.
        return surface;
    }
    constexpr std::string_view options = "MD=7 PD=-100,0 NC=13 DL=15";
    const auto addValue = [&](Element* element, Modul& owner, std::string_view name, int32_t x, int32_t y) {
        addField(*surface, element, owner, name, valueFont, x + valueColumn, y, options);
    };
    int16_t x = startX;
    for (const auto& [group, info] : modelRoots().energyGroups) {
        // Starts at 2 for the module's own overall and sum rows, which are placed even when their
        // elements are missing.
        int32_t rows = 2;
        int32_t y = startY;
        addText(*surface, x, y - 6, "CO:");
        y -= rowHeight;
        for (const std::string& own : {"Energy_Overall_" + group, "Energy_Sum_" + group}) {
            addValue(modul.findOwnElement(own), modul, own, x, y);
            y -= rowHeight;
        }
        const std::string sum = "Energy_Sum_" + group;
        bool first = true;
        for (Modul* sub = modul.getFirstChild(); sub; sub = sub->getNext()) {
            if (isVirtual(*sub)) {
                continue;
            }
            // The heading goes beside the first row only, and is left out when no submodule
            // qualifies. The flag is set again below for the "Elem:" rows.
            if (std::exchange(first, false)) {
                addText(*surface, x, y + 14, "Mod:");
            }
            addValue(sub->findOwnElement(sum), *sub, sub->getName() + "." + sum, x, y);
            ++rows;
            y -= rowHeight;
        }
        first = true;
        for (Element* element = modul.getFirstElement(); element; element = element->getNext()) {
            const ElementDef* definition = element->getDefinition();
            if (!definition || definition->getEnergyKind() != 1 || definition->getEnergyGroup() != group) {
                continue;
            }
            if (std::exchange(first, false)) {
                addText(*surface, x, y + 14, "Elem:");
            }
            addValue(element, modul, element->getName(), x, y);
            ++rows;
            y -= rowHeight;
        }
        // Drawn last because the row count is known only now. This is the same placing as in the
        // columns of the first surface: two rows give a start of -70 and a height of 60, so the
        // top is again at -10.
        addFrame(*surface, x, -rowHeight * rows - 30, rows);
        addText(*surface, x, -3, group);
        x = static_cast<int16_t>(x + columnSpacing);
    }
    return surface;
}
