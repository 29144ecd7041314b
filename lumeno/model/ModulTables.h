#pragma once

// The module C tables of one export target: the element pointer tables, the module structures and
// descriptors, the getModul functions of module arrays, the methods of the definitions and the
// "V_" instances of base definitions. What the emitters share while one pass runs lives here, in
// the pass's own object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CodeWriter;
class Modul;
class ModulDef;

struct ModulTablePass {
    explicit ModulTablePass(CodeWriter& codeWriter) : writer(codeWriter) {}

    CodeWriter& writer;
    // The module the export starts from; its descriptor has no outer module, and a "GloSysInfo"
    // module links to it as its next.
    Modul* exportStart = nullptr;
    // In the simulation export independent modules of SmType 10 are only collected here, to be
    // emitted one by one after the rest.
    bool simulationPhase = false;
    std::vector<Modul*> deferred;
    // Builds the "V_" instance of a base definition in `outer`; the model lies below the factory
    // that builds module instances. Without it no base instance is made.
    std::function<std::unique_ptr<Modul>(ModulDef& base, Modul* outer)> makeBaseInstance;
    // Where the base instances are kept once made; they must outlive the target's files, whose
    // final step still walks the definitions' instances.
    std::vector<std::unique_ptr<Modul>>* baseInstances = nullptr;
    // The derivation level being emitted and the definition whose structure is being written.
    int16_t level = 0;
    ModulDef* currentDef = nullptr;
};

// The member emitters of Modul::writeModulStructs.
// The pointer members of the sub-modules of the sibling chain from `first` whose entry mark is
// `flag`.
void writeSubModulTable(Modul* first, ModulTablePass& pass, int16_t flag);
// The initialiser line of a sub-module's member with `value` (its address or NULL): the instances
// of a member that is an array stand inside one pair of braces, the first opening it and the last
// closing it.
std::string subModulRow(const Modul& child, const std::string& value);
// The element members whose inherited-from-base mark is `flag`, at the pass's level.
void writeElementPtrDecls(ModulTablePass& pass, Modul& module, int16_t flag);
// The methods of the module's definition whose inherited mark is `flag`: their code, prototypes,
// pointer members and initialisers.
void writeFunctionTable(Modul& module, ModulTablePass& pass, int16_t flag);
// The "V_" instances of the module's base definitions that have none yet.
void writeBaseInstances(Modul& module, ModulTablePass& pass);
