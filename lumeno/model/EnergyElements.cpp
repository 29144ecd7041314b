// The computed elements that add up the energy a module consumes, per energy group: each
// definition sums its own consumption elements and the sums of its sub-modules, and keeps a
// running total converted into the group's unit.

#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/Device.h"
#include "lumeno/model/AssignKeywords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"

#include <string>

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
// definition is not virtual, joined by " + ". The entries are not bound to their definitions yet
// at this point of the import: they are found by the name they give.
std::string sumText(const ModulDef& definition, const std::string& group) {
    std::string text;
    for (const ElementDef* def = definition.getFirstElementDef(); def; def = def->next.get()) {
        if (def->getEnergyKind() == consumptionKind && energyGroupOf(*def) == group) {
            text += def->name + " + ";
        }
    }
    for (const SubModulDef* entry = definition.getFirstSubModul(); entry; entry = entry->getNext()) {
        const ModulDef* contained = findModulDef(entry->getId());
        if (contained && contained->getVirtualFlag() == 0) {
            text += entry->getName() + ".Energy_Sum_" + group + " + ";
        }
    }
    if (!text.empty()) {
        text.resize(text.size() - 3);
    }
    return text;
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
            ElementDef& sum = newEnergyElement(*definition, info, info.getId());
            const std::string sumName = "Energy_Sum_" + group;
            sum.setAttrText("Name", sumName);
            sum.setAttrText("Desc", "$DM");
            sum.setAttrText("Info", "Energy consumption of module " + definition->getName() + " for energy group " + group);
            finishEnergyElement(sum, sumText(*definition, group), sumKind, group);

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
    for (ElementDef* def = getFirstElementDef(); def; def = def->next.get()) {
        const std::string& group = energyGroupOf(*def);
        if (def->getEnergyKind() == sumKind && !group.empty()) {
            def->setAttrText("AssignString", sumText(*this, group));
        }
    }
}
