// The member emitters of the module structures: sub-module pointers, element members, methods and
// the "V_" instances of base definitions.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulTables.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool hasDescriptor(const Modul& module) {
    return module.smType != 13 && module.virt == 0 && module.smType != 3 && module.getDefinition() != nullptr;
}

// Without the embedded HMI's links nothing points at the modules inside independent modules.
bool leftOut(Modul& module) {
    return systemSettings().embHmiRequired != 1 && module.isInIndependent();
}

// "NAME", with "_TYP" where TYP names a task: the function's name behind "CModul<definition>_".
std::string memberName(const Function& f) {
    static constexpr std::string_view head = "CModul_";
    const std::string name = f.makeCName("");
    return name.starts_with(head) ? name.substr(head.size()) : name;
}

void countFunction(ModulDef& def, const Function& f) {
    switch (f.getKind()) {
    case Function::signalFunction:
        ++def.codeCounters[0];
        break;
    case Function::stateMachine:
        ++def.codeCounters[1];
        break;
    case Function::cFunction:
        ++def.codeCounters[2];
        break;
    case Function::sequenceDiagram:
        ++def.codeCounters[3];
        break;
    case Function::activity:
        ++def.codeCounters[4];
        break;
    default:
        break;
    }
}

// An independent module's member, and that of a module array, is an array of its instances.
bool isArrayMember(const Modul& module) {
    return module.isIndependent() || (module.smType == 0 && module.arraySize >= 2);
}

} // namespace

std::string subModulRow(const Modul& child, const std::string& value) {
    // The further instances of an array follow its first as siblings, each with a size of 1.
    const bool inArray =
        child.instanceIndex == 0 ? isArrayMember(child) : child.isIndependent() != 0 || child.smType == 0;
    if (!inArray) {
        return "\t\t" + value + ",\r\n";
    }
    const Modul* next = child.getNext();
    const bool last = !next || next->instanceIndex == 0;
    return "\t\t" + std::string(child.instanceIndex == 0 ? "{" : "") + value + (last ? "}" : "") + ",\r\n";
}

void writeSubModulTable(Modul* first, ModulTablePass& pass, int16_t flag) {
    CodeWriter& writer = pass.writer;
    bool any = false;
    for (Modul* p = first; p && !any; p = p->getNext()) {
        any = p->entryMark == flag;
    }
    if (any) {
        for (const char* line : {"\t\t\r\n", "\t\t// Submodules\r\n"}) {
            writer.addElementDefs(line);
        }
        for (const char* line : {"\t\t\r\n", "\t\t// Submodules\r\n"}) {
            writer.addElementDefCode(line);
        }
    }
    // The entries of the definition the modules stand in, by name, made again for another one.
    const ModulDef* entriesOf = nullptr;
    std::unordered_map<std::string, const SubModulDef*> entryOf;
    for (Modul* p = first; p; p = p->getNext()) {
        if (p->entryMark != flag) {
            continue;
        }
        const ModulDef* outerDef = p->getOuter() ? p->getOuter()->getDefinition() : nullptr;
        const SubModulDef* entries = outerDef ? outerDef->getFirstSubModul() : nullptr;
        if (outerDef != entriesOf || entryOf.empty()) {
            entriesOf = outerDef;
            entryOf = entries ? entries->firstByName() : std::unordered_map<std::string, const SubModulDef*>();
        }
        const auto found = entryOf.find(p->getName());
        const SubModulDef* entry = found == entryOf.end() ? nullptr : found->second;
        if (!entry || (p->entryMark != 0 && entry->derivationDepth != pass.level) || !hasDescriptor(*p) ||
            leftOut(*p)) {
            continue;
        }
        // One member stands for a whole array: its further instances fill it through their
        // initialisers and declare nothing of their own.
        if (p->instanceIndex != 0) {
            continue;
        }
        std::string declaration = p->getSubModulDecl("");
        if (isArrayMember(*p)) {
            const std::size_t end = declaration.rfind(';');
            declaration.replace(end, 1, platform::formatC("[%d];", static_cast<int>(p->arraySize)));
        }
        writer.addElementDefs(declaration);
    }
}

void writeElementPtrDecls(ModulTablePass& pass, Modul& module, int16_t flag) {
    CodeWriter& writer = pass.writer;
    std::vector<Element*> elements;
    for (Element* e = module.getFirstElement(); e; e = e->getNext()) {
        if (e->getInheritedFromBase() == flag && e->getDefinition() &&
            e->getDefinition()->derivationDepth == pass.level) {
            elements.push_back(e);
        }
    }
    if (elements.empty()) {
        return;
    }
    writer.addElementDefs("\t\t\r\n");
    writer.addElementDefs("\t\t/* element pointer declaration */\r\n");
    writer.addElementDefCode("\t\t\r\n");
    writer.addElementDefCode("\t\t/* element pointer definition */\r\n");
    ModulDef* def = module.getDefinition();
    for (Element* e : elements) {
        std::string name;
        e->writeCConst(&writer, name, module.globalData, module.globalIndex);
        if (!def || !def->isElementMarkedInBases(*e->getDefinition())) {
            continue;
        }
        if (name.empty()) {
            name = e->getDisplayName();
        }
        if (def->generatedMarkB == 0) {
            writer.addElementDefs("\t\tunsigned short " + name + "_idxSDO;\r\n\t\tshort " + name + "_subidxSDO;\r\n");
        }
        const CanOpenEntry* entry = e->getAssign() ? e->getAssign()->getCanOpenEntry() : nullptr;
        if (entry && e->isCanOpenSdoOnly()) {
            writer.addElementDefCode("\t\t" + std::to_string(entry->index) + ",\r\n\t\t" +
                                     std::to_string(entry->subIndex) + ",\r\n");
        } else {
            writer.addElementDefCode("\t\tUSNOVAL,\r\n\t\tSNOVAL,\r\n");
        }
    }
}

