// The computed elements that add up the energy a module consumes, per energy group: each
// definition sums its own consumption elements and the sums of its sub-modules, and keeps a
// running total converted into the group's unit.

#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Formula.h"
#include "lumeno/model/AssignKeywords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int16_t assignEva = 3;
constexpr uint8_t consumptionKind = 1;
constexpr uint8_t sumKind = 2;
constexpr uint8_t totalKind = 3;

// What the generated elements have in common: where they are reported, their C type and the
// attributes that end their list.
ElementDef& newEnergyElement(ModulDef& definition, const ElementInfo& group, std::u16string_view typeId) {
    ElementDef& element = *definition.newElementDef();
    element.contextPath = group.getName();
    element.isSignedValue = 0;
    element.byteSize = 4;
    element.setAttr("ID", typeId);
    return element;
}

void finishEnergyElement(ElementDef& element, std::string_view assignString, uint8_t kind, const std::string& group) {
    element.setAttrText("AssignType", getAssignTypeName(assignEva));
    element.setAttrText("AssignString", assignString);
    element.setAttrText("FormatString", "SV=0");
    element.setAttrText("CF", "1");
    element.setEnergyKind(kind, group);
}

// A copy of an element definition, as a derived definition inherits it, keeps the energy kind but
// not the group: the group is the one of the definition it was copied from.
const std::string& energyGroupOf(const ElementDef& def) {
    const ElementDef* from = &def;
    while (from->getEnergyGroup().empty() && from->base && from->base != from) {
        from = from->base;
    }
    return from->getEnergyGroup();
}

// The own consumption elements of the group, then the group sum of every sub-module whose
// definition is not virtual. The entries are not bound to their definitions yet at this point of
// the import: they are found by the name they give.
std::vector<std::string> sumParts(const ModulDef& definition, const std::string& group) {
    std::vector<std::string> parts;
    for (const ElementDef* def = definition.getFirstElementDef(); def; def = def->next.get()) {
        if (def->getEnergyKind() == consumptionKind && energyGroupOf(*def) == group) {
            parts.push_back(def->name);
        }
    }
    for (const SubModulDef* entry = definition.getFirstSubModul(); entry; entry = entry->getNext()) {
        const ModulDef* contained = findModulDef(entry->getId());
        if (contained && contained->getVirtualFlag() == 0) {
            parts.push_back(entry->getName() + ".Energy_Sum_" + group);
        }
    }
    return parts;
}

constexpr std::string_view partSeparator = " + ";

// The parts that one equation takes from `from` on: as many as keep it within what an equation may
// hold (its length with the brackets the compiler adds, its count of references), at least one.
std::size_t partsThatFit(const std::vector<std::string>& parts, std::size_t from) {
    std::size_t length = 2;
    std::size_t end = from;
    while (end < parts.size() && end - from < static_cast<std::size_t>(Formula::maxRefs)) {
        length += parts[end].size() + (end == from ? 0 : partSeparator.size());
        if (length >= Formula::codeLimit && end > from) {
            break;
        }
        ++end;
    }
    return end - from;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
        text += (i == from ? "" : std::string(partSeparator)) + parts[i];
    }
    return text;
}

std::string partialSumName(const std::string& group, int number) {
    return "Energy_Sum_" + group + "_" + std::to_string(number);
}

// The text of the group's sum. The sum is an equation like those a person writes, held to their
// limits, but it names every sub-module: where that is more than one equation holds, the parts go
// into partial sums, elements of their own ("Energy_Sum_<group>_1", ...), whose names the sum then
// adds up, in as many rounds as it takes. A model of few sub-modules keeps the one sum it had. The
// partial sums are made when missing and given their text again when the parts change; one that
// is no longer needed sums nothing.
std::string layOutSum(ModulDef& definition, const std::string& group) {
    std::vector<std::string> parts = sumParts(definition, group);
    int partials = 0;
    while (partsThatFit(parts, 0) < parts.size()) {
        std::vector<std::string> sums;
        for (std::size_t from = 0; from < parts.size();) {
            const std::size_t count = partsThatFit(parts, from);
            const std::string name = partialSumName(group, ++partials);
            ElementDef* partial = definition.findElementDef(name);
            if (!partial) {
                const ElementInfo& info = modelRoots().energyGroups.at(group);
                partial = &newEnergyElement(definition, info, info.getId());
                partial->setAttrText("Name", name);
                partial->setAttrText("Desc", "$DM");
                partial->setAttrText("Info", "Partial energy consumption of module " + definition.getName() +
                                                 " for energy group " + group);
                finishEnergyElement(*partial, "", sumKind, group);
            }
            partial->setAttrText("AssignString", joined(parts, from, count));
            sums.push_back(name);
            from += count;
        }
        parts = std::move(sums);
    }
    for (int unused = partials + 1;; ++unused) {
        ElementDef* partial = definition.findElementDef(partialSumName(group, unused));
        if (!partial) {
            break;
        }
        partial->setAttrText("AssignString", "");
    }
    return joined(parts, 0, parts.size());
}

// A copy of the sum's type for the total, carrying the group's unit; none when the group's ID
// names no type (the total's element check reports that at the group's place).
std::u16string cloneTotalType(const ElementDef& sum, const ElementInfo& group) {
    const std::u16string id = u"Energy_Overall_" + group.getId();
    const Device* type = sum.getDevice();
    if (!type) {
        return id;
    }
    if (Device* copy = type->clone()) {
        copy->renameCopy(std::string(id.begin(), id.end()));
        copy->setContext(group.getName());
        if (auto* numeric = dynamic_cast<DNum*>(copy)) {
            numeric->unit = group.getUnit();
        }
    }
    return id;
}

} // namespace

void ModulDef::createEnergyElements() {
    for (ModulDef* definition = this; definition; definition = definition->getNext()) {
        if (definition->getVirtualFlag() != 0) {
            continue;
        }
        definition->addEnergyElements();
        for (const auto& [group, info] : modelRoots().energyGroups) {
            // Partial sums, when it takes them, stand before the sum that reads them.
            const std::string sumText = layOutSum(*definition, group);
            ElementDef& sum = newEnergyElement(*definition, info, info.getId());
            const std::string sumName = "Energy_Sum_" + group;
            sum.setAttrText("Name", sumName);
            sum.setAttrText("Desc", "$DM");
            sum.setAttrText("Info", "Energy consumption of module " + definition->getName() + " for energy group " + group);
            finishEnergyElement(sum, sumText, sumKind, group);

            const std::u16string totalType = cloneTotalType(sum, info);
            ElementDef& total = newEnergyElement(*definition, info, totalType);
            const std::string totalName = "Energy_Overall_" + group;
            total.setAttrText("Name", totalName);
            total.setAttr("Desc", info.getDescription());
            total.setAttrText("Info",
                              "Overall Energy consumption of module " + definition->getName() + " for energy group " + group);
            finishEnergyElement(total, info.buildConversion(totalName, sumName), totalKind, group);
        }
    }
}

void ModulDef::refreshEnergySums() {
    // The sums are found first: laying one out may add partial sums to the chain.
    std::vector<std::pair<ElementDef*, std::string>> sums;
    for (ElementDef* def = getFirstElementDef(); def; def = def->next.get()) {
        const std::string& group = energyGroupOf(*def);
        if (def->getEnergyKind() == sumKind && !group.empty() && def->name == "Energy_Sum_" + group) {
            sums.emplace_back(def, group);
        }
    }
    for (const auto& [sum, group] : sums) {
        sum->setAttrText("AssignString", layOutSum(*this, group));
    }
}