void writeFunctionTable(Modul& module, ModulTablePass& pass, int16_t flag) {
    CodeWriter& writer = pass.writer;
    ModulDef* def = module.getDefinition();
    if (!def) {
        return;
    }
    const bool allInIndependent = def->getRegisteredInstanceCount() > 1
                                      ? module.isAnyInstanceIndependent() && !module.isAnyInstanceDependent()
                                      : module.isInIndependent();
    if (allInIndependent && systemSettings().ukeOption == 0 && def->inheritedFunctions == 0) {
        return;
    }
    const bool wanted = flag != 0;
    bool any = false;
    for (FunctionList* group = def->getFirstFunctionList(); group && !any; group = group->getNext()) {
        for (Function* f = group->getFirstFunction(); f && !any; f = f->getNext()) {
            any = f->inherited == wanted;
        }
    }
    if (any) {
        writer.addElementDefs("\t\t\r\n");
        writer.addElementDefs("\t\t// Functionpointer\r\n");
        writer.addElementDefCode("\t\t\r\n");
        writer.addElementDefCode("\t\t// Functionpointer\r\n");
    }
    const bool underPointer = module.isUnderModulPointer() != 0;
    const std::string defName = def->getName();
    // The task functions pass the instance to the methods of a definition of several instances and
    // of a derivation member (TaskFunctionSet); those methods take it as their first parameter.
    const bool takesModule = (def->getRegisteredInstanceCount() > 1 || def->derivationMember != 0) &&
                             module.hasGlobalData() == 0 && !underPointer;
    for (FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
        for (Function* f = group->getFirstFunction(); f; f = f->getNext()) {
            if (f->inherited != wanted || (f->inherited && f->derivationDepth != pass.level)) {
                continue;
            }
            std::string prefix = "CModul" + defName;
            if (f->inherited && !f->overriding) {
                if (const ModulDef* holder = def->findDefiningBase(f->name)) {
                    prefix = "CModul" + holder->getName();
                }
            }
            if (takesModule) {
                f->addModulParameter(defName);
            }
            const std::string member = memberName(*f);
            if (!underPointer && !f->emitted && (!f->inherited || f->overriding)) {
                if (f->headerComment.empty()) {
                    f->setHeaderComment(*def);
                }
                const std::string head = f->ret + " CModul" + defName + "_" + member + f->args;
                writer.writeModuleCode(f->headerComment);
                if (!f->headerComment.empty()) {
                    writer.writeModuleCode("\r\n");
                }
                writer.writeModuleCode(head);
                writer.writeModuleCode(f->getCodeWithLeadingNewline());
                writer.addFuncPtrCode(f->headerComment + (f->headerComment.empty() ? "" : "\r\n") + head + ";\r\n");
            }
            // Only the functions that the structure has a member for get an initialiser: an
            // initialiser without its member would shift every member after it.
            if (f->needsFunctionPointer) {
                writer.addElementDefCode(underPointer ? std::string("\t\tNULL,\r\n")
                                                      : "\t\t&" + prefix + "_" + member + ",\r\n");
                if (def->generatedMarkB == 0) {
                    writer.addElementDefs("\t\t" + f->ret + " (*" + member + ")" + f->args + ";\r\n");
                }
            }
            if (!f->emitted) {
                countFunction(*def, *f);
                if (!underPointer) {
                    f->emitted = true;
                }
            }
        }
    }
}

void writeBaseInstances(Modul& module, ModulTablePass& pass) {
    ModulDef* def = module.getDefinition();
    if (!def) {
        return;
    }
    CodeWriter& writer = pass.writer;
    // The first-base chain; a chain that led back to itself was refused by the import, but a walk
    // must still end.
    std::vector<ModulDef*> seen{def};
    for (ModulDef* base = def->getBaseDef(); base; base = base->getBaseDef()) {
        if (std::find(seen.begin(), seen.end(), base) != seen.end()) {
            break;
        }
        seen.push_back(base);
        if (base->hasBaseInstance != 0 || !(base->derivedCount > 1 || base->getRegisteredInstanceCount() > 0)) {
            continue;
        }
        base->hasBaseInstance = 1;
        if (!pass.makeBaseInstance || !pass.baseInstances) {
            continue;
        }
        // A later export of the compilation writes the instance an earlier one made once more.
        Modul* instance = nullptr;
        for (const std::unique_ptr<Modul>& made : *pass.baseInstances) {
            if (made->getDefinition() == base) {
                instance = made.get();
                break;
            }
        }
        if (!instance) {
            std::unique_ptr<Modul> made = pass.makeBaseInstance(*base, module.getOuter());
            if (!made) {
                continue;
            }
            instance = made.get();
            pass.baseInstances->push_back(std::move(made));
            instance->virtualBase = 1;
            instance->registerElementUses();
        }
        instance->globalData = module.globalData;
        // The instance is written in the middle of the module's own texts. It lies beside the
        // module, not in it: its data must not join the module's global structure, whose offsets
        // would no longer match its members.
        const std::string lastRecord = writer.lastElementRecord;
        const std::string path = writer.getModulPath();
        const bool globalMode = writer.getGlobalStructMode();
        writer.setGlobalStructMode(false);
        instance->writeModulStructs(pass, 3);
        writer.setGlobalStructMode(globalMode);
        writer.lastElementRecord = lastRecord;
        writer.setModulPath(path);
    }
}
